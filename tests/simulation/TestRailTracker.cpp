/*
 * Drives TRailTracker over the hand-laid plans of TrackFixture.h and compares where it ends with
 * positions worked out on paper. The parameterised runs each set the tracker on a piece and give
 * it a speed. They then take whole one-second steps and check the final piece, position, readiness
 * and stop reason. The separate tests cover turning about, the zero-speed rule, long steps with
 * entry reports, a missing neighbour and a route the piece lacks.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "URailTracker.h"

// The tracker is driven over small hand-laid plans; every expected position
// was worked out on paper from the piece geometry in TrackFixture.h.

namespace {

// Tolerance in millimetres for position comparisons.
constexpr double kMm = 0.01;

// Straight 1, then a left switch 2 whose straight leg joins straight 3 and
// whose curved leg joins straight 4 (placed at the curved leg's end).
std::string SwitchPlan(const std::string& setting) {
    // An empty setting writes no attribute at all, so the switch's default route is exercised.
    const std::string extra = setting.empty() ? "" : " setting=\"" + setting + "\"";
    // Switch 2 starts at x 188. Its straight leg ends at 376, where straight 3 starts. Its curved
    // leg ends at 188 + 180 = 368, z 48.2309, where straight 4 starts facing 30 degrees.
    return PlanOf(Piece("1", "G1", "0,0,0", "1,0,0", "a= b=2") +
                  Piece("2", "W1", "188,0,0", "1,0,0", "a=1 b=3 c=4", extra) +
                  Piece("3", "G1", "376,0,0", "1,0,0", "a=2 b=") +
                  Piece("4", "G1", "368,0,48.2309", "0.866025,0,0.5", "a=2 b="));
}

// Straight 1, then straight 2 rising at 10 in 188 (its up tilted with it).
std::string GradientPlan() {
    // 10 in 188 gives a length of 188.2658, so the unit direction is (188, 10) / 188.2658 =
    // (0.998588, 0.053116). The up vector is that direction turned a quarter turn.
    return PlanOf(Piece("1", "G1", "0,0,0", "1,0,0", "a= b=2") +
                  Piece("2", "G1", "188,0,0", "0.998588,0.053116,0", "a=1 b=", "", "-0.053116,0.998588,0"));
}

// Straight 1 followed by the 30 degree curve 2.
std::string CurvePlan() {
    return PlanOf(Piece("1", "G1", "0,0,0", "1,0,0", "a= b=2") +
                  Piece("2", "R1", "188,0,0", "1,0,0", "a=1 b="));
}

// One run: plan, start piece and route, speed in mm per second, number of one-second steps, and
// the expected end. stopReason is empty while the tracker is still ready.
struct TTrackerRun {
    const char* what;
    std::string plan;
    const char* startPiece;
    const char* from;
    const char* to;
    double speed;
    int ticks;
    const char* endPiece;
    TVector3d endPos;
    bool ready;
    const char* stopReason;
};

class RailTrackerRuns : public TrackFixture, public ::testing::WithParamInterface<TTrackerRun> {};

// speed × ticks is the distance run, e.g. 30 × 3 = 90 within the 188 mm first piece.
TEST_P(RailTrackerRuns, EndsWhereWorkedOutByHand) {
    const TTrackerRun& run = GetParam();
    TElementTree plan = ReadTree(run.plan);
    ASSERT_NE(plan, nullptr);
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, run.startPiece), run.from, run.to);
    ASSERT_TRUE(tracker.IsReady());
    tracker.SetSpeed(run.speed);
    for (int i = 0; i < run.ticks; ++i) tracker.TimeStep(1.0);
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    ASSERT_NE(tracker.CurrentRail(), nullptr);
    EXPECT_EQ(tracker.CurrentRail()->name, run.endPiece);
    EXPECT_NEAR(p.x, run.endPos.x, kMm);
    EXPECT_NEAR(p.y, run.endPos.y, kMm);
    EXPECT_NEAR(p.z, run.endPos.z, kMm);
    EXPECT_EQ(tracker.IsReady(), run.ready);
    EXPECT_EQ(tracker.StopReason(), run.stopReason);
}

// Into the curve: 300 − 188 = 112 mm of arc on radius 360 is 0.3111 rad, giving x = 188 + 360 sin
// = 298.202 and z = 360 (1 − cos) = 17.282. Diverging: the 212 mm on the switch spends 188.496 on
// the arc, and the remaining 23.504 along (0.866, 0.5) from (368, 48.2309) ends at (388.355,
// 59.983).
INSTANTIATE_TEST_SUITE_P(
    Plans, RailTrackerRuns,
    ::testing::Values(
        TTrackerRun{
            "within the first piece", ThreeStraights(), "1", "a", "b", 30, 3, "1", {90, 0, 0}, true, ""},
        TTrackerRun{"across one joint", ThreeStraights(), "1", "a", "b", 50, 5, "2", {250, 0, 0}, true, ""},
        TTrackerRun{
            "backwards from b to a", ThreeStraights(), "3", "b", "a", 100, 3, "2", {264, 0, 0}, true, ""},
        TTrackerRun{"stops at the open end",
                    ThreeStraights(),
                    "1",
                    "a",
                    "b",
                    100,
                    7,
                    "3",
                    {564, 0, 0},
                    false,
                    "end of track"},
        TTrackerRun{"into a curve", CurvePlan(), "1", "a", "b", 100, 3, "2", {298.202, 0, 17.282}, true, ""},
        TTrackerRun{
            "switch set straight", SwitchPlan("gerade"), "1", "a", "b", 100, 4, "3", {400, 0, 0}, true, ""},
        TTrackerRun{"switch set diverging",
                    SwitchPlan("abzweig"),
                    "1",
                    "a",
                    "b",
                    100,
                    4,
                    "4",
                    {388.355, 0, 59.983},
                    true,
                    ""},
        TTrackerRun{"switch without setting takes its first route",
                    SwitchPlan(""),
                    "1",
                    "a",
                    "b",
                    100,
                    4,
                    "3",
                    {400, 0, 0},
                    true,
                    ""},
        TTrackerRun{"trailing through a switch set against",
                    SwitchPlan("abzweig"),
                    "3",
                    "b",
                    "a",
                    100,
                    4,
                    "1",
                    {164, 0, 0},
                    true,
                    ""},
        TTrackerRun{
            "up a gradient", GradientPlan(), "1", "a", "b", 100, 3, "2", {299.842, 5.949, 0}, true, ""}),
    [](const ::testing::TestParamInfo<TTrackerRun>& param) {
        // gtest allows only letters, digits and underscores in parameter names, so every other
        // character of the description becomes '_'.
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

using RailTracker = TrackFixture;

// After 5 × 50 = 250 mm, the negative speed turns the tracker where it stands. 4 × 50 back reaches
// 50 on piece 1, and the next 200 mm are cut off at the open end x 0.
TEST_F(RailTracker, TurnsAboutWhereItStandsAndStopsAtTheOtherEnd) {
    TElementTree plan = ReadTree(ThreeStraights());
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, "1"), "a", "b");
    tracker.SetSpeed(50);
    for (int i = 0; i < 5; ++i) tracker.TimeStep(1.0);  // x = 250 on piece 2
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    EXPECT_NEAR(d.x, 1, kMm);
    tracker.SetSpeed(-50);
    EXPECT_EQ(tracker.FromC(), "b");
    EXPECT_EQ(tracker.ToC(), "a");
    tracker.GetPosDir(p, d, u);
    EXPECT_NEAR(p.x, 250, kMm);
    EXPECT_NEAR(d.x, -1, kMm);
    for (int i = 0; i < 4; ++i) tracker.TimeStep(1.0);
    tracker.GetPosDir(p, d, u);
    EXPECT_EQ(tracker.CurrentRail()->name, "1");
    EXPECT_NEAR(p.x, 50, kMm);
    for (int i = 0; i < 4; ++i) tracker.TimeStep(1.0);
    tracker.GetPosDir(p, d, u);
    EXPECT_FALSE(tracker.IsReady());
    EXPECT_NEAR(p.x, 0, kMm);
}

// From standing, a negative speed turns the tracker, while a further negative speed does not.
// Turning never moves it off 300.
TEST_F(RailTracker, OnlyAChangeOfSignTurnsAboutAndZeroCountsAsForwards) {
    TElementTree plan = ReadTree(ThreeStraights());
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, "2"), "a", "b", {300, 0, 0});
    tracker.SetSpeed(0);
    EXPECT_EQ(tracker.FromC(), "a");
    tracker.SetSpeed(20);
    EXPECT_EQ(tracker.FromC(), "a");
    tracker.SetSpeed(0);
    tracker.SetSpeed(-20);
    EXPECT_EQ(tracker.FromC(), "b");
    tracker.SetSpeed(-40);
    EXPECT_EQ(tracker.FromC(), "b");
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    EXPECT_NEAR(p.x, 300, kMm);
}

// One step of 400 mm from x 0 crosses the joints at 188 and 376 and must report entering piece 3
// once. A second, shorter step leaves that one entry unchanged.
TEST_F(RailTracker, ALongStepCrossesEveryPieceAndReportsEachEntryIntoTheWatchedOne) {
    // A ring of four straights would need curves; instead the watched piece is
    // entered once on the way and a long step crosses two joints at once.
    TElementTree plan = ReadTree(ThreeStraights());
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, "1"), "a", "b");
    std::vector<std::string> entered;
    tracker.SetReportEnterRail(Named(plan, "3"), [&] { entered.push_back(tracker.CurrentRail()->name); });
    tracker.SetSpeed(400);
    tracker.TimeStep(1.0);
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    EXPECT_EQ(entered, std::vector<std::string>{"3"});
    EXPECT_EQ(tracker.CurrentRail()->name, "3");
    EXPECT_NEAR(p.x, 400, kMm);
    tracker.SetReportEnterRail(nullptr, nullptr);
    tracker.TimeStep(0.1);
    EXPECT_EQ(entered.size(), 1u);
}

// Piece 1's "b" names "9", which is not in the plan, so the 300 mm step stops at the joint, x 188.
TEST_F(RailTracker, ANeighbourMissingFromThePlanStopsTheTrackerAtTheJoint) {
    TElementTree plan = ReadTree(
        PlanOf(Piece("1", "G1", "0,0,0", "1,0,0", "a= b=9") + Piece("2", "G1", "188,0,0", "1,0,0", "a=1")));
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, "1"), "a", "b");
    tracker.SetSpeed(100);
    tracker.TimeStep(3);
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    EXPECT_FALSE(tracker.IsReady());
    EXPECT_EQ(tracker.StopReason(), "no neighbour");
    EXPECT_NEAR(p.x, 188, kMm);
}

// G1 has no "c", so the tracker stays not ready and TimeStep does not move it from the origin,
// where it faces +x.
TEST_F(RailTracker, APieceWithoutThatRouteLeavesTheTrackerNotReadyAtTheOrigin) {
    TElementTree plan = ReadTree(ThreeStraights());
    TRailTracker tracker;
    tracker.currentPlan = plan.get();
    tracker.SetOnRail(Named(plan, "1"), "a", "c");
    EXPECT_FALSE(tracker.IsReady());
    tracker.TimeStep(1);
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    EXPECT_FALSE(tracker.IsReady());
    EXPECT_NEAR(p.x, 0, kMm);
    EXPECT_NEAR(d.x, 1, kMm);
}

}  // namespace
