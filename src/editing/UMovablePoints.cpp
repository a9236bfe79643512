/*
 * Keeps the handles of the element being edited in two parallel arrays, positions and owners, of
 * which only the first nofPoints slots are in use. The arrays grow in steps and are emptied only
 * by Clear. Hit testing and drawing turn each plan position into pixels through the caller's
 * toScreen function, so the same list can serve any view.
 */
#include "UMovablePoints.h"

#include <cmath>
#include <cstdlib>

#include "UCanvas.h"

namespace {
constexpr std::size_t kGrowStep = 10;
}  // namespace

void TMovablePoints::Clear() {
    nofPoints = 0;
    PointList.clear();
    OwnerList.clear();
}

// The arrays grow in steps, so that handles added one by one while an
// element is edited do not reallocate every time.
void TMovablePoints::Grow() {
    // The array size is the capacity and nofPoints is the number of slots in use. For example,
    // with 10 slots and nofPoints 10, both arrays grow to 20, and the new owner slots start as
    // nullptr.
    if (static_cast<std::size_t>(nofPoints) >= PointList.size()) {
        PointList.resize(static_cast<std::size_t>(nofPoints) + kGrowStep);
        OwnerList.resize(static_cast<std::size_t>(nofPoints) + kGrowStep, nullptr);
    }
}

int TMovablePoints::AddPoint(const TVector3d& P, TObject* O) {
    Grow();
    PointList[static_cast<std::size_t>(nofPoints)] = P;
    OwnerList[static_cast<std::size_t>(nofPoints)] = O;
    // Returns the index before it is incremented, so the first handle gets 0 and each later one
    // gets the previous count.
    return nofPoints++;
}

void TMovablePoints::DeletePoint(int i) {
    if (i < 0 || i >= nofPoints) {
        return;
    }
    // Shifting keeps the handles in order, so every index above i drops by one. The last slot
    // stays allocated, holding its stale content.
    for (int k = i; k + 1 < nofPoints; ++k) {
        PointList[static_cast<std::size_t>(k)] = PointList[static_cast<std::size_t>(k + 1)];
        OwnerList[static_cast<std::size_t>(k)] = OwnerList[static_cast<std::size_t>(k + 1)];
    }
    --nofPoints;
}

void TMovablePoints::MovePoint(int index, const TVector3d& pos) {
    if (index >= 0 && index < nofPoints) {
        PointList[static_cast<std::size_t>(index)] = pos;
    }
}

int TMovablePoints::IsHit(int x, int y, const TToScreen& toScreen, int& mpdx, int& mpdy) const {
    for (int i = 0; i < nofPoints; ++i) {
        const TVector2d s = toScreen(PointList[static_cast<std::size_t>(i)]);
        // The test is a square on each axis, not a circle: with Size 5, a pointer 5 pixels off in
        // both x and y still hits. The offsets are the handle minus the pointer, rounded.
        if (std::fabs(s.x - x) <= Size && std::fabs(s.y - y) <= Size) {
            mpdx = static_cast<int>(std::lround(s.x - x));
            mpdy = static_cast<int>(std::lround(s.y - y));
            return i;
        }
    }
    return -1;
}

void TMovablePoints::Draw(TCanvas& canvas, const TToScreen& toScreen, int index) const {
    const TCanvasPen keptPen = canvas.Pen();
    const TCanvasBrush keptBrush = canvas.Brush();
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenWidth(1);
    // The connecting line is drawn only when all handles are drawn, in list order, starting with
    // MoveTo at handle 0.
    if (drawPoly && index < 0) {
        canvas.SetPenColor(kPolyColor);
        for (int i = 0; i < nofPoints; ++i) {
            const TVector2d s = toScreen(PointList[static_cast<std::size_t>(i)]);
            const int sx = static_cast<int>(std::lround(s.x));
            const int sy = static_cast<int>(std::lround(s.y));
            i == 0 ? canvas.MoveTo(sx, sy) : canvas.LineTo(sx, sy);
        }
    }
    canvas.SetPenColor(0);
    for (int i = 0; i < nofPoints; ++i) {
        if (index >= 0 && i != index) {
            continue;
        }
        const TVector2d s = toScreen(PointList[static_cast<std::size_t>(i)]);
        const int sx = static_cast<int>(std::lround(s.x));
        const int sy = static_cast<int>(std::lround(s.y));
        // The square runs from sx - Size to sx + Size + 1, the same plus or minus Size range the
        // hit test uses.
        canvas.Rectangle(sx - Size, sy - Size, sx + Size + 1, sy + Size + 1);
    }
    // The pen and brush are set back field by field, so the caller finds its canvas settings as
    // they were.
    canvas.SetPenColor(keptPen.color);
    canvas.SetPenWidth(keptPen.width);
    canvas.SetPenStyle(keptPen.style);
    canvas.SetBrushColor(keptBrush.color);
    canvas.SetBrushStyle(keptBrush.style);
}
