#include <cmath>

#include "UBasicElements.h"
#include "UFlexTrack.h"
#include "UHelper.h"
#include "UPlanEditor.h"
#include "UTrackInsertion.h"

// Flex track in the plan window: converting a piece, dragging the ends of a
// bendable piece and the automatic flex between two reference points.

namespace {

constexpr int kFlexKind = 6;

// An edit point of a bendable piece in plan coordinates: the segment's own
// frame (Bézier points) and the piece's placement applied.
TVector3d EditPointInPlan(const TRefExt* reference, const TElement* segment, int index) {
    TVector3d p = segment->GetEditPointPos(index);
    if (dynamic_cast<const TBezSeg*>(segment) != nullptr) {
        p = TransformPoint(dynamic_cast<const TBasicElement*>(segment)->trans, p);
    }
    return TransformPoint(reference->trans, p);
}

}  // namespace

TElement* TPlanEditor::SelectedFlexReference() const {
    if (editor->GetNofSelected() != 1)
        return nullptr;
    TElement* e = editor->GetSelection().front();
    return dynamic_cast<TRefExt*>(e) != nullptr && FlexSegmentOf(e) != nullptr ? e : nullptr;
}

std::vector<TElement*> TPlanEditor::SelectedReferencePoints() const {
    std::vector<TElement*> points;
    for (TElement* e : editor->GetSelection())
        if (dynamic_cast<TReferencePoint*>(e) != nullptr)
            points.push_back(e);
    return points;
}

bool TPlanEditor::CanConvertSelectionToFlex() const {
    return TFlexTrack(*editor).CanConvertToFlex();
}

void TPlanEditor::ConvertSelectionToFlex() {
    TFlexTrack flex(*editor);
    if (flex.ConvertToFlex(minflexrad) == nullptr)
        return;
    ToLines();
    Redraw();
}

bool TPlanEditor::CanAutoFlexSelection() const {
    const std::vector<TElement*> points = SelectedReferencePoints();
    return editor->GetNofSelected() == 2 && points.size() == 2 &&
           CanAutoFlex(DirectedPointOfReferencePoint(points[0]), DirectedPointOfReferencePoint(points[1]),
                       minflexrad);
}

void TPlanEditor::AutoFlexSelection() {
    if (!CanAutoFlexSelection())
        return;
    const std::vector<TElement*> points = SelectedReferencePoints();
    std::vector<const TElement*> pieces;
    std::vector<std::string> items;
    for (const TElement* piece : PiecesOfKind(kFlexKind)) {
        if (piece->GetAttributeValue("lflex") != "true")
            continue;
        pieces.push_back(piece);
        items.push_back(piece->name + " (" + (piece->parent != nullptr ? piece->parent->name : "") + ")");
    }
    const int chosen = items.empty() ? -1 : host->ChooseFlexPiece(items);
    const TElement* piece =
        chosen >= 0 && chosen < static_cast<int>(pieces.size()) ? pieces[chosen] : nullptr;
    TFlexTrack flex(*editor);
    flex.defaultvm = insertion->defaultvm;
    flex.defaultbc = insertion->defaultbc;
    flex.defaultsc = insertion->defaultsc;
    flex.AutoFlex(DirectedPointOfReferencePoint(points[0]), DirectedPointOfReferencePoint(points[1]),
                  minflexrad, piece, piece != nullptr && piece->parent != nullptr ? piece->parent->name : "");
    ToLines();
    Redraw();
}

int TPlanEditor::FlexPointAt(int x, int y) const {
    const TElement* e = SelectedFlexReference();
    if (e == nullptr)
        return -1;
    const auto* reference = dynamic_cast<const TRefExt*>(e);
    const TElement* segment = FlexSegmentOf(e);
    int best = -1;
    double bestDistance = TTrackInsertion::kSnapRadiusPixels;
    for (int i = 0; i < segment->GetNofEditPoints(); ++i) {
        const TVector2d s = PlanToScreen(EditPointInPlan(reference, segment, i));
        const double d = std::hypot(s.x - x, s.y - y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool TPlanEditor::StartFlexDrag(int x, int y) {
    flexDragOriginal.reset();
    flexDragPoint = FlexPointAt(x, y);
    if (flexDragPoint < 0)
        return false;
    host->SetCursorKind(TPlanCursor::Sizing);
    return true;
}

// While the point is dragged the piece is bent in place, unrecorded, so
// that the view shows it following the pointer.
void TPlanEditor::FollowFlexDrag() {
    TElement* reference = SelectedFlexReference();
    if (reference == nullptr)
        return;
    if (!flexDragOriginal) {
        flexDragOriginal.reset(reference->DeepCopy());
        flexDragOriginal->EndUpdate();
    }
    if (BendFlexReference(reference, flexDragPoint, MousePos)) {
        unloggedChanges.insert(reference->name);
        UpdateScene();
        Redraw();
    }
}

// Gives the dragged piece its rail and label from before the drag back.
void TPlanEditor::RestoreFlexDragOriginal() {
    TElement* reference = SelectedFlexReference();
    if (!flexDragOriginal || reference == nullptr)
        return;
    TElement* bentRail = GetRailDefinition(reference);
    TElement* originalRail = GetRailDefinition(flexDragOriginal.get());
    const int at = reference->IndexOf(bentRail);
    if (bentRail != nullptr && originalRail != nullptr && at >= 0) {
        flexDragOriginal->RemoveSubElement(originalRail);
        reference->RemoveSubElement(bentRail);
        reference->InsertSubElement(at, originalRail);
        delete bentRail;
    }
    if (flexDragOriginal->HasAttribute("textpos"))
        reference->SetAttribute("textpos", flexDragOriginal->GetAttributeValue("textpos"));
    reference->EndUpdate();
    flexDragOriginal.reset();
}

// The dragged point lands where the pointer was let go. A straight's end
// snaps to a free connector of another piece within the snap radius; a
// Bézier flex snaps only through the point next to an end, which lays that
// end on the connector and points the curve along it. Other points and arcs
// follow the pointer.
void TPlanEditor::FinishFlexDrag(int x, int y) {
    const int index = flexDragPoint;
    RestoreFlexDragOriginal();
    flexDragPoint = -1;
    TElement* reference = SelectedFlexReference();
    if (reference == nullptr || (x == downX && y == downY)) {
        ToLines();
        Redraw();
        return;
    }
    const TElement* segment = FlexSegmentOf(reference);
    const std::optional<TPosDir> snap =
        insertion->disableGravity ? std::nullopt : FreeConnectorNear(reference, x, y);
    TFlexTrack flex(*editor);
    if (snap && dynamic_cast<const TLSeg*>(segment) != nullptr)
        flex.MoveFlexEditPoint(reference, index, snap->pos);
    else if (!snap || !flex.SnapBezierFlexToConnector(reference, index, snap->pos, snap->dir))
        flex.MoveFlexEditPoint(reference, index, ScreenToPlan(x, y));
    ToLines();
    Redraw();
}

// The free connector of a piece other than movedPiece nearest to the
// pointer within the snap radius, or none.
std::optional<TPosDir> TPlanEditor::FreeConnectorNear(const TElement* movedPiece, int x, int y) const {
    std::optional<TPosDir> best;
    double bestDistance = TTrackInsertion::kSnapRadiusPixels;
    for (const TPosDir& p : editor->GetConnectorPoints(true, nullptr, nullptr, false, false, false)) {
        if (p.element == movedPiece)
            continue;
        const TVector2d s = PlanToScreen(p.pos);
        const double d = std::hypot(s.x - x, s.y - y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}
