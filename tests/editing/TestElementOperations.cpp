/*
 * Drives TElementOperations over an editor loaded from plan text and checks both the plan it
 * leaves and the undo log. A parametrised suite runs each command on kScenery with two placed
 * pieces added and compares the serialized plan before, after undo and after redo; a refused
 * command must neither change the bytes nor add to the log. The remaining tests trace geometry
 * through GetSegmentEnds: ungrouped members keep their drawn ends, mirroring maps each end to its
 * image and scaling pulls ends towards a corner, alongside layer lines and rail display
 * attributes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ChainTestSupport.h"
#include "UElementOperations.h"
#include "UStandardElements.h"

// Grouping, mirroring, scaling, placing by numbers, layers, colour and the
// display options of placed pieces: what each does to the plan and that one
// undo takes it back byte for byte.

namespace {

// Three straights and a reference point after the bookkeeping elements.
const std::string kScenery =
    "<Plan>\r"
    "\t<Layers name=\"1000\"/>\r"
    "\t<PlanProperties name=\"1001\"/>\r"
    "\t<LSeg name=\"1\" pos=\"0,0,0\" len=\"100\" layer=\"2\"/>\r"
    "\t<LSeg name=\"2\" pos=\"100,0,0\" dir=\"0,0,1\" len=\"50\"/>\r"
    "\t<ReferencePoint name=\"3\" pos=\"10,40,20\" dir=\"0.6,0,0.8\"/>\r"
    "\t<CSeg name=\"4\" pos=\"0,0,100\" rad=\"200\" arc=\"90\"/>\r"
    "\t<LSeg name=\"5\" pos=\"300,0,0\" len=\"10\"/>\r"
    "</Plan>\r";

// Precondition: e is a TBasicElement, since the cast is not checked.
TVector3d PosOf(const TElement* e) {
    return dynamic_cast<const TBasicElement*>(e)->pos;
}

// Compares axis by axis rather than by distance, with 1e-6 as the default tolerance.
void ExpectNear(const TVector3d& a, const TVector3d& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Start and end of a straight or arc in plan coordinates.
std::pair<TVector3d, TVector3d> EndsOf(const TElement* e) {
    // The directions at both ends are filled in but dropped; if GetSegmentEnds fails, the test
    // fails here.
    TVector3d startPos, startOut, endDir, endPos;
    EXPECT_TRUE(GetSegmentEnds(e, startPos, startOut, endDir, endPos));
    return {startPos, endPos};
}

// ChainTest, the base, is built before the member ops, so ops binds to an editor that already
// exists; Select clears first, so each call states the whole selection.
class OperationsTest : public ChainTest {
  protected:
    void Select(std::initializer_list<const char*> names) {
        editor.ClearSelection();
        for (const char* n : names) editor.Select(Child(editor, n));
    }
    TElementOperations ops{editor};
};

// One row of the undo suite: command acts on the selection given by name, and changes false means
// the command must be refused.
struct TUndoCase {
    const char* name;
    std::function<void(TElementOperations&)> command;
    std::vector<const char*> selection;
    bool changes;
};

class UndoTest : public OperationsTest, public ::testing::WithParamInterface<TUndoCase> {};

// Every command is one undo step that restores the plan byte for byte, and
// redo brings back exactly what the command made.
TEST_P(UndoTest, OneUndoRestoresThePlanByteForByte) {
    const TUndoCase& c = GetParam();
    std::string planText = kScenery;
    // Two placed pieces, "10" and "11", go in front of the last closing tag, after the scenery
    // elements.
    planText.insert(planText.rfind("</Plan>"), PieceText("10", 0, "", "11") + PieceText("11", 188, "10", ""));
    AdoptText(editor, planText);
    editor.ClearSelection();
    for (const char* n : c.selection) editor.Select(Child(editor, n));
    const std::string before = PlanBytes(editor);
    // The log size is kept so a refused command can be shown to have recorded nothing.
    const int logBefore = static_cast<int>(editor.GetLog().size());
    c.command(ops);
    const std::string after = PlanBytes(editor);
    EXPECT_EQ(after != before, c.changes);
    if (!c.changes) {
        EXPECT_EQ(static_cast<int>(editor.GetLog().size()), logBefore) << "nothing recorded";
        return;
    }
    // One undo, not several, must restore the bytes; redo must then rebuild exactly the commanded
    // result.
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_FALSE(editor.CanUndo() && PlanBytes(editor) != before);
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), after);
}

// Refusals covered: a group that would take in placed piece "10", and scale factors of 0 and -2;
// the last lambda turns each row's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoTest,
    ::testing::Values(
        TUndoCase{"Group", [](TElementOperations& o) { o.GroupSelection(); }, {"1", "3", "4"}, true},
        TUndoCase{
            "GroupWithTrackRefused", [](TElementOperations& o) { o.GroupSelection(); }, {"1", "10"}, false},
        TUndoCase{"MirrorX", [](TElementOperations& o) { o.Mirror(true); }, {"1", "2", "3", "4"}, true},
        TUndoCase{"MirrorZ", [](TElementOperations& o) { o.Mirror(false); }, {"1", "2", "3", "4"}, true},
        TUndoCase{"Scale", [](TElementOperations& o) { o.ScaleSelection(0.5); }, {"1", "2", "5"}, true},
        TUndoCase{
            "ScaleByZeroRefused", [](TElementOperations& o) { o.ScaleSelection(0); }, {"1", "2"}, false},
        TUndoCase{"ScaleNegativeRefused", [](TElementOperations& o) { o.ScaleSelection(-2); }, {"1"}, false},
        TUndoCase{"Position",
                  [](TElementOperations& o) {
                      o.SetPositionOfSelection({5, 6, 7});
                  },
                  {"1", "3"},
                  true},
        TUndoCase{"Move",
                  [](TElementOperations& o) {
                      o.MoveSelection({5, 6, 7});
                  },
                  {"1", "10"},
                  true},
        TUndoCase{"Layer", [](TElementOperations& o) { o.SetLayerOfSelection(7); }, {"1", "10"}, true},
        TUndoCase{
            "Colour", [](TElementOperations& o) { o.SetColorOfSelection(0x123456); }, {"2", "10"}, true},
        TUndoCase{"RailDisplay",
                  [](TElementOperations& o) {
                      o.SetRailDisplayOfSelection({8 | 16 | 1, 0x010203, 0x040506});
                  },
                  {"10", "11"},
                  true},
        TUndoCase{"RailNames",
                  [](TElementOperations& o) {
                      o.SetRailNamesOfSelection({45, 2});
                  },
                  {"10"},
                  true},
        TUndoCase{
            "ResetNamePosition", [](TElementOperations& o) { o.ResetNamePositions(); }, {"10", "11"}, true}),
    [](const ::testing::TestParamInfo<TUndoCase>& p) { return std::string(p.param.name); });

TEST_F(OperationsTest, UngroupPutsTheMembersInTheGroupsPlaceWithItsLayer) {
    // The group at root index 5 with three members, turned and moved.
    AdoptText(
        editor,
        "<Plan>\r\t<Layers name=\"1000\"/>\r\t<PlanProperties name=\"1001\"/>\r"
        "\t<LSeg name=\"1\" len=\"10\"/>\r\t<LSeg name=\"2\" len=\"10\"/>\r\t<LSeg name=\"3\" len=\"10\"/>\r"
        "\t<Group name=\"4\" pos=\"1000,0,0\" dir=\"0,0,1\" layer=\"6\">\r"
        "\t\t<LSeg name=\"1\" len=\"100\"/>\r\t\t<ReferencePoint name=\"2\" pos=\"50,0,0\"/>\r"
        "\t\t<LSeg name=\"3\" pos=\"0,0,10\" len=\"20\"/>\r\t</Group>\r"
        "\t<LSeg name=\"5\" len=\"10\"/>\r</Plan>\r");
    // Before ungrouping the root holds the layer table, the properties, three straights, the group
    // at index 5 and straight "5"; the three members replace the group at 5 to 7, so "5" moves to
    // 8 and the root grows from 7 to 9 elements.
    Select({"4"});
    ASSERT_TRUE(ops.CanUngroup());
    ops.Ungroup();
    ASSERT_EQ(editor.base->GetNofSubElements(), 9);
    for (int i = 5; i <= 7; ++i) {
        // Each member carries the group's layer 6, though none had a layer of its own.
        EXPECT_EQ(editor.base->GetSubElement(i)->GetAttributeValue("layer"), "6") << i;
    }
    EXPECT_EQ(editor.base->GetSubElement(8)->name, "5");
    // Drawn where the group drew them: local x runs along plan z.
    const auto [start, end] = EndsOf(editor.base->GetSubElement(5));
    // The group stands at (1000,0,0) heading +z, so the 100 long straight from the local origin
    // ends at (1000,0,100), and the reference point at local (50,0,0) lands at (1000,0,50).
    ExpectNear(start, {1000, 0, 0});
    ExpectNear(end, {1000, 0, 100});
    ExpectNear(PosOf(editor.base->GetSubElement(6)), {1000, 0, 50});
    // After ungrouping, the three members are the selection.
    EXPECT_EQ(editor.GetNofSelected(), 3);
}

TEST_F(OperationsTest, GroupThenUngroupKeepsEveryEndInPlace) {
    AdoptText(editor, kScenery);
    const auto straight = EndsOf(Child(editor, "2"));
    const auto arc = EndsOf(Child(editor, "4"));
    Select({"2", "4"});
    TElement* group = ops.GroupSelection();
    ASSERT_NE(group, nullptr);
    // The new group is appended as the last root element and holds both segments.
    EXPECT_EQ(editor.base->IndexOf(group), editor.base->GetNofSubElements() - 1);
    EXPECT_EQ(group->GetNofSubElements(), 2);
    ops.Ungroup();
    ASSERT_EQ(editor.GetNofSelected(), 2);
    // The selection after ungrouping keeps the members' order, straight "2" before arc "4", which
    // this indexing relies on.
    const auto straightAfter = EndsOf(editor.GetSelection()[0]);
    const auto arcAfter = EndsOf(editor.GetSelection()[1]);
    ExpectNear(straightAfter.first, straight.first);
    ExpectNear(straightAfter.second, straight.second);
    ExpectNear(arcAfter.first, arc.first);
    ExpectNear(arcAfter.second, arc.second);
}

TEST_F(OperationsTest, MirrorPutsEveryEndAtItsMirrorImageOnHeightZero) {
    AdoptText(editor, kScenery);
    struct TAxis {
        bool atX;
        std::function<TVector3d(TVector3d)> image;
    };
    // Mirroring at the x axis negates z and at the z axis negates x; both set the height to 0, so
    // reference point "3" at height 40 ends at 0.
    const TAxis axes[] = {{true,
                           [](TVector3d p) {
                               return TVector3d{p.x, 0, -p.z};
                           }},
                          {false, [](TVector3d p) {
                               return TVector3d{-p.x, 0, p.z};
                           }}};
    for (const TAxis& axis : axes) {
        // Reloaded for each axis, so the second mirror starts from the unmirrored plan rather than
        // from the first one's result.
        AdoptText(editor, kScenery);
        const auto straight = EndsOf(Child(editor, "2"));
        const auto arc = EndsOf(Child(editor, "4"));
        const TVector3d point = PosOf(Child(editor, "3"));
        Select({"2", "3", "4"});
        ops.Mirror(axis.atX);
        const auto straightAfter = EndsOf(Child(editor, "2"));
        ExpectNear(straightAfter.first, axis.image(straight.first));
        ExpectNear(straightAfter.second, axis.image(straight.second));
        // The arc is laid from its other end: its ends swap.
        const auto arcAfter = EndsOf(Child(editor, "4"));
        ExpectNear(arcAfter.first, axis.image(arc.second));
        ExpectNear(arcAfter.second, axis.image(arc.first));
        ExpectNear(PosOf(Child(editor, "3")), axis.image(point));
        EXPECT_EQ(editor.GetNofSelected(), 3);
    }
}

// A group and a placed piece have no mirror image of their own (a left
// switch would become a right one the catalogue may not have): mirroring
// leaves them as they are and changes the segments selected with them.
TEST_F(OperationsTest, MirrorLeavesGroupsAndPlacedPiecesAsTheyAre) {
    AdoptText(editor, kScenery);
    Select({"1", "5"});
    TElement* group = ops.GroupSelection();
    ASSERT_NE(group, nullptr);
    // The group is compared as serialized bytes, so a change to any of its members would show too.
    const std::string groupBefore = ElementFileBytes(group, false);
    const auto straight = EndsOf(Child(editor, "2"));
    editor.ClearSelection();
    editor.Select(group);
    editor.Select(Child(editor, "2"));
    ops.Mirror(true);
    EXPECT_EQ(ElementFileBytes(group, false), groupBefore);
    // "2" runs along +z from (100,0,0) to (100,0,50), so its end goes to (100,0,-50).
    ExpectNear(EndsOf(Child(editor, "2")).second, {straight.second.x, 0, -straight.second.z});
}

TEST_F(OperationsTest, ScaleShrinksAboutTheLowerCornerOfTheCommonBox) {
    AdoptText(editor, kScenery);
    Select({"2", "5"});
    // The corner comes from the operations themselves, taken before scaling; each end must then
    // sit at corner + 0.5 × (end − corner).
    const TVector3d corner = ops.ScaleOrigin(ops.ScalableSelection());
    ASSERT_TRUE(ops.ScaleSelection(0.5));
    ASSERT_EQ(editor.GetNofSelected(), 2);
    // Straight "2" ran from (100,0,0) to (100,0,50), "5" from (300,0,0) to (310,0,0).
    const auto a = EndsOf(editor.GetSelection()[0]);
    const auto b = EndsOf(editor.GetSelection()[1]);
    const auto scaled = [&](TVector3d p) { return Vec3Add(corner, Vec3Scale(Vec3Sub(p, corner), 0.5)); };
    ExpectNear(a.first, scaled({100, 0, 0}));
    ExpectNear(a.second, scaled({100, 0, 50}));
    ExpectNear(b.first, scaled({300, 0, 0}));
    ExpectNear(b.second, scaled({310, 0, 0}));
}

TEST_F(OperationsTest, ScaleFactorComesFromTheGaugeLabels) {
    // The factor is the ratio of the two scale numbers, 87/160 = 0.54375; a label without a
    // readable "1:" number gives 1.0.
    EXPECT_DOUBLE_EQ(ScaleFactorOfLabels("1:87 HO", "1:160 N"), 87.0 / 160.0);
    EXPECT_DOUBLE_EQ(ScaleFactorOfLabels("1:87 HO", "1:87"), 1.0);
    EXPECT_DOUBLE_EQ(ScaleFactorOfLabels("HO", "1:160 N"), 1.0);
    EXPECT_DOUBLE_EQ(ScaleFactorOfLabels("1:x N", "1:160 N"), 1.0);
}

TEST_F(OperationsTest, HiddenLayerIsLeftOutOfSelectingAll) {
    AdoptText(editor, kScenery);
    // Layer 2 gets an alias and mode 0; straight "1" lies on layer 2 and straight "2" has no
    // layer, so selecting all takes "2" but not "1".
    ops.SetLayerLine(2, "Hintergrund", 0);
    std::string alias;
    int mode = -1;
    GetLayerInfo(editor.GetLayers(), 2, alias, mode);
    EXPECT_EQ(alias, "Hintergrund");
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(editor.IsModified());
    editor.SelectAll();
    EXPECT_FALSE(editor.IsSelected(Child(editor, "1")));
    EXPECT_TRUE(editor.IsSelected(Child(editor, "2")));
    const std::vector<TLayerLine> lines = ops.LayerLines();
    // All 1024 layer lines are listed; layer 3, left untouched, reads mode 3.
    ASSERT_EQ(lines.size(), 1024u);
    EXPECT_EQ(lines[2].mode, 0);
    EXPECT_EQ(lines[3].mode, 3);
}

TEST_F(OperationsTest, RailDisplayWritesColoursOnlyForTheirOptions) {
    AdoptText(editor, ChainPlanText({"G1", "G1"}));
    Select({"0", "1"});
    // vmCentreLine | vmSleepers gives the 17 read below; only the colour sc is written for it, and
    // bc is left out because its option is not set.
    ops.SetRailDisplayOfSelection({vmCentreLine | vmSleepers, 0x111111, 0x222222});
    for (const char* n : {"0", "1"}) {
        EXPECT_EQ(Child(editor, n)->GetAttributeValue("vm"), "17");
        EXPECT_EQ(Child(editor, n)->GetAttributeValue("sc"), "222222");
        EXPECT_FALSE(Child(editor, n)->HasAttribute("bc"));
    }
    // Reading back over the selection gives the same vm and sc.
    const TRailDisplay read = ops.RailDisplayOfSelection({});
    EXPECT_EQ(read.vm, 17);
    EXPECT_EQ(read.sc, 0x222222u);
}

}  // namespace
