// Scene building calls the vector, rectangle and matrix functions per vertex,
// so they must never touch the heap. This part of the test program replaces the
// global allocation functions with counting ones and checks that a run through
// all of those functions leaves the count unchanged.

#include <gtest/gtest.h>

#include "CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "UVectors.h"


namespace {

// Inputs come through volatile reads and results go to a volatile sink so that
// the optimiser neither folds the calls away nor drops them.
volatile double gIn = 1.25;
volatile double gSink = 0;
void* volatile gPointerSink = nullptr;

double In(double offset) {
    return gIn + offset;
}

void Consume(double v) {
    gSink = gSink + v;
}
void Consume(const TVector2d& v) {
    Consume(v.x + v.y);
}
void Consume(const TVector3d& v) {
    Consume(v.x + v.y + v.z);
}
void Consume(const TRectangle& r) {
    Consume(r.A);
    Consume(r.B);
}
void Consume(const TMatrix4x4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Consume(m[r][c]);
        }
    }
}

TEST(VectorsNoAlloc, CounterSeesHeapUse) {
    const long before = AllocationCount();
    gPointerSink = ::operator new(64);
    ::operator delete(gPointerSink);
    std::string text(static_cast<std::size_t>(In(100)), 'x');
    gPointerSink = text.data();
    EXPECT_GE(AllocationCount() - before, 2);
}

TEST(VectorsNoAlloc, VectorRectangleAndMatrixFunctions) {
    const TVector2d a2 = Vector2d(In(0), In(1));
    const TVector2d b2 = Vector2d(In(3), In(-4));
    const TVector2d c2 = Vector2d(In(-2), In(5));
    const TVector2d d2 = Vector2d(In(4), In(4));
    const TVector3d a3 = Vector3d(In(0), In(1), In(2));
    const TVector3d b3 = Vector3d(In(-3), In(2), In(0.5));
    const TVector3d up = Vector3d(0, In(-0.25), 0);
    TMatrix3x3 m3;
    m3[2][0] = In(0);

    const long before = AllocationCount();

    Consume(Vec2Add(a2, b2));
    Consume(Vec3Add(a3, b3));
    Consume(Vec2Sub(a2, b2));
    Consume(Vec3Sub(a3, b3));
    Consume(Vec3Neg(a3));
    Consume(Vec2Scale(a2, In(0)));
    Consume(Vec3Scale(a3, In(0)));
    Consume(Vec2Length(a2));
    Consume(Vec3Length(a3));
    Consume(Vec2LengthSq(a2));
    Consume(Vec3LengthSq(a3));
    Consume(Vec2Dist(a2, b2));
    Consume(Vec3Dist(a3, b3));
    Consume(Vec2DistSq(a2, b2));
    Consume(Vec3DistSq(a3, b3));
    Consume(Vec2Perp(a2));
    Consume(Vec2Normalize(a2));
    Consume(Vec2Normalize(Vec2Scale(a2, 0)));
    Consume(Vec3Normalize(a3));
    Consume(Vec3Normalize(Vec3Scale(a3, 0)));
    Consume(Vec3Dot(a3, b3));
    Consume(Vec3Cross(a3, b3));
    Consume(IsLeftOrOn(a2, b2, c2) ? 1.0 : 0.0);
    TVector2d x;
    Consume(LineIntersection2d(a2, b2, c2, d2, x) ? 1.0 : 0.0);
    Consume(x);
    Consume(LineIntersection2d(a2, b2, a2, b2, x) ? 1.0 : 0.0);
    Consume(NearestPointOnSegment2d(a2, b2, c2));

    Consume(Rectangle(In(0), In(1), In(2), In(3)));
    Consume(RectFromPoint(a2));
    Consume(RectFromPoints(a2, b2));
    Consume(RectExtend(RectFromPoint(a2), c2));
    Consume(RectUnion(RectFromPoints(a2, b2), RectFromPoints(c2, d2)));
    Consume(RectContains(RectFromPoints(a2, b2), RectFromPoint(c2)) ? 1.0 : 0.0);

    const TMatrix4x4 place = PlacementMatrix(a3, Vec3Normalize(Vec3Cross(b3, up)), Vec3Normalize(up));
    Consume(place);
    Consume(TranslationMatrix(In(0), In(1), In(2)));
    Consume(TranslationMatrix(a3));
    Consume(ScaleMatrix(In(0), In(1), In(2)));
    Consume(RotationMatrixX(In(0)));
    Consume(RotationMatrixY(In(0)));
    Consume(RotationMatrixZ(In(0)));
    Consume(AxisRotationMatrix(Vec3Normalize(a3), In(0)));
    Consume(ViewMatrix(a3, Vec3Normalize(b3), Vec3Normalize(Vec3Cross(b3, a3))));
    Consume(MatrixMultiply(place, RotationMatrixY(In(0))));
    Consume(InvertMatrix(place));
    Consume(InvertMatrix(ScaleMatrix(0, In(0), In(0))));
    Consume(TransformPoint(place, b3));
    Consume(TransformDirection(place, b3));
    Consume(Transform2d(m3, a2));
    Consume(IdentityMatrix);

    EXPECT_EQ(AllocationCount() - before, 0);
}

// The parsers and the appending formatter run once per attribute when a plan
// is read or written, so they stay off the heap as well.
TEST(VectorsNoAlloc, ParsersAndAppendingFormatter) {
    std::string out;
    out.reserve(256);
    const std::string texts[] = {"12.5,-3E-5,0", "1,5,2,0,3,5", "x=4 y=-5", "", "garbage"};

    const long before = AllocationCount();

    for (const std::string& t : texts) {
        Consume(StrToVector3d(t));
        Consume(StrToVector2d(t));
        Consume(StrToFloatDefault(t, In(0)));
    }
    AppendFloatG(out, In(1e20) * 1.0000000001);
    AppendFloatG(out, In(0) / 3);
    Consume(static_cast<double>(FloatToStrG(In(0)).size()));  // short text stays in the string itself

    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_FALSE(out.empty());
}

}  // namespace
