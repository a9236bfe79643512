/*
 * Tests the LSeg, CSeg and BezSeg segment elements. The tests cover attribute defaults and
 * clamping, where an arc ends, how it is drawn in line steps, and the paths added by AddPathFrom
 * into a TNewPath. They also cover dragging edit points, scaling, ApplyTransform and colour
 * inheritance. Segments are either loaded through Read or built directly, with SetAttribute calls
 * followed by EndUpdate before any geometry is queried.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ElementTestSupport.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UPath.h"

namespace {

// 0.01 in model length units.
constexpr double kMm = 0.01;                   // a modeller's tolerance on lengths
// 0.01 degree, in radians.
constexpr double kRad = 0.01 * M_PI / 180.0;   // and on angles

// Compares component by component, so each axis has its own tolerance.
void ExpectNear(const TVector3d& a, const TVector3d& b, double tol = kMm) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Loads bytes and hands back the root as T, or nullptr if it is not one.
template <typename T>
std::unique_ptr<T> Read(const std::string& bytes) {
    RegisterStandardElements();
    RegisterSegmentElements();
    TLoadResult r = LoadBytes(bytes);
    EXPECT_TRUE(r.ok) << bytes;
    auto* typed = dynamic_cast<T*>(r.root.get());
    EXPECT_NE(typed, nullptr) << bytes;
    if (typed == nullptr) return nullptr;
    // Ownership passes from r.root to the typed pointer, so the element is deleted once, when the
    // returned pointer goes.
    r.root.release();
    return std::unique_ptr<T>(typed);
}

TEST(Segments, AttributesBecomeFields) {
    struct TCase {
        std::string file;
        double len;
        int layer;
        std::uint32_t color;
    };
    // A missing len reads as 0 but an unparsable one as 100. Layer is clamped to 0..1023, and a
    // bad colour reads as 0.
    for (const TCase& c : std::vector<TCase>{{"<LSeg/>\r", 0, 0, 0},
                                             {"<LSeg len=\"abc\"/>\r", 100, 0, 0},
                                             {"<LSeg len=\"25.5\" layer=\"5000\" color=\"FF8000\"/>\r", 25.5, 1023, 0xFF8000},
                                             {"<LSeg layer=\"-3\" color=\"zz\"/>\r", 0, 0, 0}}) {
        auto seg = Read<TLSeg>(c.file);
        ASSERT_NE(seg, nullptr);
        EXPECT_DOUBLE_EQ(seg->len, c.len) << c.file;
        EXPECT_EQ(seg->layer, c.layer) << c.file;
        EXPECT_EQ(seg->color, c.color) << c.file;
        EXPECT_TRUE(seg->graphical);
    }
    // Unparsable radius and arc fall back to 100 and 45.
    auto arc = Read<TCSeg>("<CSeg rad=\"x\" arc=\"y\"/>\r");
    EXPECT_DOUBLE_EQ(arc->rad, 100);
    EXPECT_DOUBLE_EQ(arc->arc, 45);
}

TEST(Segments, ArcEndsWhereTheGeometrySays) {
    struct TCase {
        double rad, arc;
        TVector3d end, dir;
    };
    const double s = std::sqrt(0.5);
    // An arc starts at the origin heading +x and bends toward +z. For example, 45 degrees at
    // radius 360 ends at (360 sin 45, 0, 360 (1 - cos 45)) heading (s, 0, s). An arc of 0 ends
    // where it starts.
    for (const TCase& c : std::vector<TCase>{{100, 90, {100, 0, 100}, {0, 0, 1}},
                                             {100, 180, {0, 0, 200}, {-1, 0, 0}},
                                             {360, 45, {360 * s, 0, 360 - 360 * s}, {s, 0, s}},
                                             {100, 0, {0, 0, 0}, {1, 0, 0}}}) {
        TCSeg arc;
        arc.SetAttribute("rad", FloatToStrG(c.rad));
        arc.SetAttribute("arc", FloatToStrG(c.arc));
        arc.EndUpdate();
        TVector3d startPos, startOut, endDir, endPos;
        // startOut points out of the segment at its start, opposite to the direction of travel.
        ASSERT_TRUE(GetSegmentEnds(&arc, startPos, startOut, endDir, endPos));
        ExpectNear(startPos, {0, 0, 0});
        ExpectNear(startOut, {-1, 0, 0}, 1e-9);
        ExpectNear(endPos, c.end);
        ExpectNear(endDir, c.dir, kRad);
    }
}

TEST(Segments, ArcIsDrawnInStepsOfTwoAndAQuarterDegrees) {
    TCSeg arc;
    arc.SetAttribute("rad", "100");
    arc.SetAttribute("arc", "90");
    arc.SetAttribute("layer", "7");
    arc.EndUpdate();
    T3dObj obj;
    arc.ToIntermediate(IdentityMatrix, &obj);
    // 90 / 2.25 = 40 steps; the accumulator stops one step early and the last
    // line covers the remainder.
    EXPECT_EQ(obj.GetNofLines(), obj.GetNofVertices() - 1);
    EXPECT_GE(obj.GetNofLines(), 40);
    EXPECT_LE(obj.GetNofLines(), 41);
    EXPECT_EQ(obj.layer, 7);
    // Every drawn vertex lies on the circle of radius 100 centred at (0,0,100).
    for (int i = 0; i < obj.GetNofVertices(); ++i) {
        const TVector3d p = obj.VertexAt(i)->p;
        EXPECT_NEAR(Vec3Dist(p, {0, 0, 100}), 100, 1e-9);
    }
    ExpectNear(obj.VertexAt(obj.GetNofVertices() - 1)->p, {100, 0, 100});
}

TEST(Segments, ZeroArcDrawsOneDegenerateLineAndAZeroAnglePathSegment) {
    TCSeg arc;
    arc.SetAttribute("rad", "100");
    arc.SetAttribute("arc", "0");
    arc.EndUpdate();
    T3dObj obj;
    arc.ToIntermediate(IdentityMatrix, &obj);
    // A zero arc still draws one line, and its path segment has length 0.
    EXPECT_EQ(obj.GetNofLines(), 1);
    TNewPath path;
    arc.AddPathFrom(IdentityMatrix, {0, 0, 0}, true, &path);
    ASSERT_EQ(path.GetCount(), 1);
    EXPECT_EQ(path.GetSegment(0)->len, 0.0);
}

TEST(Segments, AbsurdValuesDrawBoundedGeometry) {
    // Huge, negative, runaway or NaN values must still give fewer than 2000 vertices and at most
    // one path segment.
    for (const std::string file : {"<CSeg rad=\"1E300\" arc=\"45\"/>\r", "<CSeg rad=\"100\" arc=\"-720\"/>\r",
                                   "<CSeg rad=\"100\" arc=\"1E300\"/>\r", "<CSeg rad=\"NAN\" arc=\"90\"/>\r",
                                   "<LSeg len=\"1E300\" pos=\"1E300,0,0\"/>\r"}) {
        RegisterSegmentElements();
        TLoadResult r = LoadBytes(file);
        ASSERT_NE(r.root, nullptr);
        T3dObj obj;
        r.root->ToIntermediate(IdentityMatrix, &obj);
        EXPECT_LT(obj.GetNofVertices(), 2000) << file;
        TNewPath path;
        r.root->AddPathFrom(IdentityMatrix, {0, 0, 0}, true, &path);
        EXPECT_LE(path.GetCount(), 1) << file;
    }
}

TEST(Segments, StraightPathDirectionFollowsTheNearerEnd) {
    TLSeg seg;
    seg.SetAttribute("len", "100");
    seg.EndUpdate();
    struct TCase {
        TVector3d p;
        bool sp0;
    };
    // sp0 is set only when the given point is nearer the start. -5 is 5 from the start and 105
    // from the end. 90 is nearer the end. 50 is a tie, and a tie goes to the end.
    for (const TCase& c : {TCase{{-5, 0, 0}, true}, TCase{{90, 0, 0}, false}, TCase{{50, 0, 0}, false}}) {
        TNewPath path;
        seg.AddPathFrom(IdentityMatrix, c.p, false, &path);
        ASSERT_EQ(path.GetCount(), 1);
        EXPECT_EQ(path.GetSegment(0)->sp0, c.sp0) << c.p.x;
    }
}

TEST(Segments, PathsFollowTheParentMatrix) {
    TCSeg arc;
    arc.SetAttribute("rad", "200");
    arc.SetAttribute("arc", "30");
    arc.SetAttribute("pos", "10,0,0");
    arc.EndUpdate();
    // The arc's pos (10,0,0), moved by the parent by (0,5,100), puts the path start at (10,5,100).
    // Its length is 200·π/6 ≈ 104.72.
    const TMatrix4x4 parent = TranslationMatrix(0, 5, 100);
    TNewPath path;
    arc.AddPathFrom(parent, {10, 5, 100}, false, &path);
    EXPECT_NEAR(path.GetLength(), 200 * M_PI / 6, kMm);
    TVector3d pos, dir, up;
    ASSERT_TRUE(path.GetPosDirUp(0, pos, dir, up));
    ExpectNear(pos, {10, 5, 100});
}

TEST(Segments, BezierPathIsEightyStraightPiecesAlongTheCurve) {
    auto bez = Read<TBezSeg>("<BezSeg>\r\t<P pos=\"0,0,0\"/>\r\t<P pos=\"100,0,0\"/>\r\t<P pos=\"200,0,100\"/>\r</BezSeg>\r");
    ASSERT_NE(bez, nullptr);
    TNewPath forward;
    bez->AddPathFrom(IdentityMatrix, {0, 0, 0}, true, &forward);
    // The curve is sampled into 81 points, giving 80 straight pieces.
    EXPECT_EQ(forward.GetCount(), 80);  // the zero-length first piece is left out at the start point
    TNewPath fromAway;
    bez->AddPathFrom(IdentityMatrix, {-50, 0, 0}, true, &fromAway);
    // From a point off the curve the leading zero-length piece is kept, giving 81.
    EXPECT_EQ(fromAway.GetCount(), 81);
    TNewPath backward;
    // Starting from the far end reverses the path, so its first position is the end point.
    bez->AddPathFrom(IdentityMatrix, {200, 0, 100}, true, &backward);
    TVector3d pos, dir, up;
    ASSERT_TRUE(backward.GetPosDirUp(0, pos, dir, up));
    ExpectNear(pos, {200, 0, 100});
    EXPECT_NEAR(forward.GetLength(), backward.GetLength(), kMm);
    T3dObj obj;
    bez->ToIntermediate(IdentityMatrix, &obj);
    EXPECT_EQ(obj.GetNofVertices(), 81);
    EXPECT_EQ(obj.GetNofLines(), 80);
}

TEST(Segments, BezierWithOneControlPointProducesNothing) {
    auto bez = Read<TBezSeg>("<BezSeg>\r\t<P pos=\"1,0,0\"/>\r</BezSeg>\r");
    T3dObj obj;
    bez->ToIntermediate(IdentityMatrix, &obj);
    EXPECT_EQ(obj.GetNofVertices(), 0);
    TNewPath path;
    bez->AddPathFrom(IdentityMatrix, {0, 0, 0}, true, &path);
    EXPECT_EQ(path.GetCount(), 0);
}

TEST(Segments, MovingTheBezierStartHandleKeepsTheFirstControlDistance) {
    auto bez = Read<TBezSeg>(
        "<BezSeg>\r\t<P pos=\"0,0,0\"/>\r\t<P pos=\"100,0,0\"/>\r\t<P pos=\"200,0,100\"/>\r\t<P pos=\"300,0,100\"/>\r</BezSeg>\r");
    ASSERT_EQ(bez->GetNofEditPoints(), 6);
    ExpectNear(bez->GetEditPointPos(0), {-100, 0, 0});
    // Dragging the handle toward (-1,0,-1) keeps the first point and puts the second one the same
    // 100 away on the opposite side: 100·(√½, 0, √½).
    bez->SetEditPointPos(0, {-70, 0, -70});
    const auto c = bez->ControlPoints();
    ExpectNear(c[0]->p, {0, 0, 0});
    EXPECT_NEAR(Vec3Dist(c[0]->p, c[1]->p), 100, kMm);
    ExpectNear(c[1]->p, {100 * std::sqrt(0.5), 0, 100 * std::sqrt(0.5)});
    // Dragging the first control point carries the second along.
    bez->SetEditPointPos(1, {10, 0, 0});
    ExpectNear(bez->ControlPoints()[0]->p, {10, 0, 0});
    ExpectNear(bez->ControlPoints()[1]->p, {10 + 100 * std::sqrt(0.5), 0, 100 * std::sqrt(0.5)});
    // Points stay in the curve's plane.
    bez->SetEditPointPos(2, {150, 40, 50});
    EXPECT_NEAR(bez->ControlPoints()[1]->p.y, 0, kMm);
}

TEST(Segments, StraightEditPointsAndScaling) {
    TLSeg seg;
    seg.SetAttribute("pos", "10,0,0");
    seg.SetAttribute("len", "100");
    seg.EndUpdate();
    // Edit point 1 is the end, pos + len = 10 + 100.
    ExpectNear(seg.GetEditPointPos(1), {110, 0, 0});
    // Moving the start from 10 to 40 keeps the end at 110, so len becomes 70.
    seg.SetEditPointPos(0, {40, 0, 0});
    EXPECT_EQ(seg.GetAttributeValue("len"), "70");
    EXPECT_EQ(seg.GetAttributeValue("pos"), "40,0,0");
    seg.SetEditPointPos(1, {140, 0, 0});
    EXPECT_EQ(seg.GetAttributeValue("len"), "100");
    ASSERT_TRUE(seg.CanScale());
    // Scaling by 2 about the origin doubles both pos and len, and also rebuilds trans.
    seg.Scale({0, 0, 0}, 2);
    EXPECT_EQ(seg.GetAttributeValue("pos"), "80,0,0");
    EXPECT_EQ(seg.GetAttributeValue("len"), "200");
    ExpectNear(TransformPoint(seg.trans, {0, 0, 0}), {80, 0, 0});
}

TEST(Segments, ApplyTransformTurnsDirectionAndLeavesChildrenAlone) {
    auto bez = Read<TBezSeg>("<BezSeg>\r\t<P pos=\"1,0,0\"/>\r\t<P pos=\"2,0,0\"/>\r</BezSeg>\r");
    // A 90-degree turn about Y maps the default +x direction to (0,0,-1). The child points keep
    // their stored positions, and only trans carries them.
    bez->ApplyTransform(RotationMatrixY(M_PI / 2));
    EXPECT_EQ(bez->GetAttributeValue("dir"), "0,0,-1");
    EXPECT_EQ(bez->GetSubElement(0)->GetAttributeValue("pos"), "1,0,0");
    ExpectNear(TransformPoint(bez->trans, {1, 0, 0}), {0, 0, -1});
}

TEST(Segments, ColourIsInheritedFromTheNearestAncestor) {
    RegisterSegmentElements();
    // The segment has no colour of its own and takes its group's colour, both in DrawColor and in
    // the drawn line.
    TLoadResult r = LoadBytes("<Group color=\"00FF00\">\r\t<LSeg len=\"10\"/>\r</Group>\r");
    auto* seg = dynamic_cast<TLSeg*>(r.root->GetSubElement(0));
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->DrawColor(), 0x00FF00u);
    T3dObj obj;
    seg->ToIntermediate(IdentityMatrix, &obj);
    ASSERT_EQ(obj.GetNofLines(), 1);
    EXPECT_EQ(obj.GetLines()[0].color, 0x00FF00);
}

}  // namespace
