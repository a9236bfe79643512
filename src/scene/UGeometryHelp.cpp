#include "UGeometryHelp.h"

namespace {

TPlane PlaneThrough(const TVector3d& p0, const TVector3d& p1, const TVector3d& p2) {
    TPlane e;
    e.n = Vec3Normalize(Vec3Cross(Vec3Sub(p2, p0), Vec3Sub(p1, p0)));
    e.d = -Vec3Dot(e.n, p0);
    return e;
}

// Turns the plane so that the point lies on its positive side. Orienting by a
// point that is surely inside spares every plane a hand-picked corner order.
TPlane FacingTowards(TPlane e, const TVector3d& inside) {
    if (PlaneDistance(e, inside) < 0) {
        e.n = Vec3Neg(e.n);
        e.d = -e.d;
    }
    return e;
}

TVector3d Centroid(const TVector3d (&p)[4]) {
    return Vec3Scale(Vec3Add(Vec3Add(p[0], p[1]), Vec3Add(p[2], p[3])), 0.25);
}

}  // namespace

void TFrustum::MakeFrustum(const TVector3d& P, const TVector3d& lookat, const TVector3d& up, double focus,
                           double w, double h, double front, double back) {
    const TVector3d apex = Vec3Sub(P, Vec3Scale(lookat, focus));
    // To the right on screen, as the view matrix maps it.
    const TVector3d right = Vec3Cross(up, lookat);
    const TVector3d halfUp = Vec3Scale(up, h / 2);
    const TVector3d halfRight = Vec3Scale(right, w / 2);
    // Around the picture: top right, top left, bottom left, bottom right.
    const TVector3d corners[4] = {
        Vec3Add(Vec3Add(P, halfUp), halfRight),
        Vec3Sub(Vec3Add(P, halfUp), halfRight),
        Vec3Sub(Vec3Sub(P, halfUp), halfRight),
        Vec3Add(Vec3Sub(P, halfUp), halfRight),
    };
    TVector3d rays[4];
    for (int i = 0; i < 4; ++i) {
        rays[i] = Vec3Normalize(Vec3Sub(corners[i], apex));
    }
    // Scales a corner ray so that it advances one unit along lookat; all four
    // rays lean alike, so the first one serves.
    const double along = Vec3Dot(rays[0], lookat);
    const double k = along == 0 ? 1.0 : 1.0 / along;
    TVector3d nearCorners[4];
    TVector3d farCorners[4];
    for (int i = 0; i < 4; ++i) {
        nearCorners[i] = Vec3Add(corners[i], Vec3Scale(rays[i], front * k));
        farCorners[i] = Vec3Add(corners[i], Vec3Scale(rays[i], back * k));
    }
    const TVector3d inside = Vec3Scale(Vec3Add(Centroid(nearCorners), Centroid(farCorners)), 0.5);
    ev = FacingTowards(PlaneThrough(nearCorners[0], nearCorners[1], nearCorners[2]), inside);
    et = FacingTowards(PlaneThrough(apex, farCorners[0], farCorners[1]), inside);
    el = FacingTowards(PlaneThrough(apex, farCorners[1], farCorners[2]), inside);
    eb = FacingTowards(PlaneThrough(apex, farCorners[2], farCorners[3]), inside);
    er = FacingTowards(PlaneThrough(apex, farCorners[3], farCorners[0]), inside);
    eh = FacingTowards(PlaneThrough(farCorners[0], farCorners[1], farCorners[2]), inside);
}

bool TFrustum::IsBehind(const TVector3d& P) const {
    return PlaneDistance(ev, P) < 0;
}

bool TFrustum::IsInside(const TVector3d& P) const {
    return PlaneDistance(et, P) > 0 && PlaneDistance(er, P) > 0 && PlaneDistance(eb, P) > 0 &&
           PlaneDistance(el, P) > 0;
}

bool TFrustum::IsTooFar(const TVector3d& P) const {
    return PlaneDistance(eh, P) < 0;
}

bool TFrustum::IsBSOutsideBehind(const TVector3d& center, double r) const {
    return PlaneDistance(ev, center) < -r || PlaneDistance(el, center) < -r ||
           PlaneDistance(er, center) < -r || PlaneDistance(eb, center) < -r || PlaneDistance(et, center) < -r;
}

bool TFrustum::TriangleIsOutside(const TVector3d& a, const TVector3d& b, const TVector3d& c) const {
    return (ClipCodes(a) & ClipCodes(b) & ClipCodes(c) & kClipOutsideAny) != 0;
}
