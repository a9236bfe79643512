/*
 * Checks the 2D/3D vector helpers, axis-aligned rectangles, 4x4 matrix builders and the text forms
 * used to store numbers and vectors. Matrices act on row vectors: a translation lives in row 3,
 * TransformPoint ignores column 3, and MatrixMultiply(a, b) applies b first. Text output keeps 15
 * significant digits (5 in the short forms), prints tiny vector components as 0 and never depends
 * on the process locale; the parsers accept loose text and always return finite values. Many cases
 * sit at the numeric edges: overflow or underflow in squared lengths, zero-length inputs, singular
 * matrices and NaN or infinite values.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "UVectors.h"

namespace {

// Absolute tolerance for results that should be exact apart from rounding.
constexpr double kTol = 1e-9;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares each component against an absolute tolerance; callers pass 0 to require exact equality.
void ExpectNear2(const TVector2d& actual, const TVector2d& expected, double tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

void ExpectNear3(const TVector3d& actual, const TVector3d& expected, double tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Reports the row and column of each mismatch so a wrong product is easy to locate.
void ExpectMatrixNear(const TMatrix4x4& actual, const TMatrix4x4& expected, double tol = kTol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[r][c], expected[r][c], tol) << "element [" << r << "][" << c << "]";
        }
    }
}

// Copies rows[r][c] to m[r][c], so the literal reads exactly as the matrix is stored.
TMatrix4x4 MatrixFromRows(const double (&rows)[4][4]) {
    TMatrix4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = rows[r][c];
        }
    }
    return m;
}

// ---------------------------------------------------------------- vectors

TEST(Vectors, ArithmeticAndProducts) {
    const TVector3d a = Vector3d(2, 3, 4);
    const TVector3d b = Vector3d(5, 6, 7);
    ExpectNear3(Vec3Add(a, b), {7, 9, 11});
    ExpectNear3(Vec3Sub(a, b), {-3, -3, -3});
    ExpectNear3(Vec3Neg(a), {-2, -3, -4});
    ExpectNear3(Vec3Scale(a, -0.5), {-1, -1.5, -2});
    // 2*5 + 3*6 + 4*7 = 10 + 18 + 28 = 56.
    EXPECT_DOUBLE_EQ(Vec3Dot(a, b), 56);
    // (3*7 - 4*6, 4*5 - 2*7, 2*6 - 3*5) = (-3, 6, -3).
    ExpectNear3(Vec3Cross(a, b), {-3, 6, -3});
    ExpectNear3(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});

    const TVector2d p = Vector2d(1, -2);
    const TVector2d q = Vector2d(4, 5);
    ExpectNear2(Vec2Add(p, q), {5, 3});
    ExpectNear2(Vec2Sub(p, q), {-3, -7});
    ExpectNear2(Vec2Scale(p, 3), {3, -6});
    // Vec2Perp maps (x, y) to (y, -x), a clockwise quarter turn: (1, -2) becomes (-2, -1).
    ExpectNear2(Vec2Perp(p), {-2, -1});
}

TEST(Vectors, LengthsAndDistances) {
    struct Case2 {
        TVector2d v;
        double length;
    };
    // 3e200 squared overflows and 3e-200 squared underflows to 0, so a plain sqrt(x*x + y*y) would
    // give inf or 0; the finiteness check and the 1e-14 relative tolerance require a scaled
    // computation.
    const Case2 cases2[] = {
        {{0, 0}, 0},
        {{3, 4}, 5},
        {{-3, -4}, 5},
        {{0, -7}, 7},
        {{3e200, 4e200}, 5e200},
        {{3e-200, 4e-200}, 5e-200},
        {{1e308, 1e308}, std::sqrt(2.0) * 1e308},
    };
    for (const auto& c : cases2) {
        SCOPED_TRACE(Vector2dToStr(c.v));
        const double len = Vec2Length(c.v);
        ASSERT_TRUE(std::isfinite(len));
        // A tolerance of length * 1e-14 is 0 for the zero vector, so that case must come out
        // exactly 0.
        EXPECT_NEAR(len, c.length, c.length * 1e-14);
    }

    struct Case3 {
        TVector3d v;
        double length;
    };
    const Case3 cases3[] = {
        {{0, 0, 0}, 0},
        {{2, 3, 6}, 7},
        {{6, -2, 3}, 7},  // largest component first
        {{-3, 6, 2}, 7},  // largest component in the middle
        {{0, 0, -4}, 4},
        {{2e200, -3e200, 6e200}, 7e200},
        {{2e-200, 3e-200, 6e-200}, 7e-200},
    };
    for (const auto& c : cases3) {
        SCOPED_TRACE(Vector3dToStr(c.v));
        const double len = Vec3Length(c.v);
        ASSERT_TRUE(std::isfinite(len));
        EXPECT_NEAR(len, c.length, c.length * 1e-14);
    }

    EXPECT_DOUBLE_EQ(Vec2LengthSq({3, 4}), 25);
    EXPECT_DOUBLE_EQ(Vec3LengthSq({2, 3, 6}), 49);
    EXPECT_DOUBLE_EQ(Vec2Dist({1, 1}, {4, 5}), 5);
    EXPECT_DOUBLE_EQ(Vec2DistSq({1, 1}, {4, 5}), 25);
    EXPECT_DOUBLE_EQ(Vec3Dist({1, 1, 1}, {3, 4, 7}), 7);
    EXPECT_DOUBLE_EQ(Vec3DistSq({1, 1, 1}, {3, 4, 7}), 49);
}

TEST(Vectors, Vec2NormalizeKeepsVectorsWithoutUsableLength) {
    ExpectNear2(Vec2Normalize({3, 4}), {0.6, 0.8});
    ExpectNear2(Vec2Normalize({0, -2}), {0, -1});
    // Normalises correctly even though the squares of both components underflow.
    ExpectNear2(Vec2Normalize({3e-200, -4e-200}), {0.6, -0.8});

    // A zero or infinite length leaves the input unchanged, and a NaN component passes through
    // with the other component kept.
    const TVector2d unchanged[] = {{0, 0}, {kInf, 1}, {1, -kInf}};
    for (const auto& v : unchanged) {
        SCOPED_TRACE(Vector2dToStr(v));
        const TVector2d n = Vec2Normalize(v);
        EXPECT_EQ(n.x, v.x);
        EXPECT_EQ(n.y, v.y);
    }
    const TVector2d nan = Vec2Normalize({kNaN, 1});
    EXPECT_TRUE(std::isnan(nan.x));
    EXPECT_EQ(nan.y, 1);
}

TEST(Vectors, Vec3Normalize) {
    struct Case {
        TVector3d v;
        TVector3d expected;
    };
    // Unlike Vec2Normalize, a vector too short to normalise gives (1, 0, 0): 1e-7 still
    // normalises, while 1e-8, 1.6e-8 and (0, 1e-8, 1e-8), length about 1.41e-8, fall back.
    const Case cases[] = {
        {{2, 3, 6}, {2.0 / 7, 3.0 / 7, 6.0 / 7}},
        {{0, -5, 0}, {0, -1, 0}},
        {{0, 0, 1e-7}, {0, 0, 1}},
        {{3e200, 4e200, 0}, {0.6, 0.8, 0}},
        // Too short to carry a direction: the default direction.
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 1e-8, 0}, {1, 0, 0}},
        {{0, 0, -1.6e-8}, {1, 0, 0}},
        {{0, 1e-8, 1e-8}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Vector3dToStr(c.v));
        ExpectNear3(Vec3Normalize(c.v), c.expected);
    }
}

TEST(Vectors, IsLeftOrOn) {
    struct Case {
        TVector2d a, b, c;
        bool expected;
    };
    // c counts as left when the cross product of b - a and c - a is not negative; for (2,2)->(4,6)
    // and (1,5) it is 2*3 - 4*(-1) = 10, for (5,3) it is 2*1 - 4*3 = -10. Collinear points give 0
    // and count as on.
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, true},  {{0, 0}, {1, 0}, {0, -1}, false},
        {{0, 0}, {1, 0}, {5, 0}, true},   // on the line, beyond b
        {{0, 0}, {1, 0}, {-3, 0}, true},  // on the line, behind a
        {{1, 0}, {0, 0}, {0, 1}, false},  // reversed direction
        {{2, 2}, {4, 6}, {1, 5}, true},  {{2, 2}, {4, 6}, {5, 3}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLeftOrOn(c.a, c.b, c.c), c.expected)
            << Vector2dToStr(c.a) << " -> " << Vector2dToStr(c.b) << " : " << Vector2dToStr(c.c);
    }
}

TEST(Vectors, LineIntersection2d) {
    struct Case {
        const char* name;
        TVector2d p0, p1, q0, q1;
        bool hit;
        TVector2d x;
    };
    // Intersects the infinite lines, so the crossing may lie outside both segments. On a miss x is
    // set to p0, and a determinant as small as 1e-9 ("nearly parallel") already counts as a miss.
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"vertical and horizontal", {1, 1}, {1, 3}, {0, 2}, {4, 2}, true, {1, 2}},
        {"outside both segments", {0, 0}, {1, 0}, {5, -1}, {5, 1}, true, {5, 0}},
        {"parallel", {3, 4}, {5, 4}, {0, 1}, {1, 1}, false, {3, 4}},
        {"same line", {0, 0}, {1, 1}, {2, 2}, {3, 3}, false, {0, 0}},
        {"nearly parallel", {7, 0}, {8, 0}, {0, 1}, {1, 1 + 1e-9}, false, {7, 0}},
        {"degenerate segment", {2, 2}, {2, 2}, {0, 0}, {0, 5}, false, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The -99 preset shows that x is written on a miss as well.
        TVector2d x{-99, -99};
        EXPECT_EQ(LineIntersection2d(c.p0, c.p1, c.q0, c.q1, x), c.hit);
        ExpectNear2(x, c.x);
    }
}

TEST(Vectors, NearestPointOnSegment2d) {
    struct Case {
        const char* name;
        TVector2d a, b, p, expected;
    };
    // Projects p onto the segment and clamps to its ends: for (0,0)-(4,4) and p (0,4), t = (0*4 +
    // 4*4) / 32 = 0.5 gives (2,2). A segment shorter than the threshold, and a NaN point, give a.
    const Case cases[] = {
        {"above the middle", {0, 0}, {10, 0}, {5, 3}, {5, 0}},
        {"before the start", {0, 0}, {10, 0}, {-2, 1}, {0, 0}},
        {"beyond the end", {0, 0}, {10, 0}, {12, -1}, {10, 0}},
        {"exactly at the end", {0, 0}, {10, 0}, {10, 5}, {10, 0}},
        {"exactly at the start", {0, 0}, {10, 0}, {0, 5}, {0, 0}},
        {"diagonal", {0, 0}, {4, 4}, {0, 4}, {2, 2}},
        {"reversed diagonal", {4, 4}, {0, 0}, {4, 0}, {2, 2}},
        {"point segment", {1, 1}, {1, 1}, {5, 5}, {1, 1}},
        {"segment below the length threshold", {0, 0}, {1e-4, 0}, {1e-4, 0}, {0, 0}},
        {"NaN point", {3, 4}, {10, 0}, {kNaN, 0}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear2(NearestPointOnSegment2d(c.a, c.b, c.p), c.expected);
    }
}

// ---------------------------------------------------------------- rectangles

void ExpectRect(const TRectangle& r, const TRectangle& expected) {
    // Exact comparison: the builders only copy and pick coordinates, they do not compute new ones.
    ExpectNear2(r.A, expected.A, 0);
    ExpectNear2(r.B, expected.B, 0);
}

TEST(Rectangles, Builders) {
    // Rectangle keeps the corners as given, while RectFromPoints puts the minima in A and the
    // maxima in B.
    ExpectRect(Rectangle(5, 6, 1, 2), {{5, 6}, {1, 2}});  // no reordering
    ExpectRect(RectFromPoint({3, -4}), {{3, -4}, {3, -4}});
    ExpectRect(RectFromPoints({5, 1}, {2, 7}), {{2, 1}, {5, 7}});
    ExpectRect(RectFromPoints({-1, 9}, {4, -3}), {{-1, -3}, {4, 9}});

    const TRectangle unit = Rectangle(0, 0, 1, 1);
    // RectExtend grows only the sides the point lies beyond; a point inside leaves the rectangle
    // unchanged.
    ExpectRect(RectExtend(unit, {-1, 3}), {{-1, 0}, {1, 3}});
    ExpectRect(RectExtend(unit, {2, -5}), {{0, -5}, {2, 1}});
    ExpectRect(RectExtend(unit, {0.5, 0.5}), unit);
    ExpectRect(RectUnion(unit, Rectangle(2, -1, 3, 0.5)), {{0, -1}, {3, 1}});
    ExpectRect(RectUnion(Rectangle(2, -1, 3, 0.5), unit), {{0, -1}, {3, 1}});
    ExpectRect(RectUnion(unit, Rectangle(0.2, 0.2, 0.8, 0.8)), unit);
}

TEST(Rectangles, ContainsCountsTouchingEdgesAsInside) {
    const TRectangle outer = Rectangle(0, 0, 10, 5);
    struct Case {
        const char* name;
        TRectangle inner;
        bool expected;
    };
    // Edges are inclusive: a shared edge or corner still counts as contained.
    const Case cases[] = {
        {"same rectangle", outer, true},
        {"strictly inside", Rectangle(1, 1, 9, 4), true},
        {"point on the corner", RectFromPoint({10, 5}), true},
        {"over the left edge", Rectangle(-0.1, 1, 9, 4), false},
        {"over the bottom edge", Rectangle(1, -0.1, 9, 4), false},
        {"over the right edge", Rectangle(1, 1, 10.1, 4), false},
        {"over the top edge", Rectangle(1, 1, 9, 5.1), false},
        {"enclosing", Rectangle(-1, -1, 11, 6), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectContains(outer, c.inner), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- matrices

TEST(Matrices, IdentityAndBuilders) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(IdentityMatrix[r][c], r == c ? 1.0 : 0.0);
        }
    }

    // Translation goes in row 3, columns 0 to 2, as the row-vector convention requires.
    TMatrix4x4 t = IdentityMatrix;
    t[3][0] = 1;
    t[3][1] = -2;
    t[3][2] = 3;
    ExpectMatrixNear(TranslationMatrix(1, -2, 3), t, 0);
    ExpectMatrixNear(TranslationMatrix(Vector3d(1, -2, 3)), t, 0);

    ExpectNear3(TransformPoint(ScaleMatrix(2, 3, -1), {1, 1, 4}), {2, 3, -4});
}

TEST(Matrices, RotationsMapAxes) {
    const TVector3d u111 = Vec3Normalize({1, 1, 1});
    struct Case {
        const char* name;
        TMatrix4x4 m;
        TVector3d p, expected;
    };
    // The axis rotations are all checked for one sense: RotationMatrixX takes y to z, Y takes x to
    // -z and Z takes x to y. AxisRotationMatrix turns the other way for the same angle, taking x
    // to -y about z. The 120-degree turn about the diagonal therefore takes x to z.
    const Case cases[] = {
        {"X by 90 degrees", RotationMatrixX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {"X by 90 degrees, z axis", RotationMatrixX(kPi / 2), {0, 0, 1}, {0, -1, 0}},
        {"Y by 90 degrees", RotationMatrixY(kPi / 2), {1, 0, 0}, {0, 0, -1}},
        {"Y by 90 degrees, z axis", RotationMatrixY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {"Z by 90 degrees", RotationMatrixZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {"Z by 180 degrees", RotationMatrixZ(kPi), {1, 2, 3}, {-1, -2, 3}},
        {"axis z by 90 degrees", AxisRotationMatrix({0, 0, 1}, kPi / 2), {1, 0, 0}, {0, -1, 0}},
        {"axis x by 90 degrees", AxisRotationMatrix({1, 0, 0}, kPi / 2), {0, 1, 0}, {0, 0, -1}},
        {"axis y by 90 degrees", AxisRotationMatrix({0, 1, 0}, kPi / 2), {0, 0, 1}, {-1, 0, 0}},
        {"diagonal axis by 120 degrees", AxisRotationMatrix(u111, 2 * kPi / 3), {1, 0, 0}, {0, 0, 1}},
        {"diagonal axis keeps the axis", AxisRotationMatrix(u111, 0.7), u111, u111},
        {"rotation keeps the translation row", RotationMatrixY(1.1), {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear3(TransformPoint(c.m, c.p), c.expected);
    }
}

TEST(Matrices, MultiplyAppliesSecondOperandFirst) {
    // Edge case from the placement chain: rotate, then translate.
    const TMatrix4x4 m = MatrixMultiply(TranslationMatrix(1, 0, 0), RotationMatrixY(kPi / 2));
    ExpectNear3(TransformPoint(m, {1, 0, 0}), {1, 0, -1});

    // Full product including the fourth column, checked against a hand result.
    const TMatrix4x4 a = MatrixFromRows({{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 0}, {1, 1, 1, 1}});
    const TMatrix4x4 b = MatrixFromRows({{2, 0, 1, 0}, {1, 1, 0, 2}, {0, 3, 1, 0}, {4, 0, 0, 1}});
    const TMatrix4x4 expected = MatrixFromRows({{4, 4, 1, 2}, {3, 5, 5, 3}, {2, 3, 10, 0}, {5, 9, 1, 5}});
    ExpectMatrixNear(MatrixMultiply(a, b), expected, 0);

    // Composition on points for a chain that does not commute.
    const TMatrix4x4 outer = MatrixMultiply(TranslationMatrix(3, -1, 2), RotationMatrixX(0.3));
    const TMatrix4x4 inner =
        MatrixMultiply(ScaleMatrix(2, 1, 0.5), AxisRotationMatrix(Vec3Normalize({1, 2, 3}), 1));
    const TVector3d p{0.5, -7, 2};
    ExpectNear3(TransformPoint(MatrixMultiply(outer, inner), p),
                TransformPoint(outer, TransformPoint(inner, p)));
}

TEST(Matrices, PlacementMapsLocalAxesToParent) {
    struct Case {
        const char* name;
        TVector3d pos, dir, up, local, expected;
    };
    // Local x maps to dir, local y to up and local z to dir x up, then pos is added; with dir
    // (0,0,1) and up (0,1,0), dir x up = (-1,0,0), so local z lands at (1,2,3) + (-1,0,0) =
    // (0,2,3).
    const Case cases[] = {
        {"default orientation, local z", {10, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {10, 0, 5}},
        {"turned, local x to dir", {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 2, 4}},
        {"turned, local y to up", {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {1, 3, 3}},
        {"turned, local z to dir x up", {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 2, 3}},
        {"origin to pos", {-4, 5, 6}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {-4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear3(TransformPoint(PlacementMatrix(c.pos, c.dir, c.up), c.local), c.expected);
    }
}

TEST(Matrices, ViewMatrixProjectsOntoSideUpAndViewDirection) {
    struct Case {
        const char* name;
        TVector3d eye, viewDir, up, p, expected;
    };
    // With d = p - eye, the result is (d·(up x viewDir), d·up, d·viewDir); looking down from
    // (0,10,0), d = (2,-6,3), up x viewDir = (1,0,0), so the result is (2, 3, 6).
    const Case cases[] = {
        {"looking along z", {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {4, 6, 10}, {3, 4, 7}},
        {"looking along x", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 2, 3}, {-3, 2, 5}},
        {"looking down", {0, 10, 0}, {0, -1, 0}, {0, 0, 1}, {2, 4, 3}, {2, 3, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear3(TransformPoint(ViewMatrix(c.eye, c.viewDir, c.up), c.p), c.expected);
    }
}

TEST(Matrices, InvertMatrix) {
    const TMatrix4x4 general = MatrixFromRows({{2, 0, 1, 0}, {1, 1, 0, 2}, {0, 3, 1, 0}, {4, 0, 0, 1}});
    struct Case {
        const char* name;
        TMatrix4x4 m;
    };
    // The last two cases have a zero in the first pivot position, so inversion must swap rows;
    // checking both product orders catches a one-sided inverse.
    const Case cases[] = {
        {"identity", IdentityMatrix},
        {"translation", TranslationMatrix(5, -6, 7)},
        {"scale", ScaleMatrix(2, 0.5, -4)},
        {"placement", PlacementMatrix({10, 20, 30}, Vec3Normalize({1, 0, 1}), {0, 1, 0})},
        {"view", ViewMatrix({3, 4, 5}, Vec3Normalize({-1, -1, 0}), Vec3Normalize({-1, 1, 0}))},
        {"rotated and scaled", MatrixMultiply(TranslationMatrix(1, 2, 3),
                                              MatrixMultiply(RotationMatrixZ(0.4), ScaleMatrix(3, 3, 3)))},
        {"general with fourth column", general},
        // Zero pivots that need a row swapped in.
        {"x and y axes swapped", MatrixFromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}})},
        {"first non-zero below the next row",
         MatrixFromRows({{0, 2, 1, 0}, {0, 0, 3, 1}, {4, 1, 0, 0}, {1, 2, 3, 1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMatrix4x4 inv = InvertMatrix(c.m);
        ExpectMatrixNear(MatrixMultiply(c.m, inv), IdentityMatrix);
        ExpectMatrixNear(MatrixMultiply(inv, c.m), IdentityMatrix);
    }

    // A placement's inverse takes parent coordinates back to local ones.
    const TMatrix4x4 place = PlacementMatrix({10, 0, -3}, Vec3Normalize({3, 0, 4}), {0, 1, 0});
    const TVector3d local{1, 2, 3};
    ExpectNear3(TransformPoint(InvertMatrix(place), TransformPoint(place, local)), local);
}

TEST(Matrices, InvertingASingularMatrixGivesTheIdentity) {
    // Zero matrix, a zero scale and a matrix whose second row is twice its first: each must give
    // exactly the identity.
    const TMatrix4x4 singular[] = {
        MatrixFromRows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}),
        ScaleMatrix(1, 0, 1),
        MatrixFromRows({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
    };
    for (const auto& m : singular) {
        ExpectMatrixNear(InvertMatrix(m), IdentityMatrix, 0);
    }
}

TEST(Matrices, TransformPointDirectionAnd2d) {
    // The fourth column never takes part in a point transform.
    TMatrix4x4 m = TranslationMatrix(1, 2, 3);
    // Column 3, including [3][3], must not change a point: there is no division by a w component.
    m[0][3] = 5;
    m[3][3] = 9;
    ExpectNear3(TransformPoint(m, {1, 1, 1}), {2, 3, 4});

    // Directions ignore the translation and come out normalised.
    const TMatrix4x4 moveAndScale = MatrixMultiply(TranslationMatrix(5, 5, 5), ScaleMatrix(2, 2, 2));
    // The translation is dropped and the result rescaled to length 1; a zero direction gives
    // (1,0,0), like Vec3Normalize.
    ExpectNear3(TransformDirection(moveAndScale, {0, 3, 0}), {0, 1, 0});
    ExpectNear3(TransformDirection(RotationMatrixZ(kPi / 2), {2, 0, 0}), {0, 1, 0});
    ExpectNear3(TransformDirection(moveAndScale, {0, 0, 0}), {1, 0, 0});

    TMatrix3x3 m2;
    m2[0][0] = 0;
    m2[0][1] = 1;
    m2[1][0] = -1;
    m2[1][1] = 0;
    m2[2][0] = 7;
    m2[2][1] = 8;
    // Row-vector form with the translation in row 2: x = 2*0 + 3*(-1) + 7 = 4, y = 2*1 + 3*0 + 8 =
    // 10.
    ExpectNear2(Transform2d(m2, {2, 3}), {4, 10});
    // A value-initialised TMatrix3x3 acts as the identity.
    ExpectNear2(Transform2d(TMatrix3x3{}, {2, 3}), {2, 3});
}

// ---------------------------------------------------------------- text forms

struct FormatCase {
    double x;
    const char* text;
};

TEST(TextForms, FloatToStrG) {
    // 15 significant digits with trailing zeros dropped; plain notation from 1E-4 up to just below
    // 1E15, otherwise "E" notation with no "+" and no leading zeros in the exponent. -0 prints as
    // "0", NaN loses its sign, and 0.1 + 0.2 rounds to "0.3".
    const FormatCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-3, "-3"},
        {2.5, "2.5"},
        {100, "100"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {1.5e20, "1.5E20"},
        {1e14, "100000000000000"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {1e100, "1E100"},
        {1e-300, "1E-300"},
        {1e-14, "1E-14"},
        {1e-20, "1E-20"},  // no zero threshold for plain numbers
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {kNaN, "NAN"},
        {-kNaN, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStrG(c.x), c.text);
        // AppendFloatG must add exactly the FloatToStrG text after what the string already holds.
        std::string out = "a=";
        AppendFloatG(out, c.x);
        EXPECT_EQ(out, std::string("a=") + c.text);
    }
}

TEST(TextForms, FloatToShortStr) {
    // 5 significant digits, values below 1E-6 in magnitude print as "0", and anything that needs
    // more than 5 integer digits switches to E form (123456 gives "1.2346E5").
    const FormatCase cases[] = {
        {0, "0"},       {1.234567, "1.2346"}, {2.0 / 3, "0.66667"}, {12345, "12345"}, {123456, "1.2346E5"},
        {-0.5, "-0.5"}, {1e-6, "1E-6"},       {9.99e-7, "0"},       {-5e-7, "0"},     {100.0, "100"},
        {kInf, "INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToShortStr(c.x), c.text) << c.text;
    }
}

TEST(TextForms, VectorToStr) {
    // Comma-separated with no spaces, and components below 1E-14 in magnitude print as "0";
    // exactly 1E-14 is kept.
    EXPECT_EQ(Vector3dToStr({1e-15, 2.5, -3}), "0,2.5,-3");
    EXPECT_EQ(Vector3dToStr({0.00001, 0, 0}), "1E-5,0,0");
    EXPECT_EQ(Vector3dToStr({-1e-15, 1e-14, -0.0}), "0,1E-14,0");
    EXPECT_EQ(Vector3dToStr({1.0 / 3, 1500000, -1e20}), "0.333333333333333,1500000,-1E20");
    EXPECT_EQ(Vector3dToStr({kNaN, kInf, -kInf}), "NAN,INF,-INF");
    EXPECT_EQ(Vector2dToStr({-9.99e-15, 12.75}), "0,12.75");
    EXPECT_EQ(Vector2dToStr({1e-14, -1e300}), "1E-14,-1E300");
    EXPECT_EQ(Vector3dToShortStr({1.23456789, 5e-7, -1000000}), "1.2346,0,-1E6");
    EXPECT_EQ(Vector3dToShortStr({-0.000001, 0.1, 99999.4}), "-1E-6,0.1,99999");
}

TEST(TextForms, StrToVector3d) {
    struct Case {
        const char* text;
        TVector3d expected;
    };
    // Exactly five commas in 3D mean decimal commas, joined pairwise. Otherwise a token starts at
    // a minus sign or a digit and continues with digits, "." and an upper-case "E". An invalid
    // token yields its longest valid prefix, an out-of-range token yields 0, other characters
    // separate tokens, missing components are 0 and extra ones are ignored.
    const Case cases[] = {
        {"1,5,2,0,3,5", {1.5, 2, 3.5}},  // five commas: decimal commas
        {"-1,5,-2,0,-3,25", {-1.5, -2, -3.25}},
        {"10,20", {10, 20, 0}},
        {"", {0, 0, 0}},
        {".5,1,2", {5, 1, 2}},  // a token starts only at a minus sign or a digit
        {"1.5,-2,3E2", {1.5, -2, 300}},
        {"1E-5,0,0", {1e-5, 0, 0}},
        {"-.5,0.25,7.", {-0.5, 0.25, 7}},
        {"1,2,3,4", {1, 2, 3}},  // three commas are separators in 3D
        {" 1 ; 2 ; 3 ", {1, 2, 3}},
        {"1e5,2,3", {1, 5, 2}},  // lower-case e ends a token
        {"+3,4,5", {3, 4, 5}},   // "+" is skipped, not part of the number
        {"x=4 y=-5 z=6.5", {4, -5, 6.5}},
        {"abc", {0, 0, 0}},
        {"1-2,3,4", {1, 3, 4}},  // invalid token: its longest valid prefix
        {"7E,8,9", {7, 8, 9}},
        {"1E999,2,3", {0, 2, 3}},  // out of range reads as 0
        {"INF,NAN,1", {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectNear3(StrToVector3d(c.text), c.expected, 0);
    }
}

TEST(TextForms, StrToVector2d) {
    struct Case {
        const char* text;
        TVector2d expected;
    };
    // In 2D the decimal-comma form needs exactly three commas.
    const Case cases[] = {
        {"1,5,2,5", {1.5, 2.5}},  // three commas: decimal commas
        {"3,4", {3, 4}},
        {"-3.5,1E3", {-3.5, 1000}},
        {"7", {7, 0}},
        {"1,2,3", {1, 2}},
        {"1,2,3,4,5,6", {1, 2}},  // five commas mean decimal commas only in 3D
        {"", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectNear2(StrToVector2d(c.text), c.expected, 0);
    }
}

TEST(TextForms, StrToVectorDoesNotReadPastAStringView) {
    const std::string text = "1,2,34567";
    // The view ends after "1,2,3", so z must be 3 and not 34567.
    ExpectNear3(StrToVector3d(std::string_view(text).substr(0, 5)), {1, 2, 3}, 0);
}

TEST(TextForms, StrToFloatDefaultNeedsTheWholeText) {
    constexpr double def = 100;
    struct Case {
        const char* text;
        double expected;
    };
    // Unlike the vector parsers, the whole text must be one number: a leading "+", lower-case "e",
    // ".5" and "5." are accepted. Whitespace, commas, hex, inf/nan, a bare sign or exponent, and
    // an overflow give the default. An underflow such as "1e-400" reads as 0.
    const Case cases[] = {
        {"2.5", 2.5},     {"-3", -3},   {"+3", 3},      {"0", 0},           {"1E3", 1000}, {"1e-3", 0.001},
        {"1E+5", 1e5},    {".5", 0.5},  {"5.", 5},      {"-0.125", -0.125}, {"007", 7},    {"1e-400", 0},
        {"1E308", 1e308}, {"abc", def}, {"", def},      {"2,5", def},       {" 2.5", def}, {"2.5 ", def},
        {"2.5x", def},    {"1e", def},  {"1e+", def},   {"1.2.3", def},     {"-", def},    {".", def},
        {"+-1", def},     {"--1", def}, {"inf", def},   {"nan", def},       {"INF", def},  {"0x10", def},
        {"1e999", def},   {"E5", def},  {"1 000", def},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToFloatDefault(c.text, def), c.expected) << '"' << c.text << '"';
    }
}

TEST(TextForms, RoundTripKeepsFifteenDigits) {
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::bernoulli_distribution negative(0.5);
    // Magnitudes range from 1E-12 up to just below 1E13, so no value falls under the 1E-14 zero
    // cut of Vector3dToStr and all round trips stay within 15 digits.
    auto next = [&] { return (negative(rng) ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng)); };
    for (int i = 0; i < 2000; ++i) {
        const TVector3d v{next(), next(), next()};
        const std::string text = Vector3dToStr(v);
        SCOPED_TRACE(text);
        const TVector3d back = StrToVector3d(text);
        EXPECT_NEAR(back.x, v.x, std::fabs(v.x) * 1e-14);
        EXPECT_NEAR(back.y, v.y, std::fabs(v.y) * 1e-14);
        EXPECT_NEAR(back.z, v.z, std::fabs(v.z) * 1e-14);
        EXPECT_NEAR(StrToFloatDefault(FloatToStrG(v.x), kNaN), v.x, std::fabs(v.x) * 1e-14);
        // Writing what was read gives the same text again.
        EXPECT_EQ(Vector3dToStr(back), text);
    }
}

TEST(TextForms, ParsersSurviveArbitraryText) {
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789-+.,eE ;xINFa\t\xff";
    // The distribution reaches size(), and that index is turned into an embedded '\0' below.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size());  // size() stands for '\0'
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) {
            const std::size_t j = pick(rng);
            text += j == alphabet.size() ? '\0' : alphabet[j];
        }
        const TVector3d v = StrToVector3d(text);
        const TVector2d w = StrToVector2d(text);
        const double f = StrToFloatDefault(text, -1);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << text;
        ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y)) << text;
        ASSERT_TRUE(std::isfinite(f)) << text;
    }
    // A very long token in decimal-comma form still reads in full.
    const std::string longToken = "0," + std::string(100, '0') + "15,0,0,0,0";
    EXPECT_NEAR(StrToVector3d(longToken).x, 1.5e-101, 1e-115);
}

// A decimal comma in the user's locale must not leak into stored numbers.
struct CommaDecimal : std::numpunct<char> {
    // A locale with a decimal comma and "." as thousands separator, the opposite of the stored
    // form.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(TextForms, IgnoreTheLocale) {
    // std::locale::global returns the previous global locale, kept for restoring it.
    const std::locale previousGlobal =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a std::string because later setlocale calls may overwrite the buffer that the
    // returned pointer refers to.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Present only on machines with German locales; the C++ locale above is set either way.
    const char* const german[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    for (const char* name : german) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }

    // The results are captured while the comma locale is active and checked only after both
    // locales are restored, so later tests run with the original locales.
    const std::string formatted = Vector3dToStr({1234.5, -0.25, 1e-5});
    const std::string shortText = FloatToShortStr(1234.5);
    const double parsed = StrToFloatDefault("1234.5", -1);
    const TVector3d vec = StrToVector3d("1234.5,-0.25,3");

    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previousGlobal);

    EXPECT_EQ(formatted, "1234.5,-0.25,1E-5");
    EXPECT_EQ(shortText, "1234.5");
    EXPECT_EQ(parsed, 1234.5);
    ExpectNear3(vec, {1234.5, -0.25, 3}, 0);
}

}  // namespace
