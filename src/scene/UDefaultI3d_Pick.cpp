// Finding what lies under the mouse: the element nearest to a point of the
// plan view, the owner of a pixel of the 3D view, and the raster position of
// a point seen by the 3D camera.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "UDefaultI3d.h"
#include "URaster.h"
#include "UScreenMapping.h"

namespace {

// The search starts from the largest 32-bit squared pixel distance: a segment
// farther away than about 46341 pixels is never found.
constexpr double kNoneFound = static_cast<double>(std::numeric_limits<int>::max());

bool Pickable(const T3dObj& obj) {
    return obj.renderStyle == kDrawModeWireFrame || obj.renderStyle == kDrawModeNormal;
}

double SquaredDistanceToBox(const TScreenBox& box, double x, double y) {
    const double dx = x < box.minX ? box.minX - x : (x > box.maxX ? x - box.maxX : 0.0);
    const double dy = y < box.minZ ? box.minZ - y : (y > box.maxZ ? y - box.maxZ : 0.0);
    const double d = dx * dx + dy * dy;
    // A NaN box (a damaged transform) cannot rule anything out.
    return std::isnan(d) ? 0.0 : d;
}

// An object worth searching, with the least squared distance any of its
// segments can have.
struct TCandidate {
    double boxDistance = 0;
    int index = 0;
};

// Where a segment stands in the plain scan over all objects: its object, then
// the object's lines followed by its triangles. Among segments at the same
// distance the one the scan would meet first wins.
struct TSegmentKey {
    int object = 0;
    int segment = 0;

    bool operator<(const TSegmentKey& o) const {
        return object != o.object ? object < o.object : segment < o.segment;
    }
};

struct TNearest {
    double x = 0;  // the point searched from
    double y = 0;
    double best = kNoneFound;
    bool found = false;
    TSegmentKey key;
    TVector2d point;
    TObject* element = nullptr;

    void Consider(const TSceneVertex& a, const TSceneVertex& b, TSegmentKey at, TObject* owner) {
        const TVector2d q = NearestPointOnSegment2d({a.pt.x, a.pt.z}, {b.pt.x, b.pt.z}, {x, y});
        const double d = (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y);
        if (d < best || (found && d == best && at < key)) {
            best = d;
            found = true;
            key = at;
            point = q;
            element = owner;
        }
    }

    // No segment of an object whose box is farther than the best distance
    // can be nearer. The margin covers the rounding that separates a
    // segment's computed distance from its box's.
    bool Beyond(double boxDistance) const { return boxDistance > best + 1e-9 * best + 1e-9; }
};

void SearchObject(const T3dObj& obj, int index, const TMatrix4x4& m, TNearest& nearest) {
    TransformVertices(obj, m);
    int segment = 0;
    for (const TLine& l : obj.GetLines()) {
        nearest.Consider(*l.a, *l.b, {index, segment++}, obj.elementBase);
    }
    // A triangle counts with its first edge only: enough to hit the bands of
    // track and filled areas along their outline, at a third of the cost.
    for (const TSceneTriangle& t : obj.GetTriangles()) {
        nearest.Consider(*t.vert[0], *t.vert[1], {index, segment++}, obj.elementBase);
    }
}

// v in single precision, as the projection of the 3D renderer computes its
// factor; values beyond the float range stay as they are instead of being
// converted out of range.
double RoundToSingle(double v) {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) {
        return v;
    }
    return static_cast<float>(v);
}

}  // namespace

// The result is exactly that of scanning every segment of every pickable
// object in scene order, but objects are visited nearest box first and the
// search stops at the first box farther away than the best segment found, so
// that a click on a large plan looks at a handful of objects.
bool TDefaultWorld::GetNearestObject(int x, int y, TVector3d& aPos, double& dist, TObject*& rese) {
    std::vector<TCandidate> candidates;
    candidates.reserve(elements.size());
    for (int i = 0; i < GetNofElements(); ++i) {
        const T3dObj& obj = *elements[static_cast<std::size_t>(i)];
        if (Pickable(obj) && !obj.bb.empty) {
            candidates.push_back({SquaredDistanceToBox(ScreenBoxOf(obj.bb, transform), x, y), i});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const TCandidate& a, const TCandidate& b) { return a.boxDistance < b.boxDistance; });

    TNearest nearest;
    nearest.x = x;
    nearest.y = y;
    for (const TCandidate& c : candidates) {
        if (nearest.Beyond(c.boxDistance)) {
            break;
        }
        SearchObject(*elements[static_cast<std::size_t>(c.index)], c.index, transform, nearest);
    }
    rese = nearest.element;
    aPos = nearest.found ? TVector3d{nearest.point.x, 0, nearest.point.y} : TVector3d{0, 0, 0};
    dist = std::sqrt(nearest.best);
    return rese != nullptr;
}

namespace {

// Whether (x, y) lies inside the triangle's ground-plane projection, edges
// included, whichever way round the triangle runs.
bool Covers(const TSceneTriangle& t, double x, double y) {
    double sign[3];
    for (int i = 0; i < 3; ++i) {
        const TSceneVertex& a = *t.vert[i];
        const TSceneVertex& b = *t.vert[(i + 1) % 3];
        sign[i] = (b.pt.x - a.pt.x) * (y - a.pt.z) - (b.pt.z - a.pt.z) * (x - a.pt.x);
    }
    const bool anyNegative = sign[0] < 0 || sign[1] < 0 || sign[2] < 0;
    const bool anyPositive = sign[0] > 0 || sign[1] > 0 || sign[2] > 0;
    return !(anyNegative && anyPositive);
}

}  // namespace

bool TDefaultWorld::GetObjectCovering(int x, int y, TObject*& rese) {
    rese = nullptr;
    for (int i = GetNofElements() - 1; i >= 0; --i) {
        const T3dObj& obj = *elements[static_cast<std::size_t>(i)];
        if (!Pickable(obj) || obj.bb.empty || obj.elementBase == nullptr ||
            SquaredDistanceToBox(ScreenBoxOf(obj.bb, transform), x, y) > 0) {
            continue;
        }
        TransformVertices(obj, transform);
        for (const TSceneTriangle& t : obj.GetTriangles()) {
            if (Covers(t, x, y)) {
                rese = obj.elementBase;
                return true;
            }
        }
    }
    return false;
}

// Window rows count from the top, raster rows from the bottom: window row y is
// raster row h - y, so window row 0 has no pixel.
bool TDefaultWorld::GetPostionOwner(int x, int y, TObject*& e) {
    e = nullptr;
    if (!invertable) {
        RenderPixelOwners();
    }
    const int h = image->height;
    const long long row = static_cast<long long>(h) - y;
    if (x < 0 || x >= image->width || row < 0 || row >= h) {
        return false;
    }
    e = PixelOwner(x, static_cast<int>(row));
    return e != nullptr;
}

// Maps a point with the 3D camera to a raster position (row 0 at the bottom).
// A point in the camera's plane (depth 0) has no position: the result is then
// (0, 0), the value a caller would have initialised it with.
TScreenPoint TDefaultWorld::GetScreenPos(const TVector3d& x) {
    TScreenPoint result;
    const TVector3d pt = ApplyTransform(transform, x);
    if (pt.z == 0) {
        return result;
    }
    const double f = RoundToSingle(distpp / pt.z);
    const int w = image->width;
    const int h = image->height;
    result.x = RoundToInt(pt.x * f + w / 2);
    result.y = RoundToInt(f * pt.y - h / 2 + h);
    return result;
}

// One render with owner recording, which leaves invertable set until the next
// ordinary render.
void TDefaultWorld::RenderPixelOwners() {
    rasterizer->allowInversion = true;
    Render(kDrawModeNormal, false);
    rasterizer->allowInversion = false;
}

TObject* TDefaultWorld::PixelOwner(int column, int row) const {
    return rasterizer->OwnerAt(column, row);
}
