// The plan window's element operations: the context menu items, their
// dialogs and the position window's fields. The changes themselves are the
// plan editor's; this file only asks the user.

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QMenu>
#include <QTextStream>

#include "UBasicElements.h"
#include "ULayerConfigDlg.h"
#include "ULayerDlg.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UPlanEditFormParts.h"
#include "UPositionInfo.h"
#include "URailNamesDlg.h"
#include "URailViewDlg.h"
#include "UScaleDlg.h"
#include "USettings.h"
#include "USteigungDLG.h"
#include "UTransAssi.h"
#include "UUserColors.h"

namespace {

// Pairs the object name, by which OperationItem finds the action, with the German menu caption;
// the & marks the accelerator letter.
struct TOperationItem {
    const char* name;
    const char* caption;
};

// The order here is the order of the context menu. Every name used in BuildOperationItems and
// UpdateOperationItems must appear here, since the actions are found only by this name.
constexpr TOperationItem kOperationItems[] = {
    {"WireColorItem", "Draht &Farbe..."},
    {"LayerItem", "&Layer..."},
    {"GroupItem", "&Gruppieren"},
    {"UngroupItem", "Gruppierung &Aufheben"},
    {"MirrorXItem", "Spiegeln an &X"},
    {"MirrorZItem", "Spiegeln an &Z"},
    {"RailViewItem", "&Schienendarstellung ..."},
    {"RailNamesItem", "Schienen &Namen ..."},
    {"ResetNamePosItem", "Namen Position &zurücksetzen"},
    {"HelixItem", "&Wendel / Steigung ..."},
    {"EditItem", "Bearbeiten..."},
    {"ScaleItem", "&Skalieren ..."},
};

}  // namespace

// Appends one action per table entry to the context menu, then connects each one to its handler by
// name. UpdateOperationItems later switches them on or off.
void TPlanEditForm::TParts::BuildOperationItems() {
    for (const TOperationItem& item : kOperationItems) {
        QAction* action = contextMenu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
    }
    // The form is the connection's context, so the handlers are disconnected when the form is
    // destroyed.
    const auto on = [this](const char* name, auto command) {
        QObject::connect(OperationItem(name), &QAction::triggered, &form, command);
    };
    on("WireColorItem", [this] { ChangeColor(); });
    on("LayerItem", [this] { AssignLayer(); });
    on("GroupItem", [this] { logic.GroupSelection(); });
    on("UngroupItem", [this] { logic.UngroupSelection(); });
    on("MirrorXItem", [this] { logic.MirrorSelection(true); });
    on("MirrorZItem", [this] { logic.MirrorSelection(false); });
    on("RailViewItem", [this] { RailView(); });
    on("RailNamesItem", [this] { RailNames(); });
    on("ResetNamePosItem", [this] { logic.ResetNamePositions(); });
    on("HelixItem", [this] { GradientDialog(); });
    on("EditItem", [this] { EditSelectedElement(); });
    on("ScaleItem", [this] { ScaleSelection(); });
    // Shown while the item is hovered, also when it is grey.
    const QString groupHint = QStringLiteral("(Es können keine Schienen gruppiert werden)");
    OperationItem("GroupItem")->setToolTip(groupHint);
    OperationItem("GroupItem")->setStatusTip(groupHint);
}

// Searches the context menu's children by object name and returns null for a name that no action
// carries.
QAction* TPlanEditForm::TParts::OperationItem(const char* name) const {
    return contextMenu->findChild<QAction*>(QString::fromLatin1(name));
}

// Recomputes every item from the current selection; the three rail items need GetNofSelectedRefExt
// above zero.
void TPlanEditForm::TParts::UpdateOperationItems() {
    const bool selected = logic.HasSelection();
    const bool reference = logic.Editor().GetNofSelectedRefExt() > 0;
    OperationItem("WireColorItem")->setEnabled(selected);
    // Layers are not offered while the logic has isElementEditor set.
    OperationItem("LayerItem")->setEnabled(selected && !logic.isElementEditor);
    OperationItem("GroupItem")->setEnabled(logic.CanGroup());
    OperationItem("UngroupItem")->setEnabled(logic.CanUngroup());
    OperationItem("MirrorXItem")->setEnabled(selected);
    OperationItem("MirrorZItem")->setEnabled(selected);
    OperationItem("RailViewItem")->setEnabled(reference);
    OperationItem("RailNamesItem")->setEnabled(reference);
    OperationItem("ResetNamePosItem")->setEnabled(reference);
    // Offered only for a single open chain of joined pieces.
    OperationItem("HelixItem")->setVisible(logic.CanMakeGradient());
    // Editing needs exactly one selected element, which matches the check in EditSelectedElement.
    OperationItem("EditItem")->setEnabled(logic.Editor().GetNofSelected() == 1);
    OperationItem("ScaleItem")->setEnabled(logic.CanScaleSelection());
}

void TPlanEditForm::ChangeColor() {
    parts->ChangeColor();
}

// Opens the color dialog on the selection's color and applies the choice; without a selection or
// on cancel nothing changes.
void TPlanEditForm::TParts::ChangeColor() {
    if (!logic.HasSelection()) {
        return;
    }
    LoadUserColors();
    // When ColorOfSelection has no value, the dialog starts on 0, which is black.
    const std::uint32_t current = logic.Operations().ColorOfSelection().value_or(0);
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(current)), &form,
                               QString::fromStdString(TranslateDef("[ColorTitle]", "Farbe wählen")));
    // getColor returns an invalid color on cancel; the user colors are saved only after a real
    // choice.
    if (!chosen.isValid()) {
        return;
    }
    SaveUserColors();
    // The mask keeps red, green and blue and drops the alpha byte Qt puts in the top eight bits,
    // so 0xFF336699 is stored as 0x336699.
    logic.SetColorOfSelection(chosen.rgb() & 0xFFFFFFu);
}

// Shows the same dialog as ChangeColor but applies nothing: it returns the chosen RGB value
// without alpha, or nullopt on cancel.
std::optional<std::uint32_t> TPlanEditForm::TParts::AskColor(std::uint32_t current) {
    LoadUserColors();
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(current)), &form,
                               QString::fromStdString(TranslateDef("[ColorTitle]", "Farbe wählen")));
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    SaveUserColors();
    return chosen.rgb() & 0xFFFFFFu;
}

void TPlanEditForm::TParts::AssignLayer() {
    if (!logic.HasSelection()) {
        return;
    }
    TElementOperations ops = logic.Operations();
    TLayerDlg dialog(ops.LayerLines(), ops.LayerOfSelection(), &form);
    // A Chosen() below zero counts as no layer picked, even when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen() >= 0) {
        logic.SetLayerOfSelection(dialog.Chosen());
    }
}

void TPlanEditForm::ConfigLayers() {
    parts->LayerConfiguration();
}

// Each change in the dialog goes to the plan at once through the callback, so LayersChanged runs
// after the dialog closes, whether it was accepted or not.
void TPlanEditForm::TParts::LayerConfiguration() {
    TElementOperations ops = logic.Operations();
    TLayerConfigDlg dialog(
        ops.LayerLines(),
        [this](int number, const std::string& alias, int mode) {
            logic.Operations().SetLayerLine(number, alias, mode);
        },
        &form);
    dialog.exec();
    logic.LayersChanged();
}

void TPlanEditForm::TParts::RailView() {
    if (logic.Editor().GetNofSelectedRefExt() == 0) {
        return;
    }
    // The defaults serve twice: they fill in the selection's display, and they are handed to the
    // dialog, which can return the edited display as the new default.
    const TRailDisplay defaults = logic.RailDisplayDefaults();
    TRailViewDlg dialog(logic.Operations().RailDisplayOfSelection(defaults), defaults, &form);
    if (dialog.exec() == QDialog::Accepted) {
        logic.SetRailDisplayOfSelection(dialog.Display(), dialog.AsNewDefault());
    }
}

void TPlanEditForm::TParts::RailNames() {
    if (logic.Editor().GetNofSelectedRefExt() == 0) {
        return;
    }
    TRailNamesDlg dialog(logic.Operations().RailNamesOfSelection(), &form);
    if (dialog.exec() == QDialog::Accepted) {
        logic.SetRailNamesOfSelection(dialog.Names());
    }
}

void TPlanEditForm::TParts::ScaleSelection() {
    if (!logic.CanScaleSelection()) {
        return;
    }
    // The dialog offers the standard gauges and starts from the plan's default scale; only its
    // factor is applied to the selection.
    TScaleDlg dialog(GetStandardGauges(), logic.defaultScale, &form);
    if (dialog.exec() == QDialog::Accepted) {
        logic.ScaleSelection(dialog.Factor());
    }
}

void TPlanEditForm::TParts::GradientDialog() {
    std::vector<TElement*> chain;
    // Any code other than kChainOk is shown to the user as its refusal text, and no dialog opens.
    const int code = logic.ChainOfSelection(chain);
    if (code != kChainOk) {
        ShowInformation(ChainRefusalText(code));
        return;
    }
    TSteigungDLG dialog(chain, &form);
    // End A of the chain as it lies in the plan, marked while the dialog is open.
    logic.ShowGradientMarker(dialog.Chain().Joint(0));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The marker is cleared before the result is applied, on accept and on cancel alike.
    logic.ShowGradientMarker(std::nullopt);
    if (accepted) {
        logic.ApplyGradient(dialog.Chain());
    }
}

// A placed piece shows the handle of its name label, any other element the
// handles of its shape.
void TPlanEditForm::TParts::EditSelectedElement() {
    // Poles go to the form's pole editor, and this check comes before the check for a single
    // selected element.
    if (logic.SelectionIsPoles()) {
        form.EditPoles();
        return;
    }
    if (logic.Editor().GetNofSelected() != 1) {
        return;
    }
    TElement* e = logic.Editor().GetSelection().front();
    logic.BeginElementEdit(e, dynamic_cast<TRefExt*>(e) != nullptr);
}

void TPlanEditForm::TParts::ShowEditedPosition(const TVector3d& position, bool enabled) {
    // The draw tool callbacks are installed on every call, even when the window is inactive or has
    // no position window and nothing is shown.
    InstallDrawToolCallbacks();
    if (!active || shared.positionInfo == nullptr) {
        return;
    }
    if (enabled) {
        shared.positionInfo->SetPosition(position);
    }
    shared.positionInfo->SetPositionEnabled(enabled);
}
