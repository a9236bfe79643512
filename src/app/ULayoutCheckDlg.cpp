/*
 * Runs CheckLayout on the plan that the activePlan callback returns and lists one line per
 * finding; a row change selects the finding's piece and zooms to a square around its position.
 * Open ends are ringed in the checked plan, and the rings are removed before each new check and
 * when the dialog closes. checkedPlan is a QPointer, so once that plan window has closed, marking
 * and showing do nothing.
 */
#include "ULayoutCheckDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "UElements.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UTransAssi.h"

namespace {

// Half the side of the area brought into view around a finding (mm).
constexpr double kViewMargin = 400;

// Translated text with the German fallback, as a QString.
QString Text(const char* key, const char* german) {
    return QString::fromStdString(TranslateDef(key, german));
}

}  // namespace

TLayoutCheckDlg::TLayoutCheckDlg(TActivePlan anActivePlan, QWidget* parent)
    : QDialog(parent), activePlan(std::move(anActivePlan)) {
    setObjectName(QStringLiteral("TLayoutCheckDlg"));
    setWindowTitle(Text("[LayoutCheckTitle]", "Anlage prüfen"));
    auto* layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("LayoutCheckSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("FindingList"));
    layout->addWidget(list);
    connect(list, &QListWidget::currentRowChanged, this, &TLayoutCheckDlg::ShowFinding);

    auto* buttons = new QDialogButtonBox(this);
    auto* again =
        buttons->addButton(Text("[LayoutCheckAgain]", "Erneut prüfen"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("CheckAgainButton"));
    auto* close = buttons->addButton(Text("[LayoutCheckClose]", "Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(again, &QPushButton::clicked, this, &TLayoutCheckDlg::CheckActivePlan);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 360);
}

void TLayoutCheckDlg::MarkOpenEnds(bool on) {
    // With no checked plan, or with one that has closed, there is nothing to mark or clear.
    if (checkedPlan == nullptr) {
        return;
    }
    std::vector<TVector3d> ends;
    // With on false the vector stays empty, and passing it removes the rings.
    for (const TLayoutFinding& finding : findings) {
        // Only OpenEnds and EndOnPiece findings carry an end to ring.
        if (on && (finding.kind == TLayoutFindingKind::OpenEnds ||
                   finding.kind == TLayoutFindingKind::EndOnPiece)) {
            ends.push_back(finding.pos);
        }
    }
    checkedPlan->Logic().MarkOpenEnds(std::move(ends));
    checkedPlan->Logic().Redraw();
}

void TLayoutCheckDlg::done(int result) {
    // accept and reject both end here, so the rings come off however the dialog closes.
    MarkOpenEnds(false);
    QDialog::done(result);
}

void TLayoutCheckDlg::CheckActivePlan() {
    // Blocks currentRowChanged while the list is cleared and refilled, so ShowFinding does not run
    // on stale rows.
    const QSignalBlocker blocker(list);
    // The old rings must be removed while checkedPlan still points at the plan they were drawn in,
    // before it is replaced.
    MarkOpenEnds(false);
    list->clear();
    findings.clear();
    checkedPlan = activePlan ? activePlan() : nullptr;
    if (checkedPlan == nullptr) {
        summary->setText(Text("[LayoutCheckNoPlan]", "Kein Plan geöffnet."));
        return;
    }
    TModelEditor& editor = checkedPlan->Editor();
    TLayoutCheckOptions options;
    // PlanMinimumRadius gets the default minimum radius, and its result becomes the radius the
    // check uses.
    options.minRadius = PlanMinimumRadius(editor, options.minRadius);
    findings = CheckLayout(editor, options);
    for (const TLayoutFinding& finding : findings) {
        list->addItem(QString::fromStdString(LayoutFindingText(finding)));
    }
    MarkOpenEnds(true);
    // For three findings the summary reads "Gefunden: 3".
    summary->setText(findings.empty() ? Text("[LayoutCheckClean]", "Keine Fehler gefunden.")
                                      : Text("[LayoutCheckFound]", "Gefunden:") + QLatin1Char(' ') +
                                            QString::number(findings.size()));
}

void TLayoutCheckDlg::ShowFinding(int row) {
    // Row -1 arrives when the list is emptied or has no current row.
    if (checkedPlan == nullptr || row < 0 || row >= static_cast<int>(findings.size())) {
        return;
    }
    const TLayoutFinding& finding = findings[static_cast<std::size_t>(row)];
    TModelEditor& editor = checkedPlan->Editor();
    TElement* piece = nullptr;
    // The plan may have changed since the check: a piece that is gone is
    // simply not selected.
    if (editor.base == nullptr || !editor.base->FindElement(finding.element, piece) || piece == nullptr) {
        return;
    }
    editor.ClearSelection();
    editor.Select(piece);
    TAABB around;
    around.empty = false;
    // Describes a square of 800 mm side in x and z around the finding, flat in y: a finding at x
    // 1000 and z 200 gives x 600..1400 and z -200..600.
    around.a = {finding.pos.x - kViewMargin, finding.pos.y, finding.pos.z - kViewMargin};
    around.b = {finding.pos.x + kViewMargin, finding.pos.y, finding.pos.z + kViewMargin};
    checkedPlan->Logic().ZoomToBox(around, false);
    checkedPlan->Logic().Redraw();
}
