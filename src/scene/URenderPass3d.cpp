#include "URenderPass3d.h"

#include <cmath>
#include <limits>

#include "UDefaultI3d.h"
#include "URaster.h"
#include "ZBuffer.h"

namespace {

const TVector3d& LightDirection() {
    static const TVector3d light = Vec3Normalize({0.2, 0.9, 0.4});
    return light;
}

// Objects nearer than this are drawn whole: their detail would need levels
// finer than any primitive.
constexpr double kMinDetailDepth = 50;

int BehindCount(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return (a & kClipBehind) + (b & kClipBehind) + (c & kClipBehind);
}

}  // namespace

TRenderPass3d::TRenderPass3d(const TCamera3d& aCamera, const TFrustum& aFrustum, TRasterizer& aRasterizer)
    : camera(aCamera),
      halfWidth(aCamera.width / 2),
      halfHeight(aCamera.height - aCamera.height / 2),
      frustum(aFrustum),
      rasterizer(aRasterizer) {}

bool TRenderPass3d::RenderObject(T3dObj& obj, bool filled) {
    if (IsOutside(obj)) {
        return false;
    }
    if (TDetailLevel* level = DetailLevelOf(obj)) {
        DrawLevel(*level, filled, obj.elementBase);
        return true;
    }
    ProjectVertices(obj);
    DrawLines(obj);
    DrawTriangles(obj, filled);
    return true;
}

TDetailLevel* TRenderPass3d::DetailLevelOf(const T3dObj& obj) const {
    if (!levelOfDetail || obj.isMoving) {
        return nullptr;
    }
    // The sphere is generous (its radius is the box's whole diagonal), so
    // no part of the object is nearer than this.
    const auto& m = camera.transform.m;
    const TVector3d& c = obj.bsCenter;
    const double depth = c.x * m[0][2] + c.y * m[1][2] + c.z * m[2][2] + m[3][2] - obj.bsRadius;
    if (!(depth > kMinDetailDepth)) {
        return nullptr;
    }
    return obj.DetailFor(camera.distpp / depth);
}

void TRenderPass3d::DrawLevel(TDetailLevel& level, bool filled, TObject* owner) {
    for (TSceneVertex& v : level.vertices) {
        Project(v);
        v.clipCodes = frustum.ClipCodes(v.p);
    }
    for (const TLine& line : level.lines) {
        // A line's point goes through the line rasterizer, which draws a
        // line of no length as the one pixel it lies in.
        DrawLine(line, owner);
    }
    for (const TSceneTriangle& tri : level.triangles) {
        if (!TDetailLevel::IsPoint(tri)) {
            DrawTriangle(tri, filled, owner);
        }
    }
}

bool TRenderPass3d::IsOutside(T3dObj& obj) const {
    if (!obj.bsValid) {
        obj.CalcBS();
    }
    return frustum.IsBSOutsideBehind(obj.bsCenter, obj.bsRadius);
}

void TRenderPass3d::Project(TSceneVertex& v) const {
    const auto& m = camera.transform.m;
    const TVector3d& p = v.p;
    v.pt = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
    if (v.pt.z != 0) {
        // Single precision, as the rasterizer works; a factor beyond its range
        // (a vertex almost in the camera's plane) stays as it is, which is
        // as useless to draw and is refused there.
        const double exact = camera.distpp / v.pt.z;
        const double f =
            std::fabs(exact) < std::numeric_limits<float>::max() ? static_cast<float>(exact) : exact;
        v.x = v.pt.x * f + halfWidth;
        v.y = v.pt.y * f + halfHeight;
    }
}

void TRenderPass3d::ProjectVertices(const T3dObj& obj) const {
    obj.ForEachVertex([this](TSceneVertex& v) {
        Project(v);
        v.clipCodes = frustum.ClipCodes(v.p);
    });
}

bool TRenderPass3d::CutAtNearPlane(const TSceneVertex& from, const TSceneVertex& to, bool textured,
                                   TSceneVertex& cut) const {
    const TVector3d edge = Vec3Sub(to.p, from.p);
    const TVector3d direction = Vec3Normalize(edge);
    const double across = Vec3Dot(frustum.ev.n, direction);
    if (across == 0) {
        return false;
    }
    const double t = -PlaneDistance(frustum.ev, from.p) / across;
    cut.p = Vec3Add(from.p, Vec3Scale(direction, t));
    if (textured) {
        const double share = t / Vec3Length(edge);
        cut.u = from.u + (to.u - from.u) * share;
        cut.v = from.v + (to.v - from.v) * share;
    }
    Project(cut);
    return true;
}

void TRenderPass3d::DrawLines(const T3dObj& obj) {
    for (const TLine& line : obj.GetLines()) {
        DrawLine(line, obj.elementBase);
    }
}

void TRenderPass3d::DrawLine(const TLine& line, TObject* owner) {
    const std::uint8_t a = line.a->clipCodes;
    const std::uint8_t b = line.b->clipCodes;
    // A line that passes through the view with both ends outside the side
    // planes is lost; lines are short enough for that not to matter.
    if (((a | b) & kClipInsideSides) == 0) {
        return;
    }
    const std::uint16_t pixel = ColorToBGR555(line.color);
    const bool aBehind = (a & kClipBehind) != 0;
    const bool bBehind = (b & kClipBehind) != 0;
    if (!aBehind && !bBehind) {
        rasterizer.Line(*line.a, *line.b, pixel, owner);
    } else if (aBehind != bBehind && CutAtNearPlane(*line.a, *line.b, false, sparev0)) {
        rasterizer.Line(aBehind ? sparev0 : *line.a, aBehind ? *line.b : sparev0, pixel, owner);
    }
}

void TRenderPass3d::DrawTriangles(const T3dObj& obj, bool filled) {
    for (const TSceneTriangle& tri : obj.GetTriangles()) {
        DrawTriangle(tri, filled, obj.elementBase);
    }
}

void TRenderPass3d::DrawTriangle(const TSceneTriangle& tri, bool filled, TObject* owner) {
    const std::uint8_t codes[3] = {tri.vert[0]->clipCodes, tri.vert[1]->clipCodes, tri.vert[2]->clipCodes};
    if ((codes[0] & codes[1] & codes[2] & kClipOutsideAny) != 0) {
        return;
    }
    const std::uint16_t pixel = ShadedPixel(tri.color, tri.normal);
    const int behind = BehindCount(codes[0], codes[1], codes[2]);
    if (behind == 0) {
        Emit(tri, pixel, filled, owner);
        return;
    }
    if (behind == 3) {
        return;
    }
    // p is the corner on its own side of the near plane; s and q follow it in
    // the triangle's order, so the pieces keep the triangle's orientation.
    int p = 0;
    while (((codes[p] & kClipBehind) != 0) != (behind == 1)) {
        ++p;
    }
    TSceneVertex* vp = tri.vert[p];
    TSceneVertex* vs = tri.vert[(p + 1) % 3];
    TSceneVertex* vq = tri.vert[(p + 2) % 3];
    const bool textured = tri.tex != nullptr;
    if (!CutAtNearPlane(*vp, *vs, textured, sparev0) || !CutAtNearPlane(*vp, *vq, textured, sparev1)) {
        return;
    }
    TSceneTriangle piece = tri;
    if (behind == 2) {
        piece.vert[0] = vp;
        piece.vert[1] = &sparev0;
        piece.vert[2] = &sparev1;
        Emit(piece, pixel, filled, owner);
        return;
    }
    piece.vert[0] = &sparev0;
    piece.vert[1] = vq;
    piece.vert[2] = &sparev1;
    Emit(piece, pixel, filled, owner);
    piece.vert[1] = vs;
    piece.vert[2] = vq;
    Emit(piece, pixel, filled, owner);
}

void TRenderPass3d::Emit(const TSceneTriangle& tri, std::uint16_t pixel, bool filled, TObject* owner) {
    if (filled) {
        rasterizer.RenderSubDivTriangle(tri, pixel, owner);
        return;
    }
    rasterizer.Line(*tri.vert[0], *tri.vert[1], pixel, owner);
    rasterizer.Line(*tri.vert[1], *tri.vert[2], pixel, owner);
    rasterizer.Line(*tri.vert[2], *tri.vert[0], pixel, owner);
}

double TRenderPass3d::ShadeFactor(const TVector3d& normal) {
    return (std::fabs(Vec3Dot(normal, LightDirection())) + 1) / 2;
}

std::uint16_t TRenderPass3d::ShadedPixel(int color, const TVector3d& normal) {
    const double k = ShadeFactor(normal);
    const unsigned pixel = ColorToBGR555(color);
    // Halves go to the even neighbour, as everywhere the planner rounds.
    const auto scaled = [k](unsigned channel) { return static_cast<unsigned>(std::nearbyint(channel * k)); };
    const unsigned r = scaled((pixel >> 10) & 31);
    const unsigned g = scaled((pixel >> 5) & 31);
    const unsigned b = scaled(pixel & 31);
    return static_cast<std::uint16_t>((r << 10) | (g << 5) | b);
}
