/*
 * Shows hints after a failed connection and lets the user change the proxy settings on the spot.
 * The dialog starts from the stored settings. EditProxy replaces its copy only when the proxy
 * dialog is accepted, and done writes that copy back however the dialog ends.
 */
#include "UErrorDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "UInternetOptions.h"
#include "UInternetOptionsDlg.h"
#include "UTransAssiWindow.h"

namespace {

QLabel* HintLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The copy starts as the stored settings, so a dialog the user does not change writes back what it
// read.
TErrorDlg::TErrorDlg(QWidget* parent) : QDialog(parent), proxy(ReadProxySettings()) {
    setObjectName(QStringLiteral("ErrorDlg"));
    setWindowTitle(QStringLiteral("Es sind Fehler aufgetreten"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        HintLabel(this, "Hint1Label",
                  QStringLiteral("Bitte prüfen Sie, ob Ihr Rechner mit dem Internet verbunden ist.")));
    layout->addWidget(
        HintLabel(this, "Hint2Label",
                  QStringLiteral("Wenn Sie über einen Proxy-Server ins Internet gehen, tragen Sie ihn "
                                 "unter \"Internet Einstellungen...\" ein.")));
    layout->addWidget(
        HintLabel(this, "Hint3Label",
                  QStringLiteral("Der Update-Server kann vorübergehend nicht erreichbar sein. Bitte "
                                 "versuchen Sie es später noch einmal.")));
    auto* buttons = new QHBoxLayout;
    auto* settings = new QPushButton(QStringLiteral("Internet Einstellungen..."), this);
    settings->setObjectName(QStringLiteral("SettingsButton"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addWidget(settings);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(settings, &QPushButton::clicked, this, &TErrorDlg::EditProxy);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last, once every child and its object name exist.
    TranslateWidget(this);
}

void TErrorDlg::EditProxy() {
    TInternetOptionsDlg dialog(proxy, this);
    // A cancelled proxy dialog leaves the earlier settings untouched.
    if (dialog.exec() == QDialog::Accepted) {
        // Proxy() reads the fields anew, with the port parsed by ProxyPortFromText.
        proxy = dialog.Proxy();
    }
}

void TErrorDlg::done(int result) {
    // However the dialog closes, the proxy settings are kept.
    StoreProxySettings(proxy);
    QDialog::done(result);
}
