/*
 * Asks how a new plan starts: whether modules are chosen, whether a room size is set and whether
 * the dialog appears again. Callers read the three boxes after exec. View 0 is the simple view,
 * where the module box stays checked but disabled and the don't-show-again box is disabled, with a
 * note saying why.
 */
#include "UNewPlanDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "UTransAssiWindow.h"

TNewPlanDlg::TNewPlanDlg(int view, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewPlanDlg"));
    setWindowTitle(QStringLiteral("Neuen Plan erstellen"));

    selectModulesBox = new QCheckBox(QStringLiteral("Module auswählen"), this);
    selectModulesBox->setObjectName(QStringLiteral("SelectModulesBox"));
    // A new plan without modules offers no pieces: choosing them is the
    // usual first step, and the only way to choose them in the simple view,
    // where the box is locked on.
    selectModulesBox->setChecked(true);
    // Starts unchecked, the QCheckBox default.
    roomSizeBox = new QCheckBox(QStringLiteral("Platzgrösse festlegen"), this);
    roomSizeBox->setObjectName(QStringLiteral("RoomSizeBox"));
    dontShowAgainBox = new QCheckBox(QStringLiteral("Diesen Dialog nicht wieder anzeigen"), this);
    dontShowAgainBox->setObjectName(QStringLiteral("DontShowAgainBox"));
    dontShowAgainBox->setChecked(false);

    simpleViewNote = new QLabel(
        QStringLiteral("Im Anzeige Modus \"einfach\" wird dieser Dialog zum Auswählen der Module benötigt"),
        this);
    simpleViewNote->setObjectName(QStringLiteral("SimpleViewNote"));
    simpleViewNote->setWordWrap(true);
    reactivateNote = new QLabel(
        QStringLiteral("Unter Extras/Einstellungen können Sie diesen Dialog wieder einschalten."), this);
    reactivateNote->setObjectName(QStringLiteral("ReactivateNote"));
    reactivateNote->setWordWrap(true);

    // Only view 0 counts as simple; any other value gives the full dialog, with both boxes enabled
    // and the reactivation note shown.
    const bool simpleView = view == 0;
    // Disabled while unchecked, so DontShowAgain stays false in the simple view.
    dontShowAgainBox->setEnabled(!simpleView);
    selectModulesBox->setEnabled(!simpleView);
    simpleViewNote->setVisible(simpleView);
    reactivateNote->setVisible(!simpleView);

    auto* createButton = new QPushButton(QStringLiteral("Plan erstellen..."), this);
    createButton->setObjectName(QStringLiteral("CreateButton"));
    // Create is the default button, so Enter accepts; the exec result tells the caller which
    // button closed the dialog.
    createButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(createButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selectModulesBox);
    layout->addWidget(roomSizeBox);
    layout->addSpacing(8);
    layout->addWidget(dontShowAgainBox);
    layout->addWidget(simpleViewNote);
    layout->addWidget(reactivateNote);
    layout->addLayout(buttons);

    // Runs last, when every child widget and its text is in place.
    TranslateWidget(this);
}

// The getters read the boxes live and work only while the dialog object exists.
bool TNewPlanDlg::DontShowAgain() const {
    return dontShowAgainBox->isChecked();
}
bool TNewPlanDlg::SelectModules() const {
    return selectModulesBox->isChecked();
}
bool TNewPlanDlg::SetRoomSize() const {
    return roomSizeBox->isChecked();
}
