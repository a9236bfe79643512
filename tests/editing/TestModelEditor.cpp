/*
 * Tests TModelEditor through the EditingTest fixture. Each test adopts plan text into an editor,
 * then drives selection, edits, undo and redo, insertion and file calls. It compares the plan's
 * serialized bytes (PlanBytes) or its connector links against fixed expectations. Edits are
 * written as callables taking a TModelEditor, so the same list (EditCases) can be replayed on
 * fresh editors with different autoSnapshotEntries values. The helpers SelectOnly, Move,
 * InsertPiece and DragInPlace build each edit from public editor calls, always setting the
 * selection before the change that uses it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "EditingTestSupport.h"
#include "UClipboard.h"
#include "UStandardElements.h"

namespace {

// ------------------------------------------------------------------ selection

class Selection : public EditingTest {
  protected:
    // The callback is installed only after AdoptText, so whatever AdoptText does to the selection
    // never reaches events.
    void SetUp() override {
        EditingTest::SetUp();
        AdoptText(editor, TrackPlanText(3));
        editor.selectionChanged = [this] { ++events; };
    }
    // Count of selectionChanged calls; tests zero it right before the call they measure.
    int events = 0;
};

// Selecting e2, e0 and then e2 again yields {e2, e0}: the order of first selection is kept and the
// repeat is ignored. A subelement of a plan element, nullptr, and a subelement of a container
// outside the plan are all left out.
TEST_F(Selection, KeepsOrderHoldsEachElementOnceAndOnlyPlanElements) {
    TElement* e0 = Child(editor, "0");
    TElement* e2 = Child(editor, "2");
    editor.Select(e2);
    editor.Select(e0);
    editor.Select(e2);
    TElement* con = e0->GetSubElement(0);
    editor.Select(con);
    editor.Select(nullptr);
    // The container from PieceContainer is never adopted by the editor, so its subelement lies
    // outside the plan.
    TElementPtr stranger = PieceContainer(0);
    editor.Select(stranger->GetSubElement(0));

    EXPECT_EQ(editor.GetSelection(), (std::vector<TElement*>{e2, e0}));
    EXPECT_TRUE(editor.IsSelected(e0));
    EXPECT_FALSE(editor.IsSelected(con));
    EXPECT_FALSE(editor.IsSelected(nullptr));
    // Unselect removes only e2 and leaves e0 in place.
    editor.Unselect(e2);
    EXPECT_EQ(editor.GetSelection(), (std::vector<TElement*>{e0}));
}

// Each case starts from a selection of just piece 0 and counts the selectionChanged calls made by
// one operation. ToggleSelection is expected to fire twice whether it turns selection on or off;
// every other operation fires once.
TEST_F(Selection, EveryOperationTellsOnceToggleTwice) {
    struct TCase {
        const char* name;
        std::function<void(TModelEditor&)> op;
        int expected;
    };
    const std::vector<TCase> cases = {
        {"Select", [](TModelEditor& m) { m.Select(Child(m, "1")); }, 1},
        {"Unselect", [](TModelEditor& m) { m.Unselect(Child(m, "0")); }, 1},
        {"ClearSelection", [](TModelEditor& m) { m.ClearSelection(); }, 1},
        {"SelectAll", [](TModelEditor& m) { m.SelectAll(); }, 1},
        {"ToggleSelection on", [](TModelEditor& m) { m.ToggleSelection(Child(m, "2")); }, 2},
        {"ToggleSelection off", [](TModelEditor& m) { m.ToggleSelection(Child(m, "0")); }, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ClearSelection and Select fire events themselves, so events is zeroed only after this
        // setup selection.
        editor.ClearSelection();
        editor.Select(Child(editor, "0"));
        events = 0;
        c.op(editor);
        EXPECT_EQ(events, c.expected);
    }
    // After a cleared selection, a single toggle selects the element.
    editor.ClearSelection();
    editor.ToggleSelection(Child(editor, "1"));
    EXPECT_TRUE(editor.IsSelected(Child(editor, "1")));
}

// The layer table gives layers 1, 2, 3, 5 and 1023 the modes 0, 1, 2, 3 and 0. The segments lie on
// those layers, on the unlisted layer 7, on an unparsable, negative or large layer value, or have
// no layer attribute. Segments on mode 1 (wire) and mode 3 (normal) layers are selected, while
// mode 0 (hidden) and mode 2 (faint) are not. Of the odd values, 7, abc and -3 are taken and 5000
// is not. The Note is not selected either.
TEST_F(Selection, SelectAllTakesGraphicalElementsOnWireFrameAndNormalLayers) {
    std::string plan = "<Plan>\r\t<Layers name=\"100\">\r";
    // Each pair is a layer number and its mode.
    for (const auto& [layer, mode] :
         std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {5, 3}, {1023, 0}}) {
        plan += "\t\t<Layer name=\"" + std::to_string(layer) + "\" mode=\"" + std::to_string(mode) + "\"/>\r";
    }
    plan += "\t</Layers>\r";
    // name: layer attribute
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"none", ""},    {"hidden", "1"}, {"wire", "2"},      {"faint", "3"},      {"normal", "5"},
        {"unset7", "7"}, {"text", "abc"}, {"negative", "-3"}, {"clamped", "5000"},
    };
    for (const auto& [name, layer] : elements) {
        // An empty layer value leaves out the attribute altogether, so "none" carries no layer
        // attribute.
        plan += "\t<LSeg name=\"" + name + "\" len=\"10\"" +
                (layer.empty() ? "" : " layer=\"" + layer + "\"") + "/>\r";
    }
    plan += "\t<Note name=\"note\"/>\r</Plan>\r";
    AdoptText(editor, plan);
    // Selecting hidden first shows that SelectAll replaces the selection rather than adding to it,
    // because hidden is missing from the result.
    editor.Select(Child(editor, "hidden"));
    editor.SelectAll();
    std::vector<std::string> names;
    for (const TElement* e : editor.GetSelection()) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"none", "wire", "normal", "unset7", "text", "negative"}));
}

// Two elements built by PieceText plus one LSeg: GetNofSelected counts all three, while
// GetNofSelectedRefExt counts only the two pieces.
TEST_F(Selection, CountsReferencesAmongTheSelected) {
    AdoptText(editor, "<Plan>\r" + PieceText("0", 0, "", "") + "\t<LSeg name=\"1\"/>\r" +
                          PieceText("2", 500, "", "") + "</Plan>\r");
    editor.SelectAll();
    EXPECT_EQ(editor.GetNofSelected(), 3);
    EXPECT_EQ(editor.GetNofSelectedRefExt(), 2);
}

// ------------------------------------------------------------------ undo and redo of every kind of edit

using TEdit = std::function<void(TModelEditor&)>;

// Replaces the selection with the named children in the given order. A missing name passes Child's
// result straight to Select.
void SelectOnly(TModelEditor& m, const std::vector<std::string>& names) {
    m.ClearSelection();
    for (const auto& n : names) m.Select(Child(m, n));
}

// Sets pos on one named element through ChangeAttribute, so the change is logged like a user edit.
// Passing nullptr as the last argument applies the change to the whole selection, which here is
// that single element.
void Move(TModelEditor& m, const std::string& name, const std::string& pos) {
    SelectOnly(m, {name});
    m.ChangeAttribute("pos", pos, false, false, nullptr);
}

// Inserts a fresh copy of PieceContainer(0) translated to (x, 0, z). The last argument is false,
// whereas DragInPlace passes true when it puts a selection back.
void InsertPiece(TModelEditor& m, double x, double z = 0) {
    TElementPtr container = PieceContainer(0);
    m.InsertElements(TranslationMatrix(x, 0, z), container.get(), false);
}

// Picks the selection up and puts it back at its old places, as dragging
// a selection does.
void DragInPlace(TModelEditor& m, const std::vector<std::string>& names) {
    // SelectionToBase copies the selection into a container before Delete removes the originals,
    // and that copy is what gets re-inserted. BeginGroup and EndGroup make the delete and the
    // insert one undo step, so a single Undo restores the plan.
    SelectOnly(m, names);
    TElementPtr container = m.SelectionToBase(true);
    TModelEditor::ClearExternalLinks(container.get());
    m.BeginGroup();
    m.Delete();
    m.InsertElements(IdentityMatrix, container.get(), true);
    m.EndGroup();
}

struct TEditCase {
    const char* name;
    TEdit edit;
};

// Built once as a function-local static. The cases refer to names in TrackWithSegment's plan:
// pieces 0 to 4 and segment 5. StepsAreTakenBackAndForthOneAtATime runs them in this order on one
// editor, so each later case sees the plan left by the earlier ones.
const std::vector<TEditCase>& EditCases() {
    static const std::vector<TEditCase> cases = {
        {"move", [](TModelEditor& m) { Move(m, "2", "10,0,500"); }},
        {"attribute on references only",
         [](TModelEditor& m) {
             SelectOnly(m, {"1", "5"});
             m.ChangeAttribute("vm", "3", false, true, nullptr);
         }},
        {"attribute of a single element",
         [](TModelEditor& m) {
             SelectOnly(m, {"1", "2"});
             // Pieces 1 and 2 are selected, but only piece 2 is passed as the element, so the
             // change is made for 2 alone.
             m.ChangeAttribute("textpos", "94,0,0", false, false, Child(m, "2"));
         }},
        {"insert", [](TModelEditor& m) { InsertPiece(m, 0, 1000); }},
        {"insert joined to the track", [](TModelEditor& m) { InsertPiece(m, 5 * kPieceLength); }},
        {"drag in place (by tag)",
         [](TModelEditor& m) {
             DragInPlace(m, {"3", "1"});
         }},
        {"delete",
         [](TModelEditor& m) {
             SelectOnly(m, {"2"});
             m.Delete();
         }},
        {"delete several",
         [](TModelEditor& m) {
             SelectOnly(m, {"3", "0"});
             m.Delete();
         }},
        {"group of several",
         [](TModelEditor& m) {
             m.BeginGroup();
             Move(m, "1", "0,0,300");
             SelectOnly(m, {"3"});
             m.Delete();
             InsertPiece(m, 3 * kPieceLength);
             m.EndGroup();
         }},
        {"cut",
         [](TModelEditor& m) {
             SelectOnly(m, {"4"});
             m.Cut();
         }},
        {"paste",
         [](TModelEditor& m) {
             SelectOnly(m, {"0", "1"});
             m.Copy();
             // The copied pieces are pasted 500 further along z.
             m.Paste(TranslationMatrix(0, 0, 500));
         }},
    };
    return cases;
}

// Inserts an LSeg named 5 at z 200 just before the last closing </Plan> tag, which rfind locates,
// so the segment follows pieces 0 to 4.
std::string TrackWithSegment() {
    std::string text = TrackPlanText(5);
    text.insert(text.rfind("</Plan>"), "\t<LSeg name=\"5\" len=\"50\" pos=\"0,0,200\"/>\r");
    return text;
}

class UndoRedo : public EditingTest {};

// Each edit runs on a fresh editor for autoSnapshotEntries 0 and then 1. A single Undo must give
// back the exact bytes with nothing left to undo, and Redo the exact edited bytes with nothing
// left to redo. No message box may appear in any case.
TEST_F(UndoRedo, EveryKindOfEditIsUndoneAndRedoneExactly) {
    for (int snapshotEvery : {0, 1}) {
        for (const TEditCase& c : EditCases()) {
            SCOPED_TRACE(std::string(c.name) + ", snapshot every " + std::to_string(snapshotEvery));
            TModelEditor m;
            m.autoSnapshotEntries = snapshotEvery;
            AdoptText(m, TrackWithSegment());
            const std::string before = PlanBytes(m);
            EXPECT_FALSE(m.CanUndo());
            c.edit(m);
            const std::string after = PlanBytes(m);
            // An edit that left the bytes unchanged would make the undo and redo comparisons prove
            // nothing, so this is an ASSERT.
            ASSERT_NE(before, after);
            ASSERT_TRUE(m.CanUndo());
            EXPECT_FALSE(m.CanRedo());
            m.Undo();
            EXPECT_EQ(PlanBytes(m), before);
            EXPECT_FALSE(m.CanUndo());
            EXPECT_TRUE(m.CanRedo());
            m.Redo();
            EXPECT_EQ(PlanBytes(m), after);
            EXPECT_FALSE(m.CanRedo());
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// All 11 cases run one after another on a single editor. states[i] is the plan after i edits, so
// states holds 12 entries. Undo walks down to states[0] and Redo walks back up, once for each
// snapshot interval 0, 1, 3 and 32.
TEST_F(UndoRedo, StepsAreTakenBackAndForthOneAtATime) {
    for (int snapshotEvery : {0, 1, 3, 32}) {
        SCOPED_TRACE("snapshot every " + std::to_string(snapshotEvery));
        TModelEditor m;
        m.autoSnapshotEntries = snapshotEvery;
        AdoptText(m, TrackWithSegment());
        std::vector<std::string> states{PlanBytes(m)};
        for (const TEditCase& c : EditCases()) {
            c.edit(m);
            states.push_back(PlanBytes(m));
        }
        // i starts at size - 2 because the last entry is the current plan: after the first Undo,
        // the plan must equal the state before the last edit.
        for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
            ASSERT_TRUE(m.CanUndo());
            m.Undo();
            ASSERT_EQ(PlanBytes(m), states[static_cast<std::size_t>(i)]) << "after undoing step " << i + 1;
        }
        EXPECT_FALSE(m.CanUndo());
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(m.CanRedo());
            m.Redo();
            ASSERT_EQ(PlanBytes(m), states[i]) << "after redoing step " << i;
        }
        EXPECT_FALSE(m.CanRedo());
    }
}

// Two undos go back to the state after the first move. Recording a new move then drops both undone
// moves, so one Undo lands on afterFirst again.
TEST_F(UndoRedo, RecordingAfterUndoDiscardsTheUndoneSteps) {
    AdoptText(editor, TrackPlanText(4));
    Move(editor, "0", "0,0,10");
    const std::string afterFirst = PlanBytes(editor);
    Move(editor, "1", "0,0,20");
    Move(editor, "2", "0,0,30");
    editor.Undo();
    editor.Undo();
    ASSERT_TRUE(editor.CanRedo());
    Move(editor, "3", "0,0,40");
    EXPECT_FALSE(editor.CanRedo());
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), afterFirst);
}

// With autoSnapshotEntries 0, the log holds the leading TSaveState plus one entry per action:
// attribute change, group begin, delete, insert and group end, six in all. The delete records
// names in selection order (2, 1). The insertion records the piece under its new name and
// position. Log position 5 is the index of the last entry.
TEST_F(UndoRedo, TheLogRecordsWhatTheUserDid) {
    editor.autoSnapshotEntries = 0;
    AdoptText(editor, TrackPlanText(3));
    Move(editor, "0", "0,0,10");
    editor.BeginGroup();
    SelectOnly(editor, {"2", "1"});
    editor.Delete();
    InsertPiece(editor, 1000, 50);
    editor.EndGroup();

    const auto& log = editor.GetLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_NE(dynamic_cast<const TSaveState*>(log[0].get()), nullptr);
    const auto* change = dynamic_cast<const TAttributeChangeEntry*>(log[1].get());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->selection, (std::vector<std::string>{"0"}));
    EXPECT_EQ(change->attr, "pos");
    EXPECT_EQ(change->newvalue, "0,0,10");
    EXPECT_NE(dynamic_cast<const TBeginGroup*>(log[2].get()), nullptr);
    const auto* deletion = dynamic_cast<const TDeleteEntry*>(log[3].get());
    ASSERT_NE(deletion, nullptr);
    EXPECT_EQ(deletion->selection, (std::vector<std::string>{"2", "1"}));
    const auto* insertion = dynamic_cast<const TInsertEntry*>(log[4].get());
    ASSERT_NE(insertion, nullptr);
    ASSERT_EQ(insertion->elements->GetNofSubElements(), 1);
    const TElement* recorded = insertion->elements->GetSubElement(0);
    EXPECT_EQ(recorded->name, "1002");  // above the layer table's "1000" and the properties' "1001"
    EXPECT_EQ(recorded->GetAttributeValue("pos"), "1000,0,50");
    EXPECT_NE(dynamic_cast<const TEndGroup*>(log[5].get()), nullptr);
    EXPECT_EQ(editor.GetLogPosition(), 5);
}

// InGroup is true only between BeginGroup and EndGroup. The two moves and the delete recorded
// inside are undone by one Undo and replayed by one Redo, after which nothing is left to redo.
TEST_F(UndoRedo, AGroupIsOneStep) {
    AdoptText(editor, TrackPlanText(4));
    Move(editor, "0", "0,0,10");
    const std::string beforeGroup = PlanBytes(editor);
    editor.BeginGroup();
    EXPECT_TRUE(editor.InGroup());
    Move(editor, "1", "0,0,20");
    Move(editor, "2", "0,0,30");
    SelectOnly(editor, {"3"});
    editor.Delete();
    editor.EndGroup();
    EXPECT_FALSE(editor.InGroup());
    const std::string afterGroup = PlanBytes(editor);

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), beforeGroup);
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), afterGroup);
    EXPECT_FALSE(editor.CanRedo());
}

// A long session of mixed edits on snapshots taken every few entries: every
// undo gives back the plan exactly as it was, and the snapshots are thinned
// out so that their number grows far slower than the log.
TEST_F(UndoRedo, LongHistoryWithThinnedSnapshotsStaysExact) {
    // Snapshots are taken every four entries over 150 random steps on a 20-piece track.
    editor.autoSnapshotEntries = 4;
    AdoptText(editor, TrackPlanText(20));
    // The fixed seed makes the 150 steps the same on every run.
    std::mt19937 rng(7);
    // Returns the name of a random graphical root element, or an empty string when none is left;
    // SelectOnly then passes that to Child.
    auto pick = [&rng](TModelEditor& m) {
        std::vector<std::string> names;
        for (int i = 0; i < m.base->GetNofSubElements(); ++i)
            if (m.base->GetSubElement(i)->graphical)
                names.push_back(m.base->GetSubElement(i)->name);
        return names.empty() ? std::string() : names[rng() % names.size()];
    };
    // Gives a whole number from 0 to 3999 as text.
    auto coordinate = [&rng] { return std::to_string(static_cast<int>(rng() % 4000)); };
    std::vector<std::string> states{PlanBytes(editor)};
    for (int step = 0; step < 150; ++step) {
        // rng() % 5 chooses between a move, an insert, a delete, a colour change on up to three
        // picks (which may repeat), and a grouped move, delete and insert.
        switch (rng() % 5) {
            case 0:
                Move(editor, pick(editor), coordinate() + ",0," + coordinate());
                break;
            case 1:
                InsertPiece(editor, std::stod(coordinate()), std::stod(coordinate()));
                break;
            case 2:
                SelectOnly(editor, {pick(editor)});
                editor.Delete();
                break;
            case 3:
                SelectOnly(editor, {pick(editor), pick(editor), pick(editor)});
                editor.ChangeAttribute("color", "FF" + coordinate(), false, false, nullptr);
                break;
            default:
                editor.BeginGroup();
                Move(editor, pick(editor), coordinate() + ",0,0");
                SelectOnly(editor, {pick(editor)});
                editor.Delete();
                InsertPiece(editor, 0, std::stod(coordinate()));
                editor.EndGroup();
                break;
        }
        states.push_back(PlanBytes(editor));
    }
    // Only TSaveState entries flagged automatic are counted.
    int automatic = 0;
    for (const auto& entry : editor.GetLog()) {
        const auto* state = dynamic_cast<const TSaveState*>(entry.get());
        if (state != nullptr && state->automatic)
            ++automatic;
    }
    const int entries = static_cast<int>(editor.GetLog().size());
    // The bound grows with the log's logarithm. For a log of 600 entries, std::log2 gives about
    // 9.23, which truncates to 9, so at most 18 automatic snapshots may remain. A snapshot kept
    // every four entries would give 150.
    EXPECT_GT(automatic, 2);
    EXPECT_LE(automatic, 2 * static_cast<int>(std::log2(entries)));

    for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
        editor.Undo();
        ASSERT_EQ(PlanBytes(editor), states[static_cast<std::size_t>(i)]) << "after undoing step " << i + 1;
    }
    EXPECT_FALSE(editor.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        editor.Redo();
        ASSERT_EQ(PlanBytes(editor), states[i]) << "after redoing step " << i;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Only the plan's contents go back on Undo. The layers and properties elements keep their identity
// and their indices 0 and 1 under the base. The layer alias, zoom, author and remark set after the
// move all survive, while piece 1 returns to its original pos kPieceLength,0,0.
TEST_F(UndoRedo, UndoLeavesLayersPropertiesAuthorAndRemarkAlone) {
    AdoptText(editor, TrackPlanText(3));
    TElement* layers = editor.GetLayers();
    TElement* properties = editor.GetProperties();
    Move(editor, "1", "0,0,99");
    SetLayerInfo(layers, 4, "shown again", 3);
    properties->SetAttribute("zoom", "2.5");
    editor.base->SetAttribute("author", "Bob");
    editor.base->SetAttribute("remark", "changed");

    editor.Undo();
    EXPECT_EQ(editor.GetLayers(), layers);
    EXPECT_EQ(editor.GetProperties(), properties);
    EXPECT_EQ(editor.base->IndexOf(layers), 0);
    EXPECT_EQ(editor.base->IndexOf(properties), 1);
    std::string alias;
    int mode = 0;
    GetLayerInfo(layers, 4, alias, mode);
    EXPECT_EQ(alias, "shown again");
    EXPECT_EQ(properties->GetAttributeValue("zoom"), "2.5");
    EXPECT_EQ(editor.base->GetAttributeValue("author"), "Bob");
    EXPECT_EQ(editor.base->GetAttributeValue("remark"), "changed");
    EXPECT_EQ(Child(editor, "1")->GetAttributeValue("pos"), std::to_string(kPieceLength) + ",0,0");
}

// A default editor starts with nothing to undo. After an insert and its Undo, nothing is selected
// and no graphical element remains under the base.
TEST_F(UndoRedo, APlanStartedEmptyCanUndoItsFirstStep) {
    EXPECT_FALSE(editor.CanUndo());
    InsertPiece(editor, 0);
    ASSERT_TRUE(editor.CanUndo());
    editor.Undo();
    EXPECT_EQ(editor.GetNofSelected(), 0);
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        EXPECT_FALSE(editor.base->GetSubElement(i)->graphical);
    }
    EXPECT_FALSE(editor.CanUndo());
    editor.Redo();
    // The unnamed new piece counted as "0" when the new names were chosen.
    EXPECT_NE(Child(editor, "1"), nullptr);
}

// Resetting label positions gives every reference its own value; a replay
// must give each its own value again.
TEST_F(UndoRedo, ChangesOfSingleElementsReplayForThoseElementsOnly) {
    // All three pieces are selected, but each ChangeAttribute passes one element, so each gets its
    // own textpos n,0,0. If the replay applied one value to all three, piece 1 would not end with
    // 1,0,0.
    AdoptText(editor, TrackPlanText(3));
    SelectOnly(editor, {"0", "1", "2"});
    editor.BeginGroup();
    for (const char* n : {"0", "1", "2"}) {
        editor.ChangeAttribute("textpos", std::string(n) + ",0,0", false, false, Child(editor, n));
    }
    editor.EndGroup();
    const std::string after = PlanBytes(editor);
    editor.Undo();
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), after);
    EXPECT_EQ(Child(editor, "1")->GetAttributeValue("textpos"), "1,0,0");
}

// The cases run in sequence on one editor, each from the state the previous one left. An edit
// marks the plan modified and calls onChange. ResetModified clears the mark silently. Undo and
// Redo mark it again, while saving to the temp folder and Clear clear it silently. SetModified
// sets it and calls onChange. Copy leaves a reset mark unchanged.
TEST_F(UndoRedo, ModifiedMarkFollowsEditsUndoRedoAndSaving) {
    TTempFolder folder;
    int changes = 0;
    editor.onChange = [&changes] { ++changes; };
    AdoptText(editor, TrackPlanText(2));
    EXPECT_FALSE(editor.IsModified());

    struct TCase {
        const char* name;
        TEdit op;
        bool modified;
        bool firesChange;
    };
    const std::vector<TCase> cases = {
        {"edit", [](TModelEditor& m) { Move(m, "0", "0,0,1"); }, true, true},
        {"ResetModified", [](TModelEditor& m) { m.ResetModified(); }, false, false},
        {"Undo", [](TModelEditor& m) { m.Undo(); }, true, true},
        {"Save", [&folder](TModelEditor& m) { ASSERT_TRUE(m.Save(folder / "p.arf")); }, false, false},
        {"Redo", [](TModelEditor& m) { m.Redo(); }, true, true},
        {"Clear", [](TModelEditor& m) { m.Clear(); }, false, false},
        {"SetModified", [](TModelEditor& m) { m.SetModified(); }, true, true},
        {"copy changes nothing",
         [](TModelEditor& m) {
             m.ResetModified();
             m.Copy();
         },
         false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        c.op(editor);
        EXPECT_EQ(editor.IsModified(), c.modified);
        // Only whether onChange ran at all is checked, not how many times.
        EXPECT_EQ(changes > 0, c.firesChange);
    }
}

// ------------------------------------------------------------------ delete and neighbours

class DeleteAndLinks : public EditingTest {};

// On a four-piece track, deleting piece 1 frees b of 0 and a of 2 but keeps the link between 2 and
// 3. Deleting 0 and 1 frees only a of 2. Deleting the last piece 3 frees b of 2 and keeps every
// other link. Each Delete also leaves nothing selected.
TEST_F(DeleteAndLinks, DeletingFreesTheNeighboursConnectors) {
    struct TCase {
        std::vector<std::string> deleted;
        std::vector<std::pair<std::string, std::string>> freeConnectors;  // element, connector
        std::vector<std::pair<std::string, std::string>> keptLinks;
    };
    const std::vector<TCase> cases = {
        {{"1"}, {{"0", "b"}, {"2", "a"}}, {{"2", "b"}, {"3", "a"}}},
        {{"0", "1"}, {{"2", "a"}}, {{"2", "b"}}},
        {{"3"}, {{"2", "b"}}, {{"0", "b"}, {"1", "a"}, {"1", "b"}, {"2", "a"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.deleted.front());
        TModelEditor m;
        AdoptText(m, TrackPlanText(4));
        SelectOnly(m, c.deleted);
        m.Delete();
        for (const auto& n : c.deleted) EXPECT_EQ(Child(m, n), nullptr);
        for (const auto& [e, con] : c.freeConnectors) EXPECT_EQ(LinkOf(Child(m, e), con), "") << e << con;
        for (const auto& [e, con] : c.keptLinks) EXPECT_NE(LinkOf(Child(m, e), con), "") << e << con;
        EXPECT_EQ(m.GetNofSelected(), 0);
    }
}

// Piece 0 links a to 99, which does not exist, and piece 1 links b to gone. Loading and saving
// keep such links byte for byte. Deleting 0 frees a of 1 while its broken b link stays.
TEST_F(DeleteAndLinks, BrokenLinksSurviveLoadingSavingAndDeleting) {
    TTempFolder folder;
    const std::string text =
        "<Plan>\r" + PieceText("0", 0, "99", "1") + PieceText("1", kPieceLength, "0", "gone") + "</Plan>\r";
    WriteFileBytes(folder / "broken.arf", text);
    ASSERT_TRUE(editor.Load(folder / "broken.arf"));
    EXPECT_EQ(PlanBytes(editor), text);
    ASSERT_TRUE(editor.Save(folder / "copy.arf"));
    EXPECT_EQ(ReadFileBytes(folder / "copy.arf"), text);

    SelectOnly(editor, {"0"});
    editor.Delete();
    EXPECT_EQ(LinkOf(Child(editor, "1"), "a"), "");
    EXPECT_EQ(LinkOf(Child(editor, "1"), "b"), "gone");
}

// Each DeleteAndMoveOn deletes the selection and selects a neighbour that was linked to it: from 2
// to 1, then to 0. After 0 nothing is left to select. Only the layer table 1000, the properties
// 1001 and piece 3 remain.
TEST_F(DeleteAndLinks, RepeatedDeletionWalksAlongTheTrack) {
    AdoptText(editor, TrackPlanText(4));
    SelectOnly(editor, {"2"});
    editor.DeleteAndMoveOn();
    ASSERT_EQ(editor.GetNofSelected(), 1);
    EXPECT_EQ(editor.GetSelection().front()->name, "1");
    editor.DeleteAndMoveOn();
    EXPECT_EQ(editor.GetSelection().front()->name, "0");
    editor.DeleteAndMoveOn();
    EXPECT_EQ(editor.GetNofSelected(), 0);
    EXPECT_EQ(RootNames(editor.base), (std::vector<std::string>{"1000", "1001", "3"}));
}

// With 500 of 600 pieces selected, the move-on step selects piece 500, the one right after the
// deleted run; with 501 selected, nothing is selected. The expectation branches on
// kMaxSelectionToMoveOn rather than on a fixed count.
TEST_F(DeleteAndLinks, MoreThanFiveHundredSelectedSelectsNothingAfterwards) {
    for (int selected : {500, 501}) {
        SCOPED_TRACE(selected);
        TModelEditor m;
        AdoptText(m, TrackPlanText(600));
        for (int i = 0; i < selected; ++i) m.Select(Child(m, std::to_string(i)));
        m.DeleteAndMoveOn();
        if (selected <= TModelEditor::kMaxSelectionToMoveOn) {
            ASSERT_EQ(m.GetNofSelected(), 1);
            EXPECT_EQ(m.GetSelection().front()->name, std::to_string(selected));
        } else {
            EXPECT_EQ(m.GetNofSelected(), 0);
        }
    }
}

// An LSeg with no name attribute is selected and deleted. Recording it writes a log line naming
// the empty name and the class.
TEST_F(DeleteAndLinks, AnElementWithoutNameIsLoggedWhenRecorded) {
    AdoptText(editor, "<Plan>\r\t<LSeg len=\"5\"/>\r</Plan>\r");
    TLogCapture capture;
    editor.SelectAll();
    editor.Delete();
    EXPECT_TRUE(capture.Contains("Empty name...LSeg"));
}

// ------------------------------------------------------------------ replay against a plan that no longer
// matches

TEST_F(UndoRedo, ReplayWarnsAboutMissingElementsAndGoesOn) {
    // After Undo, piece 2 is renamed 7 outside the log, so the Redo finds one recorded name
    // missing. It shows exactly one warning box with this text and title, and still applies the
    // step to the elements it does find. Piece 0 is deleted or recoloured, while 7 is kept or left
    // without colour.
    struct TCase {
        const char* name;
        TEdit edit;
        std::function<void(TModelEditor&)> check;
    };
    const std::vector<TCase> cases = {
        {"delete",
         [](TModelEditor& m) {
             SelectOnly(m, {"0", "2"});
             m.Delete();
         },
         [](TModelEditor& m) {
             EXPECT_EQ(Child(m, "0"), nullptr);
             EXPECT_NE(Child(m, "7"), nullptr);
         }},
        {"attribute change",
         [](TModelEditor& m) {
             SelectOnly(m, {"2", "0"});
             m.ChangeAttribute("color", "FF0000", false, false, nullptr);
         },
         [](TModelEditor& m) {
             EXPECT_EQ(Child(m, "0")->GetAttributeValue("color"), "FF0000");
             EXPECT_EQ(Child(m, "7")->GetAttributeValue("color"), "");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        TModelEditor m;
        AdoptText(m, TrackPlanText(3));
        c.edit(m);
        m.Undo();
        // The plan changes behind the log's back.
        Child(m, "2")->Rename("7");
        m.Redo();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Die Auswahl passt beim Wiederherstellen nicht zum Plan.");
        EXPECT_EQ(boxes.shown[0].title, "[Warning]");
        c.check(m);
    }
}

// ------------------------------------------------------------------ insertion: numbering and joining

class Insertion : public EditingTest {};

// The root names are 7, 41 and x, so the largest number is 41. The three inserted pieces become
// 42, 43 and 44 in order, and their mutual links (1 to 2, 2 to 3) are renamed with them. Connector
// a of the first piece had no link and stays empty.
TEST_F(Insertion, NewElementsAreNumberedAboveTheLargestNameAndKeepTheirMutualLinks) {
    AdoptText(editor, "<Plan>\r\t<LSeg name=\"7\"/>\r\t<LSeg name=\"41\"/>\r\t<LSeg name=\"x\"/>\r</Plan>\r");
    TElementPtr container =
        ParseElement("<Base>\r" + PieceText("1", 0, "", "2") + PieceText("2", 188, "1", "3") +
                     PieceText("3", 376, "2", "") + "</Base>\r");
    editor.InsertElements(TranslationMatrix(0, 0, 1000), container.get(), false);
    EXPECT_EQ(RootNames(editor.base), (std::vector<std::string>{"7", "41", "x", "42", "43", "44"}));
    EXPECT_EQ(LinkOf(Child(editor, "42"), "b"), "43");
    EXPECT_EQ(LinkOf(Child(editor, "43"), "a"), "42");
    EXPECT_EQ(LinkOf(Child(editor, "43"), "b"), "44");
    EXPECT_EQ(LinkOf(Child(editor, "44"), "a"), "43");
    EXPECT_EQ(LinkOf(Child(editor, "42"), "a"), "");
}

// Connector a and the connector reference point r keep their names. Each other new element is
// named 5 plus its index in the container: s at index 0 gets 5, q at index 3 gets 8, and the
// unnamed LSeg at index 4 gets 9.
TEST_F(Insertion, ConnectorsAndConnectorReferencePointsKeepTheirNames) {
    AdoptText(editor, "<Plan>\r\t<LSeg name=\"4\"/>\r</Plan>\r");
    TElementPtr container = ParseElement(
        "<Base>\r\t<LSeg name=\"s\"/>\r\t<Connector name=\"a\"/>\r\t<ReferencePoint name=\"r\" "
        "isconnector=\"true\"/>\r"
        "\t<ReferencePoint name=\"q\"/>\r\t<LSeg/>\r</Base>\r");
    editor.InsertElements(IdentityMatrix, container.get(), false);
    EXPECT_EQ(RootNames(editor.base), (std::vector<std::string>{"4", "5", "a", "r", "8", "9"}));
}

// The new RefExt sits at z 900, far from piece 0's ends. It takes the name 1, and both of its
// connectors stay unlinked.
TEST_F(Insertion, AnUnnamedNewPieceKeepsItsFreeConnectorsFree) {
    AdoptText(editor, "<Plan>\r" + PieceText("0", 0, "", "") + "</Plan>\r");
    TElementPtr container = ParseElement(
        "<Base>\r\t<RefExt mod=\"Test H0\" refname=\"G1\" pos=\"0,0,900\">\r"
        "\t\t<Con name=\"a\"/>\r\t\t<Con name=\"b\"/>\r\t</RefExt>\r</Base>\r");
    editor.InsertElements(IdentityMatrix, container.get(), false);
    TElement* added = Child(editor, "1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(LinkOf(added, "a"), "");
    EXPECT_EQ(LinkOf(added, "b"), "");
}

// Dragging a selection picks it up by its old places, whatever order it was
// selected in, and puts every element back where it was.
TEST_F(Insertion, ElementsInsertedByTagReturnToTheirPlaces) {
    // 3 and 1 come back at their old indices, after 0 and after 2. New names follow selection
    // order: old 3 gets 1002 and old 1 gets 1003. The links to 0, 2 and 4 are rewritten to those
    // names.
    AdoptText(editor, TrackPlanText(5));
    DragInPlace(editor, {"3", "1"});
    EXPECT_EQ(RootNames(editor.base),
              (std::vector<std::string>{"1000", "1001", "0", "1003", "2", "1002", "4"}));
    EXPECT_EQ(LinkOf(Child(editor, "0"), "b"), "1003");
    EXPECT_EQ(LinkOf(Child(editor, "1003"), "b"), "2");
    EXPECT_EQ(LinkOf(Child(editor, "1002"), "a"), "2");
    EXPECT_EQ(LinkOf(Child(editor, "4"), "a"), "1002");
}

// NextFreeName returns one above the largest numeric child name. An empty plan gives 0, and a plan
// whose only child is abc gives 1. Children 3, x, 10 and an unnamed one give 11. An 11-digit name
// gives 100000000000, beyond the range of a 32-bit int.
TEST_F(Insertion, NextFreeNameLiesAboveEveryNumberedName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<Plan/>\r", "0"},
        {"<Plan>\r\t<A name=\"abc\"/>\r</Plan>\r", "1"},
        {"<Plan>\r\t<A name=\"3\"/>\r\t<A name=\"x\"/>\r\t<A name=\"10\"/>\r\t<A/>\r</Plan>\r", "11"},
        {"<Plan>\r\t<A name=\"99999999999\"/>\r</Plan>\r", "100000000000"},
    };
    for (const auto& [text, expected] : cases) {
        TElementPtr plan = ParseElement(text);
        EXPECT_EQ(TModelEditor::NextFreeName(plan.get()), expected) << text;
    }
}

// The two-piece track ends at x 2 * kPieceLength, pointing along +x. A new piece joins when it
// starts up to 9.9 beyond that end, but not 10 beyond or 10.5 short of it. Turned by 0.05 rad it
// still joins; by 0.15 rad it does not. A join fires addLinkEvent once at the track's end with
// kind 0 and ttl 11; a rejected piece fires nothing.
TEST_F(Insertion, ANewPieceJoinsAFreeConnectorWithinTheTolerances) {
    struct TCase {
        double x;      // start of the new piece; the track ends at 2 * 188
        double angle;  // turn of the new piece about its start, radians
        bool joined;
    };
    const std::vector<TCase> cases = {
        {2 * kPieceLength, 0, true},       {2 * kPieceLength + 9.9, 0, true},
        {2 * kPieceLength + 10, 0, false}, {2 * kPieceLength - 10.5, 0, false},
        {2 * kPieceLength, 0.05, true},    {2 * kPieceLength, 0.15, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " / " + std::to_string(c.angle));
        TModelEditor m;
        AdoptText(m, TrackPlanText(2));
        std::vector<TVector3d> links;
        m.addLinkEvent = [&links](const TVector3d& pos, int kind, int ttl) {
            links.push_back(pos);
            EXPECT_EQ(kind, 0);
            EXPECT_EQ(ttl, 11);
        };
        TElementPtr container = PieceContainer(0);
        m.InsertElements(MatrixMultiply(TranslationMatrix(c.x, 0, 0), RotationMatrixY(c.angle)),
                         container.get(), false);
        TElement* added = Child(m, "1002");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(LinkOf(Child(m, "1"), "b"), c.joined ? "1002" : "");
        // Without a join, LinkOf reports <no Con> for the new piece's a.
        EXPECT_EQ(LinkOf(added, "a"), c.joined ? "1" : "<no Con>");
        ASSERT_EQ(links.size(), c.joined ? 1u : 0u);
        if (c.joined) {
            EXPECT_NEAR(links[0].x, 2 * kPieceLength, 1e-9);
        }
    }
}

// Pieces 0 and 1 both span 0 to kPieceLength, so their b connectors lie at the same point. The
// inserted piece 2 links only to 0, the earlier one in the plan, and b of 1 stays free.
TEST_F(Insertion, OnlyTheFirstOfTwoMeetingConnectorsIsJoined) {
    AdoptText(editor, "<Plan>\r" + PieceText("0", 0, "", "") + PieceText("1", 0, "", "") + "</Plan>\r");
    InsertPiece(editor, kPieceLength);
    EXPECT_EQ(LinkOf(Child(editor, "0"), "b"), "2");
    EXPECT_EQ(LinkOf(Child(editor, "1"), "b"), "");
    EXPECT_EQ(LinkOf(Child(editor, "2"), "a"), "0");
}

// After the rename, the old piece bears the name 1, which the recorded insert gives the new piece,
// so a replayed join could point a piece at its own name. The loop checks that no RefExt's a or b
// links to itself.
TEST_F(Insertion, APieceIsNeverJoinedToItself) {
    AdoptText(editor, "<Plan>\r" + PieceText("0", 0, "", "") + "</Plan>\r");
    InsertPiece(editor, kPieceLength);
    ASSERT_EQ(LinkOf(Child(editor, "0"), "b"), "1");
    editor.Undo();
    // Behind the log's back the old piece takes the name the new one had.
    Child(editor, "0")->Rename("1");
    editor.Redo();
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        const TElement* e = editor.base->GetSubElement(i);
        if (e->className != "RefExt")
            continue;
        for (const char* con : {"a", "b"}) EXPECT_NE(LinkOf(e, con), e->name) << e->name << con;
    }
}

// Two linked pieces leave their outer ends, a of 0 and b of 1, free; the plan also has a connector
// reference point and a 100-long segment. With no flags, only the two free ends count. Each flag
// alone raises the count from 2 to 4, and all three together give 8.
TEST_F(Insertion, ConnectorPointsOfPiecesReferencePointsAndSegments) {
    AdoptText(editor, "<Plan>\r" + PieceText("0", 0, "", "1") + PieceText("1", kPieceLength, "0", "") +
                          "\t<ReferencePoint name=\"2\" pos=\"0,0,500\" isconnector=\"true\"/>\r"
                          "\t<LSeg name=\"3\" len=\"100\" pos=\"0,0,-500\"/>\r</Plan>\r");
    struct TCase {
        bool includeUsed, includeRefPos, includeCLSegs;
        std::size_t count;
    };
    for (const TCase& c : std::vector<TCase>{{false, false, false, 2},
                                             {true, false, false, 4},
                                             {false, true, false, 4},
                                             {false, false, true, 4},
                                             {true, true, true, 8}}) {
        EXPECT_EQ(
            editor.GetConnectorPoints(true, nullptr, nullptr, c.includeUsed, c.includeRefPos, c.includeCLSegs)
                .size(),
            c.count)
            << c.includeUsed << c.includeRefPos << c.includeCLSegs;
    }
    // The free ends come in plan order: first a of piece 0, then the end of piece 1 at x 2 *
    // kPieceLength, pointing along +x.
    std::vector<TPosDir> ends = editor.GetConnectorPoints(true, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].element, Child(editor, "0"));
    EXPECT_EQ(ends[0].refcon->name, "a");
    EXPECT_NEAR(ends[1].pos.x, 2 * kPieceLength, 1e-9);
    EXPECT_NEAR(ends[1].dir.x, 1, 1e-9);

    // After sorting, the loop checks that the atan2 angle of each point about the centroid, in the
    // x-z plane, never decreases.
    std::vector<TPosDir> all = editor.GetConnectorPoints(true, nullptr, nullptr, true, true, true);
    TModelEditor::SortConnectorPoints(all);
    TVector3d centroid{0, 0, 0};
    for (const TPosDir& p : all)
        centroid = Vec3Add(centroid, Vec3Scale(p.pos, 1.0 / static_cast<double>(all.size())));
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_LE(std::atan2(all[i - 1].pos.z - centroid.z, all[i - 1].pos.x - centroid.x),
                  std::atan2(all[i].pos.z - centroid.z, all[i].pos.x - centroid.x));
    }
}

// ------------------------------------------------------------------ plan queries

TEST_F(Selection, BookkeepingElementsAreNamedAfterTheirClass) {
    // GetLayers and GetProperties return elements named after their own class, and a second
    // GetLayers returns the same element.
    AdoptText(editor, "<Plan>\r\t<LSeg name=\"0\"/>\r\t<LSeg name=\"5\"/>\r</Plan>\r");
    TElement* layers = editor.GetLayers();
    EXPECT_EQ(layers->className, "Layers");
    EXPECT_EQ(layers->name, "Layers");
    EXPECT_EQ(editor.GetLayers(), layers);
    TElement* properties = editor.GetProperties();
    EXPECT_EQ(properties->className, "PlanProperties");
    EXPECT_EQ(properties->name, "PlanProperties");
    // A number would be taken from the plan's pieces: after deleting piece 5
    // it could be "5", and undoing the deletion would bring a second "5".
    EXPECT_EQ(TModelEditor::NextFreeName(editor.base), "6");
}

// Only RefExt mod values are gathered: b, A, a and C give A, b, C, with A and a listed once.
// RefExt 4 has no mod, and the mod Z of LSeg 5 is not listed. GetModuleAndRailName succeeds for
// RefExt 1 and fails for the LSeg.
TEST_F(Selection, ModulesInUseAreSortedWithoutRegardToCaseAndListedOnce) {
    AdoptText(editor,
              "<Plan>\r\t<RefExt name=\"0\" mod=\"b\"/>\r\t<RefExt name=\"1\" mod=\"A\"/>\r"
              "\t<RefExt name=\"2\" mod=\"a\"/>\r\t<RefExt name=\"3\" mod=\"C\"/>\r\t<RefExt name=\"4\"/>\r"
              "\t<LSeg name=\"5\" mod=\"Z\"/>\r\t<ReferencePoint name=\"6\"/>\r</Plan>\r");
    EXPECT_EQ(editor.GetModulesInUse(), (std::vector<std::string>{"A", "b", "C"}));
    EXPECT_EQ(editor.GetReferencePoints(), (std::vector<TElement*>{Child(editor, "6")}));
    std::string m, e;
    EXPECT_TRUE(TModelEditor::GetModuleAndRailName(Child(editor, "1"), m, e));
    EXPECT_EQ(m, "A");
    EXPECT_FALSE(TModelEditor::GetModuleAndRailName(Child(editor, "5"), m, e));
}

// ------------------------------------------------------------------ loading and saving

class Files : public EditingTest {
  protected:
    // Each test gets its own temporary folder for plan files.
    TTempFolder folder;
};

// Loading starts a new session: the earlier move's history, the selection and the modified mark
// are gone, leaving a single log entry. Saving over the file writes the current bytes, keeps the
// loaded text in plan.arf.bak and calls onSave once. Undo then returns to the loaded bytes.
TEST_F(Files, LoadSaveRoundTripAndUndoBackToTheLoadedPlan) {
    const std::string text = TrackPlanText(3);
    WriteFileBytes(folder / "plan.arf", text);
    int saved = 0;
    editor.onSave = [&saved] { ++saved; };
    // Whatever was edited before, a loaded plan starts a history of its own.
    AdoptText(editor, TrackPlanText(5));
    Move(editor, "4", "1,1,1");
    editor.Select(Child(editor, "4"));
    ASSERT_TRUE(editor.Load(folder / "plan.arf"));
    EXPECT_EQ(PlanBytes(editor), text);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(editor.GetLog().size(), 1u);
    EXPECT_EQ(editor.GetNofSelected(), 0);
    EXPECT_FALSE(editor.IsModified());

    Move(editor, "1", "5,0,5");
    EXPECT_TRUE(editor.CanUndo());
    ASSERT_TRUE(editor.Save(folder / "plan.arf"));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ReadFileBytes(folder / "plan.arf"), PlanBytes(editor));
    EXPECT_EQ(ReadFileBytes(folder / "plan.arf.bak"), text);

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), text);
}

// Each bad file leaves the edited plan, its modified mark and its undo history untouched and logs
// Plan not loaded. lastLoadRootClass holds the root class read, which is empty where no root was
// found. The final Undo shows that the edit made before the failed loads is still undoable.
TEST_F(Files, BadFilesAreRefusedAndTheCurrentPlanStays) {
    struct TCase {
        const char* name;
        std::string bytes;  // empty name: the file is not written at all
        std::string rootClass;
    };
    const std::vector<TCase> cases = {
        {"missing.arf", "", ""},
        {"empty.arf", "\r\n  ", ""},
        {"module.arf", kTestModule, "Module"},
        {"objects.arf", "<ObjectRepository>\r\t<RepObject name=\"a\" scale=\"1\"/>\r</ObjectRepository>\r",
         "ObjectRepository"},
        {"binary.arf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ""},
    };
    AdoptText(editor, TrackPlanText(3));
    Move(editor, "0", "1,2,3");
    const std::string current = PlanBytes(editor);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only missing.arf is left unwritten, so Load meets a file that does not exist.
        if (std::string(c.name) != "missing.arf")
            WriteFileBytes(folder / c.name, c.bytes);
        TLogCapture capture;
        EXPECT_FALSE(editor.Load(folder / c.name));
        EXPECT_EQ(PlanBytes(editor), current);
        EXPECT_TRUE(editor.IsModified());
        EXPECT_TRUE(editor.CanUndo());
        EXPECT_TRUE(capture.Contains("Plan not loaded"));
        EXPECT_EQ(editor.lastLoadRootClass, c.rootClass);
    }
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), TrackPlanText(3));
}

// A damaged plan is opened with what could be read, and the damage is
// reported, so that the user can repair it instead of losing all of it.
TEST_F(Files, ADamagedPlanIsOpenedWithWhatWasRead) {
    // A truncated text and a mismatched closing tag. LoadElementFile on the same file reports
    // failure yet returns a partial tree, and that tree's bytes are the plan the editor must show.
    struct TCase {
        const char* name;
        std::string bytes;
        int elements;  // below the root
    };
    const std::vector<TCase> cases = {
        {"truncated.arf", TrackPlanText(2).substr(0, 120), 0},
        {"mismatch.arf", "<Plan>\r\t<LSeg name=\"0\">\r\t</Group>\r</Plan>\r", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(folder / c.name, c.bytes);
        TElement* expected = nullptr;
        EXPECT_FALSE(LoadElementFile(folder / c.name, expected));
        ASSERT_NE(expected, nullptr);
        const std::string expectedBytes = ElementFileBytes(expected, false);
        // The reference tree belongs to this test and is deleted once its bytes are taken.
        delete expected;
        AdoptText(editor, TrackPlanText(3));
        TLogCapture capture;
        // Load still succeeds here; it sets lastLoadDamage with structuralError, logs the damage
        // and gives a damage text containing the word beschädigt.
        EXPECT_TRUE(editor.Load(folder / c.name));
        EXPECT_EQ(PlanBytes(editor), expectedBytes);
        EXPECT_GE(editor.base->GetNofSubElements(), c.elements);
        ASSERT_TRUE(editor.lastLoadDamage.has_value());
        EXPECT_TRUE(editor.lastLoadDamage->structuralError);
        EXPECT_TRUE(capture.Contains("Plan damaged, opened with what could be read"));
        EXPECT_NE(editor.LastLoadDamageText().find("beschädigt"), std::string::npos);
    }
    EXPECT_TRUE(editor.Load(folder / "mismatch.arf"));
    // Loading a sound file after a damaged one clears lastLoadDamage and its text.
    WriteFileBytes(folder / "sound.arf", TrackPlanText(1));
    EXPECT_TRUE(editor.Load(folder / "sound.arf"));
    EXPECT_FALSE(editor.lastLoadDamage.has_value());
    EXPECT_EQ(editor.LastLoadDamageText(), "");
}

// The folder in the path does not exist, so Save fails: the plan stays modified, onSave is not
// called, and the failure is logged.
TEST_F(Files, AFailedSaveKeepsThePlanMarkedModified) {
    AdoptText(editor, TrackPlanText(1));
    editor.SetModified();
    bool saved = false;
    editor.onSave = [&saved] { saved = true; };
    TLogCapture capture;
    EXPECT_FALSE(editor.Save(folder / "no-such-folder/plan.arf"));
    EXPECT_TRUE(editor.IsModified());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(capture.Contains("Plan not saved"));
}

// With no importer installed, ImportLXP fails and leaves the plan as it was. With one installed, a
// false result is still reported, but whatever the importer put into the root replaces the plan.
// The remark holds the file name passed in, the added LSeg is the only child and is not left
// updating, and the history starts anew with one log entry.
TEST_F(Files, OlderPlansAreImportedThroughTheInstalledImporter) {
    AdoptText(editor, TrackPlanText(2));
    EXPECT_FALSE(editor.ImportLXP(folder / "old.lxp"));
    EXPECT_EQ(PlanBytes(editor), TrackPlanText(2));

    SetLegacyPlanImporter([](const std::string& name, TElement* root) {
        root->SetAttribute("remark", name);
        root->AddSubElement(CreateElement("LSeg"));
        return false;  // a partial import still shows what was read
    });
    EXPECT_FALSE(editor.ImportLXP(folder / "old.lxp"));
    // The importer is removed right after use so that no other test sees it.
    SetLegacyPlanImporter(nullptr);
    EXPECT_EQ(editor.base->GetAttributeValue("remark"), folder / "old.lxp");
    ASSERT_EQ(editor.base->GetNofSubElements(), 1);
    EXPECT_FALSE(editor.base->GetSubElement(0)->updating);
    EXPECT_FALSE(editor.CanUndo());
    ASSERT_EQ(editor.GetLog().size(), 1u);
}

// An importer that adds nothing and returns false leaves the plan bytes and the modified mark as
// they were.
TEST_F(Files, AnOlderPlanThatYieldsNothingLeavesThePlanAsItWas) {
    AdoptText(editor, TrackPlanText(2));
    editor.SetModified();
    SetLegacyPlanImporter([](const std::string&, TElement*) { return false; });
    EXPECT_FALSE(editor.ImportLXP(folder / "damaged.lxp"));
    SetLegacyPlanImporter(nullptr);
    EXPECT_EQ(PlanBytes(editor), TrackPlanText(2));
    EXPECT_TRUE(editor.IsModified());
}

}  // namespace
