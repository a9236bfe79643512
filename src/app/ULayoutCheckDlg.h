#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

#include "ULayoutCheck.h"

class QLabel;
class QListWidget;
class TPlanEditForm;

// "Anlage prüfen": the findings of the layout check of the active plan in a
// list beside it. A click on a finding selects its piece and brings it into
// view; "Erneut prüfen" checks the plan again after a repair.
class TLayoutCheckDlg : public QDialog {
    Q_OBJECT

  public:
    using TActivePlan = std::function<TPlanEditForm*()>;

    explicit TLayoutCheckDlg(TActivePlan activePlan, QWidget* parent = nullptr);

    // Checks the active plan and fills the list; no plan empties it.
    void CheckActivePlan();
    const std::vector<TLayoutFinding>& Findings() const { return findings; }
    // Selects the finding's piece in the plan it was found in.
    void ShowFinding(int row);

  public slots:
    // Closing takes the marks of the open ends off the plan.
    void done(int result) override;

  private:
    // Rings the open ends of the findings in the checked plan, or removes
    // the rings.
    void MarkOpenEnds(bool on);

    TActivePlan activePlan;
    QPointer<TPlanEditForm> checkedPlan;
    std::vector<TLayoutFinding> findings;
    QLabel* summary = nullptr;
    QListWidget* list = nullptr;
};
