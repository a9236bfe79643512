#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UIntermediate.h"
#include "UVectors.h"

// Small helpers shared by the plan drawing, the canvas drawing and the
// picking of the default world: mapping plan points to screen positions and
// rounding them. Inline, because they run once per vertex of every frame.

// [v]: v rounded to the nearest integer, halves to the even neighbour (the
// default rounding mode), kept as a double so that no value can overflow.
inline double RoundHalfEven(double v) {
    return std::nearbyint(v);
}

// [v] as an int; values that do not fit (NaN included) saturate instead of
// being undefined.
inline int RoundToInt(double v) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    if (!(std::fabs(v) < kLimit)) {
        return std::isnan(v) || v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(std::nearbyint(v));
}

// p * m for a row vector (translation in the last row). The same arithmetic as
// TransformPoint, but visible to the compiler in the per-vertex loops.
inline TVector3d ApplyTransform(const TMatrix4x4& m, const TVector3d& p) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

// The x/z extent of a transformed box, in the transformed space.
struct TScreenBox {
    double minX = 0;
    double minZ = 0;
    double maxX = 0;
    double maxZ = 0;
};

// The extent of all eight corners of box after m. The plan editor's matrices
// keep the order of coordinates, where two corners would do; eight keep the
// result right for any matrix (a rotated print, a mirrored export). A NaN
// coordinate makes the extent NaN, which every comparison treats as "not
// outside".
inline TScreenBox ScreenBoxOf(const TAABB& box, const TMatrix4x4& m) {
    TScreenBox result;
    for (int corner = 0; corner < 8; ++corner) {
        const TVector3d p{(corner & 1) != 0 ? box.b.x : box.a.x, (corner & 2) != 0 ? box.b.y : box.a.y,
                          (corner & 4) != 0 ? box.b.z : box.a.z};
        const TVector3d q = ApplyTransform(m, p);
        if (corner == 0) {
            result = {q.x, q.z, q.x, q.z};
            continue;
        }
        // Written so that a NaN spreads into the result instead of being dropped.
        result.minX = q.x < result.minX || std::isnan(q.x) ? q.x : result.minX;
        result.maxX = q.x > result.maxX || std::isnan(q.x) ? q.x : result.maxX;
        result.minZ = q.z < result.minZ || std::isnan(q.z) ? q.z : result.minZ;
        result.maxZ = q.z > result.maxZ || std::isnan(q.z) ? q.z : result.maxZ;
    }
    return result;
}

// [v] as a canvas coordinate; false when it lies beyond kCanvasCoordinateLimit
// or is not a number, so that the caller leaves the primitive out.
inline bool ToCanvasCoordinate(double v, int& out) {
    const double r = RoundHalfEven(v);
    if (!(std::fabs(r) <= kCanvasCoordinateLimit)) {
        return false;
    }
    out = static_cast<int>(r);
    return true;
}

// pt := p * m for every vertex of the object.
inline void TransformVertices(const T3dObj& obj, const TMatrix4x4& m) {
    obj.ForEachVertex([&m](TSceneVertex& v) { v.pt = ApplyTransform(m, v.p); });
}
