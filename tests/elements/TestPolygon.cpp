/*
 * Tests Triangulate on 2D outlines and the drawing of Polygon and Pole elements. The first part
 * builds outlines in both turning directions, from squares and L shapes to stars, combs and
 * spirals. Its own geometry helpers check that each triangle keeps the outline's orientation and
 * has its centre inside, and that the areas add up to the outline's area. Degenerate and
 * self-crossing outlines must end with the listed result. The second part loads element text with
 * LoadBytes, draws it through ToIntermediate into a T3dObj, and checks counts, bounding boxes,
 * colours, normals, textures, defaults, edit points and scaling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementTestSupport.h"
#include "UDefaultI3d.h"
#include "UPolygon.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

using TOutline = std::vector<TVector2d>;

// Half the cross product of b-a and c-a: positive when a, b, c turn counter-clockwise with y up,
// negative when clockwise, zero when collinear. For (0,0), (10,0), (0,10) it gives 50.
double SignedArea(const TVector2d& a, const TVector2d& b, const TVector2d& c) {
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

// Shoelace sum over consecutive corners, with the last corner joined back to the first; kSquare
// gives +10000 and its reverse -10000.
double SignedArea(const TOutline& p) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const TVector2d& a = p[i];
        const TVector2d& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Even-odd rule; the point must not lie on the outline.
bool Inside(const TOutline& p, const TVector2d& q) {
    bool in = false;
    // Casts a ray from q towards +x and flips in at each edge the ray crosses; j trails i, so the
    // first edge joins the last corner to the first.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // The y test passes only for edges that straddle q's height, which also keeps the division
        // below from dividing by zero.
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
            in = !in;
        }
    }
    return in;
}

TOutline Reversed(TOutline p) {
    return {p.rbegin(), p.rend()};
}

// n corners on a circle of radius r, counter-clockwise from the +x axis.
TOutline Regular(int n, double r) {
    TOutline p;
    for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    return p;
}

// A thick spiral band: out along one arm, back along the other.
TOutline Spiral(int steps, double turns) {
    TOutline outer, inner;
    for (int i = 0; i <= steps; ++i) {
        const double t = turns * 2 * M_PI * i / steps;
        // The radius grows by 40 per radian, so successive turns lie about 251 apart, and the
        // 60-wide band never touches the next turn.
        const double r = 100 + 40 * t;
        outer.push_back({r * std::cos(t), r * std::sin(t)});
        inner.push_back({(r - 60) * std::cos(t), (r - 60) * std::sin(t)});
    }
    TOutline band = outer;
    // Appending the inner arm backwards closes the band into one outline: out along the outer
    // edge, back along the inner one.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) band.push_back(*it);
    return band;
}

TOutline Star(int spikes, double outer, double inner) {
    TOutline p;
    // Corners alternate between the outer and inner radius, π/spikes apart, so Star(40, 500, 60)
    // has 80 corners.
    for (int i = 0; i < 2 * spikes; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = M_PI * i / spikes;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// Comb: teeth downward from a bar, deep notches between them.
TOutline Comb(int teeth) {
    // Comb(12) spans 240 by 100 and has an area of 14400: the 24000 box less twelve 10-by-80
    // notches.
    TOutline p{{0, 0}};
    for (int i = 0; i < teeth; ++i) {
        p.push_back({i * 20.0 + 10, 0});
        p.push_back({i * 20.0 + 10, 80});
        p.push_back({i * 20.0 + 20, 80});
        // The last tooth has no corner back on y = 0, so the outline climbs straight from its
        // inner corner to the bar's far end.
        if (i + 1 < teeth)
            p.push_back({i * 20.0 + 20, 0});
    }
    p.push_back({teeth * 20.0, 100});
    p.push_back({0, 100});
    return p;
}

struct TTriangulationCase {
    const char* name;
    TOutline outline;
};

const TOutline kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const TOutline kL{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}};
// The notch dips from the top edge down to y = 20, leaving a reflex corner at (150,20).
const TOutline kNotch{{0, 0}, {300, 0}, {300, 200}, {200, 200}, {150, 20}, {100, 200}, {0, 200}};
// A midpoint on every side adds four corners with a straight angle.
const TOutline kCollinear{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}};
// Duplicate consecutive corners, including a last corner that repeats the first.
const TOutline kRepeated{{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
// The outline runs out to (150,0) and straight back to (100,0), a spike of zero width along the
// bottom edge.
const TOutline kSpike{{0, 0}, {100, 0}, {150, 0}, {100, 0}, {100, 100}, {0, 100}};

class TriangulateValid : public ::testing::TestWithParam<TTriangulationCase> {};

// Every triangle lies in the outline, none is turned over, and together they
// cover exactly the outline's area: so they neither overlap nor leave gaps.
TEST_P(TriangulateValid, TrianglesCoverTheOutlineExactly) {
    const TOutline& p = GetParam().outline;
    TIndexTripleArray triangles;
    ASSERT_TRUE(Triangulate(p, triangles));
    const double area = SignedArea(p);
    double sum = 0;
    for (const TIndexTriple& t : triangles) {
        // Indices must name existing corners, and no triangle may use the same corner twice.
        for (int i : {t.a, t.b, t.c}) ASSERT_TRUE(i >= 0 && i < static_cast<int>(p.size()));
        ASSERT_TRUE(t.a != t.b && t.b != t.c && t.a != t.c);
        const TVector2d& a = p[static_cast<std::size_t>(t.a)];
        const TVector2d& b = p[static_cast<std::size_t>(t.b)];
        const TVector2d& c = p[static_cast<std::size_t>(t.c)];
        const double s = SignedArea(a, b, c);
        // A product of at least zero means the triangle turns the same way as the outline, or has
        // zero area.
        EXPECT_GE(s * area, 0) << "triangle turned over: " << t.a << "," << t.b << "," << t.c;
        sum += std::fabs(s);
        // Zero-area triangles are allowed but skipped here, since their centre lies on the
        // outline, where Inside is not defined.
        if (std::fabs(s) > 1e-9) {
            const TVector2d centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
            EXPECT_TRUE(Inside(p, centre)) << "triangle outside: " << t.a << "," << t.b << "," << t.c;
        }
    }
    // The tolerance is relative: 1e-9 of the outline's area.
    EXPECT_NEAR(sum, std::fabs(area), 1e-9 * std::fabs(area));
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, TriangulateValid,
    ::testing::Values(
        TTriangulationCase{"square_ccw", kSquare}, TTriangulationCase{"square_cw", Reversed(kSquare)},
        TTriangulationCase{"triangle", {{0, 0}, {10, 0}, {0, 10}}},
        TTriangulationCase{"hexagon", Regular(6, 50)},
        TTriangulationCase{"circle_cw", Reversed(Regular(360, 1000))}, TTriangulationCase{"l_shape_ccw", kL},
        TTriangulationCase{"l_shape_cw", Reversed(kL)}, TTriangulationCase{"notch_ccw", kNotch},
        TTriangulationCase{"notch_cw", Reversed(kNotch)}, TTriangulationCase{"comb", Comb(12)},
        TTriangulationCase{"comb_cw", Reversed(Comb(12))}, TTriangulationCase{"collinear_ccw", kCollinear},
        TTriangulationCase{"collinear_cw", Reversed(kCollinear)},
        TTriangulationCase{"repeated_points", kRepeated},
        TTriangulationCase{"spike_back_along_an_edge", kSpike}, TTriangulationCase{"star", Star(40, 500, 60)},
        TTriangulationCase{"spiral_ccw", Spiral(400, 3)},
        TTriangulationCase{"spiral_cw", Reversed(Spiral(400, 3))}),
    [](const ::testing::TestParamInfo<TTriangulationCase>& param) { return std::string(param.param.name); });

TEST(Triangulate, SquareGivesTwoTrianglesEitherWay) {
    for (const TOutline& p : {kSquare, Reversed(kSquare)}) {
        TIndexTripleArray t;
        ASSERT_TRUE(Triangulate(p, t));
        // Four corners give n - 2 = 2 triangles; the L shape below, with 6 corners, gives 4.
        EXPECT_EQ(t.size(), 2u);
    }
}

TEST(Triangulate, LShapeGivesFourTriangles) {
    TIndexTripleArray t;
    ASSERT_TRUE(Triangulate(kL, t));
    EXPECT_EQ(t.size(), 4u);
}

struct TDegenerateCase {
    const char* name;
    TOutline outline;
    bool result;
    std::size_t triangles;
};

class TriangulateDegenerate : public ::testing::TestWithParam<TDegenerateCase> {};

// Outlines without an inside end at once, with no triangles or, when three
// corners are all there is, with the one triangle asked for.
TEST_P(TriangulateDegenerate, EndsWithTheExpectedResult) {
    // The output starts with a dummy triangle, so each case shows whether Triangulate cleared it.
    TIndexTripleArray t{{7, 7, 7}};
    EXPECT_EQ(Triangulate(GetParam().outline, t), GetParam().result);
    EXPECT_EQ(t.size(), GetParam().triangles);
}

// Up to three corners succeed even when collinear. Four or more corners with no area fail, and so
// does a NaN coordinate.
INSTANTIATE_TEST_SUITE_P(
    Outlines, TriangulateDegenerate,
    ::testing::Values(TDegenerateCase{"empty", {}, true, 0}, TDegenerateCase{"one_point", {{1, 1}}, true, 0},
                      TDegenerateCase{"two_points", {{0, 0}, {5, 5}}, true, 0},
                      TDegenerateCase{"three_collinear", {{0, 0}, {1, 0}, {2, 0}}, true, 1},
                      TDegenerateCase{"four_collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, 0},
                      TDegenerateCase{"all_on_one_point", {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}}, false, 0},
                      TDegenerateCase{"there_and_back", {{0, 0}, {10, 0}, {20, 0}, {10, 0}}, false, 0},
                      TDegenerateCase{"not_a_number", {{0, 0}, {NAN, 0}, {10, 10}, {0, 10}}, false, 0}),
    [](const ::testing::TestParamInfo<TDegenerateCase>& param) { return std::string(param.param.name); });

// Crossing outlines have no proper triangulation; whatever comes back must
// come back at once and never name a point outside the input.
TEST(Triangulate, CrossingOutlinesEndWithValidIndices) {
    // bowTie's two diagonals cross in the middle, so the outline has no inside of one orientation.
    const TOutline bowTie{{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    const TOutline knot{{0, 0}, {100, 0}, {0, 100}, {100, 100}, {50, -50}, {50, 150}};
    for (const TOutline& p : {bowTie, knot, Reversed(knot)}) {
        TIndexTripleArray t;
        if (Triangulate(p, t)) {
            for (const TIndexTriple& tri : t) {
                for (int i : {tri.a, tri.b, tri.c}) EXPECT_TRUE(i >= 0 && i < static_cast<int>(p.size()));
            }
        } else {
            // A refused outline must leave no partial triangles behind.
            EXPECT_TRUE(t.empty());
        }
    }
}

// ---------------------------------------------------------------- elements

struct TDrawn {
    TElementPtr element;
    std::unique_ptr<T3dObj> obj;
};

TDrawn Draw(const std::string& bytes) {
    // Registration lets LoadBytes build TPolygon and TPole objects, which the dynamic_casts below
    // rely on.
    RegisterElementClasses();
    TLoadResult r = LoadBytes(bytes);
    EXPECT_NE(r.root, nullptr) << bytes;
    auto obj = std::make_unique<T3dObj>();
    if (r.root)
        r.root->ToIntermediate(IdentityMatrix, obj.get());
    return {std::move(r.root), std::move(obj)};
}

std::string PolygonText(const std::string& attributes, const std::vector<TVector3d>& corners) {
    std::string s = "<Polygon " + attributes + ">\r";
    // Each corner becomes a P child whose pos is written by Vector3dToStr.
    for (const TVector3d& c : corners) s += "\t<P pos=\"" + Vector3dToStr(c) + "\"/>\r";
    return s + "</Polygon>\r";
}

// The L shape laid in the x-z plane at y = 0; its notch is the region x > 100, z > 100.
const std::vector<TVector3d> kLCorners{{0, 0, 0},     {200, 0, 0},   {200, 0, 100},
                                       {100, 0, 100}, {100, 0, 200}, {0, 0, 200}};

struct TPolygonCase {
    const char* name;
    std::string attributes;
    std::vector<TVector3d> corners;
    int vertices;
    int lines;
    int triangles;
};

class PolygonDrawing : public ::testing::TestWithParam<TPolygonCase> {};

TEST_P(PolygonDrawing, DrawsOutlineAndFill) {
    const TPolygonCase& c = GetParam();
    TDrawn d = Draw(PolygonText(c.attributes, c.corners));
    ASSERT_NE(dynamic_cast<TPolygon*>(d.element.get()), nullptr);
    EXPECT_EQ(d.obj->GetNofVertices(), c.vertices);
    EXPECT_EQ(d.obj->GetNofLines(), c.lines);
    EXPECT_EQ(d.obj->GetNofTriangles(), c.triangles);
}

const std::vector<TVector3d> kSquareCorners{{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};

// One corner draws no line. Four open corners draw 3 lines, and closing adds a fourth. Two closed
// corners draw there and back, 2 lines. Four collinear corners cannot be filled, so only their
// 4-line outline remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonDrawing,
    ::testing::Values(
        TPolygonCase{"one_corner", "", {{5, 0, 5}}, 1, 0, 0},
        TPolygonCase{"open_polyline", "", kSquareCorners, 4, 3, 0},
        TPolygonCase{"closed_two_corners_twice", "closed=\"true\"", {{0, 0, 0}, {10, 0, 0}}, 2, 2, 0},
        TPolygonCase{"closed", "closed=\"true\"", kSquareCorners, 4, 4, 0},
        // Outline 6 vertices + 3 per filled triangle.
        TPolygonCase{"filled_l_shape", "filled=\"true\"", kLCorners, 6 + 12, 6, 4},
        TPolygonCase{"collinear_not_filled",
                     "filled=\"true\"",
                     {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}},
                     4,
                     4,
                     0},
        TPolygonCase{"table_flat", "filled=\"true\" table=\"true\"", kSquareCorners, 4 + 6, 0, 2},
        // Outline 4, top 6, bottom 6, walls 8 vertices; 2 + 2 caps + 8 walls.
        TPolygonCase{"table_slab", "filled=\"true\" table=\"true\" height=\"20\"", kSquareCorners, 24, 0, 12},
        TPolygonCase{"table_without_fill_is_an_outline", "table=\"true\" height=\"20\"", kSquareCorners, 4, 0,
                     0}),
    [](const ::testing::TestParamInfo<TPolygonCase>& param) { return std::string(param.param.name); });

TEST(PolygonDrawing, FillLeavesTheNotchOfTheLEmpty) {
    TDrawn d = Draw(PolygonText("filled=\"true\" fillcolor=\"eeeeaa\"", kLCorners));
    // Each fill triangle must carry the fillcolor parsed from hex, and its centre must lie outside
    // the notch.
    for (const TSceneTriangle& t : d.obj->GetTriangles()) {
        EXPECT_EQ(t.color, 0xEEEEAA);
        const double x = (t.vert[0]->p.x + t.vert[1]->p.x + t.vert[2]->p.x) / 3;
        const double z = (t.vert[0]->p.z + t.vert[1]->p.z + t.vert[2]->p.z) / 3;
        EXPECT_FALSE(x > 100 && z > 100) << "a triangle covers the notch";
    }
}

TEST(PolygonDrawing, TableSlabReachesItsThickness) {
    // The base sits at pos y = 5 and the slab is 20 thick, so the box must reach from y 5 to 25.
    TDrawn d =
        Draw(PolygonText("filled=\"true\" table=\"true\" height=\"20\" pos=\"0,5,0\"", kSquareCorners));
    EXPECT_NEAR(d.obj->bb.a.y, 5, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.y, 25, 1e-9);
}

TEST(PolygonAttributes, HeightDefaults) {
    RegisterElementClasses();
    TElementPtr absent(NewElement("Polygon"));
    TElementPtr wrong(NewElement("Polygon", {{"height", "thick"}}));
    // A missing height gives 0, while a value that does not parse gives 100.
    EXPECT_DOUBLE_EQ(dynamic_cast<TPolygon*>(absent.get())->height, 0);
    EXPECT_DOUBLE_EQ(dynamic_cast<TPolygon*>(wrong.get())->height, 100);
}

TEST(PolygonEditPoints, DraggedCornerKeepsTheHeightOfTheOthers) {
    // Corners sit at y = 7 in the polygon's frame, which lies 1000 along x from the world origin.
    TDrawn d = Draw(PolygonText("pos=\"1000,0,0\"", {{0, 7, 0}, {100, 7, 0}, {100, 7, 100}}));
    auto* polygon = dynamic_cast<TPolygon*>(d.element.get());
    ASSERT_EQ(polygon->GetNofEditPoints(), 3);
    // Edit points are in world coordinates: corner x 100 plus pos x 1000.
    EXPECT_NEAR(polygon->GetEditPointPos(1).x, 1100, 1e-9);
    // Dragging corner 2 to world (1050,0,300) stores x 50 and z 300 relative to pos; y stays at 7,
    // the height of the other corners, instead of the dragged 0.
    polygon->SetEditPointPos(2, {1050, 0, 300});
    const TVector3d moved = polygon->Corners()[2]->p;
    EXPECT_NEAR(moved.x, 50, 1e-9);
    EXPECT_NEAR(moved.y, 7, 1e-9);
    EXPECT_NEAR(moved.z, 300, 1e-9);
}

TEST(PolygonEditPoints, ScaleMovesPositionAndCorners) {
    TDrawn d = Draw(PolygonText("pos=\"100,0,0\"", {{10, 0, 0}, {20, 0, 10}}));
    auto* polygon = dynamic_cast<TPolygon*>(d.element.get());
    ASSERT_TRUE(polygon->CanScale());
    // Scaling by 2 about the origin doubles pos (100 to 200) and each corner's local coordinates
    // ((20,0,10) to (40,0,20)).
    polygon->Scale({0, 0, 0}, 2);
    EXPECT_NEAR(polygon->pos.x, 200, 1e-9);
    EXPECT_NEAR(polygon->Corners()[1]->p.x, 40, 1e-9);
    EXPECT_NEAR(polygon->Corners()[1]->p.z, 20, 1e-9);
}

// ---------------------------------------------------------------- masts

TEST(Pole, DefaultsOfTheElement) {
    RegisterElementClasses();
    // None of these attributes parses, so each field falls back to its default.
    TElementPtr e(NewElement("Pole", {{"boom", "x"}, {"height", "y"}, {"pw", "?"}, {"bw", "?"}}));
    auto* pole = dynamic_cast<TPole*>(e.get());
    ASSERT_NE(pole, nullptr);
    EXPECT_DOUBLE_EQ(pole->boom, 50);
    EXPECT_DOUBLE_EQ(pole->height, 120);
    EXPECT_DOUBLE_EQ(pole->pw, 10);
    EXPECT_DOUBLE_EQ(pole->bw, 10);
    EXPECT_EQ(pole->color, 0x888888u);
}

TEST(Pole, WithoutAttributesOnlyTheSocketIsDrawn) {
    TDrawn d = Draw("<Pole/>\r");
    // Four sides of two triangles and a top of two.
    EXPECT_EQ(d.obj->GetNofTriangles(), 10);
    EXPECT_EQ(d.obj->GetNofLines(), 0);
    // The bare socket is a 10-unit cube.
    EXPECT_NEAR(d.obj->bb.b.x - d.obj->bb.a.x, 10, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.y - d.obj->bb.a.y, 10, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.z - d.obj->bb.a.z, 10, 1e-9);
}

TEST(Pole, SimpleDoublePoleIsAPortal) {
    TDrawn d = Draw("<Pole simple=\"true\" double=\"true\" height=\"120\" boom=\"200\"/>\r");
    EXPECT_EQ(d.obj->GetNofLines(), 3);
    EXPECT_EQ(d.obj->GetNofTriangles(), 24);  // two socket boxes
    // The second pole stands at the boom length of 200, and its 10-wide socket reaches 5 past it,
    // hence 205; the height stays 120.
    EXPECT_NEAR(d.obj->bb.b.x, 205, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.y, 120, 1e-9);
}

TEST(Pole, MastAndBoomReachTheirSizesAndFaceOutwards) {
    TDrawn d = Draw("<Pole height=\"120\" boom=\"80\" pw=\"7\" bw=\"3\"/>\r");
    // Socket and mast: 10 each; boom: 8 sides and 2 at its end.
    EXPECT_EQ(d.obj->GetNofTriangles(), 30);
    EXPECT_NEAR(d.obj->bb.b.x, 80, 1e-9);
    // The 3-wide boom is centred on the top of the 120 mast, so it reaches 1.5 above it.
    EXPECT_NEAR(d.obj->bb.b.y, 121.5, 1e-9);
    for (const TSceneTriangle& t : d.obj->GetTriangles()) {
        // Facing matters only for triangles marked culled, so the rest are skipped.
        if (!t.culled)
            continue;
        const TVector3d c = Vec3Scale(Vec3Add(Vec3Add(t.vert[0]->p, t.vert[1]->p), t.vert[2]->p), 1.0 / 3);
        // The axis of the prism the side belongs to: the mast's vertical, or
        // the boom's line at the mast's top.
        const bool boomSide = c.x > 3.5 + 1e-9 && c.y > 100;
        const TVector3d axisPoint = boomSide ? TVector3d{c.x, 120, 0} : TVector3d{0, c.y, 0};
        // A positive dot product of the normal with the vector from the axis to the centre means
        // the side faces away from its axis.
        EXPECT_GT(Vec3Dot(t.normal, Vec3Sub(c, axisPoint)), 0) << "a side of the mast looks inwards";
    }
}

TEST(Pole, TexturedSidesAreSeeThroughAndNotCulled) {
    // The texture file is looked up under the program folder, pointed here at the source data
    // directory; clearing the override at the end gives later tests the default folder.
    SetProgramFolderOverride(LOXEL_SOURCE_DATA_DIR);
    TDrawn d = Draw("<Pole height=\"120\" htex=\"Gittermast.r16\"/>\r");
    int textured = 0;
    for (const TSceneTriangle& t : d.obj->GetTriangles()) {
        if (t.tex == nullptr)
            continue;
        ++textured;
        EXPECT_FALSE(t.culled);
        EXPECT_TRUE(t.mask0);
    }
    // Only the 8 triangles of the mast's four sides carry the texture.
    EXPECT_EQ(textured, 8);
    SetProgramFolderOverride("");
}

}  // namespace
