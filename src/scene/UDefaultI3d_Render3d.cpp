// The 3D render of TDefaultWorld: the perspective view of the camera set with
// SetCamera, drawn by the z-buffer rasterizer into image.
//
// While pieces are dragged (move optimisation on, Render with movedOnly), the
// still objects are rendered once and kept with their depths; each further
// render restores them and draws only the moving objects over them.

#include <cmath>

#include "UCpuState.h"
#include "UDefaultI3d.h"
#include "URaster.h"
#include "URenderPass3d.h"
#include "ZBuffer.h"

namespace {

// Depth of the near and far planes of the view volume, in millimetres. The
// near plane keeps every drawn depth at 20 mm or more, far enough from 0 for
// the reciprocal depth to stay well-behaved.
constexpr double kNearDepth = 20.0;
// A club room is several metres across; seen from its corner, or from the
// cab at one end, the far wall must still be drawn.
constexpr double kFarDepth = 30000.0;
// Shorter vectors count as no direction at all.
constexpr double kTinyLength = 1.6e-8;

enum class TPassObjects { All, Still, Moving };

bool IsFiniteMatrix(const TMatrix4x4& m) {
    for (const auto& row : m.m) {
        for (const double value : row) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

// The up direction perpendicular to the view direction, for the frustum.
TVector3d PerpendicularUp(const TVector3d& lookAt, const TVector3d& up) {
    if (std::fabs(Vec3Dot(lookAt, up)) <= kTinyLength) {
        return up;
    }
    const TVector3d side = Vec3Cross(lookAt, up);
    if (Vec3Length(side) <= kTinyLength) {
        // Up along the view: there is no sideways direction to rebuild it from.
        return up;
    }
    return Vec3Neg(Vec3Cross(Vec3Normalize(side), lookAt));
}

// A camera that cannot see anything sensible (at its own look-at point, up
// along the view, infinite or NaN values) renders an empty view instead of
// feeding nonsense to the rasterizer.
bool MakeViewVolume(TDefaultWorld& world) {
    if (!IsFiniteVector(world.pos) || !IsFiniteVector(world.lookAt) || !IsFiniteVector(world.up) ||
        !IsFiniteMatrix(world.transform) || !std::isfinite(world.distpp) || !(world.distpp > 0)) {
        return false;
    }
    const TVector3d up = PerpendicularUp(world.lookAt, world.up);
    const double viewLength = Vec3Length(world.lookAt);
    const double upLength = Vec3Length(up);
    if (!(viewLength > kTinyLength) || !(upLength > kTinyLength)) {
        return false;
    }
    const TVector3d unitView = Vec3Scale(world.lookAt, 1 / viewLength);
    const TVector3d unitUp = Vec3Scale(up, 1 / upLength);
    if (!(Vec3Length(Vec3Cross(unitView, unitUp)) > kTinyLength)) {
        return false;
    }
    world.frustum.MakeFrustum(world.pos, unitView, unitUp, world.distpp, world.image->width,
                              world.image->height, kNearDepth, kFarDepth);
    return true;
}

void RenderPass(TDefaultWorld& world, int layerOverride, TPassObjects which, bool clear) {
    world.lastOverride = layerOverride;
    const bool wire = layerOverride == kDrawModeWireFrame;
    world.invertable = world.rasterizer->allowInversion;
    if (clear) {
        world.rasterizer->Clear();
        world.image->graphics->Clear(-1);
    }
    if (!world.cameraMode || !MakeViewVolume(world)) {
        return;
    }
    const TCamera3d camera{world.transform, world.distpp, world.image->width, world.image->height};
    TRenderPass3d pass(camera, world.frustum, *world.rasterizer);
    pass.levelOfDetail = world.levelOfDetail;
    for (int i = 0; i < world.GetNofElements(); ++i) {
        T3dObj& obj = *world.GetElement(i);
        if (obj.renderStyle == kDrawModeHidden ||
            (which != TPassObjects::All && obj.isMoving != (which == TPassObjects::Moving))) {
            continue;
        }
        pass.RenderObject(obj, obj.renderStyle == kDrawModeNormal && !wire);
    }
}

// The world's raster can be resized behind the world's back (it is public);
// the depth buffer must never be larger than the raster or use another stride.
void FitRasterizerToImage(TDefaultWorld& world) {
    const TRasterizer& r = *world.rasterizer;
    const TImage& image = *world.image;
    if (r.width != image.width || r.height != image.height || r.stride != image.scanWidth / 2) {
        world.rasterizer->SetSize(image.width, image.height);
        world.invertable = false;
    }
}

}  // namespace

void TDefaultWorld::Render(int layerOverride, bool movedOnly) {
    ClearUpperVectorState();
    ++rasterRenders;
    FitRasterizerToImage(*this);
    if (image->graphics == nullptr) {
        return;
    }
    if (movedOnly && optimizeMoves && cameraMode) {
        if (moveOpt3dValid && layerOverride == lastOverride) {
            rasterizer->Restore();
        } else {
            RenderPass(*this, layerOverride, TPassObjects::Still, true);
            rasterizer->Keep();
            moveOpt3dValid = true;
            // The raster's kept copy now holds the 3D background.
            moveOpt2dValid = false;
        }
        RenderPass(*this, layerOverride, TPassObjects::Moving, false);
        return;
    }
    RenderPass(*this, layerOverride, TPassObjects::All, true);
    moveOpt3dValid = false;
}
