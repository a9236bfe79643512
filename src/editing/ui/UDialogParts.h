#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

// Small pieces the plan window's dialogs share. Every control carries an
// object name, so that the language files reach its caption.

inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// "OK" and "Abbrechen", accepting and rejecting the dialog.
inline QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = NamedButton(box, "OKButton", QStringLiteral("OK"));
    QPushButton* cancel = NamedButton(box, "CancelButton", QStringLiteral("Abbrechen"));
    ok->setDefault(true);
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
