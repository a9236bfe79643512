// Plan drawing of TDefaultWorld into rasters: the plan view with its grid and
// the move optimisation, the overview, the object previews, and putting the
// raster on a canvas.
//
// The plan view shows the scene from above: a vertex lands at raster column
// pt.x + w div 2 and row pt.z + h div 2 (row 0 at the bottom), with pt its
// position after the world's transform; the height pt.y plays no part.

#include <cmath>
#include <vector>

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

// A rectangle of raster pixels, half open, row 0 at the bottom.
struct TRasterArea {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// An object draws nothing farther than this many pixels outside its box: a
// line's end pixels reach one beyond its end, a point lies half a pixel
// beside its centre.
constexpr int kDrawingMargin = 2;

// Whether no part of the object's box can reach the area (of a raster of
// w x h pixels). An empty box means no geometry: lines and triangles are
// only accepted over finite vertices, and every finite vertex goes into the
// box when it is added (elements add their vertices where they stay).
bool OutsideArea(const T3dObj& obj, const TMatrix4x4& m, int w, int h, const TRasterArea& area, int margin) {
    if (obj.bb.empty) {
        return true;
    }
    const TScreenBox box = ScreenBoxOf(obj.bb, m);
    const int hw = w / 2;
    const int hh = h / 2;
    return box.maxX + hw < area.left - margin || box.maxZ + hh < area.bottom - margin ||
           box.minX + hw > area.right + margin || box.minZ + hh > area.top + margin;
}

// The raster draws with the offsets of the view centre added.
struct TRasterMapping {
    double dx = 0;
    double dy = 0;

    TVector2d Of(const TSceneVertex& v) const { return {v.pt.x + dx, v.pt.z + dy}; }
};

// A primitive of a detail level that stands for something below a pixel.
void DrawPoint(const TVector2d& p, int color, TGraphics& g) {
    g.SetPixel(static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5)), color);
}

void DrawGeometryIntoRaster(const std::vector<TSceneTriangle>& triangles, const std::vector<TLine>& lines,
                            bool filled, const TRasterMapping& map, TGraphics& g) {
    for (const TSceneTriangle& t : triangles) {
        if (TDetailLevel::IsPoint(t)) {
            DrawPoint(map.Of(*t.vert[0]), t.color, g);
            continue;
        }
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
    for (const TLine& l : lines) {
        if (TDetailLevel::IsPoint(l)) {
            DrawPoint(map.Of(*l.a), l.color, g);
            continue;
        }
        const TVector2d a = map.Of(*l.a);
        const TVector2d b = map.Of(*l.b);
        g.Line(a.x, a.y, b.x, b.y, l.color);
    }
}

// Pixels per millimetre of the plan across the screen: the plan editor's
// transform scales x and z alike.
double PlanScale(const TMatrix4x4& m) {
    return std::sqrt(std::fabs(m[0][0] * m[2][2] - m[0][2] * m[2][0]));
}

// The object, or the detail level the scale calls for. Moving objects
// change from frame to frame and are always drawn as they are.
void DrawObjectIntoRaster(const T3dObj& obj, const TDefaultWorld& world, double scale, bool filled,
                          const TRasterMapping& map, TGraphics& g) {
    TDetailLevel* level = world.levelOfDetail && !obj.isMoving ? obj.DetailFor(scale) : nullptr;
    if (level == nullptr) {
        TransformVertices(obj, world.transform);
        DrawGeometryIntoRaster(obj.GetTriangles(), obj.GetLines(), filled, map, g);
        return;
    }
    for (TSceneVertex& v : level->vertices) {
        v.pt = ApplyTransform(world.transform, v.p);
    }
    DrawGeometryIntoRaster(level->triangles, level->lines, filled, map, g);
}

// One pass over the scene in scene order; later objects cover earlier ones.
// The draw mode and the kind are checked before the box, so that a pass of
// the few moving objects does not transform the whole background.
void DrawObjectsIntoRaster(TDefaultWorld& world, int layerOverride, TPass pass, const TRasterArea* part = nullptr) {
    world.lastOverride = layerOverride;
    TImage& image = *world.image;
    const TRasterArea area = part != nullptr ? *part : TRasterArea{0, 0, image.width, image.height};
    const int margin = part != nullptr ? kDrawingMargin : 0;
    const TRasterMapping map{static_cast<double>(image.width / 2), static_cast<double>(image.height / 2)};
    const double scale = PlanScale(world.transform);
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj& obj = *world.GetElement(i);
        if (!DrawnInPass(obj, pass) ||
            OutsideArea(obj, world.transform, image.width, image.height, area, margin)) {
            continue;
        }
        const bool filled = obj.renderStyle == kDrawModeNormal && layerOverride != kDrawModeWireFrame;
        DrawObjectIntoRaster(obj, world, scale, filled, map, *image.graphics);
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
    ++rasterRenders;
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

void TDefaultWorld::Render2dPart(int layerOverride, bool moving, int raster, double rx, double rz, int left,
                                 int bottom, int right, int top) {
    ClearUpperVectorState();
    ++rasterRenders;
    TGraphics& g = *image->graphics;
    g.SetClip(left, bottom, right, top);
    g.FillClip(-1);
    DrawGridIntoRaster(*this, raster, rx, rz);
    const TRasterArea part{left, bottom, right, top};
    DrawObjectsIntoRaster(*this, layerOverride, moving ? TPass::Still : TPass::All, &part);
    g.ResetClip();
    moveOpt2dValid = false;
    if (moving) {
        g.Keep();
        moveOpt2dValid = true;
        moveOpt3dValid = false;
        DrawObjectsIntoRaster(*this, layerOverride, TPass::Moving);
    }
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
