#pragma once

#include <cstdint>

#include "UVectors.h"

// The view volume of the 3D render and the tests that cull objects, triangles
// and lines against it.

// The points X with n·X + d = 0; n has unit length, and the signed distance
// n·X + d is positive on the inside.
struct TPlane {
    TVector3d n;
    double d = 0;
};

inline double PlaneDistance(const TPlane& e, const TVector3d& x) {
    return e.n.x * x.x + e.n.y * x.y + e.n.z * x.z + e.d;
}

// Bits of TFrustum::ClipCodes.
inline constexpr std::uint8_t kClipBehind = 1;        // outside the near plane
inline constexpr std::uint8_t kClipAboveTop = 2;      // outside the top plane
inline constexpr std::uint8_t kClipRightOfRight = 4;  // outside the right plane
inline constexpr std::uint8_t kClipBelowBottom = 8;   // outside the bottom plane
inline constexpr std::uint8_t kClipLeftOfLeft = 16;   // outside the left plane
inline constexpr std::uint8_t kClipOutsideAny = 31;   // the five bits above
inline constexpr std::uint8_t kClipInsideSides = 32;  // strictly inside all four side planes

// A pyramid stump: near plane ev, side planes et, er, eb, el, far plane eh,
// each with the inside positive.
//
// The apex lies focus behind the camera and the sides pass through a w x h
// rectangle (millimetres) around the camera position, so the sides open with
// the field of view of a projection with focal distance focus over a w x h
// pixel raster, yet stand w/2 and h/2 millimetres outside it: culling never
// loses a fragment at the border of the picture.
class TFrustum {
  public:
    // P: camera position; lookat, up: unit view and up directions,
    // perpendicular to each other; front, back: depth of the near and far
    // planes along lookat.
    void MakeFrustum(const TVector3d& P, const TVector3d& lookat, const TVector3d& up, double focus, double w,
                     double h, double front, double back);

    // Behind the near plane.
    bool IsBehind(const TVector3d& P) const;
    // Strictly inside the four side planes (near and far are not tested).
    bool IsInside(const TVector3d& P) const;
    // Beyond the far plane.
    bool IsTooFar(const TVector3d& P) const;
    // The sphere lies wholly outside the near plane or a side plane.
    bool IsBSOutsideBehind(const TVector3d& center, double r) const;
    // All three corners lie outside one and the same plane (far excepted).
    bool TriangleIsOutside(const TVector3d& a, const TVector3d& b, const TVector3d& c) const;

    // The kClip bits of a point, so that the tests above can be answered per
    // vertex once and combined per triangle: a triangle is outside when the
    // codes of its corners share a kClipOutsideAny bit. A point with a NaN
    // coordinate is outside no plane and inside none.
    std::uint8_t ClipCodes(const TVector3d& P) const {
        const double top = PlaneDistance(et, P);
        const double right = PlaneDistance(er, P);
        const double bottom = PlaneDistance(eb, P);
        const double left = PlaneDistance(el, P);
        unsigned codes = PlaneDistance(ev, P) < 0 ? kClipBehind : 0u;
        codes |= top < 0 ? kClipAboveTop : 0u;
        codes |= right < 0 ? kClipRightOfRight : 0u;
        codes |= bottom < 0 ? kClipBelowBottom : 0u;
        codes |= left < 0 ? kClipLeftOfLeft : 0u;
        codes |= (top > 0 && right > 0 && bottom > 0 && left > 0) ? kClipInsideSides : 0u;
        return static_cast<std::uint8_t>(codes);
    }

    TPlane ev;  // near
    TPlane et;  // top
    TPlane er;  // right
    TPlane eb;  // bottom
    TPlane el;  // left
    TPlane eh;  // far
};
