#include "UTrackInsertion.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "UBasicElements.h"
#include "UDefaultI3d.h"

// Hanging pieces at connectors, following pieces, accepting and cancelling.

namespace {

const TVector3d kUp{0, 1, 0};

// Shorter ground projections than this carry no usable heading.
constexpr double kMinHeadingLength = 1.6e-8;

std::string SixHexDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value) & 0xFFFFFFU);
    return text;
}

// The name of the catalogue a piece belongs to: its outermost element.
std::string ModuleNameOf(const TElement* piece) {
    const TElement* root = piece;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->GetAttributeValue("name");
}

// Index valid for a list of count entries, keeping the previous index where
// possible, so repeated insertions attach by the same connector.
int WrapIndex(int index, std::size_t count) {
    if (count == 0) {
        return -1;
    }
    return index < 0 ? 0 : index % static_cast<int>(count);
}

// The direction of a snapped connector seen from above; the hanging piece
// is laid level there.
TVector3d GroundHeading(const TVector3d& dir, const TVector3d& up) {
    TVector3d heading{dir.x, 0, dir.z};
    if (Vec3Length(heading) < kMinHeadingLength) {
        heading = {up.x, 0, up.z};
        if (dir.y > 0) {
            heading = Vec3Neg(heading);
        }
    }
    return Vec3Normalize(heading);
}

double GroundDistance(const TVector3d& a, const TVector3d& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool IsSegment(const TElement* e) {
    return dynamic_cast<const TLSeg*>(e) != nullptr || dynamic_cast<const TCSeg*>(e) != nullptr;
}

// The lower corner of the box around what the container's elements draw:
// the corner that lands at the pointer when nothing offers a connector.
TVector3d LowerCorner(const TElement* container) {
    T3dObj scene;
    for (int i = 0; i < container->GetNofSubElements(); ++i) {
        container->GetSubElement(i)->ToIntermediate(IdentityMatrix, &scene);
    }
    return scene.bb.empty ? TVector3d{0, 0, 0} : scene.bb.a;
}

}  // namespace

TTrackInsertion::TTrackInsertion(TModelEditor& anEditor) : editor(anEditor) {}

bool TTrackInsertion::FollowingElement() {
    if (inserting) {
        AcceptInsertion();
    }
    if (insertRef == nullptr) {
        return false;
    }
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->EndUpdate();
    container->AddSubElement(NewReference().release());
    BeginInsertion(std::move(container));
    return true;
}

std::unique_ptr<TElement> TTrackInsertion::NewReference() const {
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", insertRef->name);
    reference->SetAttribute("mod", ModuleNameOf(insertRef));
    reference->SetAttribute("vm", std::to_string(defaultvm));
    reference->SetAttribute("bc", SixHexDigits(defaultbc));
    reference->SetAttribute("sc", SixHexDigits(defaultsc));
    reference->EndUpdate();
    SetLabelPosition(reference.get());
    return reference;
}

// The name label sits amid the connectors. The reference is not part of the
// plan yet, so this is no edit and is not logged.
void TTrackInsertion::SetLabelPosition(TElement* reference) const {
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr) {
        return;
    }
    TVector3d sum{0, 0, 0};
    int count = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className == "Connector") {
            const std::string pos = connector->GetAttributeValue("pos");
            sum = Vec3Add(sum, pos.empty() ? TVector3d{0, 0, 0} : StrToVector3d(pos));
            ++count;
        }
    }
    if (count > 0) {
        reference->SetAttribute("textpos", Vector3dToStr(Vec3Scale(sum, 1.0 / count)));
    }
}

void TTrackInsertion::BeginInsertion(std::unique_ptr<TElement> container) {
    insertionElements = std::move(container);
    inserting = true;
    const bool includeUsed = CollectNewPositions();
    CollectOldPositions(includeUsed);
    UpdateInsertion(mousePos);
}

// Fills newPositions and newTrans; true when the plan's used connectors are
// candidates too (elements placed by a single point or segment end).
bool TTrackInsertion::CollectNewPositions() {
    const TElement* container = insertionElements.get();
    newPositions = editor.GetConnectorPoints(false, nullptr, container, false, false, false);
    if (!newPositions.empty()) {
        TModelEditor::SortConnectorPoints(newPositions);
        currentNew = WrapIndex(currentNew, newPositions.size());
        return false;
    }
    const int previous = currentNew;
    currentNew = -1;
    const TElement* single = container->GetNofSubElements() == 1 ? container->GetSubElement(0) : nullptr;
    if (const auto* point = dynamic_cast<const TReferencePoint*>(single)) {
        if (point->GetAttributeValue("isconnector") == "true") {
            newPositions = editor.GetConnectorPoints(false, nullptr, container, true, true, true);
            currentNew = WrapIndex(previous, newPositions.size());
        } else {
            newTrans = InvertMatrix(point->trans);
            oldHeight = point->pos.y;
        }
        return true;
    }
    if (IsSegment(single)) {
        newTrans = InvertMatrix(dynamic_cast<const TBasicElement*>(single)->trans);
        newPositions = editor.GetConnectorPoints(false, nullptr, container, true, true, true);
        TModelEditor::SortConnectorPoints(newPositions);
        currentNew = WrapIndex(previous, newPositions.size());
        return true;
    }
    const TVector3d corner = LowerCorner(container);
    newTrans = TranslationMatrix(Vec3Neg(corner));
    oldHeight = corner.y;
    return false;
}

// Fills oldPositions: the free connectors of the selection, to which the
// elements are attached, or else every candidate of the plan, among which
// the pointer picks.
void TTrackInsertion::CollectOldPositions(bool includeUsed) {
    oldPositions = editor.GetConnectorPoints(false, nullptr, nullptr, false, false, false);
    if (startDragging || oldPositions.empty()) {
        currentOld = -1;
        oldPositions = editor.GetConnectorPoints(true, nullptr, nullptr, includeUsed, true, true);
    } else {
        TModelEditor::SortConnectorPoints(oldPositions);
        if (currentOld < 0 || currentOld >= static_cast<int>(oldPositions.size())) {
            currentOld = 0;
        }
        currentOld = ContinuingIndex(currentOld);
    }
    startDragging = false;
    gridValid = false;
}

void TTrackInsertion::UpdateInsertion(const TVector3d& aMousePos) {
    mousePos = aMousePos;
    lastSnap = {};
    if (!inserting || currentOld >= 0) {
        return;
    }
    lastSnap = FindSnapPoint(mousePos, true, kSnapRadiusPixels);
}

TTrackInsertion::TSnap TTrackInsertion::FindSnapPoint(const TVector3d& at, bool gravity,
                                                      double radius) const {
    TSnap result;
    if (gravity && disableGravity) {
        return result;
    }
    result.index = Grid().FindNearest(at, zoom, radius);
    if (result.index >= 0) {
        const TPosDir& p = oldPositions[static_cast<std::size_t>(result.index)];
        result = {true, result.index, p.pos, p.dir, p.up};
    }
    if (gravity && rasterOn && rasterX > 0 && rasterZ > 0) {
        // std::nearbyint rounds half to even in the default rounding mode.
        const TVector3d gridPoint{std::nearbyint(at.x / rasterX) * rasterX, at.y,
                                  std::nearbyint(at.z / rasterZ) * rasterZ};
        if (!result.found || GroundDistance(result.pos, at) >= GroundDistance(gridPoint, at)) {
            result = {true, -1, gridPoint, insDir, kUp};
        }
    }
    return result;
}

// The angle order around the selection says nothing about which end is the
// front: a piece laid freely offers both ends, and the end it hung by lies
// behind it. Laying goes on from the index given unless that is the back end;
// then from the next end that is not.
int TTrackInsertion::ContinuingIndex(int index) const {
    const auto count = static_cast<int>(oldPositions.size());
    for (int step = 0; step < count; ++step) {
        const int i = (index + step) % count;
        if (!IsBackEnd(oldPositions[static_cast<std::size_t>(i)])) {
            return i;
        }
    }
    return index;
}

bool TTrackInsertion::IsBackEnd(const TPosDir& p) const {
    return p.element != nullptr && p.refcon != nullptr && !lastHungElement.empty() &&
           p.element->name == lastHungElement && p.refcon->name == lastHungConnector;
}

void TTrackInsertion::RememberHungConnector() {
    lastHungElement.clear();
    lastHungConnector.clear();
    if (currentNew < 0 || currentNew >= static_cast<int>(newPositions.size())) {
        return;
    }
    const TPosDir& n = newPositions[static_cast<std::size_t>(currentNew)];
    if (n.element != nullptr && n.refcon != nullptr) {
        lastHungElement = n.element->name;
        lastHungConnector = n.refcon->name;
    }
}

const TConnectorGrid& TTrackInsertion::Grid() const {
    // Cells as large as the snap circle: a lookup visits at most four.
    const double cellSize = kSnapRadiusPixels / (zoom > 0 ? zoom : 1);
    if (!gridValid || grid.CellSize() != cellSize) {
        grid.Build(oldPositions, cellSize);
        gridValid = true;
    }
    return grid;
}

TMatrix4x4 TTrackInsertion::InsertionTransform() const {
    return MatrixMultiply(TargetPlacement(), Alignment());
}

// Moves the chosen connector of the hanging elements to the origin, pointing
// along -x, so that the target placement makes it face the target.
TMatrix4x4 TTrackInsertion::Alignment() const {
    if (currentNew >= 0 && currentNew < static_cast<int>(newPositions.size())) {
        const TPosDir& n = newPositions[static_cast<std::size_t>(currentNew)];
        return InvertMatrix(PlacementMatrix(n.pos, Vec3Neg(n.dir), n.up));
    }
    return newTrans;
}

TMatrix4x4 TTrackInsertion::TargetPlacement() const {
    if (currentOld >= 0 && currentOld < static_cast<int>(oldPositions.size())) {
        const TPosDir& o = oldPositions[static_cast<std::size_t>(currentOld)];
        return PlacementMatrix(o.pos, o.dir, o.up);
    }
    if (lastSnap.found) {
        return PlacementMatrix(lastSnap.pos, GroundHeading(lastSnap.dir, lastSnap.up), kUp);
    }
    return PlacementMatrix({mousePos.x, oldHeight, mousePos.z}, insDir, insUp);
}

void TTrackInsertion::NextNewConnector() {
    if (inserting && currentNew >= 0 && !newPositions.empty()) {
        currentNew = (currentNew + 1) % static_cast<int>(newPositions.size());
        UpdateInsertion(mousePos);
    }
}

void TTrackInsertion::NextOldConnector() {
    if (inserting && currentOld >= 0 && !oldPositions.empty()) {
        currentOld = (currentOld + 1) % static_cast<int>(oldPositions.size());
        UpdateInsertion(mousePos);
    }
}

void TTrackInsertion::TurnFreeDirection(double degrees) {
    insDir = TransformDirection(RotationMatrixY(degrees * std::numbers::pi / 180.0), insDir);
    UpdateInsertion(mousePos);
}

bool TTrackInsertion::AcceptInsertion() {
    if (!inserting) {
        return false;
    }
    lastNew = currentNew;
    const TMatrix4x4 trans = InsertionTransform();
    TElement* container = insertionElements.get();
    // One undo step, also when a caller nests it in a larger group; a moved
    // selection closes the group its pick-up opened.
    const bool ownGroup = !editor.InGroup();
    if (ownGroup) {
        editor.BeginGroup();
    }
    editor.InsertElements(trans, container, pureDrag);
    if (ownGroup || pureDrag) {
        editor.EndGroup();
    }
    // Read after the insertion: the elements carry their plan names now.
    RememberHungConnector();
    // Anything laid becomes the selection, so the next piece follows it. A
    // moved selection stays selected: its pick-up deleted it from the plan
    // (and so from the selection), and it comes back as the moved elements.
    editor.ClearSelection();
    for (int i = 0; i < container->GetNofSubElements(); ++i) {
        editor.Select(container->GetSubElement(i));
    }
    Finish();
    insertionElements.reset();
    return true;
}

void TTrackInsertion::CancelInsertion() {
    if (pureDrag) {
        // The picked-up selection was deleted when the drag began; cancelling
        // must not lose it, so the whole step is taken back.
        editor.EndGroup();
        editor.Undo();
        // Redo would delete the selection again without placing it anywhere.
        editor.DiscardRedo();
    }
    Finish();
}

bool TTrackInsertion::StartDragSelection(bool copy, const TVector3d& dragStart) {
    if (inserting || editor.GetNofSelected() == 0) {
        return false;
    }
    std::unique_ptr<TElement> container = editor.SelectionToBase(!copy);
    TModelEditor::ClearExternalLinks(container.get());
    if (!copy) {
        editor.BeginGroup();
        editor.Delete();
        pureDrag = true;
    }
    startDragging = true;
    internalDragging = true;
    mousePos = dragStart;
    BeginInsertion(std::move(container));
    ChooseConnectorNearest(dragStart);
    KeepOrientationWhileDragging();
    return true;
}

// Free placement turns the hanging connector to face against insDir at the
// pointer's height. A moved selection must keep its direction and height, so
// while it hangs the free placement takes both from the grabbed connector
// (K and L still turn it); the previous values come back when it is dropped.
void TTrackInsertion::KeepOrientationWhileDragging() {
    if (currentNew < 0 || currentNew >= static_cast<int>(newPositions.size())) {
        return;
    }
    const TPosDir& n = newPositions[static_cast<std::size_t>(currentNew)];
    freeBeforeDrag = TFreePlacement{insDir, insUp, oldHeight};
    insDir = Vec3Neg(n.dir);
    insUp = n.up;
    oldHeight = n.pos.y;
    UpdateInsertion(mousePos);
}

// The hanging connector is the one nearest to where the drag began, so the
// selection keeps hanging where it was grabbed.
void TTrackInsertion::ChooseConnectorNearest(const TVector3d& at) {
    if (newPositions.empty()) {
        return;
    }
    // Picked-up elements keep their plan coordinates in the container.
    const TVector3d& local = at;
    std::size_t best = 0;
    for (std::size_t i = 1; i < newPositions.size(); ++i) {
        if (Vec3DistSq(newPositions[i].pos, local) < Vec3DistSq(newPositions[best].pos, local)) {
            best = i;
        }
    }
    currentNew = static_cast<int>(best);
    UpdateInsertion(at);
}

void TTrackInsertion::Finish() {
    if (freeBeforeDrag) {
        insDir = freeBeforeDrag->dir;
        insUp = freeBeforeDrag->up;
        oldHeight = freeBeforeDrag->height;
        freeBeforeDrag.reset();
    }
    inserting = false;
    pureDrag = false;
    internalDragging = false;
    lastSnap = {};
    grid.Clear();
    gridValid = false;
}
