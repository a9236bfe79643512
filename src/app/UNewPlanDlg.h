#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

// "Neuen Plan erstellen": asked before a new plan window opens. In the simple
// view the dialog is needed to pick the modules, so it cannot be switched off
// there.
class TNewPlanDlg : public QDialog {
    Q_OBJECT

  public:
    // view: Views.Default (0 simple .. 3 user defined).
    explicit TNewPlanDlg(int view, QWidget* parent = nullptr);

    bool DontShowAgain() const;
    bool SelectModules() const;
    bool SetRoomSize() const;

    QCheckBox* dontShowAgainBox = nullptr;
    QCheckBox* selectModulesBox = nullptr;
    QCheckBox* roomSizeBox = nullptr;
    QLabel* simpleViewNote = nullptr;
    QLabel* reactivateNote = nullptr;
};
