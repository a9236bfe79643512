/*
 * Tests the plan editor through the PlanEditorTest fixture: choosing pieces and modules, laying
 * track by keys, the quick pick strip, the status and overlay texts, plan information, view
 * settings kept in the plan file, the closing question, pasting, dragging pieces in and the grid
 * fields. The helpers in the anonymous namespace read files, count substrings, build a catalogue
 * of straights and count laid pieces and joined connectors in the plan's root element. Each test
 * drives the editor through its key, mouse and menu calls and checks the recording host, the
 * message boxes and the element tree. Tests that change global state put it back before their
 * expectations run.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

#include "PlanEditorTestSupport.h"
#include "RecordingCanvas.h"

// Pieces, modules, the quick pick strip, the texts the window shows, the
// view settings kept in the plan and the closing question.

namespace {

std::string TwoDecimals(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

// Binary mode keeps the plan files' \r line ends unchanged, so byte comparisons and substring
// counts match the file on disk.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The next search starts one past each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Keeps the order of the input, so a slice of the quick pick list can be compared with a list of
// expected names.
std::vector<std::string> Names(const std::vector<const TElement*>& pieces) {
    std::vector<std::string> names;
    for (const TElement* p : pieces) names.push_back(p->name);
    return names;
}

// A catalogue of straights of the given lengths, drawn like every piece.
TElement* StraightsModule(const std::string& name, const std::vector<int>& lengths) {
    // Each length l becomes a rail "S<l>" with info1 = l, connector a at the origin facing -x,
    // connector b at (l,0,0) and one path of a single LSeg of length l. The parsed element is
    // released, so the caller takes ownership.
    std::string s = "<Module name=\"" + name + "\" tracksize=\"16.5\" bedding=\"34\">\r";
    for (const int len : lengths) {
        const std::string l = std::to_string(len);
        s += "\t<Rail name=\"S" + l + "\" kind=\"straight\" info1=\"" + l +
             "\">\r"
             "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"" +
             l + ",0,0\"/>\r\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"" + l +
             "\"/>\r\t\t</Path>\r\t</Rail>\r";
    }
    s += "</Module>\r";
    return ParseElement(s).release();
}

// Looks one level below each top-level element for "Con" children with a non-empty "to" attribute;
// a junction between two pieces is recorded on both, so it counts twice.
int JoinedConnectors(const TElement* root) {
    int joined = 0;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* e = root->GetSubElement(i);
        for (int k = 0; k < e->GetNofSubElements(); ++k) {
            joined += e->GetSubElement(k)->className == "Con" &&
                      !e->GetSubElement(k)->GetAttributeValue("to").empty();
        }
    }
    return joined;
}

// Only top-level RefExt elements count, so this is the number of catalogue pieces laid in the
// plan.
int References(const TElement* root) {
    int n = 0;
    for (int i = 0; i < root->GetNofSubElements(); ++i) n += root->GetSubElement(i)->className == "RefExt";
    return n;
}

}  // namespace

// ---- choosing pieces ----

TEST_F(PlanEditorTest, LoadingAPlanActivatesTheModulesItUses) {
    // Loading the Piko row activates exactly that module, makes its first straight current and
    // fills the host's piece list with that kind's eight pieces.
    Adopt(PikoRowPlan(2));
    EXPECT_EQ(plan.ActiveModuleNames(), std::vector<std::string>{kPiko});
    EXPECT_EQ(plan.CurrentPiece(), Piece("55200"));
    EXPECT_EQ(host.pieceList.size(), 8u);
    EXPECT_EQ(host.pieceList[0].pieceName, "55200");
    EXPECT_EQ(host.pieceList[0].moduleName, kPiko);
}

TEST_F(PlanEditorTest, ANewPlanActivatesThePreferredModules) {
    const std::vector<std::string> saved = PreferredModules;
    // PreferredModules is a global; it is restored right after NewPlan so a failing check below
    // cannot leak it into other tests.
    PreferredModules = {"Roco geoLine", kPiko};
    plan.NewPlan();
    PreferredModules = saved;
    EXPECT_EQ(plan.ActiveModuleNames(), (std::vector<std::string>{"Roco geoLine", kPiko}));
    // Module by module, in element order.
    const std::vector<const TElement*> straights = plan.PiecesOfKind(0);
    ASSERT_FALSE(straights.empty());
    // The last straight overall is Piko's, so Roco's straights come before it, following the order
    // of the active module names.
    EXPECT_EQ(straights.back(), Piece("55208"));
}

TEST_F(PlanEditorTest, UnknownModulesAreWarnedAboutAndSkipped) {
    plan.SetActiveModules({"No Such Track", kPiko});
    EXPECT_EQ(plan.ActiveModuleNames(), std::vector<std::string>{kPiko});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Modul \"No Such Track\" konnte nicht aktiviert werden...");
}

TEST_F(PlanEditorTest, ModuleSelectionTakesTheDialogsNamesAndKeepsTheModulesOnCancel) {
    plan.SetActiveModules({kPiko});
    plan.ModuleSelection();
    ASSERT_TRUE(host.askedModules);
    EXPECT_EQ(*host.askedModules, std::vector<std::string>{kPiko});
    EXPECT_EQ(plan.ActiveModuleNames(), std::vector<std::string>{kPiko});
    host.moduleAnswer = std::vector<std::string>{"Roco geoLine"};
    plan.ModuleSelection();
    EXPECT_EQ(plan.ActiveModuleNames(), std::vector<std::string>{"Roco geoLine"});
}

TEST_F(PlanEditorTest, PieceKeysWrapAroundTheStraights) {
    plan.SetActiveModules({kPiko});
    ASSERT_EQ(plan.CurrentPiece(), Piece("55200"));
    // From index 0, 'W' wraps back to the last of the eight straights (index 7); 'Q' then wraps
    // forward to index 0 again.
    plan.KeyDown('W', {});
    EXPECT_EQ(plan.CurrentPiece(), Piece("55208"));
    EXPECT_EQ(plan.lastOfTyp[0], 7);
    plan.KeyDown('Q', {});
    EXPECT_EQ(plan.CurrentPiece(), Piece("55200"));
    EXPECT_EQ(plan.lastOfTyp[0], 0);
    // NumPlus steps forward within the kind, and the host's list selection is written as
    // "module/piece".
    plan.KeyDown(kPlanKeyNumPlus, {});
    EXPECT_EQ(plan.CurrentPiece(), Piece("55201"));
    EXPECT_EQ(host.selectedInList, kPiko + "/55201");
}

TEST_F(PlanEditorTest, SelectPieceChoosesItsKindAndRemembersItsIndex) {
    plan.SetActiveModules({kPiko});
    host.kindButtons.clear();
    // 55212 is a kind-1 piece at index 2 of that kind; the kind button, the remembered index and
    // the seven-entry piece list starting at 55211 all follow from it.
    plan.SelectPiece(Piece("55212"));
    EXPECT_EQ(plan.currentRailType, 1);
    EXPECT_EQ(plan.lastOfTyp[1], 2);
    EXPECT_EQ(plan.CurrentPiece(), Piece("55212"));
    EXPECT_EQ(host.kindButtons, std::vector<int>{1});
    ASSERT_EQ(host.pieceList.size(), 7u);
    EXPECT_EQ(host.pieceList[0].pieceName, "55211");
    EXPECT_EQ(host.selectedInList, kPiko + "/55212");

    // The piece list's click.
    EXPECT_TRUE(plan.SelectPieceByName(kPiko, "55240"));
    // Choosing by name switches the kind too; an unknown name returns false and keeps the current
    // piece.
    EXPECT_EQ(plan.currentRailType, 3);
    EXPECT_FALSE(plan.SelectPieceByName(kPiko, "nothing"));
    EXPECT_EQ(plan.CurrentPiece(), Piece("55240"));

    // A kind outside the table changes nothing.
    const TElementPtr odd = ParseElement("<Rail name=\"X\" kind=\"turntable\"/>\r");
    plan.SelectPiece(odd.get());
    EXPECT_EQ(plan.currentRailType, 3);
    EXPECT_EQ(plan.CurrentPiece(), Piece("55240"));
}

TEST_F(PlanEditorTest, ChangingThePieceWhileInsertingExchangesTheHangingPiece) {
    plan.SetActiveModules({kPiko});
    // FollowingElement hangs the current piece at the cursor; changing the piece while it hangs
    // swaps it in place instead of ending the insertion.
    plan.FollowingElement();
    ASSERT_TRUE(plan.IsInserting());
    plan.KeyDown('Q', {});
    ASSERT_TRUE(plan.IsInserting());
    ASSERT_EQ(plan.Insertion().Container()->GetNofSubElements(), 1);
    EXPECT_EQ(plan.Insertion().Container()->GetSubElement(0)->GetAttributeValue("refname"), "55201");
    // '2' switches to the curve kind, whose first piece 55211 replaces the hanging straight.
    plan.KeyDown('2', {});
    ASSERT_TRUE(plan.IsInserting());
    EXPECT_EQ(plan.Insertion().Container()->GetSubElement(0)->GetAttributeValue("refname"), "55211");
}

// ---- laying track ----

TEST_F(PlanEditorTest, FivePiecesLaidWithAAndEnterFormOneTrackAndUndoPerPiece) {
    // An empty plan, so the first 'A' lays its piece with nothing to join and each further piece
    // joins the free end of the previous one.
    Adopt("<Plan>\r</Plan>\r");
    plan.SetActiveModules({kPiko});
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(plan.KeyDown('A', {}));
        ASSERT_TRUE(plan.IsInserting());
        ASSERT_TRUE(plan.KeyDown(kPlanKeyEnter, {}));
        ASSERT_FALSE(plan.IsInserting());
    }
    const TElement* root = plan.Editor().base;
    EXPECT_EQ(References(root), 5);
    // Four junctions, each recorded on both pieces.
    EXPECT_EQ(JoinedConnectors(root), 8);
    const TAABB box = plan.World().GetAABB();
    // Five straights of 239.07 mm give 1195.35 mm along x; the tolerance allows 40 mm either way.
    EXPECT_NEAR(box.b.x - box.a.x, 5 * 239.07, 40);

    // Each laid piece is one undo step: after two undos three pieces and two junctions (four
    // marks) remain; redo restores a fourth piece and a third junction.
    plan.Undo();
    plan.Undo();
    EXPECT_EQ(References(plan.Editor().base), 3);
    EXPECT_EQ(JoinedConnectors(plan.Editor().base), 4);
    plan.Redo();
    EXPECT_EQ(References(plan.Editor().base), 4);
    EXPECT_EQ(JoinedConnectors(plan.Editor().base), 6);
    // The rendered world follows undo and redo, holding one object per remaining piece.
    EXPECT_EQ(plan.World().GetNofElements(), 4);
}

TEST_F(PlanEditorTest, TwelveCurvesLaidWithTheKeysCloseACircle) {
    plan.NewPlan();
    plan.SetActiveModules({kPiko});
    ASSERT_TRUE(plan.KeyDown('2', {}));
    // A 30 degree curve, so twelve of them turn through 12 × 30 = 360 degrees.
    ASSERT_EQ(plan.CurrentPiece()->GetAttributeValue("info2"), "30");
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(plan.KeyDown('A', {}));
        ASSERT_TRUE(plan.KeyDown(kPlanKeyEnter, {}));
    }
    const TElement* root = plan.Editor().base;
    EXPECT_EQ(References(root), 12);
    // The last curve's free end met the first one's: every end is joined.
    EXPECT_EQ(JoinedConnectors(root), 24);
    // A circle of radius 360 mm, not a snake: about 720 mm across each way.
    const TAABB box = plan.World().GetAABB();
    // Radius 360 gives a diameter of 720 mm in both x and z, checked within 60 mm.
    EXPECT_NEAR(box.b.x - box.a.x, 720, 60);
    EXPECT_NEAR(box.b.z - box.a.z, 720, 60);
}

TEST_F(PlanEditorTest, NewPiecesShowRailsSleepersAndFilledBeddingUnlessTheSettingsSayOtherwise) {
    // Lays one piece in a fresh plan and returns the vm attribute of the root's last sub-element,
    // the newly laid piece.
    const auto laidViewMode = [this] {
        plan.NewPlan();
        plan.SetActiveModules({kPiko});
        plan.KeyDown('A', {});
        plan.KeyDown(kPlanKeyEnter, {});
        return std::stoi(plan.Editor()
                             .base->GetSubElement(plan.Editor().base->GetNofSubElements() - 1)
                             ->GetAttributeValue("vm"));
    };
    const int vm = laidViewMode();
    for (const int bit : {vmRails, vmSleepers, vmBeddingFill, vmJoinTick}) {
        EXPECT_EQ(vm & bit, bit) << bit;
    }
    // The registry default is set before the second editor exists, so that editor lays its piece
    // with vm 100; the value is cleared again before the expectation.
    LocalRegistry->SetIntValue("PlanEditor.DefaultVM", 100);
    TPlanEditor chosen{&host};
    chosen.NewPlan();
    chosen.SetActiveModules({kPiko});
    chosen.KeyDown('A', {});
    chosen.KeyDown(kPlanKeyEnter, {});
    LocalRegistry->SetStringValue("PlanEditor.DefaultVM", "");
    EXPECT_EQ(chosen.Editor()
                  .base->GetSubElement(chosen.Editor().base->GetNofSubElements() - 1)
                  ->GetAttributeValue("vm"),
              "100");
}

TEST_F(PlanEditorTest, TheSaveDialogStartsInTheUsersPlansFolderAndASavedPlanIsReported) {
    // The user's plans folder has a non-ASCII name and ends in a slash, as the proposed file name
    // in the dialog is built on it.
    const std::string plans = (folder / "Meine Pläne").string() + "/";
    LocalRegistry->SetStringValue("Main.PlanPath", plans);
    plan.NewPlan();
    host.saveAnswer = (folder / "Neu.arf").string();
    ASSERT_TRUE(plan.Save(false));
    EXPECT_EQ(host.proposedNames.at(0), plans);
    EXPECT_EQ(host.savedNames, std::vector<std::string>{(folder / "Neu.arf").string()});
    // A shipped plan is proposed under its name among the user's plans.
    ASSERT_TRUE(plan.Load(kInstallationFolder + "Pläne/Vorlage.arf"));
    // Without an answer the save dialog counts as cancelled: Save returns false and the list of
    // saved names keeps its single entry.
    host.saveAnswer.reset();
    EXPECT_FALSE(plan.Save(false));
    EXPECT_EQ(host.proposedNames.at(1), plans + "Vorlage.arf");
    EXPECT_EQ(host.savedNames.size(), 1u);
    LocalRegistry->SetStringValue("Main.PlanPath", "");
}

// ---- quick pick strip ----

TEST_F(PlanEditorTest, QuickPickListsKindsInStripOrderSortedByLengthRadiusAngle) {
    plan.SetActiveModules({kPiko});
    const std::vector<const TElement*>& all = plan.QuickPickElements();
    // The Piko module offers 26 pieces in the strip.
    ASSERT_EQ(all.size(), 26u);
    const std::vector<std::string> order = {"straight", "transition",  "curve", "switch",
                                            "crossing", "crossswitch", "flex",  "special"};
    // A kind missing from the order list gets order.size() and would sort after all listed kinds.
    auto place = [&](const TElement* e) {
        return std::find(order.begin(), order.end(), e->GetAttributeValue("kind")) - order.begin();
    };
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_LE(place(all[i - 1]), place(all[i])) << i;
        // Within one kind, lengths from info1 may only rise; a missing length counts as 0.
        if (place(all[i - 1]) == place(all[i])) {
            const double l0 = StrToFloatDefault(all[i - 1]->GetAttributeValue("info1"), 0);
            const double l1 = StrToFloatDefault(all[i]->GetAttributeValue("info1"), 0);
            EXPECT_LE(l0, l1) << all[i]->name;
        }
    }
    // Equal lengths keep their catalogue order; curves of equal length by radius.
    EXPECT_EQ(Names({all.begin(), all.begin() + 3}), (std::vector<std::string>{"55205", "55207", "55208"}));
    EXPECT_EQ(all[8]->name, "55251");
    EXPECT_EQ(all[9]->name, "55252");
}

TEST_F(PlanEditorTest, QuickPickCellsStepAndMakeTheirPieceCurrent) {
    plan.SetActiveModules({kPiko});
    // Stepping left at the start stays at 0.
    plan.QuickPickLeft();
    EXPECT_EQ(plan.quickPickStartIndex, 0);
    // With ten visible cells each step right moves the start by one: 0, 1, 2.
    plan.QuickPickRight(10);
    plan.QuickPickRight(10);
    EXPECT_EQ(plan.quickPickStartIndex, 2);
    plan.quickPickStartIndex = 16;
    // Start 16 plus ten cells reaches the 26th piece, so the strip does not move further.
    plan.QuickPickRight(10);
    EXPECT_EQ(plan.quickPickStartIndex, 16);  // the last piece is already visible

    plan.quickPickStartIndex = 2;
    // Cell 1 with start 2 picks element 3, and only that cell reports itself as current.
    plan.QuickPickClick(1);
    EXPECT_EQ(plan.CurrentPiece(), plan.QuickPickElements()[3]);
    EXPECT_TRUE(plan.QuickPickCellIsCurrent(1));
    EXPECT_FALSE(plan.QuickPickCellIsCurrent(0));
    // Start 2 plus cell 40 lies past the 26 pieces, so the click changes nothing.
    plan.QuickPickClick(40);
    EXPECT_EQ(plan.CurrentPiece(), plan.QuickPickElements()[3]);

    plan.quickPickStartIndex = 0;
    const int cell = static_cast<int>(
        std::find(plan.QuickPickElements().begin(), plan.QuickPickElements().end(), Piece("55211")) -
        plan.QuickPickElements().begin());
    EXPECT_EQ(plan.QuickPickHint(cell), "55211 (Piko A track)\nL:188.5 R:360 W:30 \nCurved R1 360mm 30d");
    // A cell past the end yields an empty hint rather than failing.
    EXPECT_EQ(plan.QuickPickHint(99), "");
}

TEST_F(PlanEditorTest, QuickPickScaleFollowsTheSmallPiecesAndLetsLongOnesStickOut) {
    // Replaces or adds catalogues under these names so the scale depends only on the given
    // lengths.
    ReplaceModule("QP One", StraightsModule("QP One", {400}));
    ReplaceModule("QP Five", StraightsModule("QP Five", {100, 200, 300, 400, 500}));
    plan.SetActiveModules({});
    // With no pieces there is nothing to fit, and the scale stays at 1.0.
    EXPECT_EQ(plan.qppreferredF, 1.0);
    plan.SetActiveModules({"QP One"});
    const double fitting400 = plan.qppreferredF;
    // A single 400 mm straight fits 42 pixels: 42 / 400 = 0.105.
    EXPECT_NEAR(fitting400, 42.0 / 400, 0.01);
    // Sorted scales 42/500 .. 42/100; v is the second (42/400) and going down
    // from the largest stops at the first one not above 0.95 v.
    plan.SetActiveModules({"QP Five"});
    EXPECT_DOUBLE_EQ(plan.qppreferredF, fitting400);
}

// ---- texts ----

TEST_F(PlanEditorTest, ReferencePointLinesGiveDistanceAndOffsetsWithTheirColour) {
    Adopt(
        "<Plan>\r"
        "\t<ReferencePoint name=\"1\" pos=\"100,0,200\" color=\"FF0000\"/>\r"
        "\t<ReferencePoint name=\"2\" pos=\"-50,0,0\" color=\"zz\"/>\r"
        "</Plan>\r");
    // Factor 1 and centre at the origin fix the mapping, so the pointer lands exactly on plan
    // point (130, 0, 240).
    plan.factor = 1;
    plan.CenterPos = {0, 0, 0};
    host.referencePanel = true;
    const TVector2d at = plan.PlanToScreen({130, 0, 240});
    plan.MouseMove({}, static_cast<int>(at.x), static_cast<int>(at.y));
    ASSERT_EQ(host.referenceLines.size(), 2u);
    // Point 1 at (100, 200) is 30 and 40 away, distance 50; point 2 at (-50, 0) is 180 and 240
    // away, distance 300. The unreadable colour "zz" gives 0.
    EXPECT_EQ(host.referenceLines[0].text, "50.0(30.0,40.0)");
    EXPECT_EQ(host.referenceLines[0].color, 0xFF0000);
    EXPECT_EQ(host.referenceLines[1].text, "300.0(180.0,240.0)");
    EXPECT_EQ(host.referenceLines[1].color, 0);
    EXPECT_EQ(host.mousePosition, "130, 240");
}

TEST_F(PlanEditorTest, StatusTextsNameTheCurrentPiece) {
    // With no module active there is no current piece and the first line is empty.
    EXPECT_EQ(plan.PieceStatus().firstLine, "");
    plan.SetActiveModules({kPiko});
    plan.SelectPiece(Piece("55211"));
    const TPieceStatus status = plan.PieceStatus();
    // The status joins description and catalogue text with \r, where the quick pick hint uses \n;
    // the second line labels length, radius and angle.
    EXPECT_EQ(status.firstLine, "55211 (Piko A track) L:188.5 R:360 W:30 \rCurved R1 360mm 30d");
    EXPECT_EQ(status.secondLine, "Länge:188.5 Radius:360 Winkel:30 ");
}

TEST_F(PlanEditorTest, RailNamesArePaintedAccordingToTheTextMode) {
    Adopt(
        "<Plan>\r\t<RefExt name=\"1\" mod=\"Piko A track\" refname=\"55200 G239\" rns=\"1\" rnh=\"30\"/>\r"
        "</Plan>\r");
    plan.factor = 1;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The injected clock lets the test move time by hand instead of waiting.
    plan.clock = [&] { return now; };
    auto texts = [&] {
        TRecordingCanvas canvas;
        plan.PaintOverlay(canvas);
        std::vector<std::string> result;
        for (const TCanvasCall& c : canvas.Calls(TCanvasOp::Text)) result.push_back(c.text);
        return result;
    };
    // Mode 2 shows rail names on every paint and mode -1 never does.
    plan.textDelayMode = 2;
    EXPECT_EQ(texts(), std::vector<std::string>{"55200 "});
    plan.textDelayMode = -1;
    EXPECT_TRUE(texts().empty());
    // Short delay: not while the view was painted a moment ago; a repaint is
    // asked for, which then shows them.
    plan.textDelayMode = 1;
    host.repaintsLater.clear();
    // The previous texts() call painted 100 ms ago, so names stay hidden and a repaint in 500 ms
    // is requested; 500 ms later they appear.
    now += std::chrono::milliseconds(100);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(host.repaintsLater, std::vector<int>{500});
    now += std::chrono::milliseconds(500);
    EXPECT_EQ(texts(), std::vector<std::string>{"55200 "});
}

TEST_F(PlanEditorTest, OverlayDrawsTheDottedDragRectangleAndRedSelectionFrames) {
    Adopt(PikoRowPlan(2));
    plan.textDelayMode = -1;
    plan.Editor().Select(Named("2"));
    // The drag rectangle runs from the down point (10, 20) to the current point (5, 40); its first
    // corner (5, 20) takes the smaller x and the smaller y.
    plan.hasFocusRect = true;
    plan.downX = 10;
    plan.downY = 20;
    plan.nowX = 5;
    plan.nowY = 40;
    TRecordingCanvas canvas;
    plan.PaintOverlay(canvas);
    const std::vector<TCanvasCall> rectangles = canvas.Calls(TCanvasOp::Rectangle);
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_EQ(rectangles[0].pen.style, TPenStyle::Dot);
    EXPECT_EQ(rectangles[0].points[0].x, 5);
    EXPECT_EQ(rectangles[0].points[0].y, 20);
    // The second rectangle is the selection frame of piece "2": red pen, clear brush.
    EXPECT_EQ(rectangles[1].pen.color, 0xFF0000);
    EXPECT_EQ(rectangles[1].brush.style, TBrushStyle::Clear);
}

// ---- plan information ----

TEST_F(PlanEditorTest, PlanInformationOfASamplePlan) {
    const std::string file = kInstallationFolder + "Pläne/Einsteiger-Oval.arf";
    ASSERT_TRUE(plan.Load(file));
    // Setting the author is a plan change, so the plan counts as modified.
    plan.SetAuthor("Ann");
    EXPECT_EQ(plan.GetAuthor(), "Ann");
    EXPECT_TRUE(plan.Editor().IsModified());
    plan.defaultScale = "1:87 HO";
    const TPlanInfo info = plan.PlanInformation();
    // Laid pieces are counted as the RefExt elements written in the file.
    EXPECT_EQ(info.nofRails, Occurrences(ReadAll(file), "<RefExt "));
    EXPECT_GE(info.nofElements, info.nofRails);
    const TAABB box = plan.World().GetAABB();
    // Length and width are the world box extents in metres, with two decimals.
    EXPECT_EQ(info.length, TwoDecimals((box.b.x - box.a.x) / 1000));
    EXPECT_EQ(info.width, TwoDecimals((box.b.z - box.a.z) / 1000));
    const double track = std::stod(info.trackLength);
    EXPECT_GT(track, 2.0);
    // Prototype length scales the track length by the scale denominator and divides by 1000.
    EXPECT_NEAR(std::stod(info.prototypeLength), track * 87 / 1000, 0.01);
    EXPECT_EQ(info.nofObjects, plan.World().GetNofElements());
    EXPECT_GT(info.nofLines, 0);
    EXPECT_EQ(info.fileName, file);

    // The hanging piece is no part of the plan.
    plan.FollowingElement();
    ASSERT_TRUE(plan.IsInserting());
    const TPlanInfo inserting = plan.PlanInformation();
    EXPECT_EQ(inserting.nofObjects, info.nofObjects);
    EXPECT_EQ(inserting.nofLines, info.nofLines);
    EXPECT_EQ(inserting.length, info.length);
}

TEST_F(PlanEditorTest, PrototypeLengthNeedsAScaleWithAColon) {
    // Four straights of 239.07 mm each.
    Adopt(PikoRowPlan(4));  // 956.28 mm of track
    struct TCase {
        const char* scale;
        const char* expected;
    };
    // "*" has no colon and gives "?"; 0.956 × 87 / 1000 = 0.083 gives "0.08"; 0.956 × 160 / 1000 =
    // 0.153 gives "0.15"; an unreadable denominator gives "0.00".
    for (const TCase& c :
         {TCase{"*", "?"}, TCase{"1:87 HO", "0.08"}, TCase{"1:160", "0.15"}, TCase{"1:abc X", "0.00"}}) {
        plan.defaultScale = c.scale;
        EXPECT_EQ(plan.PlanInformation().prototypeLength, c.expected) << c.scale;
    }
    EXPECT_EQ(plan.PlanInformation().trackLength, "0.96");
    Adopt("<Plan>\r</Plan>\r");
    // An empty plan reports its length with one decimal, unlike the two used otherwise.
    EXPECT_EQ(plan.PlanInformation().length, "0.0");
}

// ---- view settings ----

TEST_F(PlanEditorTest, ViewSettingsSurviveSavingAndLoading) {
    Adopt(LinesPlan2000x1000());
    plan.deltaangle = 7.5;
    plan.deltamove = 2.5;
    plan.minflexrad = 250;
    plan.SetDistTol(3);
    plan.SetAngleTolDegrees(2);
    plan.poleTrackDist = 35;
    plan.polygonTextHeight = 12;
    plan.defaultScale = "1:87 HO";
    plan.rasterXEqZ = true;
    plan.rasterEnabled = true;
    plan.rasterDX = 50;
    plan.rasterDZ = 25;
    plan.showRaster = 2;
    plan.textDelayMode = 1;
    plan.forceWireFrame = true;
    plan.cameraPos = {1, 2, 3};
    plan.lookAt = {4, 5, 6};
    plan.radius = 777;
    plan.yAngle = std::numbers::pi / 4;
    plan.height = 12;
    const std::string saved = (folder / "saved.arf").string();
    host.saveAnswer = saved;
    ASSERT_TRUE(plan.Save(true));
    EXPECT_EQ(plan.GetFileName(), saved);
    // Tolerance angle and yAngle are written in degrees: pi / 4 is stored as 45.
    EXPECT_NE(ReadAll(saved).find("angletol=\"2\""), std::string::npos);
    EXPECT_NE(ReadAll(saved).find("yAngle=\"45\""), std::string::npos);

    TRecordingHost otherHost;
    TPlanEditor other(&otherHost);
    // A second editor with its own host loads the file, so every value below comes from the file
    // alone.
    other.SetViewSize(680, 436);
    ASSERT_TRUE(other.Load(saved));
    EXPECT_EQ(other.deltaangle, 7.5);
    EXPECT_EQ(other.deltamove, 2.5);
    EXPECT_EQ(other.minflexrad, 250);
    EXPECT_EQ(other.disttol, 3);
    // The distance tolerance is passed to the editor core, and the angle tolerance is kept in
    // degrees here and in radians there.
    EXPECT_EQ(other.Editor().distTol, 3);
    EXPECT_EQ(other.angletol, 2);
    EXPECT_NEAR(other.Editor().angTol, 2 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(other.poleTrackDist, 35);
    EXPECT_EQ(other.polygonTextHeight, 12);
    EXPECT_EQ(other.defaultScale, "1:87 HO");
    EXPECT_TRUE(other.rasterXEqZ);
    EXPECT_TRUE(other.rasterEnabled);
    EXPECT_EQ(other.rasterDX, 50);
    EXPECT_EQ(other.rasterDZ, 25);
    EXPECT_EQ(other.showRaster, 2);
    EXPECT_EQ(other.textDelayMode, 1);
    EXPECT_TRUE(other.forceWireFrame);
    EXPECT_EQ(other.cameraPos.z, 3);
    EXPECT_EQ(other.lookAt.y, 5);
    EXPECT_EQ(other.radius, 777);
    EXPECT_NEAR(other.yAngle, std::numbers::pi / 4, 1e-12);
    EXPECT_EQ(other.height, 12);
    // Loading a file leaves the plan unmodified.
    EXPECT_FALSE(other.Editor().IsModified());
}

TEST_F(PlanEditorTest, StoredViewsOtherThan3dOpenFittedInThePlanViewAndMissingValuesTakeDefaults) {
    Adopt(
        "<Plan>\r\t<PlanProperties name=\"p\">\r"
        "\t\t<ViewMode visualMode=\"10\">\r\t\t\t<RotationInfo yAngle=\"90\"/>\r\t\t</ViewMode>\r"
        "\t\t<Scale defaultScale=\"1:1 Fantasy\"/>\r\t\t<Raster vm=\"1\"/>\r"
        "\t</PlanProperties>\r"
        "\t<LSeg name=\"1\" len=\"2000\"/>\r\t<LSeg name=\"2\" len=\"1000\" dir=\"0,0,1\"/>\r</Plan>\r");
    // Visual mode 10 is stored but the plan opens in plan view (0), fitted at factor 0.32 to the
    // 2000 by 1000 lines; the "1:1 Fantasy" scale reads back as "*" and the missing radius takes
    // 100.
    EXPECT_EQ(plan.visualMode, 0);
    EXPECT_DOUBLE_EQ(plan.factor, 0.32);
    EXPECT_EQ(plan.defaultScale, "*");
    EXPECT_EQ(plan.radius, 100);
    EXPECT_NEAR(plan.yAngle, std::numbers::pi / 2, 1e-12);
    // The raster element gives only vm, so spacing takes 100 in both directions and the raster
    // stays disabled.
    EXPECT_EQ(plan.rasterDX, 100);
    EXPECT_EQ(plan.rasterDZ, 100);
    EXPECT_EQ(plan.showRaster, 1);
    EXPECT_FALSE(plan.rasterEnabled);
}

// ---- closing ----

struct TCloseCase {
    // Names the instantiated test case.
    const char* what;
    // The answer given to the "save now?" message box.
    TMessageBoxAnswer answer;
    // Whether the save dialog returns a file name or is cancelled.
    bool giveFileName;
    TCloseDecision expected;
    bool stillModified;
};

// Runs ModifiedPlanAsksAndSavesOnYes once for each TCloseCase below.
class PlanEditorClose : public PlanEditorTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(PlanEditorClose, ModifiedPlanAsksAndSavesOnYes) {
    // A new, unnamed plan with a changed remark, so the question starts with an empty file name.
    plan.NewPlan();
    plan.SetRemark("changed");
    boxes.answer = GetParam().answer;
    const std::string file = (folder / "closing.arf").string();
    if (GetParam().giveFileName)
        host.saveAnswer = file;
    EXPECT_EQ(plan.CloseQuery(), GetParam().expected);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, " ist nicht gespeichert; Jetzt speichern ?");
    EXPECT_EQ(boxes.shown[0].buttons, TMessageBoxButtons::YesNoCancel);
    EXPECT_EQ(plan.Editor().IsModified(), GetParam().stillModified);
    // The file appears only when the user says Yes and the save dialog returns a name.
    EXPECT_EQ(std::filesystem::exists(file),
              GetParam().answer == TMessageBoxAnswer::Yes && GetParam().giveFileName);
}

// Yes with the save dialog cancelled keeps the window open; Yes with a name saves and closes; No
// closes but leaves the plan modified; Cancel keeps it open.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlanEditorClose,
    ::testing::Values(TCloseCase{"YesButSaveCancelled", TMessageBoxAnswer::Yes, false,
                                 TCloseDecision::KeepOpen, true},
                      TCloseCase{"YesAndSaved", TMessageBoxAnswer::Yes, true, TCloseDecision::Close, false},
                      TCloseCase{"No", TMessageBoxAnswer::No, true, TCloseDecision::Close, true},
                      TCloseCase{"Cancel", TMessageBoxAnswer::Cancel, true, TCloseDecision::KeepOpen, true}),
    [](const ::testing::TestParamInfo<TCloseCase>& p) { return std::string(p.param.what); });

TEST_F(PlanEditorTest, AnUnmodifiedPlanClosesWithoutAQuestionAndNamedPlansSaveUnderTheirName) {
    Adopt(PikoRowPlan(1));
    EXPECT_EQ(plan.CloseQuery(), TCloseDecision::Close);
    EXPECT_TRUE(boxes.shown.empty());
    plan.SetRemark("changed");
    // CloseQuery(true) closes the modified plan without showing a box, as the single box counted
    // below shows.
    EXPECT_EQ(plan.CloseQuery(true), TCloseDecision::Close);
    boxes.answer = TMessageBoxAnswer::Yes;
    EXPECT_EQ(plan.CloseQuery(), TCloseDecision::Close);
    // A plan with a file name is saved under that name after Yes, without opening the save dialog.
    EXPECT_EQ(host.saveQuestions, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, plan.GetFileName() + " ist nicht gespeichert; Jetzt speichern ?");
    EXPECT_NE(ReadAll(plan.GetFileName()).find("remark=\"changed\""), std::string::npos);
}

TEST_F(PlanEditorTest, ShippedPlansAreNeverOverwritten) {
    // An installation of its own, so that a fault cannot touch the real one.
    const std::filesystem::path install = folder / "install";
    std::filesystem::create_directories(install / "Pläne");
    const std::string shipped = (install / "Pläne" / "Vorlage.arf").string();
    std::filesystem::copy_file(kInstallationFolder + "Pläne/Vorlage.arf", shipped);
    // The copy's folder becomes the program folder, so the copy counts as shipped; the override is
    // restored before the checks.
    SetProgramFolderOverride(install.string() + "/");
    ASSERT_TRUE(plan.Load(shipped));
    const std::string before = ReadAll(shipped);
    const bool saved = plan.Save(false);
    SetProgramFolderOverride(kInstallationFolder);
    EXPECT_FALSE(saved);
    // Saving a shipped plan falls back to the save dialog once; left unanswered, it writes
    // nothing, neither the plan nor a .bak file.
    EXPECT_EQ(host.saveQuestions, 1);
    EXPECT_EQ(ReadAll(shipped), before);
    EXPECT_FALSE(std::filesystem::exists(shipped + ".bak"));
}

// ---- pasting, dropping and the grid fields ----

TEST_F(PlanEditorTest, PasteHangsTheClipboardAndEnterLaysIt) {
    Adopt(PikoRowPlan(1));
    plan.Editor().Select(Named("1"));
    // Copy and paste of the selected piece; while the copy hangs the edit mode is 3, and Enter
    // lays it as a second piece.
    plan.KeyDown('C', {false, true, false});
    plan.KeyDown('V', {false, true, false});
    ASSERT_TRUE(plan.IsInserting());
    EXPECT_EQ(plan.editMode, 3);
    plan.KeyDown(kPlanKeyEnter, {});
    EXPECT_EQ(References(plan.Editor().base), 2);
    EXPECT_EQ(plan.World().GetNofElements(), 2);
}

TEST_F(PlanEditorTest, APieceDraggedInFollowsTheMouseUntilAClick) {
    Adopt("<Plan>\r</Plan>\r");
    plan.SetActiveModules({kPiko});
    plan.factor = 1;
    plan.CenterPos = {0, 0, 0};
    // Dragging in hangs the current piece and shows the hand cursor until a click lays it.
    plan.DragEnter(340, 218);
    ASSERT_TRUE(plan.IsInserting());
    EXPECT_EQ(host.cursor, TPlanCursor::Hand);
    // At factor 1 with centre at the origin, 100 pixels right and 100 pixels up from (340, 218) is
    // plan point (100, 100).
    plan.MouseMove({}, 440, 118);  // plan (100, 100)
    plan.MouseDown(TPlanMouseButton::Left, {}, 440, 118);
    plan.MouseUp(TPlanMouseButton::Left, {}, 440, 118);
    EXPECT_FALSE(plan.IsInserting());
    ASSERT_EQ(References(plan.Editor().base), 1);
    const auto* laid = dynamic_cast<const TBasicElement*>(plan.Editor().base->GetSubElement(0));
    ASSERT_NE(laid, nullptr);
    // The first connector in connector order ("b", at 239.07 along the
    // piece) sits at the mouse.
    const TVector3d b = TransformPoint(laid->trans, {239.07, 0, 0});
    EXPECT_NEAR(b.x, 100, 1e-6);
    EXPECT_NEAR(b.z, 100, 1e-6);
}

TEST_F(PlanEditorTest, GridFieldsCopyEachOtherWhenXEqualsZ) {
    plan.SetRasterDX(40);
    // While x does not equal z, the two spacings are independent.
    plan.SetRasterDZ(70);
    EXPECT_EQ(plan.rasterDX, 40);
    // Turning on x equals z copies dx into dz; after that either setter updates both.
    plan.SetRasterXEqZ(true);
    EXPECT_EQ(plan.rasterDZ, 40);
    plan.SetRasterDZ(25);
    EXPECT_EQ(plan.rasterDX, 25);
    plan.SetRasterDX(30);
    EXPECT_EQ(plan.rasterDZ, 30);
}
