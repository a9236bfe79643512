#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ChainTestSupport.h"
#include "UDefaultI3d.h"
#include "UHelix.h"
#include "UPlanEditor.h"
#include "UPlanTexts.h"

// Helices of the test catalogue's curve "R1" (radius 360 mm, 30 degrees):
// 12 pieces a turn, 180 mm of gradient length (360 × sin 30°) and
// 188.496 mm of track (360 × π / 6) each. Figures worked out by hand.

namespace {

TElement* Piece(const TElement* module, const char* name) {
    TElement* found = nullptr;
    return module->FindElement(name, found) ? found : nullptr;
}

struct THelixCase {
    const char* name;
    const char* piece;
    bool left;
    double turns;
    double rise;
    double deck;
    double minClearance;
    int code;
    int pieces;
    double perMille;
    double trackPerMille;
    double risePerTurn;
    bool overlaps;
    double clearance;
};

// Test names show the case's name, not its bytes.
void PrintTo(const THelixCase& c, std::ostream* os) {
    *os << c.name;
}

class HelixFiguresTest : public ChainTest, public ::testing::WithParamInterface<THelixCase> {};

TEST_P(HelixFiguresTest, MatchTheHandWorkedFigures) {
    const THelixCase& c = GetParam();
    THelixParameters p;
    p.curve = Piece(module.get(), c.piece);
    p.left = c.left;
    p.turns = c.turns;
    p.rise = c.rise;
    p.deck = c.deck;
    p.minClearance = c.minClearance;
    const THelixFigures f = HelixFigures(p);
    ASSERT_EQ(f.code, c.code);
    EXPECT_EQ(HelixRefusalText(f, p).empty(), c.code == kHelixOk);
    if (c.pieces == 0) {
        return;
    }
    EXPECT_NEAR(f.curve.radius, 360, 1e-6);
    EXPECT_NEAR(f.curve.gradientLength, 180, 1e-6);
    EXPECT_EQ(f.pieces, c.pieces);
    EXPECT_NEAR(f.perMille, c.perMille, 1e-3);
    EXPECT_NEAR(f.trackPerMille, c.trackPerMille, 1e-3);
    EXPECT_NEAR(f.risePerTurn, c.risePerTurn, 1e-6);
    EXPECT_EQ(f.overlaps, c.overlaps);
    if (c.overlaps) {
        EXPECT_NEAR(f.clearance, c.clearance, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Curves, HelixFiguresTest,
    ::testing::Values(
        // 24 pieces, 4320 mm: 172.8 / 4320 = 40 per mille; 4523.89 mm of track.
        THelixCase{"TwoTurnsUp", "R1", true, 2, 172.8, 12, 65, kHelixOk, 24, 40, 38.197, 86.4, true, 74.4},
        // 18 pieces, 3240 mm, down 120: 80 a turn.
        THelixCase{"OneAndAHalfDownClockwise", "R1", false, 1.5, -120, 12, 65, kHelixOk, 18, -37.037, -35.368,
                   80, true, 68},
        // 1.04 turns are 12.48 pieces: 12 whole pieces, exactly one turn.
        THelixCase{"TurnsRoundedToWholePieces", "R1", true, 1.04, 90, 10, 65, kHelixOk, 12, 41.667, 39.789,
                   90, true, 80},
        // Half a turn never reaches over itself: no clearance to keep.
        THelixCase{"HalfATurn", "R1", true, 0.5, 30, 12, 65, kHelixOk, 6, 27.778, 26.526, 60, false, 0},
        // 50 mm a turn less a 12 mm deck leaves 38 mm: the turns collide.
        // 77 mm a turn keep exactly the 65 mm asked under a 12 mm deck.
        THelixCase{"ExactlyTheClearance", "R1", true, 2, 154, 12, 65, kHelixOk, 24, 35.648, 34.042, 77, true,
                   65},
        THelixCase{"TurnsTooClose", "R1", true, 2, 100, 12, 65, kHelixCollides, 0, 0, 0, 0, true, 0},
        THelixCase{"Straight", "G1", true, 2, 172.8, 12, 65, kHelixNoCurve, 0, 0, 0, 0, false, 0},
        THelixCase{"Switch", "W1", true, 2, 172.8, 12, 65, kHelixNoCurve, 0, 0, 0, 0, false, 0},
        THelixCase{"SteeperThanTheRun", "R1", true, 1, 5000, 12, 65, kHelixTooSteep, 0, 0, 0, 0, false, 0},
        THelixCase{"NoTurns", "R1", true, 0, 100, 12, 65, kHelixBadNumber, 0, 0, 0, 0, false, 0},
        THelixCase{"NegativeDeck", "R1", true, 2, 172.8, -1, 65, kHelixBadNumber, 0, 0, 0, 0, false, 0},
        THelixCase{"TooManyPieces", "R1", true, 1000, 1e5, 12, 65, kHelixTooLong, 0, 0, 0, 0, false, 0}),
    [](const ::testing::TestParamInfo<THelixCase>& p) { return std::string(p.param.name); });

TEST_F(ChainTest, HelixClimbsRoundItsCircleAndStaysJoined) {
    THelixParameters p;
    p.curve = Piece(module.get(), "R1");
    p.turns = 2;
    p.rise = 172.8;
    const TChainConnector start{true, {100, 10, 50}, {1, 0, 0}, {0, 1, 0}};
    TGradientChain chain(BuildHelix(p, start), "a", "b");
    ASSERT_EQ(chain.Count(), 24);
    EXPECT_LT(Vec3Dist(chain.Joint(0).pos, start.pos), 1e-9);
    // Turning anticlockwise from +x the circle's centre lies 360 mm to +z.
    const TVector3d centre{100, 0, 410};
    for (int k = 0; k <= chain.Count(); ++k) {
        const TVector3d at = chain.Joint(k).pos;
        EXPECT_NEAR(at.y, 10 + 7.2 * k, 1e-6) << "joint " << k;
        EXPECT_NEAR(std::hypot(at.x - centre.x, at.z - centre.z), 360, 1.0) << "joint " << k;
        if (k + 12 <= chain.Count()) {
            const TVector3d above = chain.Joint(k + 12).pos;
            EXPECT_LT(std::hypot(above.x - at.x, above.z - at.z), 1.0) << "joint " << k;
        }
        if (k > 0 && k < chain.Count()) {
            EXPECT_LT(Vec3Dist(chain.EndOf(k - 1).pos, chain.StartOf(k).pos), 0.01) << "joint " << k;
        }
    }
    EXPECT_NEAR(MeasuredClearance(chain, HelixFigures(p), p.deck), 86.4 - 12, 1e-6);
}

TEST_F(ChainTest, RefusedHelixLaysNothing) {
    THelixParameters p;
    p.curve = Piece(module.get(), "R1");
    p.rise = 100;  // 50 mm a turn: too close
    EXPECT_TRUE(BuildHelix(p, {true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).empty());
}

TEST_F(ChainTest, HelixAtEndBIsOneUndoStepJoinedToTheChain) {
    AdoptText(editor, ChainPlanText({"G1", "G1"}));
    const std::string before = PlanBytes(editor);
    SelectAllPieces();
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    ASSERT_TRUE(chain.OriginalEndIsFree());
    THelixParameters p;
    p.curve = Piece(module.get(), "R1");
    p.turns = 1.5;
    p.rise = 135;  // 90 a turn
    chain.Append(BuildHelix(p, chain.OwnEnd(), chain.Piece(1)), "a", "b");
    ASSERT_EQ(chain.AppendedCount(), 18);
    chain.Apply(editor);
    const std::string after = PlanBytes(editor);
    // The helix follows the chain's last piece, joined to it and on in one
    // line: the whole is one open chain of 20 pieces, no turn joined to the
    // turn below it.
    SelectAllPieces();
    std::vector<TElement*> all;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, all), kChainOk);
    ASSERT_EQ(all.size(), 20u);
    // The chain's pieces keep their places in the plan (under new names);
    // the helix comes after them.
    const TElement* lastOfChain = editor.base->GetSubElement(1);
    // After the plan's bookkeeping elements.
    const TElement* firstHelix = editor.base->GetSubElement(4);
    ASSERT_EQ(firstHelix->className, "RefExt");
    EXPECT_EQ(LinkOf(lastOfChain, "b"), firstHelix->name);
    EXPECT_EQ(LinkOf(firstHelix, "a"), lastOfChain->name);
    TGradientChain laid(all);
    EXPECT_NEAR(std::fabs(laid.JointHeight(20) - laid.JointHeight(2)), 135, 1e-6);
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), after);
}

TEST_F(ChainTest, HelixRefusesAnEndThatIsTaken) {
    AdoptText(editor, ChainPlanText({"G1", "G1", "G1"}));
    editor.ClearSelection();
    for (const char* name : {"0", "1"}) editor.Select(Child(editor, name));
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    // Whichever way round the chain runs, one of its ends is joined to "2".
    const bool endBIsTowardsTwo = ordered.back()->name == "1";
    EXPECT_EQ(chain.OriginalEndIsFree(), !endBIsTowardsTwo);
}

// The plan view labels every joint of a climbing piece with its height,
// a joint between two pieces once; level pieces get no labels.
TEST_F(ChainTest, ClimbingPiecesShowTheirJointHeights) {
    AdoptText(editor, ChainPlanText({"G1", "G1", "G1", "G1"}));
    editor.ClearSelection();
    for (const char* name : {"1", "2"}) editor.Select(Child(editor, name));
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    chain.ApplyRamp(0, 0.6);
    chain.Apply(editor);
    TDefaultWorld world;
    std::vector<TPlanText> texts;
    TLabelledJoints labelled;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        CollectJointHeightTexts(editor.base->GetSubElement(i), world, false, texts, labelled);
    }
    std::vector<std::string> shown;
    for (const TPlanText& t : texts) shown.push_back(t.text);
    // The two tilted pieces: their three joints, at 0, 0.3 and 0.6 mm, each
    // once; the level pieces beside them add nothing.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"0.0", "0.3", "0.6"}));
}

// Seen from above the turns of a helix lie over each other: their heights
// share one label at each joint.
TEST_F(ChainTest, HelixTurnsShareTheirJointLabels) {
    AdoptText(editor, "<Plan>\r</Plan>\r");
    THelixParameters p;
    p.curve = Piece(module.get(), "R1");
    p.turns = 2;
    p.rise = 172.8;
    const TChainConnector start{true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    TGradientChain chain(BuildHelix(p, start), "a", "b");
    chain.SetAnchor(start);
    chain.Apply(editor);
    TDefaultWorld world;
    std::vector<TPlanText> texts;
    TLabelledJoints labelled;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        CollectJointHeightTexts(editor.base->GetSubElement(i), world, false, texts, labelled);
    }
    // 25 joints on 12 places: joint k, k + 12 and k + 24 (7.2 mm a piece).
    ASSERT_EQ(texts.size(), 12u);
    std::vector<std::string> shown;
    for (const TPlanText& t : texts) shown.push_back(t.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "0.0 / 86.4 / 172.8"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "7.2 / 93.6"), shown.end());
}

TEST_F(ChainTest, RampReportsItsProgressUpToTheEnd) {
    AdoptText(editor, ChainPlanText(std::vector<std::string>(40, "G1")));
    SelectAllPieces();
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    std::vector<double> heard;
    chain.ApplyRamp(0, 100, [&heard](double f) { heard.push_back(f); });
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GT(heard.front(), 0);
    EXPECT_DOUBLE_EQ(heard.back(), 1);
}

}  // namespace
