/*
 * Turns raw button, move, wheel and key events into plan edits by state: point collection is
 * checked first, then a hanging insertion, and only then normal selection and dragging. MouseDown
 * records the pressed buttons, the press point and the modifiers. MouseMove then either follows a
 * drag that is already running or walks the current moveProcedure (hover, selection rectangle,
 * zoom rectangle). MouseUp finishes that drag and drops back to hover. The fields downX/downY,
 * nowX/nowY, MousePos, editMode, preDrag and moveProcedure carry the gesture from press to
 * release, and MouseUp resets them. Keys go through the same split, into InsertionKey or
 * NormalKey.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "UBasicElements.h"
#include "ULoxelLog.h"
#include "UPlanEditor.h"
#include "UScreenMapping.h"

// Pointer and keyboard of the plan view: selecting, the zoom and selection
// rectangles, picking the selection up, and the keys in and outside the
// insertion mode.

namespace {

bool IsCatalogueReference(const TElement* e) {
    return dynamic_cast<const TRefExt*>(e) != nullptr;
}

// Keeps one flag per button rather than only the last button, so that OrbitMove can see left and
// right held together and MouseUp can tell when every button is up.
void SetButton(TPlanShiftState& state, TPlanMouseButton button, bool down) {
    switch (button) {
        case TPlanMouseButton::Left:
            state.left = down;
            break;
        case TPlanMouseButton::Right:
            state.right = down;
            break;
        case TPlanMouseButton::Middle:
            state.middle = down;
            break;
    }
}

bool AnyButton(const TPlanShiftState& state) {
    return state.left || state.right || state.middle;
}

// The box of the scene objects of an element, empty when it has none.
TAABB ElementBox(TDefaultWorld& world, const TElement* e) {
    // If several scene objects belong to the element, the loop keeps overwriting box, so the box
    // of the last matching object in the world's list is returned, not the union of all of them.
    // Objects with an empty box are skipped.
    TAABB box;
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj* obj = world.GetElement(i);
        if (obj->elementBase == e && !obj->bb.empty) {
            box = obj->bb;
        }
    }
    return box;
}

// Switches a catalogue reference to the next "Setting" of its piece, wrapping;
// the first one when its setting is none of them. Not an edit of the log.
bool NextSetting(TElement* reference) {
    // Only sub-elements whose className is exactly "Setting" count, and they are taken in
    // sub-element order.
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr) {
        return false;
    }
    std::vector<const TElement*> settings;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        if (piece->GetSubElement(i)->className == "Setting") {
            settings.push_back(piece->GetSubElement(i));
        }
    }
    // With no Setting or only one there is nothing to switch to, so the reference stays unchanged
    // and the caller skips the redraw.
    if (settings.size() < 2) {
        return false;
    }
    const std::string current = reference->GetAttributeValue("setting");
    std::size_t index = 0;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (settings[i]->name == current) {
            index = i;
            break;
        }
    }
    // Modulo wraps around. For example, with three settings where the current one is the third
    // (index 2), (2 + 1) % 3 = 0 and the first setting is chosen.
    reference->SetAttribute("setting", settings[(index + 1) % settings.size()]->name);
    return true;
}

}  // namespace

// ------------------------------------------------------------------ mouse

void TPlanEditor::MouseDown(TPlanMouseButton button, TPlanShiftState shiftState, int x, int y) {
    fitOnResize = false;
    SetButton(mouseState, button, true);
    mouseState.shift = shiftState.shift;
    mouseState.ctrl = shiftState.ctrl;
    mouseState.alt = shiftState.alt;
    // Press and current position start out equal, so drag distances and orbit deltas measured
    // later begin at zero.
    downX = nowX = x;
    downY = nowY = y;
    MousePos = ScreenToPlan(x, y);
    // Shift held at the press turns off snapping to connectors for this gesture. FinishFlexDrag
    // skips FreeConnectorNear while disableGravity is set.
    insertion->disableGravity = shiftState.shift;

    // While points are being collected, a left press does nothing here: the point is taken on
    // release in MouseUp.
    if (IsCollectingPoints()) {
        // The release collects the point; a right click gives up.
        if (button == TPlanMouseButton::Right) {
            CancelPointCollection();
        }
        return;
    }
    if (IsInserting()) {
        // Ctrl or Alt with the right button is checked before plain right so that it makes the
        // clicked placed piece's catalogue piece current instead of cycling the new connector.
        if (button == TPlanMouseButton::Right && (shiftState.ctrl || shiftState.alt)) {
            if (const auto* ref = dynamic_cast<const TRefExt*>(PickElement(x, y));
                ref != nullptr && ref->ref) {
                SelectPiece(ref->ref);
            }
        } else if (button == TPlanMouseButton::Right) {
            insertion->NextNewConnector();
            UpdatePreview();
            Redraw();
        } else if (button == TPlanMouseButton::Middle) {
            insertion->NextOldConnector();
            UpdatePreview();
            Redraw();
        } else if (!dragInsertion) {
            AcceptInsertion();
        }
        return;
    }

    // A Shift press only sets the look-at point and then falls through, so the same press also
    // reaches the zoom rectangle handling in LeftDown2d.
    if (shiftState.shift) {
        // The orbit view turns about the element clicked with Shift.
        if (const TElement* e = PickElement(x, y)) {
            const TAABB box = ElementBox(*world, e);
            if (!box.empty) {
                // The look-at point is the centre of the element's box, the mean of its two
                // corners.
                lookAt = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
            }
        } else {
            AppLog.Add("SetLookAtElement(nil)");
        }
    }
    // The middle button starts inserting a piece that follows on from the plan instead of
    // selecting anything.
    if (button == TPlanMouseButton::Middle) {
        FollowingElement();
        return;
    }
    if (button == TPlanMouseButton::Right && (shiftState.ctrl || shiftState.alt)) {
        if (const auto* ref = dynamic_cast<const TRefExt*>(PickElement(x, y)); ref != nullptr && ref->ref) {
            SelectPiece(ref->ref);
        }
        return;
    }
    // In the 3D views a left press only changes the selection: Ctrl toggles the picked element,
    // otherwise it becomes the sole selection. No drags or rectangles are started.
    if (visualMode != 0) {
        if (button == TPlanMouseButton::Left) {
            if (TElement* e = PickElement(x, y)) {
                shiftState.ctrl ? editor->ToggleSelection(e) : (editor->ClearSelection(), editor->Select(e));
            }
        }
        return;
    }
    if (button == TPlanMouseButton::Left) {
        LeftDown2d(shiftState, x, y);
    } else if (button == TPlanMouseButton::Right) {
        host->ShowContextMenu(x, y);
    }
}

void TPlanEditor::LeftDown2d(TPlanShiftState shiftState, int x, int y) {
    // Priority order: an edit point of the element being edited first, then the end of a bendable
    // piece, then whatever lies under the pointer. Shift and Ctrl skip both drags, so they always
    // reach rectangle or toggle selection.
    if (!shiftState.shift && !shiftState.ctrl && StartEditPointDrag(x, y)) {
        RepaintLater(0);
        return;
    }
    TElement* hit = PickElement(x, y);
    // An end of a bendable piece may lie just beyond the piece's outline.
    if (hit == nullptr && !shiftState.shift && !shiftState.ctrl && StartFlexDrag(x, y)) {
        RepaintLater(0);
        return;
    }
    // Shift opens a zoom rectangle even over an element. Without Ctrl, a press on empty space
    // clears the selection before a selection rectangle starts. With Ctrl the selection is kept,
    // so the rectangle adds to it.
    if (hit == nullptr || shiftState.shift) {
        if (!shiftState.ctrl && !shiftState.shift) {
            editor->ClearSelection();
        }
        if (shiftState.shift) {
            editMode = 1;
            moveProcedure = TMoveProcedure::ZoomRectangle;
        } else {
            moveProcedure = TMoveProcedure::SelectionRectangle;
        }
    } else if (shiftState.ctrl) {
        editor->ToggleSelection(hit);
    } else if (StartFlexDrag(x, y)) {
        // The end of the selected bendable piece follows the pointer.
    } else if (editor->IsSelected(hit)) {
        // A press on a selected element only arms a drag. MouseMove turns it into a moving
        // insertion once the pointer has gone past kDragThreshold, so a plain click does not move
        // anything.
        preDrag = true;
    } else {
        editor->ClearSelection();
        editor->Select(hit);
    }
    RepaintLater(0);
}

void TPlanEditor::MouseMove(TPlanShiftState shiftState, int x, int y) {
    // The orbit delta uses the previous nowX/nowY, so it must be taken before they are overwritten
    // below.
    if (visualMode == 1 && (mouseState.left || mouseState.right)) {
        OrbitMove(x - nowX, y - nowY);
    }
    nowX = x;
    nowY = y;
    mouseState.shift = shiftState.shift;
    mouseState.ctrl = shiftState.ctrl;
    mouseState.alt = shiftState.alt;
    MousePos = ScreenToPlan(x, y);
    // Pointer offset from the view centre with y pointing up. For example, in an 800×600 view the
    // point (500, 200) gives (100, 100).
    mouseRawPos = {static_cast<double>(x - wHalf), static_cast<double>(hHalf - y)};
    host->ShowMousePosition(MousePositionText());
    if (host->ReferenceLinesShown()) {
        host->ShowReferenceLines(ReferenceLines());
    }

    if (IsCollectingPoints()) {
        if (pointTracker) {
            pointTracker(MousePos);
        }
        return;
    }
    if (IsInserting()) {
        SyncInsertionState();
        insertion->UpdateInsertion(MousePos);
        UpdatePreview();
        Redraw();
        return;
    }
    // The threshold is a Euclidean pixel distance from the press point. The element edit is ended
    // before the selection is lifted into the insertion, and Alt is handed on to
    // StartDragSelection.
    if (preDrag && visualMode == 0 && std::hypot(x - downX, y - downY) > kDragThreshold) {
        preDrag = false;
        EndElementEdit(false);
        // The pick-up point is the press position, not the current one, so the selection keeps its
        // offset to the pointer.
        if (insertion->StartDragSelection(shiftState.alt, ScreenToPlan(downX, downY))) {
            dragInsertion = true;
            editMode = 3;
            insertion->UpdateInsertion(MousePos);
            UpdateScene();
            Redraw();
        }
        return;
    }
    // editMode 2 is the state in which an edit point is being dragged; every move goes to
    // DragEditPoint until release.
    if (editMode == 2) {
        DragEditPoint(x, y);
        return;
    }
    if (IsDraggingFlexPoint()) {
        host->SetCursorKind(TPlanCursor::Sizing);
        FollowFlexDrag();
        return;
    }
    switch (moveProcedure) {
        case TMoveProcedure::Hover:
            HoverMove(shiftState);
            break;
        case TMoveProcedure::SelectionRectangle:
            SelectionRectangleMove(shiftState);
            break;
        case TMoveProcedure::ZoomRectangle:
            hasFocusRect = true;
            RepaintLater(0);
            break;
    }
}

void TPlanEditor::HoverMove(TPlanShiftState) {
    // Picking happens only in the 2D plan. In the 3D views the cursor always shows the cross, and
    // the info lines are cleared.
    TElement* e = visualMode == 0 ? PickElement(nowX, nowY) : nullptr;
    if (e == nullptr) {
        host->SetCursorKind(TPlanCursor::Cross);
        host->ShowPositionInfo("", "");
        return;
    }
    host->SetCursorKind(editor->IsSelected(e) ? TPlanCursor::Hand : TPlanCursor::Arrow);
    std::string nameLine;
    std::string infoLine;
    HoverTexts(e, nameLine, infoLine);
    host->ShowPositionInfo(nameLine, infoLine);
}

void TPlanEditor::SelectionRectangleMove(TPlanShiftState shiftState) {
    // Without Ctrl the selection is rebuilt from nothing on every move, so shrinking the rectangle
    // deselects again. With Ctrl, elements already selected stay selected.
    if (!shiftState.ctrl) {
        editor->ClearSelection();
    }
    const int left = std::min(downX, nowX);
    const int right = std::max(downX, nowX);
    const int top = std::min(downY, nowY);
    const int bottom = std::max(downY, nowY);
    const TMatrix4x4 m = ViewTransform();
    for (int i = 0; i < world->GetNofElements(); ++i) {
        const T3dObj* obj = world->GetElement(i);
        auto* element = dynamic_cast<TElement*>(obj->elementBase);
        // Only objects drawn as wireframe or normal can be caught, and only when they have a box
        // and belong to an element.
        if (element == nullptr || obj->bb.empty ||
            (obj->renderStyle != kDrawModeWireFrame && obj->renderStyle != kDrawModeNormal)) {
            continue;
        }
        const TScreenBox s = ScreenBoxOf(obj->bb, m);
        const double sLeft = wHalf + s.minX;
        const double sRight = wHalf + s.maxX;
        // Screen y grows downwards while plan z grows upwards, so the top edge on screen comes
        // from the box's largest z.
        const double sTop = hHalf - s.maxZ;
        const double sBottom = hHalf - s.minZ;
        // An element is caught only if its whole screen box lies inside the rectangle; touching it
        // is not enough.
        if (sLeft >= left && sRight <= right && sTop >= top && sBottom <= bottom &&
            !editor->IsSelected(element)) {
            editor->Select(element);
        }
    }
    hasFocusRect = true;
    RepaintLater(0);
}

void TPlanEditor::MouseUp(TPlanMouseButton button, TPlanShiftState shiftState, int x, int y) {
    SetButton(mouseState, button, false);
    nowX = x;
    nowY = y;
    MousePos = ScreenToPlan(x, y);
    if (IsCollectingPoints()) {
        if (button == TPlanMouseButton::Left && pointCollector) {
            // The collector may end the collection and so free itself.
            const auto collector = pointCollector;
            collector(MousePos);
        }
        return;
    }
    if (IsInserting()) {
        if (dragInsertion && button == TPlanMouseButton::Left) {
            AcceptInsertion();
        }
        return;
    }
    (void)shiftState;
    // A flex drag is finished before the edit-point and zoom cases, and only by the left button.
    // Any release then resets editMode below.
    if (IsDraggingFlexPoint() && button == TPlanMouseButton::Left) {
        FinishFlexDrag(x, y);
    }
    if (editMode == 2) {
        FinishEditPointDrag();
    }
    if (editMode == 1) {
        // The zoom box spans the two corners in plan coordinates with y flattened to zero. Min and
        // max make the drag direction irrelevant.
        const TVector3d a = ScreenToPlan(downX, downY);
        const TVector3d b = ScreenToPlan(x, y);
        TAABB box;
        box.empty = false;
        box.a = {std::min(a.x, b.x), 0, std::min(a.z, b.z)};
        box.b = {std::max(a.x, b.x), 0, std::max(a.z, b.z)};
        hasFocusRect = false;
        ZoomToBox(box, false);
    }
    // With one button still held the gesture continues, so the procedure falls back to hover only
    // after the last release.
    if (!AnyButton(mouseState)) {
        moveProcedure = TMoveProcedure::Hover;
    }
    editMode = 0;
    preDrag = false;
    hasFocusRect = false;
    // Only a left release in the 2D plan refreshes the element editing for the new selection.
    if (button == TPlanMouseButton::Left && visualMode == 0) {
        EditSelectionAfterChange();
    }
    RepaintLater(0);
}

// Dragging in the 3D outside view turns the camera about the look-at point
// and raises it; with both buttons held it moves nearer or farther.
void TPlanEditor::OrbitMove(int dx, int dy) {
    if (mouseState.left && mouseState.right) {
        // Dragging upwards (negative dy) lowers radius and moves the camera nearer.
        // kMinOrbitRadius is the floor.
        radius = std::max(radius - kOrbitRadiusPerPixel * dy, kMinOrbitRadius);
    } else if (mouseState.left) {
        // Horizontal movement across half the view width turns by π. For example, with wHalf =
        // 400, dx = 400 turns by half a circle. The max with 1 prevents division by zero on a view
        // of zero width.
        yAngle -= static_cast<double>(dx) / std::max(wHalf, 1) * std::numbers::pi;
        height += dy;
    } else {
        return;
    }
    Redraw();
}

void TPlanEditor::DoubleClick() {
    // Only a single selected catalogue reference reacts to a double click.
    if (editor->GetNofSelected() != 1 || !IsCatalogueReference(editor->GetSelection()[0])) {
        return;
    }
    if (NextSetting(editor->GetSelection()[0])) {
        ToLines();
        Redraw();
    }
}

void TPlanEditor::Wheel(int delta) {
    // Turning the wheel towards the user zooms in.
    if (delta < 0) {
        ZoomStep(true);
    } else if (delta > 0) {
        ZoomStep(false);
    }
}

// ------------------------------------------------------------------ keys

bool TPlanEditor::KeyDown(int key, TPlanShiftState shiftState) {
    fitOnResize = false;
    insertion->disableGravity = shiftState.shift;
    // When the plan page is hidden the key is reported as unhandled, but the Shift-driven snapping
    // state above has already been updated.
    if (!planPageShown) {
        return false;
    }
    if (IsCollectingPoints() && key == kPlanKeyEscape) {
        CancelPointCollection();
        return true;
    }
    if (IsInserting()) {
        return InsertionKey(key, shiftState);
    }
    return NormalKey(key, shiftState);
}

void TPlanEditor::KeyUp(int key, TPlanShiftState shiftState) {
    (void)key;
    // KeyUp only matters for Shift. When releasing or pressing it changes the snapping state
    // during an insertion, the hanging piece is re-placed at the current pointer position at once,
    // without waiting for a mouse move.
    const bool wasDisabled = insertion->disableGravity;
    insertion->disableGravity = shiftState.shift;
    if (IsInserting() && wasDisabled != shiftState.shift) {
        insertion->UpdateInsertion(MousePos);
        UpdatePreview();
        Redraw();
    }
}

// Keys that break out of the switch change the hanging piece in place and fall through to the
// preview refresh. Keys that return end or replace the insertion, which redraws on its own. Every
// key is reported as handled.
bool TPlanEditor::InsertionKey(int key, TPlanShiftState) {
    switch (key) {
        case kPlanKeyEnter:
            AcceptInsertion();
            return true;
        case kPlanKeyEscape:
            CancelInsertion();
            return true;
        case 'K':
            // K and L turn the free direction by deltaangle in opposite directions.
            insertion->TurnFreeDirection(deltaangle);
            break;
        case 'L':
            insertion->TurnFreeDirection(-deltaangle);
            break;
        case 'A':
        case 'J':
            insertion->NextOldConnector();
            break;
        case 'S':
        case 'H':
            insertion->NextNewConnector();
            break;
        case 'Q':
        case kPlanKeyNumPlus:
            NextPiece();
            return true;
        case 'W':
        case kPlanKeyNumMinus:
            PreviousPiece();
            return true;
        default:
            if (KindOfKey(key) >= 0) {
                SetCurrentRailType(KindOfKey(key));
            }
            // Every other key is swallowed while a piece hangs.
            return true;
    }
    UpdatePreview();
    Redraw();
    return true;
}

bool TPlanEditor::NormalKey(int key, TPlanShiftState s) {
    // Lookup order: first keys that ignore modifiers, then Ctrl shortcuts, then plain letters,
    // then the digit keys for kinds. So Ctrl+A selects all, while A alone starts a following
    // piece.
    const bool plain = !s.ctrl && !s.alt;
    switch (key) {
        case kPlanKeyPageUp:
            ZoomStep(true);
            return true;
        case kPlanKeyPageDown:
            ZoomStep(false);
            return true;
        case kPlanKeyInsert:
            if (s.shift) {
                PasteClipboard();
            } else if (s.ctrl) {
                CopySelection();
            }
            // Insert is reported as handled only with Shift (paste) or Ctrl (copy).
            return s.shift || s.ctrl;
        case kPlanKeyDelete:
            s.shift || s.ctrl ? CutSelection() : DeleteSelection();
            return true;
        case kPlanKeyContextMenu:
        case 'P':
            host->ShowContextMenu(50, 50);
            return true;
        case ' ':
            host->SwitchAheadOfTrain();
            return true;
        case kPlanKeyNumPlus:
        case 'Q':
            NextPiece();
            return true;
        case kPlanKeyNumMinus:
        case 'W':
            PreviousPiece();
            return true;
        case kPlanKeyUp:
        case kPlanKeyRight:
        case kPlanKeyDown:
        case kPlanKeyLeft:
            // Arrow keys step the train speed except in the orbit view while no animation runs.
            // They are consumed in every case.
            if (animationRunning || visualMode != 1) {
                host->TrainSpeedStep(key == kPlanKeyUp || key == kPlanKeyRight ? 1 : -1);
            }
            return true;
        default:
            break;
    }
    if (s.ctrl) {
        switch (key) {
            case 'A':
                SelectAll();
                return true;
            case 'C':
                CopySelection();
                return true;
            case 'X':
                CutSelection();
                return true;
            case 'V':
                PasteClipboard();
                return true;
            case 'Z':
                Undo();
                return true;
            default:
                break;
        }
    }
    switch (key) {
        case 'A':
            FollowingElement();
            return true;
        case 'E':
            // With Alt, E is left unhandled so that the key can reach another receiver.
            if (!s.alt) {
                host->LayerConfiguration();
                return true;
            }
            return false;
        case 'H':
            insertion->NextNewConnector();
            return true;
        case 'J':
            insertion->NextOldConnector();
            return true;
        case 'M':
            // With Ctrl or Alt, M first resets the active modules to those the plan uses, then
            // opens the module dialog.
            if (!plain) {
                ResetModulesInUse();
            }
            ModuleSelection();
            return true;
        default:
            break;
    }
    // Digit keys choose a piece kind through the kind table; any other key stays unhandled.
    if (KindOfKey(key) >= 0) {
        SetCurrentRailType(KindOfKey(key));
        return true;
    }
    return false;
}
