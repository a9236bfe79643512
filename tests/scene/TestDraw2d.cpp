/*
 * Drives the 2D plan renderer of the default world and checks the resulting pixels, the recorded
 * canvas calls, plan text placement and picking. Raster tests build a small world, set its size
 * and plan transform, add line and triangle objects, call Render2d, then read single pixels
 * against the BGR555 value of the colour used. Canvas tests render into a recording canvas instead
 * and compare the recorded points, pens and brushes. Picking is checked against a brute-force
 * reference scan over a randomly generated scene. The final tests feed degenerate views and
 * coordinates, expecting no crash, no NaN distances and canvas points held inside fixed limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RecordingCanvas.h"
#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UPlanGrid.h"
#include "UPlanTexts.h"
#include "URaster.h"

// Comparing and printing canvas points; found by argument lookup, so they
// live beside the point type in the global namespace.
bool operator==(const TScreenPoint& a, const TScreenPoint& b) {
    // Exact integer comparison, so gtest can compare whole point vectors in EXPECT_EQ.
    return a.x == b.x && a.y == b.y;
}

// Lets failure messages print points as (x, y) rather than as raw bytes.
void PrintTo(const TScreenPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// White in BGR555, all fifteen colour bits set. Render2d clears the raster to it, so any pixel
// left untouched reads as this value.
constexpr std::uint16_t kWhite = 0x7FFF;
constexpr std::uint16_t kBlack = 0;
// Colours are 24-bit integers and are converted to raster pixels only through PixelOf.
constexpr int kRed = 0xFF0000;
constexpr int kBlue = 0x0000FF;
constexpr int kGreen = 0x00FF00;

// The plan views of these tests: 64 x 48 pixels, so that plan point (x, z)
// lands at column x * zoom + 32, row z * zoom + 24 when the view is centred
// on the origin.
constexpr int kW = 64;
constexpr int kH = 48;

// The expected raster value of a 24-bit colour, converted the same way the renderer converts it.
std::uint16_t PixelOf(int color) {
    return ColorToBGR555(color);
}

// What the plan editor sets: move the view centre to the origin, then zoom.
TMatrix4x4 PlanTransform(double zoom, double cx = 0, double cz = 0) {
    // For example, zoom 2 around (10, 5) sends plan point (15, 9) to (10, 8) before the raster
    // offsets of 32 and 24 are added.
    return MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-cx, 0, -cz));
}

// Every raster test resets the size first, so the 64 x 48 offsets in the comments hold.
void SetUpView(TDefaultWorld& world, double zoom, double cx = 0, double cz = 0) {
    world.SetSize(kW, kH);
    world.SetTransform(PlanTransform(zoom, cx, cz));
}

// Adds one object holding a single line, optionally tied to an element and a layer, and returns it
// so tests can change it later.
T3dObj* AddLineObject(TDefaultWorld& world, const TVector3d& a, const TVector3d& b, int color,
                      TObject* element = nullptr, int layer = 0) {
    T3dObj* obj = world.CreateIntermediate();
    obj->SetElementBase(element);
    obj->AddLine(obj->AddVertex(a), obj->AddVertex(b), color);
    obj->SetLayer(layer);
    world.AddObject(obj);
    return obj;
}

// The two false arguments and the null pointer are the same for every triangle in these tests.
// Only corners and colour vary.
void BuildTriangle(T3dObj* obj, const TVector3d& a, const TVector3d& b, const TVector3d& c, int color) {
    obj->AddTriangle(obj->AddVertex(a), obj->AddVertex(b), obj->AddVertex(c), color, false, nullptr, false);
}

// The triangle of most raster tests: pixels (12, 9), (52, 9), (32, 39) in the
// plain view; (32, 20) lies inside, (32, 9) on its bottom edge.
constexpr TVector3d kTriA{-20, 0, -15};
constexpr TVector3d kTriB{20, 0, -15};
constexpr TVector3d kTriC{0, 0, 15};
// At z = -4 the triangle spans x from about -12.7 to 12.7, so column 32, row 20 is well inside it.
constexpr int kInsideX = 32, kInsideY = 20;
constexpr int kEdgeX = 32, kEdgeY = 9;

// The standard triangle as its own object, with the same optional element and layer as
// AddLineObject.
T3dObj* AddTriangleObject(TDefaultWorld& world, int color, TObject* element = nullptr, int layer = 0) {
    T3dObj* obj = world.CreateIntermediate();
    obj->SetElementBase(element);
    BuildTriangle(obj, kTriA, kTriB, kTriC, color);
    obj->SetLayer(layer);
    world.AddObject(obj);
    return obj;
}

std::uint16_t Pixel(const TDefaultWorld& world, int x, int y) {
    return world.image->GetPixel(x, y);
}

// Scans the whole image row by row, so tests can compare the exact set of grid pixels rather than
// a few samples.
std::set<std::pair<int, int>> PixelsOfValue(const TImage& image, std::uint16_t value) {
    std::set<std::pair<int, int>> result;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.GetPixel(x, y) == value) {
                result.insert({x, y});
            }
        }
    }
    return result;
}

// ------------------------------------------------------------ plan raster

TEST(Draw2d, LinesLandWhereThePlanTransformPutsThem) {
    struct TCase {
        const char* name;
        double zoom, cx, cz;
        TVector3d a, b;
        // Checked against plan-to-raster mapping, e.g. zoom 2 around (10, 5): the line at z = 9
        // lands on row (9 - 5) * 2 + 24 = 32.
        int onX, onY;                          // a pixel in the middle of the line
        std::vector<std::pair<int, int>> off;  // pixels beside it
    };
    // In the vertical case the line spans z from -30 to 30, i.e. rows 9 to 39 at zoom 0.5, so row
    // 8 must stay white.
    const TCase cases[] = {
        {"plain view", 1, 0, 0, {-10, 0, 5}, {10, 0, 5}, 32, 29, {{32, 30}, {32, 28}, {20, 29}}},
        {"zoomed and moved", 2, 10, 5, {5, 0, 9}, {15, 0, 9}, 32, 32, {{32, 33}, {32, 31}, {44, 32}}},
        {"vertical, zoomed out", 0.5, 0, 0, {20, 0, -30}, {20, 0, 30}, 42, 24, {{41, 24}, {43, 24}, {42, 8}}},
        {"height plays no part", 1, 0, 0, {-10, 500, 5}, {10, -70, 5}, 32, 29, {{32, 30}, {32, 28}}},
        {"both ends outside", 1, 0, 0, {-100, 0, 0}, {100, 0, 0}, 0, 24, {{0, 25}, {63, 23}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDefaultWorld world;
        SetUpView(world, c.zoom, c.cx, c.cz);
        AddLineObject(world, c.a, c.b, kBlue);
        // The arguments are layer override 0, no move optimisation, no grid, and spacings of 10.
        world.Render2d(0, false, kGridNone, 10, 10);
        EXPECT_EQ(Pixel(world, c.onX, c.onY), PixelOf(kBlue));
        for (const auto& [x, y] : c.off) {
            EXPECT_EQ(Pixel(world, x, y), kWhite) << x << "," << y;
        }
    }
}

// A layer override of 1 forces wire frame for normal layers but cannot bring back a hidden one.
TEST(Draw2d, LayerDrawModesAndTheWireFrameOverride) {
    struct TCase {
        int layerMode;
        int layerOverride;
        bool inside;  // the triangle's inside is filled
        bool edge;    // its outline is drawn
    };
    // Faint and wire-frame layers both draw only the outline, so on the raster they look the same.
    const TCase cases[] = {
        {kDrawModeHidden, 0, false, false}, {kDrawModeWireFrame, 0, false, true},
        {kDrawModeFaint, 0, false, true},   {kDrawModeNormal, 0, true, true},
        {kDrawModeNormal, 1, false, true},  {kDrawModeHidden, 1, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.layerMode) + " / " + std::to_string(c.layerOverride));
        TDefaultWorld world;
        SetUpView(world, 1);
        world.SetLayerDrawMode(7, c.layerMode);
        AddTriangleObject(world, kRed, nullptr, 7);
        world.Render2d(c.layerOverride, false, kGridNone, 10, 10);
        EXPECT_EQ(Pixel(world, kInsideX, kInsideY), c.inside ? PixelOf(kRed) : kWhite);
        EXPECT_EQ(Pixel(world, kEdgeX, kEdgeY), c.edge ? PixelOf(kRed) : kWhite);
    }
}

// The triangle's own green line at z = -4 lies on row 20. The later blue line at z = 0 lies on row
// 24. Row 28 (z = 4) shows only the red fill.
TEST(Draw2d, LaterObjectsCoverEarlierOnesAndLinesCoverTheirTriangles) {
    TDefaultWorld world;
    SetUpView(world, 1);
    T3dObj* first = AddTriangleObject(world, kRed);
    first->AddLine(first->AddVertex({-5, 0, -4}), first->AddVertex({5, 0, -4}), kGreen);
    AddLineObject(world, {-5, 0, 0}, {5, 0, 0}, kBlue);
    world.Render2d(0, false, kGridNone, 10, 10);
    EXPECT_EQ(Pixel(world, 32, 20), PixelOf(kGreen));  // the object's own line over its fill
    EXPECT_EQ(Pixel(world, 32, 24), PixelOf(kBlue));   // the later object over the earlier one
    EXPECT_EQ(Pixel(world, 32, 28), PixelOf(kRed));
}

// The renderer must read vertex positions at draw time rather than copies taken by AddVertex.
TEST(Draw2d, ObjectsAreDrawnThroughTheCurrentVertexPositions) {
    // A vertex moved after it was added (SetPos) is drawn where it is now.
    TDefaultWorld world;
    SetUpView(world, 1);
    T3dObj* obj = world.CreateIntermediate();
    TVertex* a = obj->AddVertex({-10, 0, 5});
    TVertex* b = obj->AddVertex({10, 0, 5});
    obj->AddLine(a, b, kBlue);
    world.AddObject(obj);
    a->SetPos({-10, 0, 6});
    b->SetPos({10, 0, 6});
    world.Render2d(0, false, kGridNone, 10, 10);
    // z = 6 maps to row 30. The old row 29 must stay empty.
    EXPECT_EQ(Pixel(world, 32, 30), PixelOf(kBlue));
    EXPECT_EQ(Pixel(world, 32, 29), kWhite);
}

// ------------------------------------------------------------------- grid

TEST(Draw2d, GridDotsSitOnPlanMultiplesOfTheSpacing) {
    struct TCase {
        const char* name;
        double zoom, cx, cz, spacing;
        std::vector<int> columns, rows;
    };
    // Plain view, 10 mm: the corner (-32, -24) rounds to the grid point
    // (-30, -20), i.e. pixel (2, 4); 7 columns and 5 rows follow. Zoomed by 2
    // around (3, 1): the grid point (-10, -10) lands on pixel (6, 2), then
    // every 20 pixels.
    const TCase cases[] = {
        {"plain", 1, 0, 0, 10, {2, 12, 22, 32, 42, 52, 62}, {4, 14, 24, 34, 44}},
        {"zoomed and moved", 2, 3, 1, 10, {6, 26, 46}, {2, 22, 42}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDefaultWorld world;
        SetUpView(world, c.zoom, c.cx, c.cz);
        world.Render2d(0, false, kGridDots, c.spacing, c.spacing);
        std::set<std::pair<int, int>> expected;
        for (int x : c.columns) {
            for (int y : c.rows) {
                expected.insert({x, y});
            }
        }
        // With no objects, the only black pixels are the grid dots, so the sets must match
        // exactly.
        EXPECT_EQ(PixelsOfValue(*world.image, kBlack), expected);
    }
}

TEST(Draw2d, GridLinesCrossTheWholeRaster) {
    TDefaultWorld world;
    SetUpView(world, 1);
    world.Render2d(0, false, kGridLines, 10, 10);
    // Grid lines are drawn in this light grey, not in black like the dots.
    const std::uint16_t grey = PixelOf(0xCCCCCC);
    for (int x : {0, 7, 63}) {
        // Row 14 is plan z = -10, and column 12 is plan x = -20.
        EXPECT_EQ(Pixel(world, x, 14), grey) << x;  // a row line
    }
    for (int y : {0, 9, 47}) {
        EXPECT_EQ(Pixel(world, 12, y), grey) << y;  // a column line
    }
    // A pixel on neither grid line stays white.
    EXPECT_EQ(Pixel(world, 7, 9), kWhite);
}

TEST(Draw2d, GridsOfTwoPixelsOrLessOrWithoutASpacingAreNotDrawn) {
    struct TCase {
        double zoom, spacing;
        bool drawn;
    };
    // A grid is drawn only when the spacing in pixels, zoom times spacing, is above 2. So 1 x 2
    // and 0.2 x 10 are not drawn, while 1 x 2.5 and 0.3 x 10 are. Zero, negative, NaN, infinite
    // and overflowing values draw nothing.
    const TCase cases[] = {
        {1, 2, false},    {1, 2.5, true},   {0.2, 10, false}, {0.3, 10, true},    {1, 0, false},
        {1, kNaN, false}, {1, kInf, false}, {1, -10, false},  {1e300, 10, false}, {0, 10, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " / " + std::to_string(c.spacing));
        TDefaultWorld world;
        SetUpView(world, c.zoom);
        world.Render2d(0, false, kGridDots, c.spacing, c.spacing);
        EXPECT_EQ(!PixelsOfValue(*world.image, kBlack).empty(), c.drawn);
    }
}

// ------------------------------------------------------- move optimisation

struct TDragScene {
    // A scene with one still triangle and one moving line, used to check which parts a drag render
    // redraws.
    TDefaultWorld world;
    T3dObj* still = nullptr;
    T3dObj* moving = nullptr;

    TDragScene() {
        SetUpView(world, 1);
        still = AddTriangleObject(world, kRed);
        moving = AddLineObject(world, {-30, 0, 20}, {30, 0, 20}, kBlue);  // row 44
        // Only objects flagged as moving are redrawn over the kept background during a drag.
        moving->SetIsMoving(true);
        // Move optimisation must be switched on, and Render2d must be called with its move flag
        // set, before any background is kept.
        world.SetMoveOptimization(true);
    }

    void MoveLineTo(double z) {
        // Rebuilds the line from scratch at the new depth, as a drag would. Its old vertices are
        // removed by Clear.
        moving->Clear();
        moving->AddLine(moving->AddVertex({-30, 0, z}), moving->AddVertex({30, 0, z}), kBlue);
    }

    // The still triangle rebuilt 10 mm further left, so that its old inside
    // (32, 20) and its new one (22, 20) can be told apart.
    void RebuildStillShifted() {
        still->Clear();
        BuildTriangle(still, Vec3Add(kTriA, {-10, 0, 0}), Vec3Add(kTriB, {-10, 0, 0}),
                      Vec3Add(kTriC, {-10, 0, 0}), kGreen);
    }
};

TEST(Draw2d, DraggingRestoresTheKeptBackgroundAndRedrawsOnlyTheMovingObjects) {
    TDragScene s;
    s.world.Render2d(0, true, kGridNone, 10, 10);
    // The first move render draws everything and keeps the picture of the still objects.
    EXPECT_TRUE(s.world.moveOpt2dValid);
    EXPECT_EQ(Pixel(s.world, kInsideX, kInsideY), PixelOf(kRed));
    EXPECT_EQ(Pixel(s.world, 32, 44), PixelOf(kBlue));

    // Both objects change; the next mouse move shows the moving one at its new
    // place and the background as it was kept.
    s.MoveLineTo(-20);  // row 4
    // The still triangle changes too, but the kept background must not pick that up.
    s.RebuildStillShifted();
    s.world.Render2d(0, true, kGridNone, 10, 10);
    EXPECT_EQ(Pixel(s.world, 32, 44), kWhite);
    EXPECT_EQ(Pixel(s.world, 32, 4), PixelOf(kBlue));
    // The still triangle still shows its old red inside, taken from the kept background.
    EXPECT_EQ(Pixel(s.world, kInsideX, kInsideY), PixelOf(kRed));
    // At z = -4 the shifted triangle spans x from about -22.7 to 2.7, i.e. columns 9 to 34, so
    // column 14 lies only in the new one.
    EXPECT_EQ(Pixel(s.world, 14, 20), kWhite);  // inside the rebuilt triangle only
}

TEST(Draw2d, TheBackgroundIsRedrawnWhenItsKeptPictureNoLongerHolds) {
    struct TCase {
        const char* name;
        // Each case does one thing that must invalidate the kept background before the next move
        // render.
        void (*invalidate)(TDefaultWorld& world);
        int layerOverride;
    };
    // Invalidations include a different layer override, setting a transform or size again even
    // when unchanged, a render without the move flag, and switching the optimisation off.
    const TCase cases[] = {
        {"another override", [](TDefaultWorld&) {}, 1},
        {"new transform", [](TDefaultWorld& w) { w.SetTransform(PlanTransform(1)); }, 0},
        {"ordinary render", [](TDefaultWorld& w) { w.Render2d(0, false, kGridNone, 10, 10); }, 0},
        {"new size", [](TDefaultWorld& w) { w.SetSize(kW, kH); }, 0},
        {"optimisation off", [](TDefaultWorld& w) { w.SetMoveOptimization(false); }, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDragScene s;
        s.world.Render2d(0, true, kGridNone, 10, 10);
        s.RebuildStillShifted();
        c.invalidate(s.world);
        s.world.Render2d(c.layerOverride, true, kGridNone, 10, 10);
        // With override 1 the rebuilt triangle is drawn as outline only, so its inside stays
        // white.
        const std::uint16_t newInside = c.layerOverride == 1 ? kWhite : PixelOf(kGreen);
        EXPECT_EQ(Pixel(s.world, 22, 20), newInside);
        // Column 40 is plan x = 8, inside the old triangle but right of the shifted one, which
        // ends at about x = 2.7.
        EXPECT_EQ(Pixel(s.world, 40, 20), kWhite);  // the old triangle is gone
        EXPECT_EQ(Pixel(s.world, 32, 44), PixelOf(kBlue));
    }
}

// ------------------------------------------------------------------ canvas

// The canvas view of the canvas tests: a negated z scale, so that plan z
// runs up the page, and half sizes 100 x 50.
const TMatrix4x4 kCanvasTrans = ScaleMatrix(1, 1, -1);
// Canvas coordinates are the transformed plan point plus these half sizes. With z negated, plan
// (-20, -15) becomes (80, 65).
constexpr int kWHalf = 100;
constexpr int kHHalf = 50;

TEST(Draw2dCanvas, TrianglesAndLinesByDrawModeAndOptions) {
    // The corners of the standard triangle, e.g. C (0, 15) becomes (0 + 100, -15 + 50) = (100,
    // 35).
    const std::vector<TScreenPoint> corners = {{80, 65}, {120, 65}, {100, 35}};
    // An outline is one polyline that closes by repeating the first corner.
    const std::vector<TScreenPoint> closed = {{80, 65}, {120, 65}, {100, 35}, {80, 65}};
    constexpr int kTriColor = 0x123456;
    constexpr int kLineColor = 0x654321;
    struct TCase {
        const char* name;
        int layerMode, layerOverride;
        bool bw, lineonly;
        int penWidth;
        int polygons, polylines, lines;
        int outlineColor, lineColor;
        int trianglePenWidth, linePenWidth;
    };
    // A filled triangle is one polygon. Wire frame, an override and faint each give a closed
    // polyline instead. Black-and-white turns all colours to 0. Line-only drops triangles
    // entirely. The pen width reaches lines only, and hidden layers record nothing.
    const TCase cases[] = {
        {"normal", kDrawModeNormal, 0, false, false, 1, 1, 0, 1, kTriColor, kLineColor, 1, 1},
        {"wire-frame override", kDrawModeNormal, 1, false, false, 1, 0, 1, 1, kTriColor, kLineColor, 1, 1},
        {"wire frame in black", kDrawModeWireFrame, 0, true, false, 1, 0, 1, 1, 0, 0, 1, 1},
        {"faint", kDrawModeFaint, 0, false, false, 1, 0, 1, 1, kTriColor, kLineColor, 1, 1},
        {"lines only", kDrawModeNormal, 0, false, true, 1, 0, 0, 1, 0, kLineColor, 1, 1},
        {"wide pen for lines", kDrawModeNormal, 0, false, false, 3, 1, 0, 1, kTriColor, kLineColor, 1, 3},
        {"hidden", kDrawModeHidden, 0, false, false, 1, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDefaultWorld world;
        world.SetLayerDrawMode(2, c.layerMode);
        T3dObj* obj = AddTriangleObject(world, kTriColor, nullptr, 2);
        obj->AddLine(obj->AddVertex({-10, 0, 5}), obj->AddVertex({10, 0, 5}), kLineColor);
        TRecordingCanvas canvas;
        // The trailing arguments are black-and-white, line-only and the pen width for lines.
        world.Render2dCanvas(&canvas, kWHalf, kHHalf, kCanvasTrans, c.layerOverride, kGridNone, 10, 10, c.bw,
                             c.lineonly, c.penWidth);

        const auto polygons = canvas.Calls(TCanvasOp::Polygon);
        const auto polylines = canvas.Calls(TCanvasOp::Polyline);
        const auto lines = canvas.Calls(TCanvasOp::Line);
        ASSERT_EQ(static_cast<int>(polygons.size()), c.polygons);
        ASSERT_EQ(static_cast<int>(polylines.size()), c.polylines);
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        // A filled polygon uses the triangle colour for both pen and brush, with a solid brush.
        if (c.polygons == 1) {
            EXPECT_EQ(polygons[0].points, corners);
            EXPECT_EQ(polygons[0].pen.color, kTriColor);
            EXPECT_EQ(polygons[0].brush.color, kTriColor);
            EXPECT_EQ(polygons[0].brush.style, TBrushStyle::Solid);
            EXPECT_EQ(polygons[0].pen.width, c.trianglePenWidth);
        }
        if (c.polylines == 1) {
            EXPECT_EQ(polylines[0].points, closed);
            EXPECT_EQ(polylines[0].pen.color, c.outlineColor);
            EXPECT_EQ(polylines[0].pen.width, c.trianglePenWidth);
        }
        if (c.lines == 1) {
            EXPECT_EQ(lines[0].points, (std::vector<TScreenPoint>{{90, 45}, {110, 45}}));
            EXPECT_EQ(lines[0].pen.color, c.lineColor);
            EXPECT_EQ(lines[0].pen.width, c.linePenWidth);
        }
    }
}

TEST(Draw2dCanvas, CoordinatesAreRoundedHalvesToEvenBeforeTheHalfSizeIsAdded) {
    TDefaultWorld world;
    // Each coordinate is rounded alone and then offset, as the trace below shows.
    AddLineObject(world, {2.5, 0, -3.5}, {3.5, 0, 0.5}, kBlue);
    TRecordingCanvas canvas;
    // Odd half sizes: [2.5] + 101 = 103, while [2.5 + 101] would be 104.
    world.Render2dCanvas(&canvas, 101, 51, kCanvasTrans, 0, kGridNone, 10, 10, false, false, 1);
    const auto lines = canvas.Calls(TCanvasOp::Line);
    ASSERT_EQ(lines.size(), 1u);
    // x 2.5 rounds to 2, giving 103, and 3.5 rounds to 4, giving 105. z 3.5 rounds to 4, giving
    // 55, and -0.5 rounds to 0, giving 51.
    EXPECT_EQ(lines[0].points, (std::vector<TScreenPoint>{{103, 55}, {105, 51}}));
}

// Canvas grid of 20 mm at 1 pixel per millimetre on a 100 x 60 canvas: the
// corner (-50, 30) rounds to the grid point (-40, 40), i.e. canvas (10, -10);
// the loops cover 7 columns and 5 rows from there.
TEST(Draw2dCanvas, GridCrossesAndLines) {
    const TMatrix4x4 trans = ScaleMatrix(1, 1, -1);
    // Only the five grid columns within the 0 to 100 canvas width produce calls. Rows -10 and 70
    // outside the 0 to 60 height are still drawn.
    const std::vector<int> columnsInside = {10, 30, 50, 70, 90};
    const std::vector<int> rows = {-10, 10, 30, 50, 70};
    TDefaultWorld world;

    TRecordingCanvas crosses;
    world.Render2dCanvas(&crosses, 50, 30, trans, 0, kGridDots, 20, 20, false, false, 1);
    const auto crossLines = crosses.Calls(TCanvasOp::Line);
    // Each grid point is a cross of two lines: a horizontal one first, then a vertical one, each
    // reaching 5 pixels beyond the point.
    ASSERT_EQ(crossLines.size(), 2 * columnsInside.size() * rows.size());
    EXPECT_EQ(crossLines[0].points, (std::vector<TScreenPoint>{{5, -10}, {15, -10}}));
    EXPECT_EQ(crossLines[1].points, (std::vector<TScreenPoint>{{10, -15}, {10, -5}}));
    for (const TCanvasCall& c : crossLines) {
        EXPECT_EQ(c.pen.color, 0xCCCCCC);
    }

    TRecordingCanvas lines;
    // Grid lines run across the whole canvas, all rows first, then all columns.
    world.Render2dCanvas(&lines, 50, 30, trans, 0, kGridLines, 20, 20, false, false, 1);
    std::vector<std::vector<TScreenPoint>> expected;
    for (int y : rows) {
        expected.push_back({{0, y}, {100, y}});
    }
    for (int x : columnsInside) {
        expected.push_back({{x, 0}, {x, 60}});
    }
    std::vector<std::vector<TScreenPoint>> drawn;
    for (const TCanvasCall& c : lines.Calls(TCanvasOp::Line)) {
        drawn.push_back(c.points);
    }
    EXPECT_EQ(drawn, expected);

    TRecordingCanvas fine;
    // A 2 mm spacing is only 2 pixels, so nothing is recorded at all.
    world.Render2dCanvas(&fine, 50, 30, trans, 0, kGridLines, 2, 2, false, false, 1);
    EXPECT_TRUE(fine.calls.empty());
}

TEST(Draw2dCanvas, DrawPutsTheRasterAtTheOrigin) {
    TDefaultWorld world;
    TRecordingCanvas canvas;
    // Draw hands the world's own raster to the canvas rather than a copy, as the pointer
    // comparison below checks.
    world.Draw(&canvas);
    const auto rasters = canvas.Calls(TCanvasOp::Raster);
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].points, (std::vector<TScreenPoint>{{0, 0}}));
    EXPECT_EQ(rasters[0].image, world.image.get());
}

// --------------------------------------------------- overview and previews

TEST(Draw2d, TheOverviewShowsTheLinesOfVisibleObjectsOnly) {
    TDefaultWorld world;
    T3dObj* shown = AddTriangleObject(world, kRed);
    shown->AddLine(shown->AddVertex({-10, 0, 5}), shown->AddVertex({10, 0, 5}), kBlue);
    // The hidden layer's green line should not appear in the overview.
    world.SetLayerDrawMode(3, kDrawModeHidden);
    AddLineObject(world, {-10, 0, -5}, {10, 0, -5}, kGreen, nullptr, 3);

    TImage overview(BGR555, 40, 30);
    overview.graphics->Clear(-1);
    // Here row = 15 + plan z, so the visible line at z = 5 lands on row 20 and the hidden one at z
    // = -5 on row 10.
    world.Render2dOverview(overview.graphics.get(), 20, 15, PlanTransform(1), 0);
    EXPECT_EQ(overview.GetPixel(20, 20), PixelOf(kBlue));
    EXPECT_EQ(overview.GetPixel(20, 10), kWhite);  // the hidden line
    EXPECT_EQ(overview.GetPixel(20, 14), kWhite);  // inside the triangle: not filled
}

TEST(Draw2d, ObjectPreviewsDrawTheLinesWithZUpwardsFromTheCentre) {
    T3dObj obj;
    obj.AddLine(obj.AddVertex({-10, 0, 5}), obj.AddVertex({10, 0, 5}), kBlue);
    // An identity scale, so only the centre offset and the upward z move the line.
    const TMatrix4x4 m = ScaleMatrix(1, 1, 1);

    TImage image(BGR555, 40, 30);
    image.graphics->Clear(-1);
    DrawObjectLines(image.graphics.get(), 20, 15, &obj, m);
    // z points up in the preview, so z = 5 is 5 rows above the centre row 15.
    EXPECT_EQ(image.GetPixel(20, 10), PixelOf(kBlue));
    EXPECT_EQ(image.GetPixel(20, 20), kWhite);

    TRecordingCanvas canvas;
    // The canvas form gives the same placement: x from -10 + 20 to 10 + 20, at row 10.
    DrawObjectLinesCanvas(&canvas, 20, 15, &obj, m);
    const auto lines = canvas.Calls(TCanvasOp::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<TScreenPoint>{{10, 10}, {30, 10}}));
    EXPECT_EQ(lines[0].pen.color, kBlue);
}

// ------------------------------------------------------------------ texts

TEST(PlanTexts, ATextIsPlacedAndSizedByTheViewMatrix) {
    // Zoom 2 around (10, 5): plan (20, 15) is 20 pixels right of and 20 above
    // the centre, i.e. canvas (120, 30) with half sizes 100 x 50.
    TPlanText t;
    t.pos = {20, 0, 15};
    t.text = "Bahnhof";
    t.font.name = "Liberation Serif";
    t.font.bold = true;
    t.font.color = kGreen;
    // The text height is in plan millimetres and is scaled by the zoom: 30 mm at zoom 2 gives the
    // 60-pixel font checked below.
    t.heightMm = 30;
    TRecordingCanvas canvas;
    // A solid brush is set beforehand to show that drawing a text switches the brush to clear.
    canvas.SetBrushStyle(TBrushStyle::Solid);
    DrawPlanTexts(&canvas, kWHalf, kHHalf, PlanTransform(2, 10, 5), std::vector<TPlanText>{t}, false);
    const auto texts = canvas.Calls(TCanvasOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Bahnhof");
    EXPECT_EQ(texts[0].points, (std::vector<TScreenPoint>{{120, 30}}));
    EXPECT_EQ(texts[0].font.height, 60);
    EXPECT_EQ(texts[0].font.name, "Liberation Serif");
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[0].font.color, kGreen);
    EXPECT_EQ(texts[0].brush.style, TBrushStyle::Clear);
}

TEST(PlanTexts, WhichTextsAreDrawn) {
    struct TCase {
        const char* name;
        int layerMode;
        bool selected, skipSelected;
        double heightMm;
        bool hideWhenSmall;
        bool drawn;
    };
    // At zoom 2: 1.5 mm are 3 pixels, 2 mm are 4.
    const TCase cases[] = {
        {"normal layer", kDrawModeNormal, false, false, 30, true, true},
        {"wire-frame layer", kDrawModeWireFrame, false, false, 30, true, true},
        {"faint layer", kDrawModeFaint, false, false, 30, true, false},
        {"hidden layer", kDrawModeHidden, false, false, 30, true, false},
        {"selected, skipped", kDrawModeNormal, true, true, 30, true, false},
        {"selected, not skipped", kDrawModeNormal, true, false, 30, true, true},
        {"3 pixels", kDrawModeNormal, false, false, 1.5, true, false},
        {"4 pixels", kDrawModeNormal, false, false, 2, true, true},
        {"3-pixel measuring length", kDrawModeNormal, false, false, 1.5, false, true},
        {"negative height", kDrawModeNormal, false, false, -30, true, true},
        {"no height", kDrawModeNormal, false, false, kNaN, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanText t;
        t.text = "1";
        t.layerDrawMode = c.layerMode;
        t.selected = c.selected;
        t.heightMm = c.heightMm;
        t.hideWhenSmall = c.hideWhenSmall;
        TRecordingCanvas canvas;
        DrawPlanTexts(&canvas, kWHalf, kHHalf, PlanTransform(2), std::vector<TPlanText>{t}, c.skipSelected);
        EXPECT_EQ(canvas.Calls(TCanvasOp::Text).size(), c.drawn ? 1u : 0u);
    }
}

TEST(PlanTexts, EachTextCarriesItsOwnFontColour) {
    TPlanText coloured;
    coloured.text = "Text";
    coloured.font.color = kRed;
    TPlanText plain;
    plain.text = "G231";
    TRecordingCanvas canvas;
    DrawPlanTexts(&canvas, kWHalf, kHHalf, PlanTransform(1), std::vector<TPlanText>{coloured, plain}, false);
    const auto texts = canvas.Calls(TCanvasOp::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].font.color, kRed);
    // A text with no font set draws in colour 0 with the Arial font.
    EXPECT_EQ(texts[1].font.color, 0);
    EXPECT_EQ(texts[1].font.name, "Arial");
}

TEST(PlanTexts, ReferenceNames) {
    struct TCase {
        const char* refname;
        int rns;
        const char* text;
    };
    // Mode 0 gives nothing. Mode 1 gives the first word with the space after it, or the whole name
    // if it is one word. Mode 2 and -1 give the whole name.
    const TCase cases[] = {
        {"G231 Weiche links", 0, ""},
        {"G231 Weiche links", 1, "G231 "},
        {"G231 Weiche links", 2, "G231 Weiche links"},
        {"G231", 1, "G231"},
        {"", 1, ""},
        {"G231 Weiche", -1, "G231 Weiche"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReferenceNameText(c.refname, c.rns), c.text) << c.refname << " " << c.rns;
    }
}

TEST(PlanTexts, MeasuringLinesShowWholeMillimetresAtTheEdgeMiddles) {
    const std::vector<TVector3d> points = {{0, 0, 0}, {300, 0, 0}, {300, 0, 400}};
    // An open path of three points has two edges, 300 and 400 mm long. Each label sits at the
    // middle of its edge.
    const auto open = MeasuringLineTexts(points, false, 40);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].text, "300");
    EXPECT_EQ(open[1].text, "400");
    // The second edge runs from z = 0 to z = 400, so its middle is at 200.
    EXPECT_DOUBLE_EQ(open[1].pos.z, 200);
    EXPECT_EQ(open[1].heightMm, 40);
    // Measuring texts always show, whatever their size.
    EXPECT_FALSE(open[1].hideWhenSmall);

    // Closing the path adds the edge back to the start, from (300, 0, 400) to the origin: 500 mm,
    // centred at (150, 200).
    const auto closed = MeasuringLineTexts(points, true, 40);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[2].text, "500");
    EXPECT_DOUBLE_EQ(closed[2].pos.x, 150);
    EXPECT_DOUBLE_EQ(closed[2].pos.z, 200);

    // Lengths show whole millimetres only, so 2.5 mm shows as "2".
    EXPECT_EQ(MeasuringLineTexts(std::vector<TVector3d>{{0, 0, 0}, {2.5, 0, 0}}, false, 40)[0].text, "2");
    // A single point has no edge, not even when closed.
    EXPECT_TRUE(MeasuringLineTexts(std::vector<TVector3d>{{0, 0, 0}}, true, 40).empty());
}

// ---------------------------------------------------------------- picking

struct TPick {
    // Defaults that no valid pick result has, so a field the picker never wrote shows up in the
    // comparisons.
    bool found = false;
    TVector3d pos{-1, -1, -1};
    double dist = -1;
    TObject* element = nullptr;
};

// Pick coordinates are in transformed plan units, without the raster's centre offsets.
TPick Nearest(TDefaultWorld& world, int x, int y) {
    TPick p;
    p.found = world.GetNearestObject(x, y, p.pos, p.dist, p.element);
    return p;
}

TEST(Picking, AnEmptySceneFindsNothing) {
    TDefaultWorld world;
    SetUpView(world, 1);
    const TPick p = Nearest(world, 3, 4);
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.element, nullptr);
    // With nothing found, the distance is the square root of the starting bound 2147483647, about
    // 46340.95, and the position is the origin.
    EXPECT_NEAR(p.dist, 46340.95, 0.01);
    EXPECT_EQ(p.pos.x, 0);
    EXPECT_EQ(p.pos.z, 0);
}

TEST(Picking, TheNearestSegmentGivesElementPointAndDistance) {
    TDefaultWorld world;
    SetUpView(world, 2, 0, 0);
    TObject upper, lower;
    // At zoom 2, plan z = 5 becomes 10 in pick coordinates, so the lines lie at y = 10 and y =
    // -10.
    AddLineObject(world, {-10, 0, 5}, {10, 0, 5}, kBlue, &upper);    // pixels y = 10
    AddLineObject(world, {-10, 0, -5}, {10, 0, -5}, kBlue, &lower);  // pixels y = -10
    struct TCase {
        int x, y;
        TObject* element;
        TVector3d pos;
        double dist;
    };
    // The returned point is the nearest point on the segment. (26, 10) lies past the end at x =
    // 20, so it clamps to that end, 6 away.
    const TCase cases[] = {
        {5, 7, &upper, {5, 0, 10}, 3},
        {5, -6, &lower, {5, 0, -10}, 4},
        {26, 10, &upper, {20, 0, 10}, 6},  // beyond the end: the end point
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const TPick p = Nearest(world, c.x, c.y);
        EXPECT_TRUE(p.found);
        EXPECT_EQ(p.element, c.element);
        EXPECT_DOUBLE_EQ(p.pos.x, c.pos.x);
        EXPECT_DOUBLE_EQ(p.pos.y, 0);
        EXPECT_DOUBLE_EQ(p.pos.z, c.pos.z);
        EXPECT_DOUBLE_EQ(p.dist, c.dist);
    }
}

TEST(Picking, OnlyWireFrameAndNormalLayersArePickable) {
    struct TCase {
        int layerMode;
        bool pickable;
    };
    const TCase cases[] = {{kDrawModeHidden, false},
                           {kDrawModeWireFrame, true},
                           {kDrawModeFaint, false},
                           {kDrawModeNormal, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.layerMode);
        TDefaultWorld world;
        SetUpView(world, 1);
        TObject near, far;
        world.SetLayerDrawMode(5, c.layerMode);
        // The near line on layer 5 is 1 away from (0, 0) and the far one on the default layer is
        // 20 away, so the far line wins only when layer 5 is not pickable.
        AddLineObject(world, {-10, 0, 1}, {10, 0, 1}, kBlue, &near, 5);
        AddLineObject(world, {-10, 0, 20}, {10, 0, 20}, kBlue, &far);
        EXPECT_EQ(Nearest(world, 0, 0).element, c.pickable ? &near : &far);
    }
}

TEST(Picking, ATriangleCountsWithItsFirstEdgeOnly) {
    TDefaultWorld world;
    SetUpView(world, 1);
    TObject element;
    AddTriangleObject(world, kRed, &element);  // first edge along z = -15
    // The first edge A to B lies at z = -15, 25 away from (0, 10), yet it wins because the other
    // two edges are never considered.
    const TPick p = Nearest(world, 0, 10);     // near the other two edges, 25 from the first
    EXPECT_EQ(p.element, &element);
    EXPECT_DOUBLE_EQ(p.dist, 25);
    EXPECT_DOUBLE_EQ(p.pos.z, -15);
}

TEST(Picking, AFilledSurfaceCoversItsInsideAndTheTopmostObjectWins) {
    TDefaultWorld world;
    SetUpView(world, 1);
    TObject below, above, faint;
    world.SetLayerDrawMode(2, kDrawModeFaint);
    AddTriangleObject(world, kRed, &below);
    // Faint layers are skipped for covering as well as for nearest picks.
    AddTriangleObject(world, kGreen, &faint, 2);  // drawn on top, but faint layers are not picked
    TObject* found = nullptr;
    // Covering uses the triangle's filled area, not its edges, and reports the last matching
    // object added.
    EXPECT_TRUE(world.GetObjectCovering(0, 0, found));
    EXPECT_EQ(found, &below);
    AddTriangleObject(world, kBlue, &above);
    EXPECT_TRUE(world.GetObjectCovering(0, -15, found));  // on the edge
    EXPECT_EQ(found, &above);
    // On the slanted edge B to C at z = 10, x is about 3.3, so (15, 10) lies outside the triangle
    // though inside its bounding box.
    EXPECT_FALSE(world.GetObjectCovering(15, 10, found));  // beside the slanted edge, inside the box
    // A failed covering test also resets the output pointer to null.
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(world.GetObjectCovering(0, 20, found));
}

TEST(Picking, TheFirstOfEqualDistancesWinsEvenWithoutAnElement) {
    TDefaultWorld world;
    SetUpView(world, 1);
    TObject first, second;
    AddLineObject(world, {-10, 0, 3}, {10, 0, 3}, kBlue, &first);
    AddLineObject(world, {-10, 0, 3}, {10, 0, 3}, kBlue, &second);
    // A later segment wins only when strictly nearer, so the first of two identical lines is kept.
    EXPECT_EQ(Nearest(world, 0, 0).element, &first);

    // The insertion object of a plan window has no element: when it is
    // nearest, nothing is found, at its distance.
    TDefaultWorld withInsertion;
    SetUpView(withInsertion, 1);
    AddLineObject(withInsertion, {-10, 0, 3}, {10, 0, 3}, kBlue, nullptr);
    AddLineObject(withInsertion, {-10, 0, 3}, {10, 0, 3}, kBlue, &second);
    const TPick p = Nearest(withInsertion, 0, 0);
    // A null element that wins still sets the distance and position, but reports not found.
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.element, nullptr);
    EXPECT_DOUBLE_EQ(p.dist, 3);
}

// The rule itself, with nothing skipped: every segment of every pickable
// object in scene order, strictly nearer to win.
TPick NearestByFullScan(TDefaultWorld& world, const TMatrix4x4& m, int x, int y) {
    TPick best;
    // The same starting bound as the picker, so distances and the not-found result must match it.
    double bestSq = 2147483647.0;
    best.pos = {0, 0, 0};
    const auto consider = [&](const TSceneVertex* a, const TSceneVertex* b, TObject* element) {
        const TVector3d pa = TransformPoint(m, a->p);
        const TVector3d pb = TransformPoint(m, b->p);
        const TVector2d q = NearestPointOnSegment2d({pa.x, pa.z}, {pb.x, pb.z}, {1.0 * x, 1.0 * y});
        const double d = (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y);
        // The strict comparison keeps the earlier of equal candidates, as the picker must.
        if (d < bestSq) {
            bestSq = d;
            best.pos = {q.x, 0, q.y};
            best.element = element;
        }
    };
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj& obj = *world.GetElement(i);
        // Only wire-frame and normal render styles take part in picking, matching
        // OnlyWireFrameAndNormalLayersArePickable.
        if (obj.renderStyle != kDrawModeWireFrame && obj.renderStyle != kDrawModeNormal) {
            continue;
        }
        for (const TLine& l : obj.GetLines()) {
            consider(l.a, l.b, obj.elementBase);
        }
        // Triangles count with their first edge only, matching
        // ATriangleCountsWithItsFirstEdgeOnly.
        for (const TSceneTriangle& t : obj.GetTriangles()) {
            consider(t.vert[0], t.vert[1], obj.elementBase);
        }
    }
    best.dist = std::sqrt(bestSq);
    best.found = best.element != nullptr;
    return best;
}

TEST(Picking, SkippingFarObjectsFindsWhatAFullScanFinds) {
    // A fixed seed keeps the scene and the probe points the same from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-400, 400);
    std::uniform_real_distribution<double> offset(-15, 15);
    std::vector<TObject> elements(300);
    TDefaultWorld world;
    world.SetSize(640, 480);
    // A rotated and mirrored view: the box test must hold for any matrix.
    const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(0.7, 0.7, -0.7),
                                        MatrixMultiply(RotationMatrixY(0.4), TranslationMatrix(-20, 0, 35)));
    world.SetTransform(m);
    world.SetLayerDrawMode(1, kDrawModeFaint);
    world.SetLayerDrawMode(2, kDrawModeHidden);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        T3dObj* obj = world.CreateIntermediate();
        // A few objects share an element or have none, like a real plan's
        // insertion object; some are exact copies of earlier ones.
        obj->SetElementBase(i % 50 == 0 ? nullptr : &elements[i % 120]);
        const TVector3d base{coord(rng), 0, coord(rng)};
        const auto near = [&] { return Vec3Add(base, {offset(rng), 0, offset(rng)}); };
        // Every third object also gets a triangle, so first-edge handling is exercised alongside
        // plain lines.
        if (i % 3 == 0) {
            BuildTriangle(obj, near(), near(), near(), kRed);
        }
        obj->AddLine(obj->AddVertex(near()), obj->AddVertex(near()), kBlue);
        // Objects with i a multiple of 7 go on the faint layer 1. Others with i a multiple of 11
        // go on the hidden layer 2. The rest use layer 0.
        obj->SetLayer(static_cast<int>(i % 7 == 0 ? 1 : (i % 11 == 0 ? 2 : 0)));
        world.AddObject(obj);
    }
    std::uniform_int_distribution<int> pixel(-400, 400);
    for (int k = 0; k < 300; ++k) {
        const int x = pixel(rng);
        const int y = pixel(rng);
        const TPick expected = NearestByFullScan(world, m, x, y);
        const TPick got = Nearest(world, x, y);
        // Element, distance and position must match exactly, so any shortcut in the picker has to
        // reproduce the full scan's arithmetic bit for bit.
        ASSERT_EQ(got.element, expected.element) << x << "," << y;
        ASSERT_EQ(got.found, expected.found);
        ASSERT_EQ(got.dist, expected.dist);
        ASSERT_EQ(got.pos.x, expected.pos.x);
        ASSERT_EQ(got.pos.z, expected.pos.z);
    }
}

// A camera at the origin looking along +z, up +y, on the 64 x 48 raster: the
// focal distance is 32 pixels.
void SetUpCamera(TDefaultWorld& world) {
    world.SetSize(kW, kH);
    // Switches the world to the 3D camera view used by the next two tests.
    world.SetMode(true);
    world.SetCamera({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
}

TEST(Picking, ThePositionOwnerIsTheElementSeenAtAPixelOfThe3DView) {
    TDefaultWorld world;
    SetUpCamera(world);
    TObject element;
    T3dObj* obj = world.CreateIntermediate();
    obj->SetElementBase(&element);
    BuildTriangle(obj, {-20, -20, 100}, {20, -20, 100}, {0, 20, 100}, kRed);  // around the centre
    world.AddObject(obj);
    struct TCase {
        int x, y;  // window position: y grows downwards, row h - y of the raster
        bool found;
    };
    // The triangle projects to about 6 pixels around the centre (32, 24). Points off it, and
    // positions outside the raster, find nothing.
    const TCase cases[] = {{32, 24, true},  {32, 46, false}, {2, 24, false},     {0, 0, false},
                           {-1, 24, false}, {kW, 24, false}, {32, kH + 1, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        TObject* e = &element;
        // The element pointer is set to a non-null value first, so the test sees it reset to null
        // when nothing is found.
        EXPECT_EQ(world.GetPostionOwner(c.x, c.y, e), c.found);
        EXPECT_EQ(e, c.found ? &element : nullptr);
    }
    // The world counts as invertible before any render and not after Render, as the two checks
    // around this line expect.
    EXPECT_TRUE(world.invertable);
    world.Render(0, false);
    EXPECT_FALSE(world.invertable);
}

TEST(Picking, ScreenPositionsOfTheCamera) {
    TDefaultWorld world;
    SetUpCamera(world);
    // f = 32 / 1000: column [3.2 + 32], row [1.6 - 24 + 48].
    const TScreenPoint p = world.GetScreenPos({100, 50, 1000});
    // 100 * 32 / 1000 = 3.2, plus 32 gives column 35. 50 * 0.032 = 1.6, and 1.6 - 24 + 48 = 25.6
    // rounds to row 26.
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 26);
    // A point in the camera's own plane, at depth 0, maps to (0, 0).
    const TScreenPoint inPlane = world.GetScreenPos({100, 50, 0});
    EXPECT_EQ(inPlane.x, 0);
    EXPECT_EQ(inPlane.y, 0);
}

// ------------------------------------------------------------- bad input

TEST(Draw2d, DamagedScenesAndViewsDrawAndPickWithoutHarm) {
    // Zero, huge, tiny, negative and NaN zooms, an infinite centre, flattened axes and a far
    // translation.
    const TMatrix4x4 transforms[] = {
        PlanTransform(0),     PlanTransform(1e300), PlanTransform(1e-300),
        PlanTransform(-3),    PlanTransform(kNaN),  PlanTransform(1, kInf, 0),
        ScaleMatrix(0, 1, 1), ScaleMatrix(1, 1, 0), TranslationMatrix(1e18, 0, -1e18),
    };
    // Sizes include zero and negative ones.
    const int sizes[][2] = {{0, 0}, {1, 1}, {-5, 3}, {kW, kH}};
    for (const auto& size : sizes) {
        for (const TMatrix4x4& m : transforms) {
            TDefaultWorld world;
            world.SetSize(size[0], size[1]);
            world.SetTransform(m);
            world.AddObject(world.CreateIntermediate());  // no vertices at all
            T3dObj* damaged = AddTriangleObject(world, kRed);
            // One corner of a normal triangle is moved to NaN and infinity after it was added.
            damaged->VertexAt(1)->SetPos({kNaN, 0, kInf});
            AddLineObject(world, {kNaN, 0, 0}, {1, 0, 1}, kBlue);  // refused line
            AddLineObject(world, {-1e308, 0, 0}, {1e308, 0, 1e308}, kBlue);
            AddTriangleObject(world, kGreen)->SetIsMoving(true);
            world.SetMoveOptimization(true);
            for (int raster : {kGridNone, kGridDots, kGridLines}) {
                world.Render2d(1, false, raster, 10, 10);
                world.Render2d(0, true, raster, 1e-300, 1e300);
                world.Render2d(0, true, raster, 10, 10);
                TRecordingCanvas canvas;
                // A huge half width, a negative half height and a near-zero grid spacing, with pen
                // width 5.
                world.Render2dCanvas(&canvas, 2000000000, -5, m, 0, raster, 1e-9, 10, false, false, 5);
                for (const TCanvasCall& c : canvas.calls) {
                    for (const TScreenPoint& p : c.points) {
                        // Every recorded point must stay within the canvas limit plus twice the
                        // pen width, whatever the input.
                        ASSERT_LE(std::abs(p.x), kCanvasCoordinateLimit + 2 * 5);
                        ASSERT_LE(std::abs(p.y), kCanvasCoordinateLimit + 2 * 5);
                    }
                }
            }
            TImage overview(BGR555, size[0], size[1]);
            world.Render2dOverview(overview.graphics.get(), 3, 3, m, 0);
            // Null graphics and null canvases are accepted and simply draw nothing.
            world.Render2dOverview(nullptr, 3, 3, m, 0);
            world.Render2dCanvas(nullptr, 3, 3, m, 0, kGridDots, 10, 10, false, false, 1);
            world.Draw(nullptr);
            TPick p = Nearest(world, 0, 0);
            // Picking must never report a NaN distance, even at the extreme integer coordinates
            // tried next.
            EXPECT_FALSE(std::isnan(p.dist));
            p = Nearest(world, std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
            EXPECT_FALSE(std::isnan(p.dist));
            world.GetScreenPos({kNaN, 0, 1});
            TObject* e = nullptr;
            world.GetPostionOwner(0, 1, e);
        }
    }
    TPlanText huge;
    huge.text = "1";
    TRecordingCanvas canvas;
    // At zoom 1e300 the text would be far too large to draw, and is expected to produce no call.
    DrawPlanTexts(&canvas, 10, 10, PlanTransform(1e300), std::vector<TPlanText>{huge}, false);
    DrawPlanTexts(nullptr, 10, 10, PlanTransform(1), {}, false);
    // Only the huge text could have been recorded. The second call had no canvas.
    EXPECT_TRUE(canvas.Calls(TCanvasOp::Text).empty());
}

}  // namespace
