/*
 * Adds generated scenery to a sample plan through a TModelEditor: table boards under the track and
 * catenary masts beside it. Both take their extent from TrackBox, the world bounding box of the
 * plan's top-level RefExt elements. Both collect their new elements in a temporary Base container,
 * pass it to InsertElements and release it when they return.
 */
#include "USampleBaseboards.h"

#include <cmath>
#include <memory>

#include "UDefaultI3d.h"
#include "UDrawTool.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UVectors.h"

namespace {

// How far a generated board reaches beyond the outermost track, and its
// measures: boards are cut to whole centimetres.
constexpr double kBoardMargin = 120;
// RoundedDown(-123) gives -130 and RoundedUp(123) gives 130, so a board only ever grows outward.
constexpr double kBoardRounding = 10;
constexpr double kBoardTop = -4;  // below the ballast
// With a top of -4, the board spans y from -23 to -4.
constexpr double kBoardThickness = 19;
const char* const kBoardColour = "CBD9AC";

double RoundedDown(double v) {
    return std::floor(v / kBoardRounding) * kBoardRounding;
}
double RoundedUp(double v) {
    return std::ceil(v / kBoardRounding) * kBoardRounding;
}

// Only top-level RefExt elements count, each measured with the identity matrix. An element with an
// empty box adds nothing, so the result stays empty when no track draws anything.
TAABB TrackBox(const TElement* plan) {
    TAABB box;
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        if (e->className != "RefExt")
            continue;
        T3dObj obj;
        e->ToIntermediate(IdentityMatrix, &obj);
        if (obj.bb.empty)
            continue;
        AABBInclude(box, obj.bb.a);
        AABBInclude(box, obj.bb.b);
    }
    return box;
}

// A closed, filled, dimensioned slab between the two corners.
TElement* TableBoard(const TBaseboard& b) {
    // The corners are relative to pos, which sits at the low corner. The four P points, in order,
    // trace the rectangle in the x-z plane, and the height attribute carries the thickness.
    const double width = b.high.x - b.low.x;
    const double depth = b.high.z - b.low.z;
    TElement* board = CreateElementWith("Polygon", {{"pos", Vector3dToStr({b.low.x, b.low.y, b.low.z})},
                                                    {"closed", "true"},
                                                    {"filled", "true"},
                                                    {"meter", "true"},
                                                    {"table", "true"},
                                                    {"height", FloatToStrG(b.high.y - b.low.y)},
                                                    {"fillcolor", b.colour},
                                                    {"layer", "1"}});
    for (const TVector3d& c :
         {TVector3d{0, 0, 0}, TVector3d{width, 0, 0}, TVector3d{width, 0, depth}, TVector3d{0, 0, depth}}) {
        board->AddSubElement(CreateElementWith("P", {{"pos", Vector3dToStr(c)}}));
    }
    // EndUpdate is called only after all four points have been added.
    board->EndUpdate();
    return board;
}

}  // namespace

void AddTableBoards(TModelEditor& editor, const std::vector<TBaseboard>& given) {
    // Boards that are given are used as they are. A board is generated only when the list is
    // empty; for example, track x from 0 to 1005 gives a board x from -120 to 1130.
    std::vector<TBaseboard> boards = given;
    if (boards.empty()) {
        const TAABB box = TrackBox(editor.base);
        if (box.empty)
            return;
        boards.push_back({{RoundedDown(box.a.x - kBoardMargin), kBoardTop - kBoardThickness,
                           RoundedDown(box.a.z - kBoardMargin)},
                          {RoundedUp(box.b.x + kBoardMargin), kBoardTop, RoundedUp(box.b.z + kBoardMargin)},
                          kBoardColour});
    }
    // The container is released when this function returns.
    auto container = std::unique_ptr<TElement>(CreateElementWith("Base", {}));
    for (const TBaseboard& b : boards) container->AddSubElement(TableBoard(b));
    const int count = container->GetNofSubElements();
    // Placed first, each at the place it has in the list, so the track and
    // scenery inserted later are drawn over the boards.
    for (int i = 0; i < count; ++i) container->GetSubElement(i)->tag = i;
    editor.InsertElements(IdentityMatrix, container.get(), true);
}

void AddCatenaryMasts(TModelEditor& editor, double spacing, double distance) {
    const TAABB box = TrackBox(editor.base);
    if (box.empty || spacing <= 0)
        return;
    const double middleZ = (box.a.z + box.b.z) / 2;
    // The half circles at the ends take about half the plan's depth.
    const double ends = (box.b.z - box.a.z) / 2;
    auto container = std::unique_ptr<TElement>(CreateElementWith("Base", {}));
    const TPoleDefaults look;
    for (double side : {-1.0, 1.0}) {
        for (double x = box.a.x + ends; x <= box.b.x - ends; x += spacing) {
            // A point on the oval's inside, nearer to this side's straight.
            const TVector3d inside{x, 0, middleZ + side * spacing / 8};
            const TMastPlace at = FindMastPlace(editor.base, inside, distance);
            // A place that FindMastPlace does not report as beside the track gets no mast.
            if (!at.besideTrack)
                continue;
            TElement* mast = NewPoleElement(look);
            mast->SetAttribute("pos", Vector3dToStr(at.pos));
            mast->SetAttribute("dir", Vector3dToStr(at.dir));
            mast->SetAttribute("up", Vector3dToStr(at.up));
            mast->SetAttribute("layer", "1");
            mast->EndUpdate();
            container->AddSubElement(mast);
        }
    }
    editor.InsertElements(IdentityMatrix, container.get(), false);
}
