/*
 * Tests of TClipboard and of the editor's Copy, Cut and Paste. The fixture empties the global
 * Clipboard before and after each test so that contents never carry over from one test to the
 * next. Copy fills the global Clipboard with a "ClipContainer" of the selected pieces in selection
 * order, keeping links only among them. Paste moves a copy by the given matrix, gives its pieces
 * new names, joins them to free connectors they meet, selects them and can be undone as one step.
 * Tests compare PlanBytes before and after to prove that nothing else changed.
 */
#include <gtest/gtest.h>

#include <set>

#include "EditingTestSupport.h"
#include "UClipboard.h"

namespace {

class ClipboardTest : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        Clipboard.ToClipboard(nullptr);
    }
    void TearDown() override {
        Clipboard.ToClipboard(nullptr);
        EditingTest::TearDown();
    }

    // Selection order matters: the clipboard keeps pieces in the order they were selected.
    void SelectOnly(TModelEditor& m, const std::vector<std::string>& names) {
        m.ClearSelection();
        for (const auto& n : names) m.Select(Child(m, n));
    }

    std::vector<std::string> SelectedNames(const TModelEditor& m) {
        std::vector<std::string> names;
        for (const TElement* e : m.GetSelection()) names.push_back(e->name);
        return names;
    }
};

// A second ToClipboard replaces the first container. Each FromClipboard hands out a separate copy,
// so renaming one leaves the held container untouched.
TEST_F(ClipboardTest, HoldsOneContainerAndHandsOutIndependentCopies) {
    TClipboard clipboard;
    TElementPtr copy;
    EXPECT_FALSE(clipboard.FromClipboard(copy));
    EXPECT_EQ(copy, nullptr);

    clipboard.ToClipboard(PieceContainer(0, "first"));
    clipboard.ToClipboard(PieceContainer(0, "second"));
    ASSERT_TRUE(clipboard.FromClipboard(copy));
    ASSERT_EQ(copy->GetNofSubElements(), 1);
    EXPECT_EQ(copy->GetSubElement(0)->name, "second");
    copy->GetSubElement(0)->SetAttribute("name", "changed");

    TElementPtr again;
    ASSERT_TRUE(clipboard.FromClipboard(again));
    EXPECT_EQ(again->GetSubElement(0)->name, "second");
    EXPECT_NE(again.get(), clipboard.base.get());
}

// The plan is the chain 0-1-2-3; copying "2" and "1" keeps their link to each other and clears
// "1"'s "a" to "0" and "2"'s "b" to "3".
TEST_F(ClipboardTest, CopyKeepsLinksAmongTheCopiedAndClearsTheOthers) {
    AdoptText(editor, TrackPlanText(4));
    const std::string before = PlanBytes(editor);
    SelectOnly(editor, {"2", "1"});
    editor.Copy();

    ASSERT_NE(Clipboard.base, nullptr);
    EXPECT_EQ(Clipboard.base->className, "ClipContainer");
    ASSERT_EQ(RootNames(Clipboard.base.get()), (std::vector<std::string>{"2", "1"}));
    const TElement* second = Clipboard.base->GetSubElement(0);
    const TElement* first = Clipboard.base->GetSubElement(1);
    EXPECT_EQ(LinkOf(first, "a"), "");
    EXPECT_EQ(LinkOf(first, "b"), "2");
    EXPECT_EQ(LinkOf(second, "a"), "1");
    EXPECT_EQ(LinkOf(second, "b"), "");

    // Copying changes neither the plan nor its modified state, and adds no undo step.
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(ClipboardTest, CopyWithNothingSelectedKeepsTheClipboard) {
    AdoptText(editor, TrackPlanText(2));
    Clipboard.ToClipboard(PieceContainer(0, "kept"));
    editor.Copy();
    EXPECT_EQ(Clipboard.base->GetSubElement(0)->name, "kept");
}

// A single undo brings back the piece and piece "0"'s link to it.
TEST_F(ClipboardTest, CutIsCopyAndDeleteInOneStep) {
    AdoptText(editor, TrackPlanText(3));
    const std::string before = PlanBytes(editor);
    SelectOnly(editor, {"1"});
    editor.Cut();
    EXPECT_EQ(Child(editor, "1"), nullptr);
    EXPECT_EQ(LinkOf(Child(editor, "0"), "b"), "");
    ASSERT_EQ(RootNames(Clipboard.base.get()), (std::vector<std::string>{"1"}));
    EXPECT_EQ(LinkOf(Clipboard.base->GetSubElement(0), "a"), "");

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(ClipboardTest, EveryPasteGetsNewNamesAndKeepsItsOwnLinks) {
    AdoptText(editor, TrackPlanText(4));
    SelectOnly(editor, {"1", "2"});
    editor.Copy();
    const std::string beforePastes = PlanBytes(editor);

    ASSERT_TRUE(editor.Paste(TranslationMatrix(0, 0, 500)));
    // The new names continue after the largest number already in the plan: here Layers "1000" and
    // PlanProperties "1001", so "1002" and "1003". In the other plan, with "0" and "1", the next
    // names are "2" and "3".
    EXPECT_EQ(SelectedNames(editor), (std::vector<std::string>{"1002", "1003"}));
    const std::string afterFirst = PlanBytes(editor);
    ASSERT_TRUE(editor.Paste(TranslationMatrix(0, 0, 1000)));
    EXPECT_EQ(SelectedNames(editor), (std::vector<std::string>{"1004", "1005"}));

    const std::vector<std::string> names = RootNames(editor.base);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(LinkOf(Child(editor, "1002"), "b"), "1003");
    EXPECT_EQ(LinkOf(Child(editor, "1003"), "a"), "1002");
    EXPECT_EQ(LinkOf(Child(editor, "1004"), "b"), "1005");
    EXPECT_EQ(LinkOf(Child(editor, "1005"), "a"), "1004");
    EXPECT_EQ(LinkOf(Child(editor, "1"), "b"), "2");
    // The copy of "2", at 188,0,0, moved by 0,0,1000.
    EXPECT_EQ(Child(editor, "1004")->GetAttributeValue("pos"), "188,0,1000");

    // Each paste is one undo step.
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), afterFirst);
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), beforePastes);
}

TEST_F(ClipboardTest, APasteJoinsTheFreeConnectorsItMeets) {
    AdoptText(editor, TrackPlanText(2));
    SelectOnly(editor, {"0"});
    editor.Copy();
    // The copy of "0" moved by 376 mm starts where the "b" of "1", at 188 mm plus one length,
    // lies, so the two are joined.
    ASSERT_TRUE(editor.Paste(TranslationMatrix(2 * kPieceLength, 0, 0)));
    EXPECT_EQ(LinkOf(Child(editor, "1"), "b"), "1002");
    EXPECT_EQ(LinkOf(Child(editor, "1002"), "a"), "1");
}

TEST_F(ClipboardTest, AnotherPlanPastesWithNamesOfItsOwn) {
    AdoptText(editor, TrackPlanText(2, ""));
    SelectOnly(editor, {"0", "1"});
    editor.Copy();

    TModelEditor other;
    // The pasted pieces lie at z 700, away from both existing pieces, so "0" stays free.
    AdoptText(other, "<Plan>\r" + PieceText("0", 0, "", "") + PieceText("1", 1000, "", "") + "</Plan>\r");
    ASSERT_TRUE(other.Paste(TranslationMatrix(0, 0, 700)));
    EXPECT_EQ(RootNames(other.base), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(LinkOf(Child(other, "2"), "b"), "3");
    EXPECT_EQ(LinkOf(Child(other, "0"), "b"), "");
}

TEST_F(ClipboardTest, PastingAnEmptyClipboardChangesNothing) {
    AdoptText(editor, TrackPlanText(2));
    const std::string before = PlanBytes(editor);
    // The fixture emptied the clipboard, so Paste reports false and leaves the plan as it was.
    EXPECT_FALSE(editor.Paste(IdentityMatrix));
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.CanUndo());
}

}  // namespace
