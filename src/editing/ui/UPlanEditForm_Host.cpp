// The plan window's answers to its plan editor: repaints, cursors, the
// context menu, the shared tool windows and controls of the main window, and
// the dialogs.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "UElementListe.h"
#include "ULoxelLog.h"
#include "UPieceDrag.h"
#include "UPieceEditorDlg.h"
#include "UPlanEditFormParts.h"
#include "UPlanTrains.h"
#include "UPlanView.h"
#include "UPositionInfo.h"
#include "UQtLanguage.h"
#include "UQuickPickStrip.h"
#include "USettings.h"
#include "UTrainControl.h"
#include "UTransAssi.h"

namespace {

// The save dialog's filter: the translated label followed by the *.arf pattern.
QString PlanFileFilter() {
    return QString::fromStdString(TranslateDef("[SavePlanFilter]", "Alle LOXEL Pläne")) +
           QStringLiteral(" (*.arf)");
}

}  // namespace

// Every action gets an object name, so that ShowContextMenu can find it with findChild and set it
// enabled or visible. The operation items fall between Auto Flex and the repository item because
// BuildOperationItems is called at that point.
void TPlanEditForm::TParts::BuildContextMenu() {
    contextMenu = new QMenu(&form);
    contextMenu->setObjectName(QStringLiteral("PlanPopupMenu"));
    // The form is the connection's context, so the lambdas, which capture this, are disconnected
    // once the form is destroyed.
    const auto addCommand = [this](const char* name, const QString& caption, auto command) {
        QAction* action = contextMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, &form, command);
        return action;
    };
    addCommand("DeleteItem", QStringLiteral("&Löschen"), [this] { logic.DeleteSelection(); });
    addCommand("CutItem", QStringLiteral("Au&sschneiden"), [this] { logic.CutSelection(); });
    addCommand("CopyItem", QStringLiteral("&Kopieren"), [this] { logic.CopySelection(); });
    addCommand("PasteItem", QStringLiteral("Ein&fügen"), [this] { logic.PasteClipboard(); });
    contextMenu->addSeparator();
    addCommand("ToFlexItem", QStringLiteral("In &Flexgleis umwandeln"),
               [this] { logic.ConvertSelectionToFlex(); });
    addCommand("AutoFlexItem", QStringLiteral("Auto Flex"), [this] { logic.AutoFlexSelection(); });
    BuildOperationItems();
    addCommand("ToRepositoryItem", QStringLiteral("Zu &Objektablage hinzufügen ..."),
               [this] { form.AddSelectionToRepository(); });
    addCommand("EditPieceItem", QStringLiteral("Katalogteil im &Editor öffnen ..."),
               [this] { form.EditSelectedCataloguePiece(); });
    addCommand("EditAsTextItem", QStringLiteral("Als &Text bearbeiten ..."),
               [this] { EditPlanAsText(&form, form); });
}

// The menu is shown without blocking (popup, not exec): the plan editor
// asks for it from inside its key and mouse handling.
void TPlanEditForm::TParts::ShowContextMenu(int x, int y) {
    // Enabled states are recomputed from the current selection each time the menu opens. Paste is
    // not in this list, so it stays enabled with no selection.
    const bool selected = logic.HasSelection();
    for (const char* name : {"DeleteItem", "CutItem", "CopyItem"}) {
        if (auto* action = contextMenu->findChild<QAction*>(QString::fromLatin1(name))) {
            action->setEnabled(selected);
        }
    }
    if (auto* action = contextMenu->findChild<QAction*>(QStringLiteral("ToFlexItem"))) {
        action->setEnabled(logic.CanConvertSelectionToFlex());
    }
    if (auto* action = contextMenu->findChild<QAction*>(QStringLiteral("AutoFlexItem"))) {
        action->setEnabled(logic.CanAutoFlexSelection());
    }
    UpdateOperationItems();
    if (auto* action = contextMenu->findChild<QAction*>(QStringLiteral("ToRepositoryItem"))) {
        // Offered to developers and in the professional and user-defined views.
        const int viewKind = LocalRegistry->GetIntValueDef("Views.Default", 0);
        // Visibility depends on the developer switch or the view setting, while the enabled state
        // depends on whether a repository candidate is selected.
        action->setVisible(DevSwitchSet() || viewKind == 2 || viewKind == 3);
        action->setEnabled(form.RepositoryCandidate() != nullptr);
    }
    if (auto* action = contextMenu->findChild<QAction*>(QStringLiteral("EditPieceItem"))) {
        std::string moduleName;
        // Hidden in piece editor mode; enabled only when SelectedCataloguePiece finds exactly one
        // unmodified reference to a catalogue piece.
        action->setVisible(!logic.isElementEditor);
        action->setEnabled(form.SelectedCataloguePiece(moduleName) != nullptr);
    }
    if (auto* action = contextMenu->findChild<QAction*>(QStringLiteral("EditAsTextItem"))) {
        // Editing the raw tree is for developers, as in the piece editor's panel.
        action->setVisible(DevSwitchSet() && !logic.isElementEditor);
    }
    // x and y are in view coordinates and are mapped to the screen before the popup opens.
    contextMenu->popup(view->mapToGlobal(QPoint(x, y)));
}

void TPlanEditForm::TParts::RepaintNow() {
    // Paints synchronously, before returning to the editor, unlike RepaintLater's queued update.
    view->repaint();
}

void TPlanEditForm::TParts::RepaintLater(int afterMs) {
    // Zero or a negative delay queues an update right away. Otherwise, for example with 200, a
    // timer calls update after 200 ms; the view is the timer's context, so the timer is dropped if
    // the view goes first.
    if (afterMs <= 0) {
        view->update();
        return;
    }
    QTimer::singleShot(afterMs, view, [v = view] { v->update(); });
}

void TPlanEditForm::TParts::SetCursorKind(TPlanCursor cursor) {
    // Each of the four cursor kinds maps to a Qt cursor shape; any other value leaves the current
    // cursor.
    switch (cursor) {
        case TPlanCursor::Arrow:
            view->setCursor(Qt::ArrowCursor);
            break;
        case TPlanCursor::Hand:
            view->setCursor(Qt::PointingHandCursor);
            break;
        case TPlanCursor::Sizing:
            view->setCursor(Qt::SizeAllCursor);
            break;
        case TPlanCursor::Cross:
            view->setCursor(Qt::CrossCursor);
            break;
    }
}

void TPlanEditForm::TParts::ShowPositionInfo(const std::string& elementName, const std::string& elementInfo) {
    // Reports from inactive windows are dropped, so the shared position panel only describes the
    // active plan.
    if (active && shared.positionInfo != nullptr) {
        shared.positionInfo->SetElementTexts(elementName, elementInfo);
    }
}

void TPlanEditForm::TParts::ShowMousePosition(const std::string& text) {
    if (active && shared.positionInfo != nullptr) {
        shared.positionInfo->SetMousePosText(text);
    }
}

void TPlanEditForm::TParts::ShowReferenceLines(const std::vector<TReferenceLine>& lines) {
    if (!active || shared.positionInfo == nullptr) {
        return;
    }
    // The editor's lines are copied into the panel's own line type, keeping text and colour in
    // order.
    std::vector<TPositionRefLine> refLines;
    refLines.reserve(lines.size());
    for (const TReferenceLine& line : lines) {
        refLines.push_back({line.text, line.color});
    }
    shared.positionInfo->SetReferenceLines(refLines);
}

bool TPlanEditForm::TParts::ReferenceLinesShown() {
    // Reports false for an inactive window or a missing panel, so such a window behaves as if the
    // lines were hidden.
    return active && shared.positionInfo != nullptr && shared.positionInfo->ReferenceLinesShown();
}

void TPlanEditForm::TParts::FillPieceList(const std::vector<TPieceListItem>& items) {
    if (!active || shared.pieceList == nullptr) {
        return;
    }
    // The list is cleared and refilled in the editor's order; inactive windows leave it alone.
    shared.pieceList->ClearPieces();
    for (const TPieceListItem& item : items) {
        shared.pieceList->AddPiece(item.pieceName, item.moduleName);
    }
}

void TPlanEditForm::TParts::SelectInPieceList(const std::string& moduleName, const std::string& pieceName) {
    if (active && shared.pieceList != nullptr) {
        shared.pieceList->SelectElement(moduleName, pieceName);
    }
}

void TPlanEditForm::TParts::PressKindButton(int kind) {
    // Unlike the other shared controls, this is not checked against active.
    if (shared.pressKindButton) {
        shared.pressKindButton(kind);
    }
}

void TPlanEditForm::TParts::PiecePreviewChanged() {
    // The piece labels only change for the active window, but the preview box, the status bar and
    // this window's quick pick strip are repainted in every case.
    UpdatePieceLabels();
    if (shared.previewBox != nullptr) {
        shared.previewBox->update();
    }
    if (shared.statusBar != nullptr) {
        shared.statusBar->update();
    }
    strip->update();
}

void TPlanEditForm::TParts::UpdatePieceLabels() {
    if (!active) {
        return;
    }
    const bool hasPiece = logic.CurrentPiece() != nullptr;
    // With no current piece a default-constructed status is written, replacing the previous
    // piece's texts in both labels.
    const TPieceStatus status = hasPiece ? logic.PieceStatus() : TPieceStatus{};
    if (shared.typeLabel != nullptr) {
        shared.typeLabel->setText(QString::fromStdString(status.firstLine));
    }
    if (shared.infoLabel != nullptr) {
        shared.infoLabel->setText(QString::fromStdString(status.secondLine));
    }
}

void TPlanEditForm::TParts::QuickPickChanged() {
    strip->update();
}

void TPlanEditForm::TParts::ScrollPositionsChanged(int x, int y) {
    // The blockers keep the scroll bars' valueChanged signals from feeding these positions back to
    // the editor; they lift when this scope ends.
    const QSignalBlocker hBlock(hScroll);
    const QSignalBlocker vBlock(vScroll);
    hScroll->setValue(x);
    vScroll->setValue(y);
}

void TPlanEditForm::TParts::PlanSaved(const std::string& fileName) {
    if (shared.planSaved) {
        shared.planSaved(QString::fromStdString(fileName));
    }
}

void TPlanEditForm::TParts::PlanStateChanged() {
    const QString name = QString::fromStdString(logic.GetFileName());
    // A window without a file name is titled "Plan". The [*] placeholder shows Qt's modified mark
    // whenever setWindowModified gets true.
    form.setWindowTitle((name.isEmpty() ? QStringLiteral("Plan") : name) + QStringLiteral("[*]"));
    form.setWindowModified(logic.Editor().IsModified());
    UpdateSharedControls();
    if (shared.overviewBox != nullptr) {
        shared.overviewBox->update();
    }
    if (shared.stateChanged) {
        shared.stateChanged(&form);
    }
}

void TPlanEditForm::TParts::UpdateSharedControls() {
    if (!active) {
        return;
    }
    if (shared.undoButton != nullptr) {
        // Undo and redo follow the editor's history, and the train control takes over the main
        // window's shared animation and view buttons.
        shared.undoButton->setEnabled(logic.Editor().CanUndo());
    }
    if (shared.redoButton != nullptr) {
        shared.redoButton->setEnabled(logic.Editor().CanRedo());
    }
    trainControl->SetButtons({shared.button3d, shared.cabButton, shared.wireFrameButton,
                              shared.startAnimationButton, shared.stopAnimationButton});
}

void TPlanEditForm::TParts::SwitchAheadOfTrain() {
    trainControl->Trains().SwitchAhead();
}

void TPlanEditForm::TParts::TrainSpeedStep(int delta) {
    trainControl->Trains().SpeedStep(delta);
}

// Binds the shared piece list and position panel to this window through lambdas that capture it.
// The list filling and the draw-tool step do nothing for an inactive window.
void TPlanEditForm::TParts::InstallToolWindowCallbacks() {
    if (shared.pieceList != nullptr) {
        shared.pieceList->SelectCurrentElement = [this](const std::string& moduleName,
                                                        const std::string& pieceName) {
            logic.SelectPieceByName(moduleName, pieceName);
        };
        std::vector<TPieceListItem> items;
        // Offers the pieces of the editor's current rail type, then selects the current piece if
        // there is one.
        for (const TElement* piece : logic.PiecesOfKind(logic.currentRailType)) {
            items.push_back({ModuleNameOfPiece(piece), piece->name});
        }
        FillPieceList(items);
        if (const TElement* current = logic.CurrentPiece()) {
            shared.pieceList->SelectElement(ModuleNameOfPiece(current), current->name);
        }
    }
    InstallDrawToolCallbacks();
    if (shared.positionInfo != nullptr) {
        shared.positionInfo->reposition = [this](const TVector3d& p) { logic.ApplyPositionFields(p); };
        shared.positionInfo->deltaMove = [this](const TVector3d& d) { logic.ApplyDeltaFields(d); };
        shared.positionInfo->RefreshApplyButtons();
    }
}

std::optional<std::vector<std::string>> TPlanEditForm::TParts::AskModuleNames(
    const std::vector<std::string>& activeNames) {
    // With no chooser installed the call is logged and answered with nullopt, just as if the user
    // had cancelled.
    if (!shared.chooseModules) {
        AppLog.Add("Module selection: no module selection dialog installed");
        return std::nullopt;
    }
    return shared.chooseModules(activeNames);
}

// The flex piece for the automatic flex, in a list that opens on the first.
int TPlanEditForm::TParts::ChooseFlexPiece(const std::vector<std::string>& items) {
    // The dialog is built anew for each call. It returns -1 on cancel; otherwise it returns the
    // index into items, which is also -1 when items is empty.
    QDialog dialog(&form);
    dialog.setObjectName(QStringLiteral("TSelectFlexDLG"));
    dialog.setWindowTitle(QString::fromStdString(TranslateDef("[SelectFlexTitle]", "Flexgleis wählen")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("FlexCombo"));
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    layout->addWidget(combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return combo->currentIndex();
}

std::optional<std::string> TPlanEditForm::TParts::AskSaveFileName(const std::string& proposedName) {
    // The proposal is the plans folder itself or a file in it; the folder
    // may not exist yet on a first save, as for the open dialog.
    const QString proposed = QString::fromStdString(proposedName);
    // A proposal ending in a slash is created as a folder; otherwise its parent is created, so
    // "plans/a.arf" creates "plans".
    QDir().mkpath(proposed.endsWith(QLatin1Char('/')) ? proposed : QFileInfo(proposed).path());
    QFileDialog dialog(&form, QString::fromStdString(TranslateDef("[SavePlanTitle]", "Plan speichern unter")),
                       proposed, PlanFileFilter());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Names entered without a suffix get .arf, so "plan1" is saved as "plan1.arf".
    dialog.setDefaultSuffix(QStringLiteral("arf"));
    // The program's own dialog, so that it looks and behaves the same
    // everywhere, speaks the planner's language (and tests can answer it).
    PrepareFileDialog(dialog, dialog.windowTitle());
    // Cancelling, or accepting with no file chosen, gives nullopt; otherwise the first selected
    // path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}
