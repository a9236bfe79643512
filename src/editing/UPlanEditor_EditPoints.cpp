/*
 * Edits one plan element through handles. BeginElementEdit stores the element in editedElement,
 * snapshots connector positions in oldPositions for snapping and fills movablePoints from
 * HandlesOf. StartEditPointDrag picks the handle under the pointer and enters editMode 2;
 * DragEditPoint reshapes the element in place by type and notes its name in unloggedChanges;
 * FinishEditPointDrag leaves the mode. EndElementEdit clears all this state and, when
 * singleElementChanged is set, records the change as one replacement of the element by a deep
 * copy, keeping the selection.
 */
#include <cmath>

#include "UBasicElements.h"
#include "UFlexTrack.h"
#include "UPlanEditor.h"
#include "UPolygon.h"

// Editing one element by its handles: the handles are shown when exactly one
// element is selected, dragging one changes the element in place (unrecorded,
// so the view follows the pointer), and turning to something else commits
// the change as one undoable replacement of the element.

namespace {

// Edit points of an element in plan coordinates (the element is a direct
// child of the plan); empty for elements without handles.
std::vector<TVector3d> HandlesOf(const TElement* e, bool label) {
    // An arc has one handle at its pos; straights, patches and polygons give their edit points as
    // is; Bezier points are moved by the segment's trans; a TRefExt gives its text position only
    // in label mode.
    std::vector<TVector3d> handles;
    if (const auto* arc = dynamic_cast<const TCSeg*>(e)) {
        handles.push_back(arc->pos);
    } else if (dynamic_cast<const TLSeg*>(e) != nullptr || dynamic_cast<const TPatch*>(e) != nullptr ||
               dynamic_cast<const TPolygon*>(e) != nullptr) {
        for (int i = 0; i < e->GetNofEditPoints(); ++i) {
            handles.push_back(e->GetEditPointPos(i));
        }
    } else if (const auto* bezier = dynamic_cast<const TBezSeg*>(e)) {
        for (int i = 0; i < e->GetNofEditPoints(); ++i) {
            handles.push_back(TransformPoint(bezier->trans, e->GetEditPointPos(i)));
        }
    } else if (const auto* reference = dynamic_cast<const TRefExt*>(e); reference != nullptr && label) {
        const std::string textpos = e->GetAttributeValue("textpos");
        // A missing textpos puts the handle at the reference's own origin.
        const TVector3d local = textpos.empty() ? TVector3d{0, 0, 0} : StrToVector3d(textpos);
        handles.push_back(TransformPoint(reference->trans, local));
    }
    return handles;
}

void SetAttributeUpdating(TElement* e, const std::string& aName, const std::string& value) {
    e->BeginUpdate();
    e->SetAttribute(aName, value);
    e->EndUpdate();
}

// Moves one end of a straight to target: the other end stays where it is and
// the straight turns, so the dragged end lands exactly on the target.
void MoveStraightEnd(TLSeg* straight, int index, const TVector3d& target) {
    // Dragging end 1 of (0,0,0)-(10,0,0) to (0,0,5) keeps pos (0,0,0), sets dir (0,0,1) and len 5;
    // end 0 instead becomes the new pos.
    const TVector3d start = straight->GetEditPointPos(0);
    const TVector3d end = straight->GetEditPointPos(1);
    const TVector3d from = index == 0 ? target : start;
    const TVector3d to = index == 0 ? end : target;
    const double length = Vec3Dist(from, to);
    if (length < 1e-6) {
        return;  // a straight of no length has no direction
    }
    straight->BeginUpdate();
    straight->SetAttribute("pos", Vector3dToStr(from));
    straight->SetAttribute("dir", Vector3dToStr(Vec3Scale(Vec3Sub(to, from), 1.0 / length)));
    straight->SetAttribute("len", FloatToStrG(length));
    straight->EndUpdate();
}

}  // namespace

void TPlanEditor::BeginElementEdit(TElement* e, bool label) {
    // Re-entering the same element in the same mode keeps its handles and snapshot as they are.
    if (e == nullptr || (e == editedElement && label == positioningRailText)) {
        return;
    }
    EndElementEdit(false);
    // Only direct children of the plan are edited, which HandlesOf's plan coordinates require.
    if (editor->base->IndexOf(e) < 0) {
        return;
    }
    editedElement = e;
    positioningRailText = label;
    ShowEditedElementPosition();
    movablePoints.drawPoly = dynamic_cast<const TBezSeg*>(e) != nullptr;
    // Taken once per edit; snapping during drags uses this snapshot, not positions updated while
    // dragging.
    oldPositions = editor->GetConnectorPoints(true, e, nullptr, false, true, true);
    RefreshEditPoints();
    RepaintLater(0);
}

void TPlanEditor::RefreshEditPoints() {
    movablePoints.Clear();
    if (editedElement == nullptr) {
        return;
    }
    for (const TVector3d& p : HandlesOf(editedElement, positioningRailText)) {
        movablePoints.AddPoint(p, editedElement);
    }
}

void TPlanEditor::ShowEditedElementPosition() {
    const auto* basic = dynamic_cast<const TBasicElement*>(editedElement);
    host->ShowEditedPosition(basic != nullptr ? basic->pos : TVector3d{0, 0, 0}, basic != nullptr);
}

void TPlanEditor::EndElementEdit(bool discard) {
    TElement* e = editedElement;
    // Decided before the state below is cleared; an element no longer in the plan is not
    // committed.
    const bool commit = !discard && singleElementChanged && e != nullptr && editor->base->IndexOf(e) >= 0;
    editedElement = nullptr;
    movablePoints.Clear();
    oldPositions.clear();
    selectedMP = -1;
    if (editMode == 2) {
        editMode = 0;
    }
    singleElementChanged = false;
    positioningRailText = false;
    if (commit) {
        // The commit selects the replacement; what the user selected
        // meanwhile stays selected (the edited element by its replacement).
        std::vector<TElement*> selected = editor->GetSelection();
        std::unique_ptr<TElement> copy(e->DeepCopy());
        copy->EndUpdate();
        TElement* replacement = copy.get();
        ReplaceElement(e, std::move(copy));
        editor->ClearSelection();
        for (TElement* s : selected) {
            editor->Select(s == e ? replacement : s);
        }
        ToLines();
        Redraw();
    }
    if (e != nullptr) {
        host->ShowEditedPosition({0, 0, 0}, false);
        RepaintLater(0);
    }
}

void TPlanEditor::ReplaceElement(TElement* old, std::unique_ptr<TElement> replacement) {
    std::vector<std::unique_ptr<TElement>> list;
    list.push_back(std::move(replacement));
    Operations().ReplaceElements({old}, std::move(list));
    // The old element is replaced, so editedElement no longer refers to it.
    editedElement = nullptr;
}

bool TPlanEditor::StartEditPointDrag(int x, int y) {
    if (editedElement == nullptr || movablePoints.nofPoints == 0) {
        return false;
    }
    // mpdx and mpdy go to IsHit and are later added to the pointer position in DragEditPoint.
    const int hit = movablePoints.IsHit(
        x, y, [this](const TVector3d& p) { return PlanToScreen(p); }, mpdx, mpdy);
    if (hit < 0) {
        return false;
    }
    selectedMP = hit;
    editMode = 2;
    host->SetCursorKind(TPlanCursor::Sizing);
    return true;
}

void TPlanEditor::DragEditPoint(int X, int Y) {
    TElement* e = editedElement;
    if (e == nullptr || selectedMP < 0 || selectedMP >= movablePoints.nofPoints) {
        return;
    }
    // Any drag marks the element changed, so EndElementEdit commits it.
    singleElementChanged = true;
    TVector3d target = ScreenToPlan(X + mpdx, Y + mpdy);
    const auto snapped = [&](TVector3d at) {
        if (insertion->disableGravity) {
            return at;
        }
        const TVector2d s = PlanToScreen(at);
        // Takes the connector nearest on screen within kSnapRadiusPixels; with <= a later
        // connector at equal distance wins. With a radius of 8, connectors 5 and 3 pixels away
        // give the one at 3. disableGravity turns this off.
        double best = TTrackInsertion::kSnapRadiusPixels;
        for (const TPosDir& p : oldPositions) {
            const TVector2d q = PlanToScreen(p.pos);
            const double d = std::hypot(q.x - s.x, q.y - s.y);
            if (d <= best) {
                best = d;
                at = p.pos;
            }
        }
        return at;
    };
    // An arc moves as a whole to the target, without snapping.
    if (dynamic_cast<TCSeg*>(e) != nullptr) {
        SetAttributeUpdating(e, "pos", Vector3dToStr(target));
    } else if (auto* straight = dynamic_cast<TLSeg*>(e)) {
        MoveStraightEnd(straight, selectedMP, snapped(target));
    } else if (auto* bezier = dynamic_cast<TBezSeg*>(e)) {
        // The target is turned into segment coordinates with the inverse trans, the reverse of
        // HandlesOf.
        bezier->SetEditPointPos(selectedMP, TransformPoint(InvertMatrix(bezier->trans), target));
        bezier->EndUpdate();
    } else if (dynamic_cast<TPolygon*>(e) != nullptr) {
        // A corner lands on a connector nearby, so outlines meet the track.
        e->SetEditPointPos(selectedMP, snapped(target));
        e->EndUpdate();
    } else if (auto* reference = dynamic_cast<TRefExt*>(e); reference != nullptr && positioningRailText) {
        // The text position is stored in the reference's own coordinates, the reverse of
        // HandlesOf.
        reference->SetAttribute("textpos",
                                Vector3dToStr(TransformPoint(InvertMatrix(reference->trans), target)));
    } else {
        e->SetEditPointPos(selectedMP, target);
        e->EndUpdate();
    }
    RefreshEditPoints();
    ShowEditedElementPosition();
    // The name marks the element as changed outside the undo log until the commit.
    unloggedChanges.insert(e->name);
    UpdateScene();
    Redraw();
}

void TPlanEditor::FinishEditPointDrag() {
    editMode = 0;
    selectedMP = -1;
    host->SetCursorKind(TPlanCursor::Hand);
}

void TPlanEditor::EditSelectionAfterChange() {
    // Edits start only for a single selection while visualMode is 0; otherwise any edit is ended.
    if (editor->GetNofSelected() == 1 && visualMode == 0) {
        BeginElementEdit(editor->GetSelection().front(), false);
    } else {
        EndElementEdit(false);
    }
}

void TPlanEditor::ApplyPositionFields(const TVector3d& position) {
    SetPositionOfSelection(position);
}

void TPlanEditor::ApplyDeltaFields(const TVector3d& delta) {
    MoveSelection(delta);
}
