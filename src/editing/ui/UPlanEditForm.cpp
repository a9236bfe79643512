/*
 * Implements the plan window by forwarding nearly every call to parts->logic and then, where the
 * display could be stale, refreshing controls, view and quick-pick strip. TParts owns the logic,
 * the train control and the cached overview raster, and is built before the constructor body runs.
 * Activation installs this window's callbacks in the shared tool windows; destruction and closing
 * remove them, so those longer-lived windows stop calling in. Control values are copied into the
 * logic before saving or closing, so edits still held in the controls are part of what is written
 * or asked about.
 */
#include "UPlanEditForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "UDrawToolForm.h"
#include "UElementListe.h"
#include "UPlanEditFormParts.h"
#include "UPlanView.h"
#include "UPositionInfo.h"
#include "UQtCanvas.h"
#include "UQuickPickStrip.h"
#include "UTrainControl.h"
#include "UTransAssiWindow.h"

namespace {

// File-scope, so one setting covers every plan window; the static SetClosingWithoutQuestions
// writes it and closeEvent hands it to CloseQuery.
bool closingWithoutQuestions = false;

// Where the status panel writes its two lines, from the panel's corner.
constexpr int kStatusTextLeft = 3;
constexpr int kStatusFirstLineTop = 4;
// The tops are 13 pixels apart, more than the 11-pixel font height, so the two status lines do not
// overlap.
constexpr int kStatusSecondLineTop = 17;
constexpr int kStatusFontHeight = 11;

}  // namespace

TPlanEditForm::TParts::TParts(TPlanEditForm& aForm, const TPlanEditShared& aShared)
    : form(aForm), shared(aShared) {}

TPlanEditForm::TParts::~TParts() {
    // The vehicles hold scene objects of the plan editor's world.
    delete trainControl;
    // Reset after deletion so the pointer does not dangle for the rest of the teardown.
    trainControl = nullptr;
    // Detaches the logic from this TParts before its members are destroyed, so no logic callback
    // reaches a half-destroyed host.
    logic.SetHost(nullptr);
}

TPlanEditForm::TPlanEditForm(const TPlanEditShared& shared, QWidget* parent)
    : QWidget(parent), parts(std::make_unique<TParts>(*this, shared)) {
    setObjectName(QStringLiteral("PlanEditForm"));
    setWindowTitle(QStringLiteral("Plan[*]"));
    parts->BuildPages();
    parts->BuildContextMenu();
    parts->ConnectSettingsControls();
    TranslateWidget(this);
    // The host is set only after pages, menu and settings controls exist and before NewPlan, so
    // the new plan's updates find the controls built.
    parts->logic.SetHost(parts.get());
    // A window starts with a new plan offering the preferred pieces; Load
    // replaces it.
    parts->logic.NewPlan();
    // Fills the controls from the logic once the plan exists.
    parts->ControlsFromLogic();
    resize(900, 650);
}

TPlanEditForm::~TPlanEditForm() {
    // The tool windows outlive this window; they must not call back into it.
    if (parts->active) {
        // Hides the strip's hint and tells the train control, as a normal deactivation would,
        // before the callbacks are cleared.
        Deactivated();
        if (parts->shared.pieceList != nullptr) {
            parts->shared.pieceList->SelectCurrentElement = nullptr;
        }
        if (parts->shared.positionInfo != nullptr) {
            parts->shared.positionInfo->reposition = nullptr;
            parts->shared.positionInfo->deltaMove = nullptr;
        }
        if (parts->shared.drawTools != nullptr) {
            parts->shared.drawTools->command = nullptr;
            parts->shared.drawTools->standardTable = nullptr;
            parts->shared.drawTools->SetHint({});
        }
    }
    // Also runs for a window that was never active, where the block above was skipped.
    parts->logic.SetHost(nullptr);
}

// ------------------------------------------------------------------ files

bool TPlanEditForm::Load(const QString& fileName) {
    const bool loaded = parts->logic.Load(fileName.toStdString());
    if (loaded && !parts->view->isVisible()) {
        // Fitted to no view yet: fitted again once the view is laid out.
        parts->logic.FitWhenSized();
    }
    // Runs whether or not loading succeeded, since the window stays usable after a failure.
    parts->ControlsFromLogic();
    parts->view->update();
    parts->strip->update();
    return loaded;
}

// Same refresh steps as Load; only the logic call differs.
bool TPlanEditForm::LoadRecovered(const QString& recoveryFile, const QString& originalFile) {
    const bool loaded = parts->logic.LoadRecovered(recoveryFile.toStdString(), originalFile.toStdString());
    if (loaded && !parts->view->isVisible()) {
        parts->logic.FitWhenSized();
    }
    parts->ControlsFromLogic();
    parts->view->update();
    parts->strip->update();
    return loaded;
}

bool TPlanEditForm::Save(bool saveAs) {
    // Values still held in the controls go into the logic first, so the saved file contains them.
    parts->LogicFromControls();
    return parts->logic.Save(saveAs);
}

QString TPlanEditForm::GetFileName() const {
    return QString::fromStdString(parts->logic.GetFileName());
}

bool TPlanEditForm::IsModified() const {
    return parts->logic.Editor().IsModified();
}

// ------------------------------------------------------------------ editing

void TPlanEditForm::SelectAll() {
    parts->logic.SelectAll();
}

void TPlanEditForm::CopySelection() {
    parts->logic.CopySelection();
}

void TPlanEditForm::CutSelection() {
    parts->logic.CutSelection();
}

void TPlanEditForm::DeleteSelection() {
    parts->logic.DeleteSelection();
}

void TPlanEditForm::PasteClipboard() {
    parts->logic.PasteClipboard();
}

void TPlanEditForm::Undo() {
    parts->logic.Undo();
}

void TPlanEditForm::Redo() {
    parts->logic.Redo();
}

bool TPlanEditForm::CanUndo() const {
    return parts->logic.Editor().CanUndo();
}

bool TPlanEditForm::CanRedo() const {
    return parts->logic.Editor().CanRedo();
}

// ------------------------------------------------------------------ pieces

void TPlanEditForm::FollowingElement() {
    parts->logic.FollowingElement();
}

void TPlanEditForm::SetCurrentRailType(int kind) {
    parts->logic.SetCurrentRailType(kind);
}

void TPlanEditForm::SetThisElement(std::unique_ptr<TElement> container) {
    parts->logic.SetThisElement(std::move(container));
}

void TPlanEditForm::ModuleSelection() {
    parts->logic.ModuleSelection();
}

void TPlanEditForm::ResetModulesInUse() {
    parts->logic.ResetModulesInUse();
}

// ------------------------------------------------------------------ view

void TPlanEditForm::ShowAll(bool fit) {
    if (fit) {
        parts->logic.ShowAll();
    } else {
        // Without fit, the view goes to the world's bounding box through ZoomToBox instead of
        // ShowAll.
        parts->logic.ZoomToBox(parts->logic.World().GetAABB(), false);
    }
}

void TPlanEditForm::ZoomStep(bool bigger) {
    parts->logic.ZoomStep(bigger);
}

// The overview raster is kept between calls: the main window redraws it
// after every change of the plan, and a new buffer each time would only
// churn memory.
void TPlanEditForm::RedrawOverview(QPainter& painter, const QSize& boxSize) {
    // A box of zero width or height (a collapsed panel) draws nothing and leaves the cached raster
    // untouched.
    if (boxSize.width() < 1 || boxSize.height() < 1) {
        return;
    }
    auto& overview = parts->overview;
    if (!overview) {
        overview = std::make_unique<TImage>(BGR555, boxSize.width(), boxSize.height());
    } else if (overview->width != boxSize.width() || overview->height != boxSize.height()) {
        overview->SetSize(boxSize.width(), boxSize.height());
    }
    parts->logic.RenderOverview(*overview);
    TQtCanvas canvas(painter);
    canvas.DrawRaster(0, 0, *overview);
}

void TPlanEditForm::OverviewClick(int x, int y, const QSize& boxSize) {
    parts->logic.OverviewClick(x, y, boxSize.width(), boxSize.height());
}

void TPlanEditForm::DrawPiecePreview(QPainter& painter, const QSize& boxSize) {
    TQtCanvas canvas(painter);
    parts->logic.DrawPiecePreview(canvas, boxSize.width(), boxSize.height());
}

void TPlanEditForm::DrawStatus(QPainter& painter, const QRect& rect) {
    // Without a current piece nothing is painted, not even the background fill.
    if (parts->logic.CurrentPiece() == nullptr) {
        return;
    }
    const TPieceStatus status = parts->logic.PieceStatus();
    // save/restore undo the translate and brush changes, so the caller's painter keeps its own
    // coordinates and state.
    painter.save();
    painter.fillRect(rect, palette().window());
    painter.translate(rect.topLeft());
    TQtCanvas canvas(painter);
    TCanvasFont font;
    font.height = kStatusFontHeight;
    font.color = 0;
    canvas.SetFont(font);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.TextOut(kStatusTextLeft, kStatusFirstLineTop, status.firstLine);
    canvas.TextOut(kStatusTextLeft, kStatusSecondLineTop, status.secondLine);
    painter.restore();
}

void TPlanEditForm::ToLines() {
    parts->logic.ToLines();
    parts->logic.Redraw();
}

void TPlanEditForm::Retranslate() {
    TranslateWidget(this);
    parts->TranslateTextModes();
}

void TPlanEditForm::RestoreViews(bool showQuickPick, bool showTrainControls) {
    parts->quickPickPanel->setVisible(showQuickPick);
    parts->trainControl->Panel()->setVisible(showTrainControls);
}

void TPlanEditForm::Activated() {
    // Set before the callbacks are installed; the destructor and closeEvent test this flag to know
    // whether those callbacks must be cleared.
    parts->active = true;
    parts->trainControl->Activated();
    parts->InstallToolWindowCallbacks();
    parts->UpdateSharedControls();
    parts->PiecePreviewChanged();
    if (parts->shared.overviewBox != nullptr) {
        parts->shared.overviewBox->update();
    }
}

void TPlanEditForm::Deactivated() {
    parts->strip->HideHint();
    parts->trainControl->Deactivated();
    // Cleared last, after the strip and train control have been told.
    parts->active = false;
}

void TPlanEditForm::SetClosingWithoutQuestions(bool on) {
    closingWithoutQuestions = on;
}

TModelEditor& TPlanEditForm::Editor() {
    return parts->logic.Editor();
}

TPlanEditor& TPlanEditForm::Logic() {
    return parts->logic;
}

TPlanTrains& TPlanEditForm::Trains() {
    return parts->trainControl->Trains();
}

void TPlanEditForm::ToggleRecording() {
    parts->trainControl->ToggleRecording();
}

void TPlanEditForm::closeEvent(QCloseEvent* event) {
    parts->LogicFromControls();
    // A piece editor window, or a program ending without questions, closes without asking;
    // KeepOpen ignores the event and leaves the window as it was.
    if (parts->logic.CloseQuery(closingWithoutQuestions || parts->logic.isElementEditor) ==
        TCloseDecision::KeepOpen) {
        event->ignore();
        return;
    }
    event->accept();
    parts->strip->HideHint();
    if (parts->shared.typeLabel != nullptr) {
        parts->shared.typeLabel->clear();
    }
    if (parts->shared.infoLabel != nullptr) {
        parts->shared.infoLabel->clear();
    }
    // The piece list's callback is cleared only when active, because only activation installed it.
    if (parts->active && parts->shared.pieceList != nullptr) {
        parts->shared.pieceList->SelectCurrentElement = nullptr;
    }
    parts->active = false;
    if (parts->shared.previewBox != nullptr) {
        parts->shared.previewBox->update();
    }
    // Called last, after the shared controls are cleared and the window marked inactive, so the
    // main window sees it already detached.
    if (parts->shared.mainByeBye) {
        parts->shared.mainByeBye(this);
    }
}
