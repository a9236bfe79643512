// The main window's commands: files, plan windows, views and the commands it
// handles itself. Everything else goes to the active plan window.

#include <QAction>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "AboutDLG.h"
#include "Main.h"
#include "PrintPreview.h"
#include "RecentFiles.h"
#include "UAutosaveKeeper.h"
#include "UCatalogueTools.h"
#include "UClipboardExport.h"
#include "UCommandLine.h"
#include "UElementListe.h"
#include "UExportDlg.h"
#include "UFileFilter.h"
#include "ULayoutCheckDlg.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UModuleSelectDLG.h"
#include "UModules.h"
#include "UNewPlanDlg.h"
#include "UPaintBox.h"
#include "UPlanEditForm.h"
#include "UPlanPrint.h"
#include "UPlanTrains.h"
#include "UPositionInfo.h"
#include "UQtLanguage.h"
#include "USettings.h"
#include "UTimerSpeedButton.h"
#include "UTipOfDay.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UWelcome.h"

namespace {

// The overview follows a drag only once the pointer left this distance, so a
// plain click never jitters the view.
constexpr int kOverviewDragThreshold = 2;

// Passes every message box on and counts them, so the main window can tell
// whether a failed load already told the user why.
class TCountingMessageBoxes : public TMessageBoxHandler {
  public:
    // The constructor installs this object as the global message box handler and keeps the
    // previous handler, and the destructor puts that handler back. Instances must therefore nest
    // like scopes. Copies are deleted so that each object pairs exactly one install with one
    // restore.
    TCountingMessageBoxes() : inner(GetMessageBoxHandler()) { SetMessageBoxHandler(this); }
    ~TCountingMessageBoxes() override { SetMessageBoxHandler(&inner); }
    TCountingMessageBoxes(const TCountingMessageBoxes&) = delete;
    TCountingMessageBoxes& operator=(const TCountingMessageBoxes&) = delete;

    // The count goes up before the request is forwarded, so a box is counted even if the inner
    // handler throws.
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        ++shown;
        return inner.Show(request);
    }
    int Shown() const { return shown; }

  private:
    // This is a reference to the handler that was current at construction, so that handler must
    // outlive this object; the block-scoped use in OpenFileByExtension keeps to that.
    TMessageBoxHandler& inner;
    int shown = 0;
};

}  // namespace

// The command runs only when a plan is active. With no plan, every menu item and button routed
// through here does nothing, so the commands themselves need no null check.
template <typename Command>
void THauptfenster::ForActivePlan(Command command) {
    if (TPlanEditForm* form = ActivePlan()) {
        command(*form);
    }
}

// The method builds a print scene from the active plan's base, restricted to the selection when
// selectionOnly is set, and measures its bounds before it opens the modal preview. An empty
// selection or an empty plan is reported with an information box, and in that case no preview
// opens.
void THauptfenster::PrintPlan(bool selectionOnly) {
    TPlanEditForm* form = ActivePlan();
    if (form == nullptr) {
        return;
    }
    TModelEditor& editor = form->Editor();
    // An empty selection is refused here, before any scene is built.
    if (selectionOnly && editor.GetSelection().empty()) {
        ShowInformation(
            TranslateDef("[NothingToPrint]", "Es ist nichts ausgewählt, das gedruckt werden könnte."));
        return;
    }
    // The selection's address is passed only for a selection print; a whole-plan print passes
    // nullptr.
    const std::unique_ptr<TPlanPrintScene> scene =
        BuildPrintScene(editor.base, selectionOnly ? &editor.GetSelection() : nullptr);
    // This source uses the default style and serves only to measure the bounds; the pages are
    // drawn by a fresh source for each page in the preview's callback.
    const TPlanPrintSource source(scene->world, scene->texts, TPlanPrintStyle{});
    TVector2d ul;
    TVector2d dr;
    // When Bounds returns false there is nothing to lay out, and the method returns before the
    // layout or the preview is made.
    if (!source.Bounds(ul, dr)) {
        ShowInformation(TranslateDef("[EmptyPlanPrint]", "Der Plan ist leer: es gibt nichts zu drucken."));
        return;
    }
    TPrintLayout layout;
    layout.SetBounds(ul, dr);
    const std::string name = QFileInfo(form->GetFileName()).fileName().toStdString();
    // The second info line is the plan's author attribute when the editor has a base, and an empty
    // string otherwise.
    layout.Info = {name, editor.base != nullptr ? editor.base->GetAttributeValue("author") : std::string()};
    layout.InfoArrange = kInfoBottomRight;
    layout.printedWith = TranslateDef("[Printed with LOXEL]", layout.printedWith);
    // The pen width and black lines are read at every page, so that a change
    // in the options shows at once.
    TPreviewForm preview(
        layout,
        [&scene](TCanvas& c, const TPlanPageView& v) {
            // The scene is captured by reference. This holds because preview.exec() returns before
            // scene leaves scope at the end of this method.
            TPlanPrintSource(scene->world, scene->texts, PrintStyleFromSettings()).DrawPage(c, v);
        },
        this);
    preview.Title = "LOXEL - " + name;
    // The modal preview takes the activation; the plan gets it back so that
    // the plan commands act on it again at once.
    QMdiSubWindow* planWindow = mdiArea->currentSubWindow();
    // The trains stand still while the preview is open, so that the printed
    // pages show where they stood, and run on afterwards.
    const bool trainsRan = form->Trains().IsRunning();
    // The running state is read before the animation stops, so the animation restarts after the
    // preview only if it ran before it.
    if (trainsRan) {
        form->Trains().StopAnimation();
    }
    preview.exec();
    // This sub window was current before the modal preview took the activation; making it active
    // again lets the plan commands act on it at once.
    if (planWindow != nullptr) {
        mdiArea->setActiveSubWindow(planWindow);
    }
    if (trainsRan) {
        form->Trains().StartAnimation();
    }
}

// Every action, button and side box is wired to its handler here. This must run after the Build
// methods have created them all, because each pointer is dereferenced here. Most handlers go
// through ForActivePlan, so they are inert while no plan is open.
void THauptfenster::ConnectCommands() {
    ConnectDrawCommands();
    connect(actNewPlan, &QAction::triggered, this, &THauptfenster::NewPlan);
    connect(actOpenSample, &QAction::triggered, this, &THauptfenster::OpenSample);
    connect(actOpenPlan, &QAction::triggered, this, &THauptfenster::OpenPlan);
    connect(actPrint, &QAction::triggered, this, [this] { PrintPlan(false); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintPlan(false); });
    connect(actPrintSelection, &QAction::triggered, this, [this] { PrintPlan(true); });
    // One lambda serves both the menu item and the toolbar button, so the two always do the same
    // thing.
    const auto exportPlan = [this] {
        ForActivePlan([this](TPlanEditForm& f) {
            ExportPlanWithDialogs(this, f.Editor().base, f.Editor().GetSelection(), f.GetFileName());
        });
    };
    connect(actExportPlan, &QAction::triggered, this, exportPlan);
    // The catalogue selection's maintenance page reaches the web catalogue
    // and the catalogue print through these.
    TSelectModuleDLG::exportModuleList = ExportModuleListWithMessages;
    TSelectModuleDLG::printCatalogues = PrintCataloguesWithPreview;
    connect(btnExport, &QToolButton::clicked, this, exportPlan);
    connect(actSelectionToClipboard, &QAction::triggered, this, [this] {
        ForActivePlan([](TPlanEditForm& f) {
            // A false result is reported to the user as an empty selection.
            if (!SelectionToClipboard(f.Editor().base, f.Editor().GetSelection(),
                                      QFileInfo(f.GetFileName()).fileName().toStdString())) {
                ShowInformation(
                    TranslateDef("[NothingToCopy]", "Es ist nichts ausgewählt, das kopiert werden könnte."));
            }
        });
    });
    connect(actSave, &QAction::triggered, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.Save(false); }); });
    connect(actSaveAs, &QAction::triggered, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.Save(true); }); });
    // The close goes through the sub window, so the plan window handles it as it would a click on
    // its own frame.
    connect(actClosePlan, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* subWindow = mdiArea->currentSubWindow()) {
            subWindow->close();
        }
    });
    // Exit closes the main window, which runs closeEvent; a plan window that stays open there
    // keeps the program running.
    connect(actExit, &QAction::triggered, this, &QWidget::close);

    // Each edit command is a single lambda shared by its menu item and its toolbar button.
    const auto undo = [this] { ForActivePlan([](TPlanEditForm& f) { f.Undo(); }); };
    const auto redo = [this] { ForActivePlan([](TPlanEditForm& f) { f.Redo(); }); };
    const auto cut = [this] { ForActivePlan([](TPlanEditForm& f) { f.CutSelection(); }); };
    const auto copy = [this] { ForActivePlan([](TPlanEditForm& f) { f.CopySelection(); }); };
    const auto paste = [this] { ForActivePlan([](TPlanEditForm& f) { f.PasteClipboard(); }); };
    const auto remove = [this] { ForActivePlan([](TPlanEditForm& f) { f.DeleteSelection(); }); };
    connect(actUndo, &QAction::triggered, this, undo);
    connect(btnUndo, &QToolButton::clicked, this, undo);
    connect(actRedo, &QAction::triggered, this, redo);
    connect(btnRedo, &QToolButton::clicked, this, redo);
    connect(actCut, &QAction::triggered, this, cut);
    connect(btnCut, &QToolButton::clicked, this, cut);
    connect(actCopy, &QAction::triggered, this, copy);
    connect(btnCopy, &QToolButton::clicked, this, copy);
    connect(actPaste, &QAction::triggered, this, paste);
    connect(btnPaste, &QToolButton::clicked, this, paste);
    connect(actDelete, &QAction::triggered, this, remove);
    connect(actColor, &QAction::triggered, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.ChangeColor(); }); });
    connect(btnDelete, &QToolButton::clicked, this, remove);

    // The views run from 0 to 3. Each action stores its index and reapplies the view through
    // SetView.
    for (int view = 0; view < 4; ++view) {
        connect(actViews[view], &QAction::triggered, this, [this, view] { SetView(view); });
    }
    // These three toggles matter only in view 3, where ApplyView reads them. Each one stores its
    // setting and then reapplies the whole view.
    connect(actLeftToolbar, &QAction::triggered, this,
            [this](bool on) { ToggleViewSetting("Views.LeftToolbar", on); });
    connect(actQuickPick, &QAction::triggered, this,
            [this](bool on) { ToggleViewSetting("Views.EasyPicker", on); });
    connect(actStatusBar, &QAction::triggered, this,
            [this](bool on) { ToggleViewSetting("Views.StatusBar", on); });

    connect(actResetSettings, &QAction::triggered, this, &THauptfenster::ResetSettings);
    ConnectSettingsCommands();
    ConnectSceneryCommands();
    connect(actImportContour, &QAction::triggered, this, &THauptfenster::ImportContour);
    connect(actConvertModules, &QAction::triggered, this, &THauptfenster::ConvertModules);
    // The layout check dialog is created on first use and kept in a QPointer, so it is created
    // again if it has been deleted. It gets the plan through a callback instead of a fixed
    // pointer, so it follows the plan that is active when it runs its check.
    connect(actLayoutCheck, &QAction::triggered, this, [this] {
        if (layoutCheck == nullptr) {
            layoutCheck = new TLayoutCheckDlg([this] { return ActivePlan(); }, this);
        }
        layoutCheck->show();
        layoutCheck->raise();
        layoutCheck->CheckActivePlan();
    });
    connect(actTile, &QAction::triggered, this, &THauptfenster::TileVertically);
    connect(actCascade, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(actArrangeIcons, &QAction::triggered, this, &THauptfenster::ArrangeIcons);
    connect(actHelp, &QAction::triggered, this, &THauptfenster::ShowHelp);
    connect(actTips, &QAction::triggered, this, &THauptfenster::ShowTipOfDay);
    connect(actAbout, &QAction::triggered, this, &THauptfenster::ShowAbout);

    ConnectTrainCommands();
    connect(btnShowAll, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.ShowAll(true); }); });
    connect(btnZoomIn, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.ZoomStep(true); }); });
    connect(btnZoomOut, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.ZoomStep(false); }); });
    connect(btnAddElement, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.FollowingElement(); }); });
    connect(kindButtons, &QButtonGroup::idClicked, this,
            [this](int kind) { ForActivePlan([kind](TPlanEditForm& f) { f.SetCurrentRailType(kind); }); });
    // The modifiers are read at the moment of the click, because the clicked signal carries no
    // event.
    connect(btnModules, &QToolButton::clicked, this, [this] {
        // A press with a modifier key forgets the modules in use instead.
        const bool modified = QGuiApplication::keyboardModifiers() &
                              (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        ForActivePlan([modified](TPlanEditForm& f) {
            if (modified) {
                f.ResetModulesInUse();
            } else {
                f.ModuleSelection();
            }
        });
    });
    // The buttons react to toggled, not clicked, so unchecking them in code also hides the window;
    // UpdateCommandState relies on this when the last plan closes.
    connect(btnPieceList, &QToolButton::toggled, this, [this](bool on) { ToggleToolWindow(pieceList, on); });
    connect(btnPositionInfo, &QToolButton::toggled, this,
            [this](bool on) { ToggleToolWindow(positionInfo, on); });
    // When no assistant instance exists, the button does nothing.
    connect(btnTranslate, &QToolButton::clicked, this, [this] {
        if (TTransAssi* assistant = TTransAssi::Instance()) {
            assistant->Analyze(this);
            assistant->show();
        }
    });

    // Every change of the current sub window goes through PlanActivated, which switches the active
    // plan.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &THauptfenster::PlanActivated);

    // The overview box and the preview box belong to the main window, but the active plan paints
    // them; with no plan open, these callbacks draw nothing.
    overviewBox->onPaint = [this](QPainter& painter) {
        ForActivePlan([&](TPlanEditForm& f) { f.RedrawOverview(painter, overviewBox->size()); });
    };
    overviewBox->onMousePress = [this](QMouseEvent* event) { OverviewPress(event); };
    overviewBox->onMouseMove = [this](QMouseEvent* event) { OverviewMove(event); };
    // A release ends both the move and the drag, so the next press has to pass the threshold again
    // before the overview follows it.
    overviewBox->onMouseRelease = [this](QMouseEvent* /*event*/) {
        OverviewMoving = false;
        overviewDragging = false;
    };
    previewBox->onPaint = [this](QPainter& painter) {
        ForActivePlan([&](TPlanEditForm& f) { f.DrawPiecePreview(painter, previewBox->size()); });
    };
    previewBox->onMousePress = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton) {
            ForActivePlan([](TPlanEditForm& f) { f.FollowingElement(); });
        }
    };
    // The status panel is painted by PaintStatus, which falls back to the product notice when no
    // plan is open.
    statusPanel->onPaint = [this](QPainter& painter) { PaintStatus(painter); };
}

// ---- Plan windows ----

TPlanEditForm* THauptfenster::ActivePlan() const {
    // The visible current sub window's form is preferred. When the current window is hidden
    // (closed but not yet deleted), or when there is no current window, the remembered activePlan
    // is used. The QPointer turns that to null once its form is deleted.
    if (QMdiSubWindow* subWindow = mdiArea->currentSubWindow();
        subWindow != nullptr && !subWindow->isHidden()) {
        if (auto* form = qobject_cast<TPlanEditForm*>(subWindow->widget())) {
            return form;
        }
    }
    return activePlan;
}

// The list holds the plan forms in the area's order and skips other widgets and hidden sub
// windows.
QList<TPlanEditForm*> THauptfenster::PlanWindows() const {
    QList<TPlanEditForm*> forms;
    for (QMdiSubWindow* subWindow : mdiArea->subWindowList()) {
        // A closed window lingers until it is deleted; it no longer counts.
        if (subWindow->isHidden()) {
            continue;
        }
        if (auto* form = qobject_cast<TPlanEditForm*>(subWindow->widget())) {
            forms << form;
        }
    }
    return forms;
}

TPlanEditForm* THauptfenster::CreatePlanWindow() {
    // The new form borrows the main window's shared controls and callbacks and does not own them.
    // They stay alive for every plan window, because the destructor deletes the sub windows before
    // the main window's children go.
    TPlanEditShared shared;
    shared.previewBox = previewBox;
    shared.overviewBox = overviewBox;
    shared.statusBar = statusBar();
    shared.typeLabel = typeLabel;
    shared.infoLabel = infoLabel;
    shared.undoButton = btnUndo;
    shared.redoButton = btnRedo;
    shared.button3d = btn3d;
    shared.cabButton = btnCab;
    shared.wireFrameButton = btnWireFrame;
    shared.startAnimationButton = btnStartAnimation;
    shared.stopAnimationButton = btnStopAnimation;
    // The print button is not lent: nothing in the plan window switches it.
    shared.pieceList = pieceList;
    shared.positionInfo = positionInfo;
    shared.drawTools = drawTools;
    // The plan can check the side button of a rail kind with this callback; an id with no button
    // is ignored.
    shared.pressKindButton = [this](int kind) {
        if (QAbstractButton* button = kindButtons->button(kind)) {
            button->setChecked(true);
        }
    };
    shared.mainByeBye = [this](TPlanEditForm* form) { MainByeBye(form); };
    shared.stateChanged = [this](TPlanEditForm* form) { PlanStateChanged(form); };
    // A save adds the file to the recent files and drops the autosave copies of saved plans.
    shared.planSaved = [this](const QString& fileName) {
        recentFiles->AddFile(fileName);
        autosave->DropCopiesOfSavedPlans();
    };
    shared.chooseModules = [this](const std::vector<std::string>& active) {
        return ChooseModulesWithDialog(this, active);
    };

    auto* form = new TPlanEditForm(shared);
    // Autosave is attached before the form is put in the area and wired.
    autosave->Attach(form);
    QMdiSubWindow* subWindow = mdiArea->addSubWindow(form);
    WirePlanWindow(form, subWindow);
    return form;
}

void THauptfenster::WirePlanWindow(TPlanEditForm* form, QMdiSubWindow* subWindow) {
    // The sub window deletes itself when it closes; until that happens, PlanWindows skips it
    // because it is hidden.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    UpdateCommandState(true);
    subWindow->showMaximized();
    // setActiveSubWindow does not report a window that is already current, so PlanActivated is
    // also called directly. Its check against activePlan makes a second call for the same form
    // harmless.
    mdiArea->setActiveSubWindow(subWindow);
    PlanActivated(subWindow);
    // This must come after UpdateCommandState, which turns undo and redo on outright;
    // PlanStateChanged then narrows them to what this plan can do.
    PlanStateChanged(form);
    overviewBox->update();
    GiveKeysToPlan(form);
}

// A new or opened plan takes the keys at once: the user lays track with the
// keyboard without clicking into the plan first.
void THauptfenster::GiveKeysToPlan(TPlanEditForm* form) {
    if (form != nullptr) {
        form->setFocus(Qt::OtherFocusReason);
    }
}

void THauptfenster::PlanActivated(QMdiSubWindow* subWindow) {
    // A null window means the main window itself lost the focus; the remembered plan stays
    // current.
    if (subWindow == nullptr || shuttingDown) {
        return;  // the main window itself lost the focus; the plan stays current
    }
    auto* form = qobject_cast<TPlanEditForm*>(subWindow->widget());
    // A widget that is not a plan form, or the form that is already active, changes nothing, so
    // the form is not activated twice.
    if (form == nullptr || form == activePlan) {
        return;
    }
    // activePlan is a QPointer, so a form that has already been deleted reads as null here and is
    // not deactivated.
    if (activePlan != nullptr) {
        activePlan->Deactivated();
    }
    activePlan = form;
    form->Activated();
    PlanStateChanged(form);
    overviewBox->update();
    previewBox->update();
    statusPanel->update();
}

// A plan window calls this as it goes. It may still be in PlanWindows at that point, so
// othersRemain looks for any form other than the leaving one. Example: with plans A and B open,
// closing A finds B and keeps the commands enabled.
void THauptfenster::MainByeBye(TPlanEditForm* form) {
    if (shuttingDown) {
        return;
    }
    const QList<TPlanEditForm*> forms = PlanWindows();
    const bool othersRemain =
        std::any_of(forms.begin(), forms.end(), [form](TPlanEditForm* f) { return f != form; });
    UpdateCommandState(othersRemain);
    if (activePlan == form) {
        activePlan = nullptr;
    }
    // This sets two ticks of the file timer. TimerTick repaints the side toolbar and the status
    // panel once per tick and counts down, so the panels redraw after the window has really gone.
    nofChildsClosing = 2;
    overviewBox->update();
    statusPanel->update();
}

void THauptfenster::PlanStateChanged(TPlanEditForm* form) {
    // Only the active plan drives the undo and redo items. A change in a background plan is
    // ignored and is picked up when that plan is activated.
    if (shuttingDown || form == nullptr || form != ActivePlan()) {
        return;
    }
    actUndo->setEnabled(form->CanUndo());
    actRedo->setEnabled(form->CanRedo());
}

// Plans are loaded; older plans and outline drawings are imported.
static bool OpenIntoWindow(TPlanEditForm& form, const QString& fileName, TOpenKind kind) {
    // Legacy plans and outline drawings are imported into the window, and every other kind is
    // loaded as a plan; the caller never passes None.
    switch (kind) {
        case TOpenKind::Legacy:
            return form.ImportLXP(fileName);
        case TOpenKind::Contour:
            return form.ImportContour(fileName);
        default:
            return form.Load(fileName);
    }
}

// An unknown extension is logged and creates no window. Otherwise the window is created first, the
// load runs under a message counter, and the file goes to the recent files whether or not loading
// succeeded.
TPlanEditForm* THauptfenster::OpenFileByExtension(const QString& fileName) {
    const TOpenKind kind = OpenKindOf(fileName.toStdString());
    if (kind == TOpenKind::None) {
        AppLog.Add("Not a file the planner opens: " + fileName.toStdString());
        return nullptr;
    }
    TPlanEditForm* form = CreatePlanWindow();
    bool loaded = false;
    int messagesShown = 0;
    {
        // The counter lives only in this block, so the previous message handler is back in place
        // before the warning below is shown.
        TCountingMessageBoxes messages;
        try {
            loaded = OpenIntoWindow(*form, fileName, kind);
        } catch (const std::exception& error) {
            AppLog.Add("Loading " + fileName.toStdString() + " failed: " + error.what());
        }
        messagesShown = messages.Shown();
    }
    // The window stays open with whatever could be read. The user must learn
    // that the plan is not whole, unless the loader already said why.
    if (!loaded && messagesShown == 0) {
        ShowWarning(TranslateDef("[PlanNotLoaded]",
                                 "Der Plan konnte nicht vollständig gelesen werden. Einzelheiten stehen im "
                                 "Programm-Log.") +
                    "\n" + fileName.toStdString());
    }
    // The file is added even after a failed load, because the window stays open with what could be
    // read.
    recentFiles->AddFile(fileName);
    PlanStateChanged(form);
    overviewBox->update();
    return form;
}

void THauptfenster::NewPlan() {
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    // The dialog is skipped only when the view is not 0 and the user has switched it off; in view
    // 0 it always appears. Example: view 2 with Main.ShowNewDlg false opens an empty plan at once.
    if (view != 0 && !LocalRegistry->GetBooleanValueDef("Main.ShowNewDlg", true)) {
        CreatePlanWindow();
        return;
    }
    TNewPlanDlg dialog(view, this);
    // Cancelling creates no plan and leaves the don't-show setting as it was.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    LocalRegistry->SetBooleanValue("Main.ShowNewDlg", !dialog.DontShowAgain());
    TPlanEditForm* form = CreatePlanWindow();
    // The module selection comes before the room size, and both act on the newly created form.
    if (dialog.SelectModules()) {
        form->ModuleSelection();
    }
    if (dialog.SetRoomSize()) {
        form->NewRoomTable();
    }
    // The dialogs handed the focus back to where it was before them.
    GiveKeysToPlan(form);
}

// The method opens every selected file in turn and gives the keys to the last window created.
// Files that create no window leave last unchanged, and a null last is ignored by GiveKeysToPlan.
void THauptfenster::OpenPlansWithDialog(const QString& folder, const QString& filter, const QString& title) {
    QFileDialog dialog(this, title, folder, QString::fromStdString(FileDialogFilter(filter.toStdString())));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PrepareFileDialog(dialog, title);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    TPlanEditForm* last = nullptr;
    for (const QString& file : dialog.selectedFiles()) {
        if (TPlanEditForm* form = OpenFileByExtension(file)) {
            last = form;
        }
    }
    GiveKeysToPlan(last);
}

void THauptfenster::OpenPlan() {
    const QString folder = QString::fromStdString(GetDataFolder(dfPlans, false));
    // The user's plans folder is created before the dialog starts in it.
    QDir().mkpath(folder);
    OpenPlansWithDialog(folder, planFilter,
                        QString::fromStdString(TranslateDef("[OpenPlanTitle]", "Plan öffnen")));
}

void THauptfenster::OpenSample() {
    // This shares OpenPlansWithDialog with OpenPlan but asks GetDataFolder with true, and this
    // folder is not created first.
    OpenPlansWithDialog(QString::fromStdString(GetDataFolder(dfPlans, true)), planFilter,
                        QString::fromStdString(TranslateDef("[OpenSampleTitle]", "Beispiel öffnen")));
}

// ---- Command state and views ----

void THauptfenster::UpdateCommandState(bool child) {
    // The Edit, Insert and Window menus are enabled or disabled as a whole through their menu
    // actions.
    for (QMenu* menu : {menuEdit, menuInsert, menuWindow}) {
        menu->menuAction()->setEnabled(child);
    }
    // The list mixes actions and tool buttons, so it is typed as QObject*.
    const std::initializer_list<QObject*> withChild = {actExportPlan,
                                                       actSave,
                                                       actSaveAs,
                                                       actClosePlan,
                                                       actPrint,
                                                       actPrintSelection,
                                                       actImportContour,
                                                       actCut,
                                                       actCopy,
                                                       actPaste,
                                                       actDelete,
                                                       actSelectionToClipboard,
                                                       actColor,
                                                       actTile,
                                                       actCascade,
                                                       actArrangeIcons,
                                                       btn3d,
                                                       btnCab,
                                                       btnWireFrame,
                                                       btnStartAnimation,
                                                       btnHidden,
                                                       btnZoomIn,
                                                       btnZoomOut,
                                                       btnShowAll,
                                                       btnSave,
                                                       btnExport,
                                                       btnPrint,
                                                       btnModules,
                                                       btnAddElement,
                                                       btnCut,
                                                       btnCopy,
                                                       btnPaste,
                                                       btnDelete,
                                                       btnUndo,
                                                       btnRedo,
                                                       btnLayer,
                                                       btnPieceList,
                                                       btnPositionInfo,
                                                       btnDrawTools};
    for (QObject* command : withChild) {
        SetCommandEnabled(command, child);
    }
    for (QAbstractButton* button : kindButtons->buttons()) {
        button->setEnabled(child);
    }
    for (QAction* action : insertActions) {
        SetCommandEnabled(action, child);
    }
    SetCommandEnabled(actUndo, child);
    SetCommandEnabled(actRedo, child);
    // Module management and module conversion work the other way round: they are available only
    // while no plan is open.
    SetCommandEnabled(actManageModules, !child);
    SetCommandEnabled(actConvertModules, !child);
    actTrainControls->setChecked(LocalRegistry->GetBooleanValueDef("Views.TrainControls", true));
    // Unchecking the piece list and position buttons emits toggled, which hides their windows
    // through ToggleToolWindow.
    if (!child) {
        // Without a plan the floating windows have nothing to show.
        btnPieceList->setChecked(false);
        btnPositionInfo->setChecked(false);
        btnDrawTools->setChecked(false);
    }
}

void THauptfenster::ApplyView() {
    // The stored view is clamped to the range 0 to 3, so a stored 7 acts as view 3. View 0 hides
    // the side toolbar, and views 1 and 2 show it. Only view 3 reads the three separate toggles
    // and shows their menu items.
    const int view = std::clamp(LocalRegistry->GetIntValueDef("Views.Default", 0), 0, 3);
    bool left = view != 0;
    bool quick = true;
    bool status = true;
    if (view == 3) {
        left = LocalRegistry->GetBooleanValueDef("Views.LeftToolbar", true);
        quick = LocalRegistry->GetBooleanValueDef("Views.EasyPicker", true);
        status = LocalRegistry->GetBooleanValueDef("Views.StatusBar", true);
    }
    sideToolbar->setVisible(left);
    // The status bar also needs a window taller than 480 pixels, the same test resizeEvent
    // applies.
    statusBar()->setVisible(status && height() > 480);

    const bool userDefined = view == 3;
    actLeftToolbar->setVisible(userDefined);
    actQuickPick->setVisible(userDefined);
    actStatusBar->setVisible(userDefined);
    actLeftToolbar->setChecked(left);
    actQuickPick->setChecked(quick);
    actStatusBar->setChecked(status);

    // Views 2 and 3 count as expert. They show the special object item and, unless the extra flag
    // is set, the module items with their separator.
    const bool expert = view >= 2;
    const bool extra = LocalRegistry->GetBooleanValueDef("Basic.LoxelExtra", false);
    actConvertModules->setVisible(expert && !extra);
    actManageModules->setVisible(expert && !extra);
    sepModules->setVisible(expert && !extra);
    actSpecialObject->setVisible(expert);
    actViews[view]->setChecked(true);

    const bool trainControls = LocalRegistry->GetBooleanValueDef("Views.TrainControls", true);
    // The open plan windows receive the quick picker setting and the train control setting.
    for (TPlanEditForm* form : PlanWindows()) {
        form->RestoreViews(quick, trainControls);
    }
}

void THauptfenster::SetView(int view) {
    LocalRegistry->SetIntValue("Views.Default", view);
    ApplyView();
}

void THauptfenster::ToggleViewSetting(const char* settingName, bool on) {
    LocalRegistry->SetBooleanValue(settingName, on);
    ApplyView();
}

void THauptfenster::ToggleToolWindow(QWidget* window, bool show) {
    if (show) {
        // remove returns true only the first time, so a window without a stored place is placed
        // beside the plans once; later shows keep it where the user moved it.
        if (toolWindowsToPlace.remove(window))
            PlaceBesidePlans(*window);
        window->show();
        window->raise();
    } else if (window->isVisible()) {
        window->hide();
    }
}

// The piece list opens at the right edge of the plan area, the position
// window below it, both inside the main window so they never cover its menus.
void THauptfenster::PlaceBesidePlans(QWidget& window) {
    // Example: a plan area at global (100,50) measuring 800 by 600 and a window of 200 by 300.
    // Then x is max(100, 899-200-24) = 675 and y is 74. The position window moves down by the
    // piece list's height plus 24. y is finally capped at 649-300 = 349, but never above the
    // area's top of 50.
    constexpr int kMargin = 24;
    const QRect area(mdiArea->mapToGlobal(QPoint(0, 0)), mdiArea->size());
    // A window never shown has no laid-out size yet; its size hint is what
    // it will get.
    const QSize size = window.size().expandedTo(window.sizeHint());
    const int x = std::max(area.left(), area.right() - size.width() - kMargin);
    int y = area.top() + kMargin;
    if (&window == positionInfo)
        y += pieceList->size().height() + kMargin;
    window.move(x, std::min(y, std::max(area.top(), area.bottom() - size.height())));
}

// ---- Overview and status ----

void THauptfenster::OverviewPress(QMouseEvent* event) {
    // A right click only repaints the overview and leaves the view where it is.
    if (event->button() == Qt::RightButton) {
        overviewBox->update();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // A left press moves the plan's view to the clicked point at once and records the point as the
    // start of a possible drag.
    ForActivePlan([&](TPlanEditForm& f) { f.OverviewClick(at.x(), at.y(), overviewBox->size()); });
    OverviewMoving = true;
    overviewDragging = false;
    LastovXPos = at.x();
    LastovYPos = at.y();
}

void THauptfenster::OverviewMove(QMouseEvent* event) {
    if (!OverviewMoving || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // Once the threshold is passed, the drag stays on for the rest of this press. Example: after a
    // press at (10,10), a move to (13,10) starts dragging, but a move to (12,12) does not.
    if (!overviewDragging) {
        overviewDragging = std::abs(at.x() - LastovXPos) > kOverviewDragThreshold ||
                           std::abs(at.y() - LastovYPos) > kOverviewDragThreshold;
    }
    // While dragging, points outside the box are ignored, so the view stops at the box's edge.
    if (overviewDragging && overviewBox->rect().contains(at)) {
        ForActivePlan([&](TPlanEditForm& f) { f.OverviewClick(at.x(), at.y(), overviewBox->size()); });
    }
}

void THauptfenster::PaintStatus(QPainter& painter) {
    const QRect area = statusPanel->rect();
    // An active plan draws the whole status panel itself; only without a plan does the main window
    // write the product notice.
    if (TPlanEditForm* form = ActivePlan()) {
        form->DrawStatus(painter, area);
        return;
    }
    painter.setPen(statusPanel->palette().windowText().color());
    // The notice is inset 4 pixels at each side and centred vertically.
    painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ProductNotice());
}

QString THauptfenster::ProductNotice() {
    return QStringLiteral("LOXEL 4 SE – ") +
           QString::fromStdString(TranslateDef(
               "[ProductNotice]", "Planen Sie Ihre Modellbahn mit den Gleisen echter Hersteller."));
}

// ---- Commands of the main window itself ----

void THauptfenster::ResetSettings() {
    // Every stored value is cleared except the install date, the run count and the exception
    // count. The extra flag is kept only when it was true.
    if (!ConfirmYesNo(TranslateDef("[ReallyStandard?]", "Einstellungen wirklich zurücksetzen ?"))) {
        return;
    }
    // These values are read before the clear, because the clear drops them. A missing install date
    // is written back as "unknown".
    const std::string installDate = LocalRegistry->GetStringValueDef("Basic.InstallDate", "unknown");
    const int nofRun = LocalRegistry->GetIntValueDef("Basic.NofRun", 0);
    const int nofException = LocalRegistry->GetIntValueDef("Basic.NofException", 0);
    const bool loxelExtra = LocalRegistry->GetBooleanValueDef("Basic.LoxelExtra", false);
    LocalRegistry->values.clear();
    LocalRegistry->SetStringValue("Basic.InstallDate", installDate);
    LocalRegistry->SetIntValue("Basic.NofRun", nofRun);
    LocalRegistry->SetIntValue("Basic.NofException", nofException);
    if (loxelExtra) {
        LocalRegistry->SetBooleanValue("Basic.LoxelExtra", true);
    }
}

void THauptfenster::ShowTipOfDay() {
    TTipOfDayDLG dialog(this);
    dialog.LoadTips(TTipOfDayDLG::TipsFileName());
    dialog.exec();
}

void THauptfenster::ShowWelcome() {
    TWelcomeDLG dialog(this);
    // The callback stores the preferred modules whenever the dialog calls it, however the dialog
    // closes.
    dialog.onChoosePreferredModules = [](const std::vector<std::string>& preferred) {
        PreferredModules = preferred;
        WritePreferredModules();
    };
    // When the dialog is accepted, help opens before the new plan. When it is cancelled, the tip
    // of the day appears instead if tips are switched on.
    if (dialog.exec() == QDialog::Accepted) {
        if (dialog.OpenHelpChecked()) {
            ShowHelp();
        }
        if (dialog.StartPlanChecked()) {
            NewPlan();
        }
    } else if (LocalRegistry->GetBooleanValueDef("TipOfDay.ShowTips", true)) {
        ShowTipOfDay();
    }
}

void THauptfenster::ShowHelp() {
    // The translated help file is tried first, then a PDF with the same base name in the same
    // folder. Example: a program folder "/opt/app/" gives "/opt/app/qtp4ger.chm" and then
    // "/opt/app/qtp4ger.pdf".
    const QString helpFile =
        QString::fromStdString(GetProgramFolder() + TranslateDef("[Helpfile]", "qtp4ger.chm"));
    const QFileInfo info(helpFile);
    const QString pdfFile = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
    for (const QString& candidate : {helpFile, pdfFile}) {
        // A candidate counts only if it exists and the desktop opens it; otherwise the next
        // candidate is tried.
        if (QFileInfo::exists(candidate) && QDesktopServices::openUrl(QUrl::fromLocalFile(candidate))) {
            return;
        }
    }
    AppLog.Add("No help file could be opened: " + helpFile.toStdString());
    // The message names the PDF path, the last candidate that was tried.
    ShowInformation(TranslateDef("[NoHelpFile]", "Die Hilfe ist nicht installiert:") + "\n" +
                    pdfFile.toStdString());
}

void THauptfenster::ShowAbout() {
    TAboutDLG dialog(this);
    dialog.exec();
}

// Only visible windows that are not minimized are tiled, side by side at full height.
void THauptfenster::TileVertically() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* subWindow : mdiArea->subWindowList()) {
        if (!subWindow->isHidden() && !subWindow->isMinimized()) {
            windows << subWindow;
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QRect area = mdiArea->viewport()->rect();
    // The integer width leaves the remainder unused. Example: three windows in a viewport 1000
    // pixels wide get a width of 333 each, at x = 0, 333 and 666.
    const int width = area.width() / static_cast<int>(windows.size());
    int x = 0;
    for (QMdiSubWindow* subWindow : windows) {
        // showNormal comes first, because a maximized window would ignore setGeometry.
        subWindow->showNormal();
        subWindow->setGeometry(x, 0, width, area.height());
        x += width;
    }
}

// Minimized windows are lined up along the bottom of the viewport from left to right, each one
// next to the previous. Visible windows that are not minimized stay where they are.
void THauptfenster::ArrangeIcons() {
    const QRect area = mdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* subWindow : mdiArea->subWindowList()) {
        if (subWindow->isHidden() || !subWindow->isMinimized()) {
            continue;
        }
        const QSize size = subWindow->size();
        subWindow->move(x, area.height() - size.height());
        x += size.width();
    }
}

// The view and animation buttons and the driving panel's menu item act on
// the active plan's vehicles.
void THauptfenster::ConnectTrainCommands() {
    // A second click on the button of the view shown returns to the plan.
    connect(btn3d, &QToolButton::clicked, this, [this] {
        // When VisualMode is already 1, the click passes false; from any other mode it passes
        // true.
        ForActivePlan([](TPlanEditForm& f) { f.Trains().Set3dMode(f.Trains().VisualMode() != 1); });
    });
    connect(btnCab, &QToolButton::clicked, this, [this] {
        // The cab button works the same way with mode 2.
        ForActivePlan([](TPlanEditForm& f) { f.Trains().SetCockpitMode(f.Trains().VisualMode() != 2); });
    });
    connect(btnHidden, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.Trains().Set3dMode(false); }); });
    // The wire frame button passes its own checked state.
    connect(btnWireFrame, &QToolButton::clicked, this,
            [this](bool on) { ForActivePlan([on](TPlanEditForm& f) { f.Trains().SetWireFrame(on); }); });
    connect(btnStartAnimation, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.Trains().StartAnimation(); }); });
    connect(btnStopAnimation, &QToolButton::clicked, this,
            [this] { ForActivePlan([](TPlanEditForm& f) { f.Trains().StopAnimation(); }); });
    // The train controls item stores its setting and reapplies the view, which hands it to every
    // open plan.
    connect(actTrainControls, &QAction::toggled, this,
            [this](bool on) { ToggleViewSetting("Views.TrainControls", on); });
}
