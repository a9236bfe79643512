/*
 * The Can… queries build a temporary TElementOperations on the editor, while the actions go
 * through Operations(). Every action here except LayersChanged, ShowGradientMarker and
 * AddGradientMarkerObject ends a running element edit before changing anything. Mirror, move and
 * position then call EditSelectionAfterChange. The red gradient marker is a separate
 * ReferencePoint element owned by gradientMarker, with its own scene object in
 * gradientMarkerObject.
 */
#include "UBasicElements.h"
#include "UGradient.h"
#include "UPlanEditor.h"
#include "USettings.h"

// The element operations of the plan window: each ends a running element
// edit, makes its change as one undo step, rebuilds the scene and redraws.

bool TPlanEditor::CanGroup() const {
    return TElementOperations(*editor).CanGroup();
}

void TPlanEditor::GroupSelection() {
    EndElementEdit(false);
    if (Operations().GroupSelection() != nullptr) {
        ToLines();
        Redraw();
    }
}

bool TPlanEditor::CanUngroup() const {
    return TElementOperations(*editor).CanUngroup();
}

void TPlanEditor::UngroupSelection() {
    EndElementEdit(false);
    // The check runs after the edit has ended, so it sees the selection as it stands then; without
    // it nothing is rebuilt.
    if (!CanUngroup()) {
        return;
    }
    Operations().Ungroup();
    ToLines();
    Redraw();
}

void TPlanEditor::MirrorSelection(bool atX) {
    EndElementEdit(false);
    Operations().Mirror(atX);
    ToLines();
    Redraw();
    EditSelectionAfterChange();
}

bool TPlanEditor::CanScaleSelection() const {
    return !TElementOperations(*editor).ScalableSelection().empty();
}

bool TPlanEditor::ScaleSelection(double scaleFactor) {
    EndElementEdit(false);
    // When scaling fails, false is returned and the scene is neither rebuilt nor redrawn.
    if (!Operations().ScaleSelection(scaleFactor)) {
        return false;
    }
    ToLines();
    Redraw();
    return true;
}

void TPlanEditor::SetPositionOfSelection(const TVector3d& position) {
    EndElementEdit(false);
    Operations().SetPositionOfSelection(position);
    ToLines();
    Redraw();
    EditSelectionAfterChange();
}

void TPlanEditor::MoveSelection(const TVector3d& delta) {
    EndElementEdit(false);
    Operations().MoveSelection(delta);
    ToLines();
    Redraw();
    EditSelectionAfterChange();
}

void TPlanEditor::SetLayerOfSelection(int layer) {
    EndElementEdit(false);
    Operations().SetLayerOfSelection(layer);
    ToLines();
    Redraw();
}

void TPlanEditor::LayersChanged() {
    // Layer changes come from outside, so no element edit is ended. The plan is only marked
    // modified and listeners are told through Changed.
    editor->SetModified();
    ToLines();
    Redraw();
    Changed();
}

void TPlanEditor::SetColorOfSelection(std::uint32_t color) {
    EndElementEdit(false);
    Operations().SetColorOfSelection(color);
    ToLines();
    Redraw();
}

TRailDisplay TPlanEditor::RailDisplayDefaults() const {
    TRailDisplay d;
    d.vm = insertion->defaultvm;
    // The insertion keeps its colours as int and the display record as uint32_t, so each value is
    // cast on the way out and cast back in SetRailDisplayOfSelection.
    d.bc = static_cast<std::uint32_t>(insertion->defaultbc);
    d.sc = static_cast<std::uint32_t>(insertion->defaultsc);
    return d;
}

void TPlanEditor::SetRailDisplayOfSelection(const TRailDisplay& display, bool asDefault) {
    EndElementEdit(false);
    Operations().SetRailDisplayOfSelection(display);
    // As a default, the display becomes the style of newly inserted pieces and is also written to
    // the local registry when one exists. Without a registry it lasts only for this session.
    if (asDefault) {
        insertion->defaultvm = display.vm;
        insertion->defaultbc = static_cast<int>(display.bc);
        insertion->defaultsc = static_cast<int>(display.sc);
        if (LocalRegistry != nullptr) {
            LocalRegistry->SetIntValue("PlanEditor.DefaultVM", display.vm);
            LocalRegistry->SetIntValue("PlanEditor.DefaultBC", static_cast<int>(display.bc));
            LocalRegistry->SetIntValue("PlanEditor.DefaultSC", static_cast<int>(display.sc));
        }
    }
    ToLines();
    Redraw();
}

void TPlanEditor::SetRailNamesOfSelection(const TRailNames& names) {
    EndElementEdit(false);
    Operations().SetRailNamesOfSelection(names);
    ToLines();
    Redraw();
}

void TPlanEditor::ResetNamePositions() {
    EndElementEdit(false);
    Operations().ResetNamePositions();
    ToLines();
    Redraw();
}

int TPlanEditor::ChainOfSelection(std::vector<TElement*>& chain) const {
    // Returns the status of LinearSortElements and fills chain with the selected elements in
    // linear order.
    return LinearSortElements(editor->GetSelection(), editor->base, chain);
}

bool TPlanEditor::CanMakeGradient() const {
    std::vector<TElement*> chain;
    // A gradient is offered only when the selection forms a chain, which is a kChainOk status.
    return ChainOfSelection(chain) == kChainOk;
}

void TPlanEditor::ApplyGradient(TGradientChain& chain) {
    EndElementEdit(false);
    chain.Apply(*editor);
    ToLines();
    Redraw();
}

void TPlanEditor::ShowGradientMarker(const std::optional<TChainConnector>& c) {
    // The old marker object is removed from the world before it is deleted, so at most one marker
    // is shown. An empty or not-found connector just clears it.
    if (gradientMarkerObject != nullptr) {
        world->RemoveObject(gradientMarkerObject);
        delete gradientMarkerObject;
        gradientMarkerObject = nullptr;
    }
    gradientMarker.reset();
    if (c && c->found) {
        gradientMarker.reset(CreateElement("ReferencePoint"));
        // The marker is placed at the connector, with an arrow along the connector direction and a
        // sphere, in red.
        gradientMarker->SetAttribute("pos", Vector3dToStr(c->pos));
        gradientMarker->SetAttribute("dir", Vector3dToStr(c->dir));
        gradientMarker->SetAttribute("arrowdir", "true");
        gradientMarker->SetAttribute("sphere", "true");
        gradientMarker->SetAttribute("color", "FF0000");
        gradientMarker->EndUpdate();
        AddGradientMarkerObject();
    }
    Redraw();
}

// The marker is no part of the plan: it is drawn over it until the dialog
// closes, also across scene rebuilds.
void TPlanEditor::AddGradientMarkerObject() {
    if (gradientMarker == nullptr) {
        return;
    }
    // The marker's pos is already in plan coordinates, so it is converted with the identity
    // matrix. Its bounding sphere is computed before the object joins the world.
    gradientMarkerObject = world->CreateIntermediate();
    gradientMarker->ToIntermediate(IdentityMatrix, gradientMarkerObject);
    gradientMarkerObject->CalcBS();
    world->AddObject(gradientMarkerObject);
}
