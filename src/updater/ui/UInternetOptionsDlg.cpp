/*
 * Edits one set of proxy settings. The constructor fills the check box, server field and port
 * field from the given settings, and EnableFields ties the fields' enabled state to the box. Proxy
 * builds a new set from the fields each time it is called. The dialog stores nothing itself;
 * TErrorDlg takes Proxy() only after an accepted exec.
 */
#include "UInternetOptionsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "UInternetOptions.h"
#include "UTransAssiWindow.h"

TInternetOptionsDlg::TInternetOptionsDlg(const TProxySettings& proxy, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InternetOptionsDlg"));
    setWindowTitle(QStringLiteral("Internet Einstellungen"));
    auto* layout = new QGridLayout(this);
    useProxyCheck = new QCheckBox(QStringLiteral("Proxy-Server verwenden"), this);
    useProxyCheck->setObjectName(QStringLiteral("UseProxyCheck"));
    serverLabel = new QLabel(QStringLiteral("Server:"), this);
    serverLabel->setObjectName(QStringLiteral("ServerLabel"));
    serverEdit = new QLineEdit(QString::fromStdString(proxy.proxy), this);
    serverEdit->setObjectName(QStringLiteral("ServerEdit"));
    portLabel = new QLabel(QStringLiteral("Port:"), this);
    portLabel->setObjectName(QStringLiteral("PortLabel"));
    portEdit = new QLineEdit(QString::number(proxy.port), this);
    portEdit->setObjectName(QStringLiteral("PortEdit"));
    layout->addWidget(useProxyCheck, 0, 0, 1, 2);
    layout->addWidget(serverLabel, 1, 0);
    layout->addWidget(serverEdit, 1, 1);
    layout->addWidget(portLabel, 2, 0);
    layout->addWidget(portEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the box is set below, so a setting that is checked enables the fields
    // through this signal.
    connect(useProxyCheck, &QCheckBox::toggled, this, &TInternetOptionsDlg::EnableFields);
    useProxyCheck->setChecked(proxy.useProxy);
    // Still needed: an unchecked setting never toggles the box, so without this call the fields
    // would stay enabled.
    EnableFields();
    TranslateWidget(this);
}

void TInternetOptionsDlg::EnableFields() {
    const bool on = useProxyCheck->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(serverLabel), static_cast<QWidget*>(serverEdit),
                           static_cast<QWidget*>(portLabel), static_cast<QWidget*>(portEdit)}) {
        field->setEnabled(on);
    }
}

TProxySettings TInternetOptionsDlg::Proxy() const {
    TProxySettings proxy;
    proxy.useProxy = useProxyCheck->isChecked();
    // The server and port are read even when the box is unchecked, so they survive switching the
    // proxy off; surrounding blanks are trimmed from the server.
    proxy.proxy = serverEdit->text().trimmed().toStdString();
    proxy.port = ProxyPortFromText(portEdit->text().toStdString());
    return proxy;
}
