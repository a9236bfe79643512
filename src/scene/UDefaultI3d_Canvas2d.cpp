// Plan drawing of TDefaultWorld onto a vector canvas: printing, and the
// pictures of the plan or the selection for export and the clipboard.
//
// The caller brings its own matrix and half sizes; a vertex lands at canvas
// pixel ([pt.x] + wHalf, [pt.z] + hHalf) with y growing downwards, so a
// caller that wants the plan's orientation passes a negated z scale. Nothing
// is skipped by position (a printer clips by itself) and the canvas is not
// cleared (the caller may draw a frame or a background first).

#include <algorithm>
#include <array>

#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UPlanGrid.h"
#include "UScreenMapping.h"

namespace {

constexpr int kGridPenColor = 0xCCCCCC;
constexpr int kBlack = 0x000000;
constexpr int kGridCrossArm = 5;  // pixels from a grid point to a cross's ends
// Grid lines per direction at most: more than a poster printed at photo
// resolution needs, and a bound for damaged sizes.
constexpr int kMaxGridCount = 1 << 16;

struct TCanvasMapping {
    int wHalf = 0;
    int hHalf = 0;

    // False when the point cannot be put on a canvas (see kCanvasCoordinateLimit).
    // Rounded before the half size is added: with halves going to the even
    // neighbour, [v] + 1 and [v + 1] differ.
    bool Of(const TSceneVertex& v, TScreenPoint& out) const {
        return ToCanvasCoordinate(RoundHalfEven(v.pt.x) + wHalf, out.x) &&
               ToCanvasCoordinate(RoundHalfEven(v.pt.z) + hHalf, out.y);
    }
};

// Loops run count + 1 times, over the absolute count, so that the grid covers
// the canvas whichever way its steps run.
int CanvasGridLoops(int count) {
    const long long n = count < 0 ? -static_cast<long long>(count) : count;
    return static_cast<int>(std::min<long long>(n, kMaxGridCount)) + 1;
}

void DrawGridCrosses(TCanvas& c, const TGridLayout& grid, int width) {
    const int rows = CanvasGridLoops(grid.nofRows);
    const int columns = CanvasGridLoops(grid.nofColumns);
    for (int row = 0; row < rows; ++row) {
        int y = 0;
        if (!ToCanvasCoordinate(grid.firstRow + row * grid.stepZ, y)) {
            continue;
        }
        for (int column = 0; column < columns; ++column) {
            int x = 0;
            if (!ToCanvasCoordinate(grid.firstColumn + column * grid.stepX, x) || x < 0 || x >= width) {
                continue;
            }
            c.MoveTo(x - kGridCrossArm, y);
            c.LineTo(x + kGridCrossArm, y);
            c.MoveTo(x, y - kGridCrossArm);
            c.LineTo(x, y + kGridCrossArm);
        }
    }
}

void DrawGridLines(TCanvas& c, const TGridLayout& grid, int width, int height) {
    const int rows = CanvasGridLoops(grid.nofRows);
    for (int row = 0; row < rows; ++row) {
        int y = 0;
        if (ToCanvasCoordinate(grid.firstRow + row * grid.stepZ, y)) {
            c.MoveTo(0, y);
            c.LineTo(width, y);
        }
    }
    const int columns = CanvasGridLoops(grid.nofColumns);
    for (int column = 0; column < columns; ++column) {
        int x = 0;
        if (ToCanvasCoordinate(grid.firstColumn + column * grid.stepX, x) && x >= 0 && x < width) {
            c.MoveTo(x, 0);
            c.LineTo(x, height);
        }
    }
}

void DrawGridOnCanvas(TCanvas& c, int wHalf, int hHalf, const TMatrix4x4& trans, int raster, double rx,
                      double rz) {
    if (raster != kGridDots && raster != kGridLines) {
        return;
    }
    const TGridLayout grid = PlanGridLayout(trans, wHalf, hHalf, rx, rz, -1.0);
    if (!grid.visible) {
        return;
    }
    const int width = static_cast<int>(std::min(2LL * wHalf, static_cast<long long>(kCanvasCoordinateLimit)));
    const int height =
        static_cast<int>(std::min(2LL * hHalf, static_cast<long long>(kCanvasCoordinateLimit)));
    c.SetPenColor(kGridPenColor);
    if (raster == kGridDots) {
        DrawGridCrosses(c, grid, width);
    } else {
        DrawGridLines(c, grid, width, height);
    }
}

struct TCanvasStyle {
    bool filled = false;  // filled triangles (else outlines)
    bool bw = false;      // outlines and lines in black
};

void DrawTrianglesOnCanvas(TCanvas& c, const T3dObj& obj, const TCanvasMapping& map, TCanvasStyle style) {
    if (style.filled) {
        c.SetBrushStyle(TBrushStyle::Solid);
    }
    std::array<TScreenPoint, 4> corners{};
    for (const TSceneTriangle& t : obj.GetTriangles()) {
        if (!map.Of(*t.vert[0], corners[0]) || !map.Of(*t.vert[1], corners[1]) ||
            !map.Of(*t.vert[2], corners[2])) {
            continue;
        }
        if (style.filled) {
            c.SetBrushColor(t.color);
            c.SetPenColor(t.color);
            c.Polygon(std::span<const TScreenPoint>(corners.data(), 3));
        } else {
            corners[3] = corners[0];
            c.SetPenColor(style.bw ? kBlack : t.color);
            c.Polyline(corners);
        }
    }
}

void DrawLinesOnCanvas(TCanvas& c, const T3dObj& obj, const TCanvasMapping& map, bool bw) {
    if (bw) {
        c.SetPenColor(kBlack);
    }
    for (const TLine& l : obj.GetLines()) {
        TScreenPoint a;
        TScreenPoint b;
        if (!map.Of(*l.a, a) || !map.Of(*l.b, b)) {
            continue;
        }
        if (!bw) {
            c.SetPenColor(l.color);
        }
        c.MoveTo(a.x, a.y);
        c.LineTo(b.x, b.y);
    }
}

}  // namespace

// A pen wider than one pixel is meant for the track's lines on paper; the
// triangles are drawn with a thin pen so that filled areas keep their size.
void TDefaultWorld::Render2dCanvas(TCanvas* x, int wHalf, int hHalf, const TMatrix4x4& trans,
                                   int layerOverride, int raster, double rx, double rz, bool bw,
                                   bool lineonly, int penWidth) {
    if (x == nullptr) {
        return;
    }
    DrawGridOnCanvas(*x, wHalf, hHalf, trans, raster, rx, rz);
    const TCanvasMapping map{wHalf, hHalf};
    for (const auto& obj : elements) {
        if (obj->renderStyle == kDrawModeHidden) {
            continue;
        }
        TransformVertices(*obj, trans);
        if (penWidth > 1) {
            x->SetPenWidth(1);
        }
        if (!lineonly) {
            const bool filled = obj->renderStyle == kDrawModeNormal && layerOverride != kDrawModeWireFrame;
            DrawTrianglesOnCanvas(*x, *obj, map, TCanvasStyle{filled, bw});
        }
        if (penWidth > 1) {
            x->SetPenWidth(penWidth);
        }
        DrawLinesOnCanvas(*x, *obj, map, bw);
    }
}

void DrawObjectLinesCanvas(TCanvas* c, int cx, int cy, const T3dObj* obj, const TMatrix4x4& m) {
    if (c == nullptr || obj == nullptr) {
        return;
    }
    for (const TLine& l : obj->GetLines()) {
        const TVector3d a = ApplyTransform(m, l.a->p);
        const TVector3d b = ApplyTransform(m, l.b->p);
        TScreenPoint pa;
        TScreenPoint pb;
        if (!ToCanvasCoordinate(cx + a.x, pa.x) || !ToCanvasCoordinate(cy - a.z, pa.y) ||
            !ToCanvasCoordinate(cx + b.x, pb.x) || !ToCanvasCoordinate(cy - b.z, pb.y)) {
            continue;
        }
        c->SetPenColor(l.color);
        c->MoveTo(pa.x, pa.y);
        c->LineTo(pb.x, pb.y);
    }
}
