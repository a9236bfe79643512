#include <gtest/gtest.h>

#include "UDefaultI3d.h"
#include "ULevelOfDetail.h"

// Detail levels: primitives below the level's size become points in their
// place, points on the point before them are left out, the rest is copied.

namespace {

constexpr int kRed = 0xFF0000;
constexpr int kBrown = 0x5E4632;

// A sleeper-like pair of triangles of side s at x.
void AddSquare(T3dObj& obj, double x, double s, int color) {
    TVertex* a = obj.AddVertex({x, 0, 0});
    TVertex* b = obj.AddVertex({x + s, 0, 0});
    TVertex* c = obj.AddVertex({x + s, 0, s});
    TVertex* d = obj.AddVertex({x, 0, s});
    obj.AddTriangle(a, b, c, color, false, nullptr, false);
    obj.AddTriangle(a, c, d, color, false, nullptr, false);
}

void AddLine(T3dObj& obj, const TVector3d& a, const TVector3d& b, int color) {
    obj.AddLine(obj.AddVertex(a), obj.AddVertex(b), color);
}

}  // namespace

TEST(DetailLevel, SmallPrimitivesBecomePointsInTheirPlaceAndLargeOnesStay) {
    T3dObj obj;
    AddSquare(obj, 0, 100, kRed);    // two large triangles
    AddSquare(obj, 200, 2, kBrown);  // one small sleeper: its two halves make one point
    AddSquare(obj, 210, 2, kBrown);  // another, far enough from the first for a point of its own
    AddSquare(obj, 300, 100, kRed);  // large again, after the points
    AddLine(obj, {0, 0, 0}, {500, 0, 0}, kRed);
    AddLine(obj, {600, 0, 0}, {601, 0, 0}, kRed);
    AddLine(obj, {601, 0, 0}, {602, 0, 0}, kRed);  // on the previous point: left out

    TDetailLevel level;
    BuildDetailLevel(obj, 4, level);
    ASSERT_EQ(level.triangles.size(), 6u);
    EXPECT_FALSE(TDetailLevel::IsPoint(level.triangles[0]));
    EXPECT_FALSE(TDetailLevel::IsPoint(level.triangles[1]));
    EXPECT_TRUE(TDetailLevel::IsPoint(level.triangles[2]));
    EXPECT_TRUE(TDetailLevel::IsPoint(level.triangles[3]));
    EXPECT_FALSE(TDetailLevel::IsPoint(level.triangles[4]));
    EXPECT_EQ(level.triangles[2].color, kBrown);
    // At the centre of the first half of the first sleeper.
    const TVector3d p = level.triangles[2].vert[0]->p;
    EXPECT_NEAR(p.x, 200 + 4.0 / 3, 1e-9);
    EXPECT_NEAR(p.z, 2.0 / 3, 1e-9);
    // The large triangles keep their corners and share them as the object did.
    EXPECT_EQ(level.triangles[0].vert[0], level.triangles[1].vert[0]);
    EXPECT_EQ(level.triangles[0].vert[2]->p.z, 100);
    EXPECT_EQ(level.triangles[0].normal.y, obj.GetTriangles()[0].normal.y);
    ASSERT_EQ(level.lines.size(), 2u);
    EXPECT_FALSE(TDetailLevel::IsPoint(level.lines[0]));
    EXPECT_TRUE(TDetailLevel::IsPoint(level.lines[1]));
    EXPECT_NEAR(level.lines[1].a->p.x, 600.5, 1e-9);
    // Every vertex the level refers to is its own.
    for (const TSceneTriangle& t : level.triangles) {
        for (const TSceneVertex* v : t.vert) {
            EXPECT_TRUE(v >= level.vertices.data() && v < level.vertices.data() + level.vertices.size());
        }
    }
}

TEST(DetailLevel, ObjectsGiveALevelOnlyWhereAPrimitiveIsBelowAPixelAndDropItWhenTheyChange) {
    T3dObj obj;
    AddSquare(obj, 0, 10, kRed);  // triangles 10 mm across
    struct TCase {
        double pixelsPerMm;
        bool level;
        double size;
    };
    for (const TCase& c : {TCase{1, false, 0}, TCase{0.09, false, 0}, TCase{0.06, true, 16},
                           TCase{0.01, true, 64}, TCase{0, false, 0}, TCase{-1, false, 0}}) {
        const TDetailLevel* level = obj.DetailFor(c.pixelsPerMm);
        ASSERT_EQ(level != nullptr, c.level) << c.pixelsPerMm;
        if (level != nullptr) {
            EXPECT_EQ(level->size, c.size) << c.pixelsPerMm;
        }
    }
    // Levels are kept for the next frame ...
    const TDetailLevel* kept = obj.DetailFor(0.01);
    EXPECT_EQ(obj.DetailFor(0.012), kept);
    EXPECT_EQ(kept->triangles.size(), 1u);
    // ... and made anew when the geometry grows.
    AddSquare(obj, 1000, 10, kBrown);
    const TDetailLevel* grown = obj.DetailFor(0.01);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->triangles.size(), 2u);
    obj.Clear();
    EXPECT_EQ(obj.DetailFor(0.01), nullptr);
}
