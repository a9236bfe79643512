// Plan drawing of TDefaultWorld into rasters: the plan view with its grid and
// the move optimisation, the overview, the object previews, and putting the
// raster on a canvas.
//
// The plan view shows the scene from above: a vertex lands at raster column
// pt.x + w div 2 and row pt.z + h div 2 (row 0 at the bottom), with pt its
// position after the world's transform; the height pt.y plays no part.

#include "UCanvas.h"
#include "UCpuState.h"
#include "UDefaultI3d.h"
#include "UPlanGrid.h"
#include "URaster.h"
#include "UScreenMapping.h"

namespace {

// Grid colours. The top byte is ignored by the raster.
constexpr int kGridDotColor = static_cast<int>(0xFF000000u);
constexpr int kGridLineColor = static_cast<int>(0xFFCCCCCCu);

// Which objects a pass draws: all of them, or one side of the move
// optimisation (the still background, or the moving objects over it).
enum class TPass { All, Still, Moving };

bool DrawnInPass(const T3dObj& obj, TPass pass) {
    if (obj.renderStyle == kDrawModeHidden) {
        return false;
    }
    return pass == TPass::All || obj.isMoving == (pass == TPass::Moving);
}

// Whether no part of the object's box can reach the raster. An empty box
// means no geometry: lines and triangles are only accepted over finite
// vertices, and every finite vertex goes into the box when it is added
// (elements add their vertices where they stay).
bool OutsideRaster(const T3dObj& obj, const TMatrix4x4& m, int w, int h) {
    if (obj.bb.empty) {
        return true;
    }
    const TScreenBox box = ScreenBoxOf(obj.bb, m);
    const int hw = w / 2;
    const int hh = h / 2;
    return box.maxX + hw < 0 || box.maxZ + hh < 0 || box.minX + hw > w || box.minZ + hh > h;
}

// The raster draws with the offsets of the view centre added.
struct TRasterMapping {
    double dx = 0;
    double dy = 0;

    TVector2d Of(const TSceneVertex& v) const { return {v.pt.x + dx, v.pt.z + dy}; }
};

void DrawObjectIntoRaster(const T3dObj& obj, bool filled, const TRasterMapping& map, TGraphics& g) {
    for (const TSceneTriangle& t : obj.GetTriangles()) {
        const TVector2d a = map.Of(*t.vert[0]);
        const TVector2d b = map.Of(*t.vert[1]);
        const TVector2d c = map.Of(*t.vert[2]);
        g.Line(a.x, a.y, b.x, b.y, t.color);
        g.Line(b.x, b.y, c.x, c.y, t.color);
        g.Line(c.x, c.y, a.x, a.y, t.color);
        if (filled) {
            g.Triangle(a, b, c, t.color);
        }
    }
    for (const TLine& l : obj.GetLines()) {
        const TVector2d a = map.Of(*l.a);
        const TVector2d b = map.Of(*l.b);
        g.Line(a.x, a.y, b.x, b.y, l.color);
    }
}

// One pass over the scene in scene order; later objects cover earlier ones.
// The draw mode and the kind are checked before the box, so that a pass of
// the few moving objects does not transform the whole background.
void DrawObjectsIntoRaster(TDefaultWorld& world, int layerOverride, TPass pass) {
    world.lastOverride = layerOverride;
    TImage& image = *world.image;
    const TRasterMapping map{static_cast<double>(image.width / 2), static_cast<double>(image.height / 2)};
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj& obj = *world.GetElement(i);
        if (!DrawnInPass(obj, pass) || OutsideRaster(obj, world.transform, image.width, image.height)) {
            continue;
        }
        TransformVertices(obj, world.transform);
        const bool filled = obj.renderStyle == kDrawModeNormal && layerOverride != kDrawModeWireFrame;
        DrawObjectIntoRaster(obj, filled, map, *image.graphics);
    }
}

// One black pixel at each crossing of the grid lines.
void DrawGridDots(const TGridLayout& grid, TImage& image) {
    for (int row = 0; row < grid.nofRows; ++row) {
        const double y = RoundHalfEven(grid.firstRow + row * grid.stepZ + 0.5);
        if (!(y >= 0 && y < image.height)) {
            continue;
        }
        for (int column = 0; column < grid.nofColumns; ++column) {
            const double x = RoundHalfEven(grid.firstColumn + column * grid.stepX + 0.5);
            if (x >= 0 && x < image.width) {
                image.graphics->SetPixel(static_cast<int>(x), static_cast<int>(y), kGridDotColor);
            }
        }
    }
}

// Light lines over the full width and height. They start and end one pixel
// beyond the raster, so that the anti-aliased line's half-weighted end pixels
// fall outside and the line is even from edge to edge.
void DrawGridLines(const TGridLayout& grid, TImage& image) {
    TGraphics& g = *image.graphics;
    for (int row = 0; row < grid.nofRows; ++row) {
        const double y = grid.firstRow + row * grid.stepZ;
        if (y >= 0 && y < image.height) {
            g.Line(-1, y, image.width, y, kGridLineColor);
        }
    }
    for (int column = 0; column < grid.nofColumns; ++column) {
        const double x = grid.firstColumn + column * grid.stepX;
        if (x >= 0 && x < image.width) {
            g.Line(x, -1, x, image.height, kGridLineColor);
        }
    }
}

void DrawGridIntoRaster(const TDefaultWorld& world, int raster, double rx, double rz) {
    if (raster != kGridDots && raster != kGridLines) {
        return;
    }
    TImage& image = *world.image;
    const TGridLayout grid = PlanGridLayout(world.transform, image.width / 2, image.height / 2, rx, rz, 1.0);
    if (!grid.visible) {
        return;
    }
    if (raster == kGridDots) {
        DrawGridDots(grid, image);
    } else {
        DrawGridLines(grid, image);
    }
}

// A fresh picture: white, the grid, then the objects of the pass.
void DrawPlanIntoRaster(TDefaultWorld& world, int layerOverride, TPass pass, int raster, double rx,
                        double rz) {
    world.image->graphics->Clear(-1);
    DrawGridIntoRaster(world, raster, rx, rz);
    DrawObjectsIntoRaster(world, layerOverride, pass);
}

}  // namespace

// While pieces are dragged, the still part of the plan is drawn once and kept;
// every further mouse move only restores it and draws the moving objects over
// it. The kept picture holds for one layer override: another one changes how
// the background looks.
void TDefaultWorld::Render2d(int layerOverride, bool moving, int raster, double rx, double rz) {
    ClearUpperVectorState();
    TGraphics& g = *image->graphics;
    if (moving && optimizeMoves) {
        if (moveOpt2dValid && layerOverride == lastOverride) {
            g.Restore();
        } else {
            DrawPlanIntoRaster(*this, layerOverride, TPass::Still, raster, rx, rz);
            g.Keep();
            moveOpt2dValid = true;
            // The 3D view keeps its background in the same copy.
            moveOpt3dValid = false;
        }
        DrawObjectsIntoRaster(*this, layerOverride, TPass::Moving);
        return;
    }
    DrawPlanIntoRaster(*this, layerOverride, TPass::All, raster, rx, rz);
    moveOpt2dValid = false;
}

// Only the lines: the overview is small, and the track's lines are what makes
// a plan recognisable there. The caller clears the raster.
void TDefaultWorld::Render2dOverview(TGraphics* x, int wHalf, int hHalf, const TMatrix4x4& trans,
                                     int layerOverride) {
    if (x == nullptr) {
        return;
    }
    ClearUpperVectorState();
    for (const auto& obj : elements) {
        if (obj->renderStyle == kDrawModeHidden) {
            continue;
        }
        TransformVertices(*obj, trans);
        for (const TLine& l : obj->GetLines()) {
            x->Line(wHalf + l.a->pt.x, hHalf + l.a->pt.z, wHalf + l.b->pt.x, hHalf + l.b->pt.z, l.color);
        }
    }
}

void TDefaultWorld::Draw(TCanvas* canvas) {
    if (canvas != nullptr) {
        canvas->DrawRaster(0, 0, *image);
    }
}

void DrawObjectLines(TGraphics* g, int cx, int cy, const T3dObj* obj, const TMatrix4x4& m) {
    if (g == nullptr || obj == nullptr) {
        return;
    }
    for (const TLine& l : obj->GetLines()) {
        const TVector3d a = ApplyTransform(m, l.a->p);
        const TVector3d b = ApplyTransform(m, l.b->p);
        g->Line(cx + a.x, cy - a.z, cx + b.x, cy - b.z, l.color);
    }
}
