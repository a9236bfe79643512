// Plan drawing, picking and screen mapping of TDefaultWorld.
//
// The drawing into the raster and onto a canvas, and the picking, come with
// the plan-drawing code. Until then these operations draw nothing and find
// nothing: they report "no result" rather than a made-up one, so callers take
// their ordinary empty-scene paths.

#include <cmath>
#include <limits>

#include "UDefaultI3d.h"
#include "URaster.h"

namespace {

// Rounds halves to the even neighbour (the default floating-point rounding
// mode) and keeps values that do not fit an int from becoming undefined.
int RoundToInt(double v) {
    if (!(std::fabs(v) < static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::isnan(v) || v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// Comes with the plan-drawing code: needs the canvas interface to put the
// raster on a window.
void TDefaultWorld::Draw(TCanvas* canvas) {}

// Maps a point with the 3D camera to a raster position (row 0 at the bottom).
// A point in the camera's plane (depth 0) has no position: the result is then
// (0, 0), the value a caller would have initialised it with.
TScreenPoint TDefaultWorld::GetScreenPos(const TVector3d& x) {
    TScreenPoint result;
    const TVector3d pt = TransformPoint(transform, x);
    if (pt.z == 0) {
        return result;
    }
    const double f = static_cast<float>(distpp / pt.z);
    const int w = image->width;
    const int h = image->height;
    result.x = RoundToInt(pt.x * f + w / 2);
    result.y = RoundToInt(f * pt.y - h / 2 + h);
    return result;
}

// Comes with the plan-drawing code (it needs the z-buffer's owner buffer):
// until then no pixel has an owner.
bool TDefaultWorld::GetPostionOwner(int x, int y, TObject*& e) {
    e = nullptr;
    return false;
}

// Comes with the plan-drawing code.
void TDefaultWorld::Render2d(int layerOverride, bool moving, int raster, double rx, double rz) {}

// Comes with the plan-drawing code.
void TDefaultWorld::Render2dCanvas(TCanvas* x, int wHalf, int hHalf, const TMatrix4x4& trans,
                                   int layerOverride, int raster, double rx, double rz, bool bw,
                                   bool lineonly, int penWidth) {}

// Comes with the plan-drawing code.
void TDefaultWorld::Render2dOverview(TGraphics* x, int wHalf, int hHalf, const TMatrix4x4& trans,
                                     int layerOverride) {}

// Comes with the plan-drawing code: until then nothing is found, with the
// values of an empty scene (no element, origin, distance of the largest
// squared pixel distance).
bool TDefaultWorld::GetNearestObject(int x, int y, TVector3d& aPos, double& dist, TObject*& rese) {
    rese = nullptr;
    aPos = TVector3d{0, 0, 0};
    dist = std::sqrt(static_cast<double>(std::numeric_limits<int>::max()));
    return false;
}
