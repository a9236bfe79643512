/*
 * Exercises TNewPath, a path of straight and circular segments that is queried by its path
 * parameter, that is, the distance travelled along it. Each test builds a fresh path through a
 * builder of type TBuild, then compares the path's answers with values worked out by hand:
 * position, direction and up vector, length, end point, nearest parameter, polyline corners and
 * quality points. Most tests loop over a case table, so one bad case reports by name without
 * hiding the others. Later tests feed non-finite and absurd numbers and expect the path to drop
 * such segments or to keep its answers finite. The last test checks, through the counting
 * allocator, that queries leave the heap alone.
 */
#include <gtest/gtest.h>

#include "CountingAllocator.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

#include "UPath.h"

// Path queries run for every vehicle on every animation tick, so one test
// checks with the counting allocator that they stay off the heap.

namespace {

constexpr double kPi = std::numbers::pi;
// NaN and the infinities are fed in as positions, lengths, radii, angles, steps and query
// parameters to check how damaged input is handled.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// What a modeller can tell apart: a hundredth of a millimetre, a hundredth of a degree.
constexpr double kMm = 0.01;
// Compared against AngleDeg, so this tolerance is in degrees.
constexpr double kDegTol = 0.01;
// Equals both sin 45° and cos 45° (about 0.7071), which gives the midpoints and headings of
// quarter arcs.
constexpr double kRoot2Half = std::numbers::sqrt2 / 2;

// kY is the up vector of most sample segments, so their arcs lie in the x-z plane.
const TVector3d kX{1, 0, 0};
const TVector3d kY{0, 1, 0};
const TVector3d kZ{0, 0, 1};
const TVector3d kOrigin{0, 0, 0};

// Uses atan2 of |a×b| and a·b rather than acos of the dot product, because this stays accurate for
// nearly parallel vectors and needs no unit inputs. The result lies in [0, 180]; for example, kX
// and kZ give atan2(1, 0) = 90.
double AngleDeg(const TVector3d& a, const TVector3d& b) {
    return std::atan2(Vec3Length(Vec3Cross(a, b)), Vec3Dot(a, b)) * 180 / kPi;
}

// Uses EXPECT rather than ASSERT, so a table keeps checking its remaining cases after a miss; the
// message prints both vectors.
void ExpectPoint(const TVector3d& actual, const TVector3d& expected, const char* what) {
    EXPECT_LE(Vec3Dist(actual, expected), kMm)
        << what << ": got " << Vector3dToStr(actual) << ", want " << Vector3dToStr(expected);
}

// Checks the length separately, because the angle test alone would accept a vector of any length.
void ExpectUnitDirection(const TVector3d& actual, const TVector3d& expected, const char* what) {
    EXPECT_NEAR(Vec3Length(actual), 1, 1e-9) << what;
    EXPECT_LE(AngleDeg(actual, expected), kDegTol)
        << what << ": got " << Vector3dToStr(actual) << ", want " << Vector3dToStr(expected);
}

// ---------------------------------------------------------------- sample paths

// A 90° arc of radius 100 at the origin: ends at (100, 0, 100) heading along +z.
constexpr double kQuarterLength = 100 * kPi / 2;
// 45° along the arc, whose centre is (0, 0, 100): x = 100·sin45°, z = 100 − 100·cos45°.
const TVector3d kQuarterMid{100 * kRoot2Half, 0, 100 - 100 * kRoot2Half};  // (70.71, 0, 29.29)

// Runs from (10, 0, 5) to (110, 0, 5).
void StraightForward(TNewPath& p) {
    p.AddLSeg({10, 0, 5}, kX, kY, 100, true);
}
// The same segment with the forward flag false: the tests expect parameter 0 at (110, 0, 5) and
// travel towards −x.
void StraightBackward(TNewPath& p) {
    p.AddLSeg({10, 0, 5}, kX, kY, 100, false);
}
// Radius 100, 90°, starting at the origin along +x with up +y; it bends towards +z about the
// centre (0, 0, 100).
void LeftArc(TNewPath& p) {
    p.AddCSeg(kOrigin, kX, kY, 100, kPi / 2, true);
}
// The same arc travelled from its far end: a right-hand curve.
void LeftArcBackward(TNewPath& p) {
    // Parameter 0 lies at (100, 0, 100), heading along −z.
    p.AddCSeg(kOrigin, kX, kY, 100, kPi / 2, false);
}
// Negative radius and angle: turns from +x towards -z.
void RightArc(TNewPath& p) {
    p.AddCSeg(kOrigin, kX, kY, -100, -kPi / 2, true);
}
// Placed at (500, 0, 200) heading along +z, so it turns towards -x.
void PlacedArc(TNewPath& p) {
    // Its centre is (400, 0, 200), so the midpoint is (400 + 70.71, 0, 200 + 70.71).
    p.AddCSeg({500, 0, 200}, kZ, kY, 100, kPi / 2, true);
}
// Climbing: the arc's plane is tilted about z, so it rises 28 mm per 96 mm along x.
const TVector3d kClimbDir{0.96, 0.28, 0};
const TVector3d kClimbUp{-0.28, 0.96, 0};
void ClimbingArc(TNewPath& p) {
    p.AddCSeg(kOrigin, kClimbDir, kClimbUp, 100, kPi / 2, true);
}
// Straight 100 along +x, left arc of radius 200 through 90°, straight 50 along +z.
constexpr double kChainLength = 150 + 100 * kPi;
void Chain(TNewPath& p) {
    p.AddLSeg(kOrigin, kX, kY, 100, true);
    // The joins are given explicitly: the arc starts where the first straight ends, and (300, 0,
    // 200) is where the arc ends heading along +z.
    p.AddCSeg({100, 0, 0}, kX, kY, 200, kPi / 2, true);
    p.AddLSeg({300, 0, 200}, kZ, kY, 50, true);
}
// Mirrored arcs (one negative sign) run the other way round their circle.
void MirroredByRadius(TNewPath& p) {
    // A 60° arc. LengthAndEndPoint expects it to end at (−100·sin60°, 0, −(100 − 100·cos60°)) =
    // (−86.60, 0, −50), with length 100π/3 from the absolute radius.
    p.AddCSeg(kOrigin, kX, kY, -100, kPi / 3, true);
}
void MirroredByAngle(TNewPath& p) {
    // Negates the angle and clears the forward flag; the tangent test checks that it still moves
    // in its reported direction.
    p.AddCSeg(kOrigin, kX, kY, 100, -kPi / 3, false);
}

using TBuild = void (*)(TNewPath&);

// ---------------------------------------------------------------- position, direction, up

TEST(Path, StateAlongSegmentsAndChains) {
    struct TCase {
        const char* name;
        TBuild build;
        double t;
        TVector3d pos, dir, up;
    };
    // Short alias, so the 45° headings in the table below stay readable.
    const double h = kRoot2Half;
    // Negative t extends the first segment backwards, so −10 gives (0, 0, 5). The "near its end"
    // cases stop 1e-6 short, because at the total length GetPosDirUp returns false. The climbing
    // midpoint is (0.96·70.71, 0.28·70.71, 29.29). The chain's arc midpoint is 45° about (100, 0,
    // 200), that is, (100 + 141.42, 0, 200 − 141.42).
    const TCase cases[] = {
        {"straight at 0", StraightForward, 0, {10, 0, 5}, kX, kY},
        {"straight inside", StraightForward, 30, {40, 0, 5}, kX, kY},
        {"straight just before its end", StraightForward, 99.999, {109.999, 0, 5}, kX, kY},
        {"straight before the start", StraightForward, -10, {0, 0, 5}, kX, kY},
        {"backward straight at 0", StraightBackward, 0, {110, 0, 5}, {-1, 0, 0}, kY},
        {"backward straight inside", StraightBackward, 30, {80, 0, 5}, {-1, 0, 0}, kY},
        {"left arc at 0", LeftArc, 0, kOrigin, kX, kY},
        {"left arc midpoint", LeftArc, kQuarterLength / 2, kQuarterMid, {h, 0, h}, kY},
        {"left arc near its end", LeftArc, kQuarterLength - 1e-6, {100, 0, 100}, kZ, kY},
        {"backward arc at 0", LeftArcBackward, 0, {100, 0, 100}, {0, 0, -1}, kY},
        {"backward arc midpoint", LeftArcBackward, kQuarterLength / 2, kQuarterMid, {-h, 0, -h}, kY},
        {"right arc midpoint", RightArc, kQuarterLength / 2, {70.710678, 0, -29.289322}, {h, 0, -h}, kY},
        {"right arc near its end", RightArc, kQuarterLength - 1e-6, {100, 0, -100}, {0, 0, -1}, kY},
        {"placed arc midpoint", PlacedArc, kQuarterLength / 2, {470.710678, 0, 270.710678}, {-h, 0, h}, kY},
        {"climbing arc midpoint",
         ClimbingArc,
         kQuarterLength / 2,
         {67.882251, 19.798990, 29.289322},
         {0.96 * h, 0.28 * h, h},
         kClimbUp},
        {"climbing arc near its end", ClimbingArc, kQuarterLength - 1e-6, {96, 28, 100}, kZ, kClimbUp},
        {"chain in the first straight", Chain, 50, {50, 0, 0}, kX, kY},
        {"chain where the arc begins", Chain, 100, {100, 0, 0}, kX, kY},
        {"chain in the middle of the arc", Chain, 100 + 50 * kPi, {241.421356, 0, 58.578644}, {h, 0, h}, kY},
        {"chain in the last straight", Chain, 120 + 100 * kPi, {300, 0, 220}, kZ, kY},
    };
    for (const TCase& c : cases) {
        // A fresh path for each case, so segments never accumulate across cases.
        TNewPath path;
        c.build(path);
        TVector3d pos, dir, up;
        // ASSERT, because on failure the outputs were never written and comparing them would be
        // meaningless.
        ASSERT_TRUE(path.GetPosDirUp(c.t, pos, dir, up)) << c.name;
        ExpectPoint(pos, c.pos, c.name);
        ExpectUnitDirection(dir, c.dir, c.name);
        ExpectUnitDirection(up, c.up, c.name);
    }
}

TEST(Path, NoStateAtOrBeyondTheEnd) {
    struct TCase {
        const char* name;
        TBuild build;
        double t;
    };
    const auto empty = [](TNewPath&) {};
    // The valid range excludes the total length itself, so kChainLength already gets no answer;
    // non-finite t and any t on an empty path are refused too.
    const TCase cases[] = {
        {"exactly the total length", Chain, kChainLength},
        {"beyond the end", Chain, kChainLength + 1},
        {"far beyond the end", Chain, 1e300},
        {"NaN", Chain, kNaN},
        {"plus infinity", Chain, kInf},
        {"minus infinity", Chain, -kInf},
        {"empty path at 0", empty, 0},
        {"empty path before the start", empty, -5},
    };
    // Sentinel values show that a false return leaves all three outputs unwritten.
    const TVector3d untouched{7, 7, 7};
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        TVector3d pos = untouched, dir = untouched, up = untouched;
        EXPECT_FALSE(path.GetPosDirUp(c.t, pos, dir, up)) << c.name;
        // A sum of distances is zero only if every vector is exactly the sentinel.
        EXPECT_EQ(Vec3Dist(pos, untouched) + Vec3Dist(dir, untouched) + Vec3Dist(up, untouched), 0) << c.name;
    }
}

// Whatever the signs of radius and angle, the direction reported is the one in
// which the positions move, and consecutive segments join without a gap.
TEST(Path, DirectionIsTheTangentOfTravel) {
    const TBuild builds[] = {StraightForward, StraightBackward, LeftArc,          LeftArcBackward, RightArc,
                             PlacedArc,       ClimbingArc,      MirroredByRadius, MirroredByAngle, Chain};
    // Finite-difference half-width: before and after lie kStep on either side of t.
    constexpr double kStep = 1e-3;
    for (std::size_t b = 0; b < std::size(builds); ++b) {
        TNewPath path;
        builds[b](path);
        const double length = path.GetLength();
        ASSERT_GT(length, 0) << "path " << b;
        // t starts at kStep and stays below length − kStep, so t − kStep ≥ 0 and t + kStep <
        // length, where queries still answer; the stride length/97 gives about 97 samples per
        // path.
        for (double t = kStep; t < length - kStep; t += length / 97) {
            TVector3d before, here, after, dir, up, unused;
            // The neighbours' direction and up are discarded into one shared scratch vector.
            ASSERT_TRUE(path.GetPosDirUp(t - kStep, before, unused, unused));
            ASSERT_TRUE(path.GetPosDirUp(t, here, dir, up));
            ASSERT_TRUE(path.GetPosDirUp(t + kStep, after, unused, unused));
            // A gap of 2·kStep shows the parameter advances one unit per unit of distance, and
            // also shows no jump at the chain's joins. On a radius-100 arc, the chord of 2e-3
            // differs from the arc by far less than 1e-6.
            EXPECT_NEAR(Vec3Dist(before, after), 2 * kStep, 1e-6) << "path " << b << " at " << t;
            // The central difference approximates the true tangent, so the reported direction must
            // match it, whichever sign the radius and angle carry.
            ExpectUnitDirection(dir, Vec3Normalize(Vec3Sub(after, before)), "tangent");
            // Up must stay perpendicular to travel on every sample path.
            EXPECT_NEAR(Vec3Dot(dir, up), 0, 1e-9) << "path " << b << " at " << t;
        }
    }
}

// ---------------------------------------------------------------- length and end point

TEST(Path, LengthAndEndPoint) {
    struct TCase {
        const char* name;
        TBuild build;
        double length;
        TVector3d end;
    };
    // A zero-angle arc has length 0 and ends at its own start. A single AddPoint makes no segment,
    // yet the end point is that point.
    const TCase cases[] = {
        {"empty", [](TNewPath&) {}, 0, kOrigin},
        {"straight", StraightForward, 100, {110, 0, 5}},
        {"backward straight", StraightBackward, 100, {10, 0, 5}},
        {"left arc", LeftArc, kQuarterLength, {100, 0, 100}},
        {"backward arc", LeftArcBackward, kQuarterLength, kOrigin},
        {"right arc", RightArc, kQuarterLength, {100, 0, -100}},
        {"mirrored by radius", MirroredByRadius, 100 * kPi / 3, {-86.602540, 0, -50}},
        {"chain", Chain, kChainLength, {300, 0, 250}},
        {"zero angle",
         [](TNewPath& p) {
             p.AddCSeg({1, 2, 3}, kX, kY, 100, 0, true);
         },
         0,
         {1, 2, 3}},
        {"only a first point",
         [](TNewPath& p) {
             p.AddPoint({4, 5, 6});
         },
         0,
         {4, 5, 6}},
    };
    // The empty case expects length 0 and the origin as its end point.
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        EXPECT_NEAR(path.GetLength(), c.length, 1e-9) << c.name;
        ExpectPoint(path.GetEndPoint(), c.end, c.name);
    }
}

// ---------------------------------------------------------------- polylines

TEST(Path, AddPointBuildsAPolylineOfUniqueCorners) {
    TNewPath path;
    // The first point only starts the polyline, so the count stays 0.
    path.AddPoint({0, 0, 0});
    EXPECT_EQ(path.GetCount(), 0);
    // The 30-40 leg is a 3-4-5 triangle, so this segment has length 50. The NaN point is dropped,
    // and the last point adds 10 along z, giving 60 in all.
    path.AddPoint({30, 40, 0});
    path.AddPoint({30, 40, 0});  // same point again: no segment
    path.AddPoint({kNaN, 0, 0});
    path.AddPoint({30, 40, 10});

    ASSERT_EQ(path.GetCount(), 2);
    const TNewPath::Entry* first = path.GetSegment(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->typ, TNewPath::Entry::kStraight);
    ExpectPoint(first->pos, kOrigin, "first start");
    // (30, 40, 0)/50.
    ExpectUnitDirection(first->dir, {0.6, 0.8, 0}, "first dir");
    ExpectUnitDirection(first->up, kY, "first up");
    EXPECT_DOUBLE_EQ(first->len, 50);
    EXPECT_TRUE(first->sp0);
    EXPECT_DOUBLE_EQ(path.GetLength(), 60);

    const TVector3d corners[] = {{0, 0, 0}, {30, 40, 0}, {30, 40, 10}};
    // The corners are counted, not the segments: 2 segments give 3 corners.
    ASSERT_EQ(path.GetNofLSegPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        ExpectPoint(path.GetLSegPoint(i), corners[i], "corner");
    }
    // Indices outside the corners stay at the nearest end.
    ExpectPoint(path.GetLSegPoint(-1), corners[0], "index -1");
    ExpectPoint(path.GetLSegPoint(1000), corners[2], "index 1000");
}

TEST(Path, PolylineCornersOfEmptyPaths) {
    TNewPath path;
    // With nothing added, one corner is still reported: the origin.
    EXPECT_EQ(path.GetNofLSegPoints(), 1);
    ExpectPoint(path.GetLSegPoint(0), kOrigin, "nothing remembered");
    path.AddPoint({kNaN, 1, 2});  // not remembered as the first point
    path.AddPoint({1, 2, 3});
    ExpectPoint(path.GetLSegPoint(0), {1, 2, 3}, "remembered first point");
    // A remembered first point alone creates no segment, so index 0 has no entry.
    EXPECT_EQ(path.GetSegment(0), nullptr);
}

// ---------------------------------------------------------------- nearest point

TEST(Path, NearestDistIsAPathParameter) {
    struct TCase {
        const char* name;
        TBuild build;
        TVector3d point;
        double expected;
    };
    // The results are path parameters, so the backward straight maps x = 40 to 100 − 40 = 60.
    const auto straight = [](TNewPath& p) { p.AddLSeg(kOrigin, kX, kY, 100, true); };
    const auto straightBack = [](TNewPath& p) { p.AddLSeg(kOrigin, kX, kY, 100, false); };
    const auto arcBack = [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, kPi / 2, false); };
    // Points of the quarter circle about (0, 0, 100) at an angle, at a distance from the centre.
    const auto onQuarter = [](double deg, double r) {
        const double a = deg * kPi / 180;
        return TVector3d{r * std::sin(a), 0, 100 - r * std::cos(a)};
    };
    // About 1.745 parameter units per degree.
    const double degLength = 100 * kPi / 180;  // 1° of the radius-100 arc
    // Straights project onto their infinite line, so answers beyond 100 or below 0 occur. On arcs
    // the answer snaps to the nearest whole-degree sample: 45.4° gives 45°, 45.6° gives 46°. The
    // chain point (310, 0, 230) projects onto x = 300 at z = 230, which is 30 into the last
    // straight: 100 + 100π + 30. Empty paths and non-finite points give 0.
    const TCase cases[] = {
        {"beside a straight", straight, {40, 3, 7}, 40},
        {"beside the extension beyond the end", straight, {130, 0, -3}, 130},
        {"beside the extension before the start", straight, {-20, 5, 0}, -20},
        {"beside a backward straight", straightBack, {40, 0, 7}, 60},
        {"outside the arc at 45°", LeftArc, onQuarter(45, 120), 45 * degLength},
        {"on the arc at 45.4°: the whole degree below", LeftArc, onQuarter(45.4, 100), 45 * degLength},
        {"on the arc at 45.6°: the whole degree above", LeftArc, onQuarter(45.6, 100), 46 * degLength},
        {"backward arc at 30°", arcBack, onQuarter(30, 90), 60 * degLength},
        {"right arc at 30°", RightArc, {50, 0, -(100 - 100 * std::cos(kPi / 6))}, 30 * degLength},
        {"chain: the last straight is nearest", Chain, {310, 0, 230}, 130 + 100 * kPi},
        {"chain: the arc is nearest", Chain, {241.421356, 0, 58.578644}, 100 + 45 * 200 * kPi / 180},
        // A segment without length offers its point, not the line of its arbitrary direction.
        {"zero-length segment",
         [](TNewPath& p) {
             p.AddLSeg(kOrigin, kX, kY, 0, true);
             p.AddLSeg(kOrigin, kZ, kY, 100, true);
         },
         {80, 0, 5},
         5},
        // Both lines pass 100 away: the earlier candidate stays.
        {"equally near: the first wins",
         [](TNewPath& p) {
             // From (0, 0, 100) both lines lie exactly 100 away, so only the tie rule picks the
             // first.
             p.AddLSeg(kOrigin, kX, kY, 100, true);
             p.AddLSeg({100, 0, 0}, kZ, kY, 100, true);
         },
         {0, 0, 100},
         0},
        {"empty path", [](TNewPath&) {}, {1, 2, 3}, 0},
        {"NaN point", Chain, {kNaN, 0, 0}, 0},
        {"infinite point", Chain, {kInf, 0, 0}, 0},
    };
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        EXPECT_NEAR(path.GetNearestDist(c.point), c.expected, kMm) << c.name;
    }
}

// ---------------------------------------------------------------- quality points

TEST(Path, QualityPointsInTravelOrder) {
    struct TCase {
        const char* name;
        TBuild build;
        double delta;
        std::vector<TVector3d> points;
    };
    // Quality-point steps are angles in radians.
    const auto deg = [](double d) { return d * kPi / 180; };
    // Point of the radius-100 arc at the origin at a local angle in degrees.
    const auto at = [deg](double d) {
        return TVector3d{100 * std::sin(deg(d)), 0, 100 - 100 * std::cos(deg(d))};
    };
    // With a step of 30°, an 80° arc gives 0, 30, 60 and then the end at 80: a shorter final step,
    // not an overshoot. Backward, the samples run 80, 50, 20, 0.
    const auto arc80 = [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, 80 * kPi / 180, true); };
    const auto arc80Back = [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, 80 * kPi / 180, false); };
    // The last sample lies 0.05 mm before the end: the end is left out.
    const auto endTooClose = [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, 0.1, true); };
    const TCase cases[] = {
        {"two straights",
         [](TNewPath& p) {
             // The second straight runs backward from (110, 0, 5) to (110, 0, −15). The shared
             // join appears once, and straights give only their ends, whatever the step.
             StraightForward(p);
             p.AddLSeg({110, 0, -15}, kZ, kY, 20, false);
         },
         deg(1),
         {{10, 0, 5}, {110, 0, 5}, {110, 0, -15}}},
        {"quarter arc", LeftArc, deg(45), {kOrigin, kQuarterMid, {100, 0, 100}}},
        {"80° arc", arc80, deg(30), {at(0), at(30), at(60), at(80)}},
        {"80° arc backward", arc80Back, deg(30), {at(80), at(50), at(20), at(0)}},
        {"right arc", RightArc, deg(45), {kOrigin, {70.710678, 0, -29.289322}, {100, 0, -100}}},
        {"end within 0.1 mm", endTooClose, 0.0995, {kOrigin, {9.933590, 0, 0.494604}}},
        {"end 0.15 mm away",
         endTooClose,
         0.0985,
         {kOrigin, {9.834080, 0, 0.484720}, {9.983342, 0, 0.499583}}},
        {"arc of zero angle between straights",
         [](TNewPath& p) {
             p.AddLSeg(kOrigin, kX, kY, 10, true);
             p.AddCSeg({10, 0, 0}, kX, kY, 100, 0, true);
             // The zero-angle arc between the straights contributes no extra point.
             p.AddLSeg({10, 0, 0}, kX, kY, 10, true);
         },
         deg(1),
         {kOrigin, {10, 0, 0}, {20, 0, 0}}},
        {"empty path", [](TNewPath&) {}, deg(1), {}},
    };
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        // The count comes first, so a caller can size the array; the fill must return the same
        // number.
        const int n = path.GetNofQualityPoints(c.delta);
        ASSERT_EQ(n, static_cast<int>(c.points.size())) << c.name;
        // One spare slot with a −1 sentinel catches any write past n.
        std::vector<TVector3d> points(c.points.size() + 1, TVector3d{-1, -1, -1});
        EXPECT_EQ(path.GetQualityPoints(points, c.delta), n) << c.name;
        for (int i = 0; i < n; ++i) {
            ExpectPoint(points[static_cast<std::size_t>(i)], c.points[static_cast<std::size_t>(i)], c.name);
        }
        ExpectPoint(points.back(), {-1, -1, -1}, "nothing written past the count");
    }
}

TEST(Path, QualityPointCountsStayBounded) {
    struct TCase {
        const char* name;
        double arc;
        double delta;
        int maxCount;
    };
    // At most one turn is sampled, with steps no finer than 1e-4 rad.
    const int finest = static_cast<int>(2 * kPi / 1e-4) + 2;
    // A zero, negative, NaN or tiny step falls back to the finest step. An infinite step gives
    // only the start and end. −720° and 1e300 are sampled over at most one turn: 360 + 2 = 362 at
    // 1°.
    const TCase cases[] = {
        {"zero step", kPi / 2, 0, finest},          {"negative step", kPi / 2, -1, finest},
        {"NaN step", kPi / 2, kNaN, finest},        {"tiny step", kPi / 2, 1e-300, finest},
        {"infinite step", kPi / 2, kInf, 2},        {"two turns backwards (-720°)", -4 * kPi, kPi / 180, 362},
        {"an absurd angle", 1e300, kPi / 180, 362},
    };
    for (const TCase& c : cases) {
        TNewPath path;
        path.AddCSeg(kOrigin, kX, kY, 100, c.arc, true);
        const int n = path.GetNofQualityPoints(c.delta);
        // Start and end are always sampled.
        EXPECT_GE(n, 2) << c.name;
        EXPECT_LE(n, c.maxCount) << c.name;
        std::vector<TVector3d> points(static_cast<std::size_t>(n));
        EXPECT_EQ(path.GetQualityPoints(points, c.delta), n) << c.name;
        for (const TVector3d& p : points) {
            // Every sample lies on the circle about (0, 0, 100).
            ASSERT_NEAR(Vec3Dist(p, {0, 0, 100}), 100, kMm) << c.name;
        }
    }
}

// Filling writes no more points than the array holds, returns how many it wrote, and writes the
// same prefix as a full fill.
TEST(Path, QualityPointsFillOnlyTheArrayGiven) {
    TNewPath path;
    Chain(path);
    const int n = path.GetNofQualityPoints(kPi / 180);
    std::vector<TVector3d> all(static_cast<std::size_t>(n));
    ASSERT_EQ(path.GetQualityPoints(all, kPi / 180), n);
    std::vector<TVector3d> few(3);
    EXPECT_EQ(path.GetQualityPoints(few, kPi / 180), 3);
    for (std::size_t i = 0; i < few.size(); ++i) {
        ExpectPoint(few[i], all[i], "prefix");
    }
    // An empty array receives nothing and returns 0.
    EXPECT_EQ(path.GetQualityPoints({}, kPi / 180), 0);
}

// ---------------------------------------------------------------- damaged input

TEST(Path, SegmentsWithNonFiniteValuesAreLeftOut) {
    struct TCase {
        const char* name;
        TBuild build;
    };
    const TCase cases[] = {
        {"NaN position",
         [](TNewPath& p) {
             p.AddLSeg({kNaN, 0, 0}, kX, kY, 10, true);
         }},
        {"infinite direction",
         [](TNewPath& p) {
             p.AddLSeg(kOrigin, {kInf, 0, 0}, kY, 10, true);
         }},
        {"NaN up",
         [](TNewPath& p) {
             p.AddCSeg(kOrigin, kX, {0, kNaN, 0}, 100, 1, true);
         }},
        {"NaN length", [](TNewPath& p) { p.AddLSeg(kOrigin, kX, kY, kNaN, true); }},
        {"infinite length", [](TNewPath& p) { p.AddLSeg(kOrigin, kX, kY, -kInf, true); }},
        {"NaN radius", [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, kNaN, 1, true); }},
        {"infinite angle", [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, kInf, true); }},
        {"arc length overflows", [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 1e300, 1e10, true); }},
        {"point at infinity",
         [](TNewPath& p) {
             // The two points are 2e308 apart, beyond the largest double, so the segment length
             // would be infinite.
             p.AddPoint({-1e308, 0, 0});
             p.AddPoint({1e308, 0, 0});
         }},
    };
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        EXPECT_EQ(path.GetCount(), 0) << c.name;
        EXPECT_EQ(path.GetLength(), 0) << c.name;
        TVector3d pos, dir, up;
        EXPECT_FALSE(path.GetPosDirUp(0, pos, dir, up)) << c.name;
    }

    // A segment that would make the total infinite is left out; the path keeps the rest.
    TNewPath path;
    path.AddLSeg(kOrigin, kX, kY, 1e308, true);
    path.AddLSeg(kOrigin, kX, kY, 1e308, true);
    EXPECT_EQ(path.GetCount(), 1);
    EXPECT_EQ(path.GetLength(), 1e308);
}

TEST(Path, AbsurdFiniteSegmentsGiveBoundedAnswers) {
    struct TCase {
        const char* name;
        TBuild build;
        double t;
        TVector3d pos;
        double nearest;  // of pos, sampled at whole degrees
    };
    const TCase cases[] = {
        // A radius of 1e300 is a straight line for every practical distance; an
        // arc below 1° offers only its start to the nearest-point search.
        {"huge radius", [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 1e300, 1e-3, true); }, 5, {5, 0, 0}, 0},
        // -720°: twice round the circle about (0, 0, 100), starting along -x.
        {"two turns backwards",
         [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, -4 * kPi, true); },
         300 * kPi,
         {0, 0, 200},
         100 * kPi},
        {"an absurd angle",
         [](TNewPath& p) { p.AddCSeg(kOrigin, kX, kY, 100, 1e300, true); },
         100 * kPi,
         {0, 0, 200},
         100 * kPi},
    };
    for (const TCase& c : cases) {
        TNewPath path;
        c.build(path);
        // The absurd segments are kept, unlike the non-finite ones, yet their length is asserted
        // finite.
        ASSERT_EQ(path.GetCount(), 1) << c.name;
        ASSERT_TRUE(std::isfinite(path.GetLength())) << c.name;
        TVector3d pos, dir, up;
        ASSERT_TRUE(path.GetPosDirUp(c.t, pos, dir, up)) << c.name;
        ExpectPoint(pos, c.pos, c.name);
        EXPECT_NEAR(path.GetNearestDist(c.pos), c.nearest, kMm) << c.name;
    }
}

TEST(Path, SegmentsWithoutLengthHoldNoPosition) {
    TNewPath path;
    // Zero length, zero radius and zero angle each give a segment that is counted but adds no
    // length.
    path.AddLSeg({1, 2, 3}, kX, kY, 0, true);
    path.AddCSeg({1, 2, 3}, kX, kY, 0, kPi, true);
    path.AddCSeg({1, 2, 3}, kX, kY, 100, 0, false);
    EXPECT_EQ(path.GetCount(), 3);
    EXPECT_EQ(path.GetLength(), 0);
    TVector3d pos, dir, up;
    // With total length 0, not even t = 0 or the backward extension has a position.
    EXPECT_FALSE(path.GetPosDirUp(0, pos, dir, up));
    EXPECT_FALSE(path.GetPosDirUp(-1, pos, dir, up));
    // No segment offers a position, so the nearest search falls back to 0.
    EXPECT_EQ(path.GetNearestDist({50, 0, 0}), 0);
    ExpectPoint(path.GetEndPoint(), {1, 2, 3}, "end");

    // Before the start, a path goes back along its first segment with a length.
    path.AddLSeg({1, 2, 3}, kZ, kY, 10, true);
    ASSERT_TRUE(path.GetPosDirUp(-1, pos, dir, up));
    ExpectPoint(pos, {1, 2, 2}, "before the start");
    ExpectUnitDirection(dir, kZ, "before the start");
}

// ---------------------------------------------------------------- cost

TEST(Path, QueriesDoNotAllocate) {
    // Thousands of straight and curved segments, as a long route of a plan has.
    TNewPath path;
    for (int i = 0; i < 2000; ++i) {
        // Each segment starts at the current end point, so the chain stays joined; the arc's
        // forward flag alternates between iterations.
        path.AddLSeg(path.GetEndPoint(), kX, kY, 50, true);
        path.AddCSeg(path.GetEndPoint(), kX, kY, 400, kPi / 180, (i % 2) == 0);
    }
    ASSERT_EQ(path.GetCount(), 4000);
    // The buffer is allocated before the allocation count is taken, so its allocation is not
    // counted.
    std::vector<TVector3d> points(static_cast<std::size_t>(path.GetNofQualityPoints(kPi / 180)));
    // volatile keeps the compiler from dropping the query calls whose results are otherwise
    // unused.
    volatile double sink = 0;

    // Only allocations made between here and the final check are counted.
    const long before = AllocationCount();
    TVector3d pos, dir, up;
    // A 37.5 stride spreads queries over segments all along the 4000-segment path.
    for (double t = 0; t < path.GetLength(); t += 37.5) {
        if (path.GetPosDirUp(t, pos, dir, up)) {
            sink = sink + pos.x + dir.z + up.y;
        }
    }
    sink = sink + path.GetNearestDist({5000, 10, 300}) + path.GetNearestDist({kNaN, 0, 0});
    sink = sink + path.GetLength() + path.GetEndPoint().x + path.GetLSegPoint(17).z;
    sink = sink + path.GetNofLSegPoints() + path.GetNofQualityPoints(kPi / 180);
    sink = sink + path.GetQualityPoints(points, kPi / 180);
    // Every query above, including the NaN nearest-point search and filling the quality points,
    // must leave the allocation count unchanged.
    EXPECT_EQ(AllocationCount() - before, 0);
    // Also checks that the accumulated results are really used; the x positions are positive along
    // the route, so the sum is expected to exceed 0.
    EXPECT_GT(sink, 0);
}

}  // namespace
