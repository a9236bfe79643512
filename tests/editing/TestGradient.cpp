#include <gtest/gtest.h>

#include <cmath>

#include "ChainTestSupport.h"

// Ramps over chains of joined pieces: ordering the selection, the lengths a
// gradient runs over, the heights of the joints, the chain staying joined
// and the plan's undo.

namespace {

struct TRampCase {
    const char* name;
    std::vector<std::string> kinds;
    double a;
    double b;
    std::vector<double> lengths;  // worked out by hand from the catalogue
    std::vector<double> heights;  // joints 0..count
    double perMille;
};

class RampTest : public ChainTest, public ::testing::WithParamInterface<TRampCase> {};

void ExpectJoined(const TGradientChain& chain) {
    for (int i = 0; i + 1 < chain.Count(); ++i) {
        const TChainConnector end = chain.EndOf(i);
        const TChainConnector next = chain.StartOf(i + 1);
        ASSERT_TRUE(end.found && next.found);
        EXPECT_LT(Vec3Dist(end.pos, next.pos), 0.01) << "joint " << i + 1;
    }
}

TEST_P(RampTest, JointsReachTheirHeightsAndStayJoined) {
    const TRampCase& c = GetParam();
    AdoptText(editor, ChainPlanText(c.kinds));
    SelectAllPieces();
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    for (int i = 0; i < chain.Count(); ++i) {
        EXPECT_NEAR(chain.PieceLength(i), c.lengths[i], 1e-6) << "piece " << i;
    }
    chain.ApplyRamp(c.a, c.b);
    for (int k = 0; k <= chain.Count(); ++k) {
        EXPECT_NEAR(chain.JointHeight(k), c.heights[k], 1e-6) << "joint " << k;
    }
    EXPECT_NEAR(chain.GradientPerMille(), c.perMille, 1e-6);
    ExpectJoined(chain);
    // Each piece keeps its length and turns about its start: the chain's far
    // end comes closer by what the climbing pieces lose in plan.
    double shortened = 0;
    for (int i = 0; i < chain.Count(); ++i) {
        const double rise = c.heights[i + 1] - c.heights[i];
        shortened += c.lengths[i] - std::sqrt(c.lengths[i] * c.lengths[i] - rise * rise);
    }
    const TChainConnector before = ConnectorOfPiece(ordered.back(), "b");
    const TChainConnector after = chain.Joint(chain.Count());
    const double run = std::hypot(before.pos.x - after.pos.x, before.pos.z - after.pos.z);
    EXPECT_LE(run, shortened * 1.5 + 1e-6);
    EXPECT_GE(run, shortened * 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RampTest,
    ::testing::Values(
        TRampCase{"ThreeStraights", {"G1", "G1", "G1"}, 0, 56.4, {188, 188, 188}, {0, 18.8, 37.6, 56.4}, 100},
        TRampCase{"ThreeCurves", {"R1", "R1", "R1"}, 10, 37, {180, 180, 180}, {10, 19, 28, 37}, 50},
        TRampCase{
            "SwitchInTheMiddle", {"G1", "W1", "G1"}, 0, 28.2, {188, 188, 188}, {0, 9.4, 18.8, 28.2}, 50},
        TRampCase{"StraightThenCurveDown", {"G1", "R1"}, 36.8, 0, {188, 180}, {36.8, 18, 0}, -100}),
    [](const ::testing::TestParamInfo<TRampCase>& p) { return std::string(p.param.name); });

TEST_F(ChainTest, OrderingRefusesRingsBranchesAndGaps) {
    struct TCase {
        const char* name;
        std::string plan;
        int code;
    };
    std::vector<std::string> twelveCurves(12, "R1");
    // Two straights that lie apart and were never joined.
    const std::string gap =
        "<Plan>\r" + PieceText("0", 0, "", "") + PieceText("1", 400, "", "") + "</Plan>\r";
    // A switch whose branch also leads to a selected piece.
    const std::string branch =
        "<Plan>\r"
        "\t<RefExt name=\"0\" mod=\"Test H0\" refname=\"W1\">\r\t\t<Con name=\"a\" to=\"1\"/>\r"
        "\t\t<Con name=\"b\" to=\"2\"/>\r\t\t<Con name=\"c\" to=\"3\"/>\r\t</RefExt>\r" +
        PieceText("1", -188, "", "0") + PieceText("2", 188, "0", "") + PieceText("3", 400, "0", "") +
        "</Plan>\r";
    const TCase cases[] = {{"ring", ChainPlanText(twelveCurves, true), kChainRing},
                           {"gap", gap, kChainBroken},
                           {"branch", branch, kChainBranch},
                           {"chain", ChainPlanText({"G1", "W1", "R1"}), kChainOk}};
    for (const TCase& c : cases) {
        AdoptText(editor, c.plan);
        SelectAllPieces();
        std::vector<TElement*> ordered;
        EXPECT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), c.code) << c.name;
        EXPECT_EQ(ordered.empty(), c.code != kChainOk) << c.name;
        if (c.code != kChainOk) {
            EXPECT_FALSE(ChainRefusalText(c.code).empty());
        }
    }
}

TEST_F(ChainTest, ChainFollowsTheLinksWhateverTheSelectionOrder) {
    AdoptText(editor, ChainPlanText({"G1", "R1", "G1", "R1"}));
    editor.ClearSelection();
    for (const char* name : {"2", "0", "3", "1"}) editor.Select(Child(editor, name));
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    std::vector<std::string> names;
    for (const TElement* e : ordered) names.push_back(e->name);
    // The chain starts at the first end in selection order: "0"... or "3"...
    EXPECT_TRUE(names == (std::vector<std::string>{"0", "1", "2", "3"}) ||
                names == (std::vector<std::string>{"3", "2", "1", "0"}));
}

TEST_F(ChainTest, SingleJointIsLimitedByItsPieceAndMovesTheRest) {
    AdoptText(editor, ChainPlanText({"G1", "G1", "G1"}));
    SelectAllPieces();
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    chain.SetJointHeight(1, 1000);  // more than the piece can climb
    EXPECT_NEAR(chain.JointHeight(1), 188, 1e-6);
    EXPECT_NEAR(chain.JointHeight(3), 188, 1e-6);  // the rest moved up with it
    ExpectJoined(chain);
    chain.SetJointHeight(0, -20);  // the whole chain
    EXPECT_NEAR(chain.JointHeight(0), -20, 1e-9);
    EXPECT_NEAR(chain.JointHeight(3), 168, 1e-6);
}

TEST(GradientFields, KeepHeightsDifferenceAndGradientConsistent) {
    TGradientFields f;
    f.chainLength = 300;
    f.SetHeightA(0);
    f.SetHeightB(30);
    EXPECT_DOUBLE_EQ(f.difference, 30);
    EXPECT_DOUBLE_EQ(f.perMille, 100);
    f.SetPerMille(1500);
    EXPECT_DOUBLE_EQ(f.perMille, 1000);
    EXPECT_DOUBLE_EQ(f.heightB, 300);
    f.SetDifference(-15);
    EXPECT_DOUBLE_EQ(f.heightB, -15);
    EXPECT_DOUBLE_EQ(f.perMille, -50);
}

TEST_F(ChainTest, ApplyIsOneUndoStepAndKeepsTheJoins) {
    // A level straight on each side of the ramp stays where it is.
    AdoptText(editor, ChainPlanText({"G1", "G1", "G1", "G1", "G1"}));
    const std::string before = PlanBytes(editor);
    editor.ClearSelection();
    for (const char* name : {"1", "2", "3"}) editor.Select(Child(editor, name));
    std::vector<TElement*> ordered;
    ASSERT_EQ(LinearSortElements(editor.GetSelection(), editor.base, ordered), kChainOk);
    TGradientChain chain(ordered);
    // Joint A stays on the level neighbour; only B rises, so joint A bends.
    chain.ApplyRamp(0, 30);
    editor.SetAngTol(M_PI / 180);
    chain.Apply(editor);
    const std::string after = PlanBytes(editor);
    ASSERT_NE(after, before);
    // Still five pieces in plan order; the inner ones joined to each other
    // and the first to its level neighbour.
    ASSERT_EQ(editor.base->GetNofSubElements(), 7);
    const TElement* first = editor.base->GetSubElement(1);
    EXPECT_EQ(LinkOf(editor.base->GetSubElement(0), "b"), first->name);
    EXPECT_EQ(LinkOf(first, "a"), "0");
    EXPECT_EQ(LinkOf(first, "b"), editor.base->GetSubElement(2)->name);
    EXPECT_EQ(editor.GetNofSelected(), 3);
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), after);
}

}  // namespace
