/*
 * Tests the plan editor's view without a window, driving a TPlanEditor through a recording host
 * and checking its fields, its raster and what the host recorded: scroll bars, repaints, cursors,
 * text lines, menus and counters. Each test adopts a plan text with Adopt, often sets factor
 * (pixels per millimetre) and CenterPos directly, and then calls the view's mapping, zoom, mouse
 * or key methods. The tests assume a 680 by 436 pixel view, centred on pixel (340, 218), unless
 * they call SetViewSize. PlanEditorPointer puts a row of three straight pieces at a fixed zoom for
 * picking and gestures, and PlanEditorKeys reuses that setup to run one table row per key.
 */
#include <cmath>
#include <functional>

#include "PlanEditorTestSupport.h"
#include "UClipboard.h"

// The plan view without a window: mapping, zoom, scrolling, overview,
// picking, pointer gestures and keys.

[[maybe_unused]] const auto* const kInstallation =
    ::testing::AddGlobalTestEnvironment(new TInstallationEnvironment);

namespace {

// Builds a box from two corners and clears its empty flag, so ZoomToBox acts on it; the default
// TAABB{} is the empty box that the test at 586 expects ZoomToBox to ignore.
TAABB Box(const TVector3d& a, const TVector3d& b) {
    TAABB box;
    box.empty = false;
    box.a = a;
    box.b = b;
    return box;
}

// Counts only the direct children of class RefExt, the placed pieces; each comparison adds 1 or 0,
// and nested elements are not visited.
int References(const TElement* root) {
    int n = 0;
    for (int i = 0; i < root->GetNofSubElements(); ++i) n += root->GetSubElement(i)->className == "RefExt";
    return n;
}

// The first three fields are the shift, ctrl and alt keys, in the order these names show; Drag
// sets the held left button separately while moving.
constexpr TPlanShiftState kNone{};
constexpr TPlanShiftState kCtrl{false, true, false};
constexpr TPlanShiftState kShift{true, false, false};
constexpr TPlanShiftState kAlt{false, false, true};

}  // namespace

// ---- mapping and zoom ----

TEST_F(PlanEditorTest, ScreenToPlanAndPlanToScreenAreInverseAndFollowTheSceneTransform) {
    // The cases run from a tiny zoom to a large one, with centres on and off the origin, so the
    // inverse must hold at every scale.
    struct TCase {
        double factor;
        TVector3d centre;
    };
    for (const TCase& c :
         {TCase{0.1, {0, 0, 0}}, TCase{1.7, {250, 0, -40}}, TCase{0.003, {-9000, 0, 12000}}}) {
        plan.factor = c.factor;
        plan.CenterPos = c.centre;
        // The view's corner, its centre pixel (340, 218) and a point near its top right corner.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{340, 218}, std::pair{679, 17}}) {
            const TVector3d p = plan.ScreenToPlan(x, y);
            EXPECT_DOUBLE_EQ(p.y, 0);
            const TVector2d back = plan.PlanToScreen(p);
            EXPECT_NEAR(back.x, x, 1e-6);
            EXPECT_NEAR(back.y, y, 1e-6);
            // The scene maps the same plan point to the same pixel offset
            // from the view centre (z upwards).
            const TVector3d t = TransformPoint(plan.ViewTransform(), p);
            EXPECT_NEAR(t.x, x - 340, 1e-6);
            EXPECT_NEAR(t.z, 218 - y, 1e-6);
        }
    }
    // Worked example: at 2 px/mm, 20 px right of the centre and 10 px up (screen y grows
    // downwards) are 10 mm and 5 mm, so (100, 50) becomes (110, 55).
    plan.factor = 2;
    plan.CenterPos = {100, 0, 50};
    const TVector3d p = plan.ScreenToPlan(340 + 20, 218 - 10);
    EXPECT_NEAR(p.x, 110, 1e-9);
    EXPECT_NEAR(p.z, 55, 1e-9);
}

// The first Adopt loads only installed pieces and must show no box, so the single box counted next
// comes from the second plan alone.
TEST_F(PlanEditorTest, APlanNamingACatalogueThatIsNotInstalledLoadsWithOneWarning) {
    Adopt(PikoRowPlan(2));
    EXPECT_TRUE(boxes.shown.empty());
    Adopt(
        "<Plan>\r"
        "\t<RefExt name=\"1\" mod=\"Piko A track\" refname=\"55200\"/>\r"
        "\t<RefExt name=\"2\" mod=\"Kein Katalog\" refname=\"G1\"/>\r"
        "\t<RefExt name=\"3\" mod=\"Kein Katalog\" refname=\"G2\"/>\r"
        "</Plan>\r");
    // The missing catalogue is named twice in the plan but reported in one warning, on a line of
    // its own, and the installed catalogue is not listed.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, TMessageBoxIcon::Warning);
    EXPECT_NE(boxes.shown[0].text.find("\nKein Katalog"), std::string::npos);
    EXPECT_EQ(boxes.shown[0].text.find("Piko A track"), std::string::npos);
    // The pieces stay in the plan as they were.
    ASSERT_NE(Named("3"), nullptr);
    EXPECT_EQ(Named("3")->GetAttributeValue("refname"), "G2");
}

// In steps ZoomStep multiplies by 1.1 and out by 0.9, then clamps: 19 × 1.1 = 20.9 becomes exactly
// 20, and 0.0011 × 0.9 = 0.00099 becomes exactly 0.001.
TEST_F(PlanEditorTest, ZoomStepStopsAtExactlyTwentyAndAtOneThousandth) {
    plan.factor = 19;
    plan.ZoomStep(true);
    EXPECT_EQ(plan.factor, 20);
    plan.ZoomStep(true);
    EXPECT_EQ(plan.factor, 20);
    plan.factor = 0.0011;
    plan.ZoomStep(false);
    EXPECT_EQ(plan.factor, 0.001);
    plan.ZoomStep(false);
    EXPECT_EQ(plan.factor, 0.001);
    plan.factor = 1;
    plan.ZoomStep(true);
    EXPECT_DOUBLE_EQ(plan.factor, 1.1);
}

// A negative wheel delta is a step in (× 1.1) and a positive one a step out (× 0.9), as ZoomStep
// does.
TEST_F(PlanEditorTest, WheelTowardsTheUserZoomsIn) {
    plan.factor = 1;
    plan.Wheel(-120);
    EXPECT_DOUBLE_EQ(plan.factor, 1.1);
    plan.Wheel(120);
    EXPECT_DOUBLE_EQ(plan.factor, 1.1 * 0.9);
}

// The width decides the fit here: (680 − 40) / 2000 = 0.32 px/mm, while the height would allow
// (436 − 40) / 1000 = 0.396. The centre is the middle of the plan's box, which puts both scroll
// bars at 500.
TEST_F(PlanEditorTest, ShowAllFitsA2000By1000PlanInto680By436PixelsWithAMargin) {
    Adopt(LinesPlan2000x1000());
    plan.factor = 5;
    plan.ShowAll();
    // 20 pixels stay free on every side: (680 - 40) / 2000.
    EXPECT_DOUBLE_EQ(plan.factor, 0.32);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 1000);
    EXPECT_DOUBLE_EQ(plan.CenterPos.z, 500);
    EXPECT_EQ(host.scroll, std::make_pair(500, 500));
    EXPECT_EQ(plan.visualMode, 0);
}

TEST_F(PlanEditorTest, ShowAllDrawsTheWholePlanInsideTheView) {
    // Track at the plan's edges: nothing of it may be cut off by the view's
    // border, and the border itself stays empty.
    Adopt(PikoRowPlan(6));
    // A wide view and a tall one, so both the width and the height limit the fit once. Any pixel
    // that isn't white (0x7FFF) counts as drawn, and none of them may lie in the outer 10 pixels.
    for (const auto& [w, h] : {std::pair{680, 436}, std::pair{300, 900}}) {
        plan.SetViewSize(w, h);
        plan.ShowAll();
        const TImage& raster = plan.Raster();
        int drawn = 0;
        int onBorder = 0;
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                if (raster.GetPixel(x, y) == 0x7FFF)
                    continue;
                ++drawn;
                onBorder += x < 10 || y < 10 || x >= raster.width - 10 || y >= raster.height - 10;
            }
        }
        EXPECT_GT(drawn, 100) << w;
        EXPECT_EQ(onBorder, 0) << w;
    }
}

// 0.32 px/mm is the same fit as a 2000 by 1000 mm area into 640 pixels of width, so an empty new
// plan shows that area around the origin.
TEST_F(PlanEditorTest, ANewPlanShowsTwoByOneMetresUntilTheUserMovesTheView) {
    plan.NewPlan();
    EXPECT_DOUBLE_EQ(plan.factor, 0.32);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 0);
    EXPECT_DOUBLE_EQ(plan.CenterPos.z, 0);
    // The window is laid out after the plan was made: the area fills it.
    plan.SetViewSize(1000, 600);
    // Again the width limits: (1000 − 40) / 2000 = 0.48, while the height would allow (600 − 40) /
    // 1000 = 0.56.
    EXPECT_DOUBLE_EQ(plan.factor, 0.48);
    // A Piko curve (188 mm) is drawn well over 50 pixels long.
    EXPECT_GT(188 * plan.factor, 50);
    // Once the user zoomed, a new size keeps the user's view.
    plan.ZoomStep(true);
    const double zoomed = plan.factor;
    plan.SetViewSize(800, 500);
    EXPECT_DOUBLE_EQ(plan.factor, zoomed);
}

TEST_F(PlanEditorTest, ZoomToBoxGlidesInFourVisibleStepsAndStopsAfterASecond) {
    Adopt(LinesPlan2000x1000());
    plan.factor = 1;
    plan.CenterPos = {0, 0, 0};
    // The injected clock returns a time advanced by tick on each call, so the test decides how
    // long each glide step seems to take; host.repaintsNow counts the steps drawn.
    auto now = std::chrono::steady_clock::time_point{};
    std::chrono::milliseconds tick{100};
    plan.clock = [&] { return now += tick; };

    host.repaintsNow = 0;
    plan.ZoomToBox(Box({0, 0, 0}, {2000, 0, 1000}), true);
    EXPECT_EQ(host.repaintsNow, 4);
    EXPECT_DOUBLE_EQ(plan.factor, 0.32);

    // A slow machine: each step takes 600 ms, so the glide ends after two.
    plan.factor = 1;
    plan.CenterPos = {0, 0, 0};
    tick = std::chrono::milliseconds{600};
    host.repaintsNow = 0;
    plan.ZoomToBox(Box({0, 0, 0}, {2000, 0, 1000}), true);
    // Fewer steps are drawn on the slow clock, yet the glide still ends exactly on the fitted zoom
    // and centre.
    EXPECT_EQ(host.repaintsNow, 2);
    EXPECT_DOUBLE_EQ(plan.factor, 0.32);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 1000);

    // Already there: nothing to animate.
    host.repaintsNow = 0;
    plan.ZoomToBox(Box({0, 0, 0}, {2000, 0, 1000}), true);
    EXPECT_EQ(host.repaintsNow, 0);
}

// ZoomToBox is called here with false for the fit, as in the test name.
TEST_F(PlanEditorTest, ZoomToASmallBoxWithoutFitOnlyMovesTheView) {
    Adopt(LinesPlan2000x1000());
    plan.factor = 0.5;
    // 8 mm at 0.5 px/mm is 4 pixels: too small to zoom to.
    plan.ZoomToBox(Box({100, 0, 100}, {108, 0, 108}), false);
    EXPECT_DOUBLE_EQ(plan.factor, 0.5);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 104);
    // An empty box changes nothing.
    plan.ZoomToBox(TAABB{}, true);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 104);
}

// The bars run from 0 to 1000 over the scene box: x = bar × 2 mm, and z is reversed, so bar 0 is z
// 1000 and bar 1000 is z 0. Fitting to the box centred at (1500, 200) therefore gives bars (750,
// 800).
TEST_F(PlanEditorTest, ScrollBarsMoveTheCentreOverTheSceneBox) {
    Adopt(LinesPlan2000x1000());
    plan.ScrollTo(0, 1000);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 0);
    EXPECT_DOUBLE_EQ(plan.CenterPos.z, 0);
    plan.ScrollTo(250, 0);
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 500);
    EXPECT_DOUBLE_EQ(plan.CenterPos.z, 1000);
    EXPECT_EQ(plan.ScrollXPosition(), 250);

    // Fitting to a box sets the bars from the new centre.
    plan.ZoomToBox(Box({1400, 0, 100}, {1600, 0, 300}), false);
    EXPECT_EQ(host.scroll, std::make_pair(750, 800));
}

// An empty plan has no scene box, so neither the bars nor ShowAll have anything to map the centre
// onto.
TEST_F(PlanEditorTest, AnEmptyPlanLeavesTheCentreAloneOnScrollingAndFitting) {
    plan.CenterPos = {7, 0, 9};
    plan.ScrollTo(0, 0);
    plan.ShowAll();
    EXPECT_DOUBLE_EQ(plan.CenterPos.x, 7);
    EXPECT_DOUBLE_EQ(plan.CenterPos.z, 9);
}

TEST_F(PlanEditorTest, OverviewShowsThePlanAndAClickMovesTheViewThereKeepingTheZoom) {
    Adopt(LinesPlan2000x1000());
    // A 101 by 51 pixel overview of the 2000 by 1000 mm plan; it is drawn at 0.05 px/mm, so the
    // plan's width takes 100 pixels.
    TImage overview(BGR555, 101, 51);
    plan.RenderOverview(overview);
    EXPECT_DOUBLE_EQ(plan.overviewFactor, 0.05);
    int drawn = 0;
    for (int y = 0; y < overview.height; ++y)
        for (int x = 0; x < overview.width; ++x) drawn += overview.GetPixel(x, y) != 0x7FFF;
    EXPECT_GT(drawn, 100);

    // Worked example: the click at (60, 20) lies 9.5 px right of and 5.5 px above the overview
    // centre, which is 190 mm and 110 mm at 0.05 px/mm. That gives (1190, 610) as the new centre,
    // while the main zoom of 2 stays.
    plan.factor = 2;
    plan.OverviewClick(50 + 10, 25 - 5, 101, 51);
    EXPECT_DOUBLE_EQ(plan.factor, 2);
    // The overview's centre is at (50.5, 25.5).
    EXPECT_NEAR(plan.CenterPos.x, 1000 + 9.5 / 0.05, 1e-9);
    EXPECT_NEAR(plan.CenterPos.z, 500 + 5.5 / 0.05, 1e-9);

    // Not on the plan page: nothing happens.
    plan.planPageShown = false;
    plan.OverviewClick(0, 0, 101, 51);
    EXPECT_NEAR(plan.CenterPos.x, 1000 + 9.5 / 0.05, 1e-9);
}

// ---- picking and the pointer ----

class PlanEditorPointer : public PlanEditorTest {
  protected:
    // Each piece is 239.07 mm long and the first starts at the origin, so pieces 1, 2 and 3 span x
    // 0–239.07, 239.07–478.14 and 478.14–717.21 on z 0.
    void SetUp() override {
        PlanEditorTest::SetUp();
        Adopt(PikoRowPlan(3));
        // Pieces are picked by their bedding outlines, 17 mm beside the
        // centre line: at this zoom a click on the centre line finds them.
        plan.factor = 0.5;
        plan.CenterPos = {360, 0, 0};
        plan.ToLines();
    }
    // Pixel of a plan point.
    std::pair<int, int> At(double x, double z) const {
        const TVector2d p = plan.PlanToScreen({x, 0, z});
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    void Click(TPlanShiftState s, std::pair<int, int> p) {
        plan.MouseDown(TPlanMouseButton::Left, s, p.first, p.second);
        plan.MouseUp(TPlanMouseButton::Left, s, p.first, p.second);
    }
    // Presses, moves halfway and then to the target with the left button held, and releases with
    // the starting state, in which the button isn't held.
    void Drag(TPlanShiftState s, std::pair<int, int> from, std::pair<int, int> to) {
        plan.MouseDown(TPlanMouseButton::Left, s, from.first, from.second);
        TPlanShiftState held = s;
        held.left = true;
        plan.MouseMove(held, (from.first + to.first) / 2, (from.second + to.second) / 2);
        plan.MouseMove(held, to.first, to.second);
        plan.MouseUp(TPlanMouseButton::Left, s, to.first, to.second);
    }
};

// At 0.5 px/mm the bedding outline lies 8.5 px beside the centre line. Nine pixels off the line is
// 0.5 px from the outline, inside the 10 pixel limit; twenty pixels off is 11.5 px away and finds
// nothing.
TEST_F(PlanEditorPointer, PickingFindsTheElementWithinTenPixelsOnly) {
    const auto [x, y] = At(120, 0);
    EXPECT_EQ(plan.PickElement(x, y), Named("1"));
    EXPECT_EQ(plan.PickElement(At(120 + 239.07, 0).first, y), Named("2"));
    EXPECT_EQ(plan.PickElement(x, y - 9), Named("1"));  // 8.5 px from the bedding line
    EXPECT_EQ(plan.PickElement(x, y - 20), nullptr);    // 11.5 px
}

// A point inside the bedding is found whatever its distance to the outline, while a point 32 px
// outside the outline is beyond the 10 pixel limit.
TEST_F(PlanEditorPointer, ZoomedInAClickInsideAPieceFarFromItsOutlineStillFindsIt) {
    plan.factor = 4;  // the bedding outline now lies 68 px beside the centre line
    plan.CenterPos = {120, 0, 0};
    plan.ToLines();
    const auto [x, y] = At(120, 0);
    EXPECT_EQ(plan.PickElement(x, y), Named("1"));
    EXPECT_EQ(plan.PickElement(x, y - 60), Named("1"));  // on the bedding, 8 px from its edge
    EXPECT_EQ(plan.PickElement(x, y - 100), nullptr);    // beside the piece, 32 px off its edge
}

// At (100, 300) the click lands 150 px from the row, on empty space.
TEST_F(PlanEditorPointer, ClickSelectsCtrlTogglesAndEmptySpaceClears) {
    Click(kNone, At(100, 0));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"1"});
    Click(kCtrl, At(340, 0));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"1", "2"}));
    Click(kCtrl, At(100, 0));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"2"});
    Click(kNone, At(100, 300));
    EXPECT_TRUE(SelectedNames().empty());
}

// The rectangle spans x 230 to 740 and z −120 to 120. Piece 1 reaches only 9 mm into it and is not
// selected, so a plain drag replaces the earlier selection with pieces 2 and 3.
TEST_F(PlanEditorPointer, SelectionRectangleReplacesTheSelectionAndAddsWithCtrl) {
    Click(kNone, At(100, 0));
    ASSERT_EQ(SelectedNames(), std::vector<std::string>{"1"});
    // Around pieces 2 and 3, starting on empty space.
    Drag(kNone, At(230, 120), At(740, -120));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"2", "3"}));
    EXPECT_FALSE(plan.hasFocusRect);

    Click(kNone, At(100, 0));
    Drag(kCtrl, At(230, 120), At(740, -120));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(plan.editMode, 0);
}

// editMode is 1 while a Shift rectangle is being drawn. 340 by 200 mm into 680 by 436 pixels is
// limited by the width: 680 / 340 = 2, against 2.18 for the height, with no margin here; the
// centre x is the rectangle's middle, 170.
TEST_F(PlanEditorPointer, ShiftDragOnEmptySpaceZoomsToTheRectangle) {
    plan.MouseDown(TPlanMouseButton::Left, kShift, At(0, 100).first, At(0, 100).second);
    EXPECT_EQ(plan.editMode, 1);
    TPlanShiftState held = kShift;
    held.left = true;
    plan.MouseMove(held, At(340, -100).first, At(340, -100).second);
    EXPECT_TRUE(plan.hasFocusRect);
    plan.MouseUp(TPlanMouseButton::Left, kShift, At(340, -100).first, At(340, -100).second);
    // 340 x 200 mm into 680 x 436 pixels.
    EXPECT_NEAR(plan.factor, 2.0, 1e-9);
    EXPECT_NEAR(plan.CenterPos.x, 170, 1e-9);
    EXPECT_EQ(plan.editMode, 0);
    EXPECT_FALSE(plan.hasFocusRect);
}

TEST_F(PlanEditorPointer, PressingOnASelectedPieceAndReleasingWithinTwentyPixelsDoesNotMoveIt) {
    Click(kNone, At(340, 0));
    const std::string before = PlanBytes(plan.Editor());
    const auto press = At(340, 0);
    // sqrt(12² + 15²) = sqrt(369) ≈ 19.2 px, just inside the 20 pixel dead zone, so nothing is
    // moved and nothing is put on the undo stack.
    const std::pair<int, int> release{press.first + 12, press.second + 15};  // 19.2 px away
    Drag(kNone, press, release);
    EXPECT_FALSE(plan.IsInserting());
    EXPECT_EQ(PlanBytes(plan.Editor()), before);
    EXPECT_FALSE(plan.Editor().CanUndo());
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"2"});
}

TEST_F(PlanEditorPointer, DraggingASelectedPieceFurtherMovesItAsOneUndoStep) {
    Click(kNone, At(340, 0));
    Drag(kNone, At(340, 0), At(340, 300));
    EXPECT_FALSE(plan.IsInserting());
    EXPECT_EQ(plan.editMode, 0);
    const TElement* root = plan.Editor().base;
    ASSERT_EQ(References(root), 3);
    // Counts the pieces that now lie about 300 mm up; exactly one must, so the drag moved piece 2
    // alone and didn't copy it.
    int movedAway = 0;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const auto* piece = dynamic_cast<const TBasicElement*>(root->GetSubElement(i));
        movedAway += piece != nullptr && std::fabs(piece->pos.z - 300) < 1.0;
    }
    EXPECT_EQ(movedAway, 1);
    plan.Undo();
    // After Undo, piece 2 is looked up again by name rather than through an earlier pointer.
    const auto* back = dynamic_cast<const TBasicElement*>(Named("2"));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->pos.z, 0, 1e-9);
    EXPECT_NEAR(back->pos.x, 239.07, 1e-9);
}

TEST_F(PlanEditorPointer, ADraggedTurnedPieceKeepsItsAngleAndACancelledDragLeavesNothingToRedo) {
    // The direction (0.866…, 0, 0.5) is a unit vector turned 30 degrees from the x axis.
    Adopt(
        "<Plan>\r\t<RefExt name=\"1\" mod=\"Piko A track\" refname=\"55200\" pos=\"300,0,0\" "
        "dir=\"0.866025403784,0,0.5\"/>\r</Plan>\r");
    plan.factor = 0.5;
    plan.CenterPos = {360, 0, 0};
    plan.ToLines();
    const auto* before = dynamic_cast<const TBasicElement*>(Named("1"));
    ASSERT_NE(before, nullptr);
    const TVector3d dir = before->dir;
    // Grab it in the middle, move it 300 mm up.
    const TVector3d middle = Vec3Add(before->pos, Vec3Scale(dir, 120));
    Click(kNone, At(middle.x, middle.z));
    ASSERT_EQ(SelectedNames(), std::vector<std::string>{"1"});
    Drag(kNone, At(middle.x, middle.z), At(middle.x, middle.z + 300));
    ASSERT_EQ(References(plan.Editor().base), 1);
    // The moved piece is read as the root's last child, and its name is taken from there, since
    // the tests look it up through that name afterwards.
    const auto* moved = dynamic_cast<const TBasicElement*>(
        plan.Editor().base->GetSubElement(plan.Editor().base->GetNofSubElements() - 1));
    ASSERT_NE(moved, nullptr);
    EXPECT_LT(Vec3Dist(moved->dir, dir), 1e-9);
    EXPECT_GT(moved->pos.z, 150);
    // Still selected, as before the move.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{moved->name});

    // Picked up again and cancelled with Esc: back where it was, and redo
    // offers nothing that would delete it.
    const TVector3d placedPos = moved->pos;
    const std::string movedName = moved->name;
    const TVector3d grab = Vec3Add(moved->pos, Vec3Scale(dir, 120));
    Click(kNone, At(grab.x, grab.z));
    TPlanShiftState held = kNone;
    held.left = true;
    // After a 100 px move the piece hangs (IsInserting). Esc during the drag cancels it, and the
    // release that follows must not place it.
    plan.MouseDown(TPlanMouseButton::Left, kNone, At(grab.x, grab.z).first, At(grab.x, grab.z).second);
    plan.MouseMove(held, At(grab.x, grab.z).first + 100, At(grab.x, grab.z).second);
    ASSERT_TRUE(plan.IsInserting());
    plan.KeyDown(kPlanKeyEscape, kNone);
    plan.MouseUp(TPlanMouseButton::Left, kNone, At(grab.x, grab.z).first + 100, At(grab.x, grab.z).second);
    const auto* back = dynamic_cast<const TBasicElement*>(Named(movedName));
    ASSERT_NE(back, nullptr);
    EXPECT_LT(Vec3Dist(back->pos, placedPos), 1e-9);
    // The cancelled drag leaves no redo step; the Redo call then keeps the single piece.
    EXPECT_FALSE(plan.Editor().CanRedo());
    plan.Redo();
    EXPECT_EQ(References(plan.Editor().base), 1);
}

// Alt turns the drag into a copy: one more child, and piece 2 itself stays on z 0.
TEST_F(PlanEditorPointer, AltDragCopiesTheSelection) {
    Click(kNone, At(340, 0));
    const int before = plan.Editor().base->GetNofSubElements();
    Drag(kAlt, At(340, 0), At(340, 300));
    EXPECT_EQ(plan.Editor().base->GetNofSubElements(), before + 1);
    const auto* original = dynamic_cast<const TBasicElement*>(Named("2"));
    ASSERT_NE(original, nullptr);
    EXPECT_NEAR(original->pos.z, 0, 1e-9);
}

// The cursor is Arrow over an unselected piece, Hand over a selected one and Cross over empty
// space. 50 px down at 0.5 px/mm is 100 mm, hence z −100 in the mouse position text.
TEST_F(PlanEditorPointer, HoveringShowsPieceTextsCursorAndMousePosition) {
    const auto [x, y] = At(340, 0);
    plan.MouseMove(kNone, x, y);
    EXPECT_EQ(host.nameLine, "[2] 55200 (Piko A track)");
    EXPECT_EQ(host.infoLine, "L:239.07 (239mm)");
    EXPECT_EQ(host.cursor, TPlanCursor::Arrow);
    EXPECT_EQ(host.mousePosition, "340, 0");
    Click(kNone, {x, y});
    plan.MouseMove(kNone, x, y);
    EXPECT_EQ(host.cursor, TPlanCursor::Hand);
    plan.MouseMove(kNone, x, y + 50);
    EXPECT_EQ(host.cursor, TPlanCursor::Cross);
    EXPECT_EQ(host.nameLine, "");
    EXPECT_EQ(host.mousePosition, "340, -100");
}

// A plain right click opens the menu at the pointer. Ctrl with the right button instead makes the
// piece under the pointer current, resets the rail type set just before to 0 and opens no second
// menu.
TEST_F(PlanEditorPointer, RightClickShowsTheContextMenuAndCtrlRightPicksThePiece) {
    plan.MouseDown(TPlanMouseButton::Right, kNone, 33, 44);
    EXPECT_EQ(host.contextMenus, (std::vector<std::pair<int, int>>{{33, 44}}));
    plan.SetCurrentRailType(1);
    const auto [x, y] = At(340, 0);
    plan.MouseDown(TPlanMouseButton::Right, kCtrl, x, y);
    EXPECT_EQ(plan.CurrentPiece(), Piece("55200"));
    EXPECT_EQ(plan.currentRailType, 0);
    EXPECT_EQ(host.contextMenus.size(), 1u);
}

// Piece 2 spans x 239.07 to 478.14 on screen. Its outline lies beside the centre line, so top and
// bottom must clear the centre line by more than 2 px.
TEST_F(PlanEditorPointer, SelectionRectanglesLieTwoPixelsOutsideTheSelectedObjects) {
    EXPECT_TRUE(plan.SelectionRectangles().empty());
    Click(kNone, At(340, 0));
    const auto rectangles = plan.SelectionRectangles();
    ASSERT_EQ(rectangles.size(), 1u);
    const auto [left, top, right, bottom] = rectangles[0];
    EXPECT_LE(left, At(239.07, 0).first - 2);
    EXPECT_GE(right, At(478.14, 0).first + 2);
    EXPECT_LT(top, At(0, 0).second - 2);
    EXPECT_GT(bottom, At(0, 0).second + 2);
}

// ---- keys ----

struct TKeyCase {
    // The name of the table row, the key code, the modifier keys, and a check run on the fixture,
    // the editor and the recording host after the key.
    const char* what;
    int key;
    TPlanShiftState shift;
    std::function<void(PlanEditorTest&, TPlanEditor&, TRecordingHost&)> check;
};

// Inherits the three piece row and its zoom of 0.5 from PlanEditorPointer, so the factor checks
// below start from 0.5.
class PlanEditorKeys : public PlanEditorPointer, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(PlanEditorKeys, KeyActsOutsideInsertion) {
    // Piece 2 is selected and the clipboard emptied first, so each row can tell whether its key
    // filled the clipboard; KeyDown returns true for a handled key.
    Click(kNone, At(340, 0));
    Clipboard.base.reset();
    EXPECT_TRUE(plan.KeyDown(GetParam().key, GetParam().shift));
    GetParam().check(*this, plan, host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanEditorKeys,
    ::testing::Values(
        TKeyCase{"PageUp",
                 kPlanKeyPageUp,
                 {},
                 [](auto&, TPlanEditor& p, auto&) { EXPECT_DOUBLE_EQ(p.factor, 0.5 * 1.1); }},
        TKeyCase{"PageDown",
                 kPlanKeyPageDown,
                 {},
                 [](auto&, TPlanEditor& p, auto&) { EXPECT_DOUBLE_EQ(p.factor, 0.5 * 0.9); }},
        TKeyCase{"Delete",
                 kPlanKeyDelete,
                 {},
                 [](auto&, TPlanEditor& p, auto&) {
                     // Delete removes the selected piece without copying it, leaving 2 of the 3
                     // pieces and the clipboard empty.
                     EXPECT_EQ(p.Editor().base->GetNofSubElements(), 2);
                     EXPECT_FALSE(Clipboard.base);
                 }},
        TKeyCase{"ShiftDeleteCuts",
                 kPlanKeyDelete,
                 {true, false, false},
                 [](auto&, TPlanEditor& p, auto&) {
                     EXPECT_EQ(p.Editor().base->GetNofSubElements(), 2);
                     EXPECT_TRUE(Clipboard.base);
                 }},
        TKeyCase{"CtrlInsertCopies",
                 kPlanKeyInsert,
                 {false, true, false},
                 [](auto&, TPlanEditor& p, auto&) {
                     // Ctrl+Insert copies the piece to the clipboard and keeps all 3 pieces.
                     EXPECT_EQ(p.Editor().base->GetNofSubElements(), 3);
                     EXPECT_TRUE(Clipboard.base);
                 }},
        TKeyCase{"CtrlA",
                 'A',
                 {false, true, false},
                 [](auto&, TPlanEditor& p, auto&) { EXPECT_EQ(p.Editor().GetNofSelected(), 3); }},
        TKeyCase{"AHangsThePiece",
                 'A',
                 {},
                 [](auto&, TPlanEditor& p, auto&) {
                     EXPECT_TRUE(p.IsInserting());
                     // editMode 3 is the mode in which the current piece hangs at the pointer for
                     // insertion.
                     EXPECT_EQ(p.editMode, 3);
                 }},
        TKeyCase{"P",
                 'P',
                 {},
                 [](auto&, auto&, TRecordingHost& h) {
                     // P and the menu key open the menu at the fixed point (50, 50), not at a
                     // piece or at the pointer.
                     EXPECT_EQ(h.contextMenus, (std::vector<std::pair<int, int>>{{50, 50}}));
                 }},
        TKeyCase{"MenuKey",
                 kPlanKeyContextMenu,
                 {},
                 [](auto&, auto&, TRecordingHost& h) {
                     EXPECT_EQ(h.contextMenus, (std::vector<std::pair<int, int>>{{50, 50}}));
                 }},
        TKeyCase{"E", 'E', {}, [](auto&, auto&, TRecordingHost& h) { EXPECT_EQ(h.layerConfigurations, 1); }},
        TKeyCase{"Space", ' ', {}, [](auto&, auto&, TRecordingHost& h) { EXPECT_EQ(h.switches, 1); }},
        TKeyCase{"Up",
                 kPlanKeyUp,
                 {},
                 [](auto&, auto&, TRecordingHost& h) { EXPECT_EQ(h.speedSteps, std::vector<int>{1}); }},
        TKeyCase{"Left",
                 kPlanKeyLeft,
                 {},
                 [](auto&, auto&, TRecordingHost& h) { EXPECT_EQ(h.speedSteps, std::vector<int>{-1}); }},
        TKeyCase{"Digit2",
                 '2',
                 {},
                 [](auto&, TPlanEditor& p, TRecordingHost& h) {
                     // The digit keys don't map to rail types by a plain offset: '2' gives 1 and
                     // '7' gives 7, but '8' gives 6. The host is told to press the kind button of
                     // the new type.
                     EXPECT_EQ(p.currentRailType, 1);
                     EXPECT_EQ(h.kindButtons, std::vector<int>{1});
                 }},
        TKeyCase{
            "Digit8IsFlex", '8', {}, [](auto&, TPlanEditor& p, auto&) { EXPECT_EQ(p.currentRailType, 6); }},
        TKeyCase{"Digit7IsTransition",
                 '7',
                 {},
                 [](auto&, TPlanEditor& p, auto&) { EXPECT_EQ(p.currentRailType, 7); }},
        TKeyCase{"CtrlMAsksForModules",
                 'M',
                 {false, true, false},
                 [](auto&, TPlanEditor& p, TRecordingHost& h) {
                     // Ctrl+M asks the host which modules to use, offering the plan's one
                     // catalogue, and the editor then uses the answer as its active modules.
                     ASSERT_TRUE(h.askedModules);
                     EXPECT_EQ(*h.askedModules, std::vector<std::string>{"Piko A track"});
                     EXPECT_EQ(p.ActiveModuleNames(), std::vector<std::string>{"Piko A track"});
                 }}),
    [](const ::testing::TestParamInfo<TKeyCase>& p) { return std::string(p.param.what); });

TEST_F(PlanEditorPointer, KeysOtherThanTheInsertionKeysAreSwallowedWhileAPieceHangs) {
    plan.SetCurrentRailType(0);
    ASSERT_TRUE(plan.KeyDown('A', kNone));
    ASSERT_TRUE(plan.IsInserting());
    const double zoom = plan.factor;
    // While a piece hangs, each of these keys returns true as handled but does nothing: no zoom,
    // no layer dialog, no menu and no deletion.
    for (const int key : {kPlanKeyPageUp, static_cast<int>('E'), static_cast<int>('P'), kPlanKeyDelete}) {
        EXPECT_TRUE(plan.KeyDown(key, kNone));
    }
    EXPECT_EQ(plan.factor, zoom);
    EXPECT_EQ(host.layerConfigurations, 0);
    EXPECT_TRUE(host.contextMenus.empty());
    EXPECT_EQ(plan.Editor().base->GetNofSubElements(), 3);
    EXPECT_TRUE(plan.IsInserting());

    // Esc ends the insertion and adds no piece.
    EXPECT_TRUE(plan.KeyDown(kPlanKeyEscape, kNone));
    EXPECT_FALSE(plan.IsInserting());
    EXPECT_EQ(plan.editMode, 0);
    EXPECT_EQ(plan.Editor().base->GetNofSubElements(), 3);
}

// Off the plan page, KeyDown returns false, which leaves the key to others, and the zoom stays at
// 0.5.
TEST_F(PlanEditorPointer, KeysAreIgnoredOffThePlanPage) {
    plan.planPageShown = false;
    EXPECT_FALSE(plan.KeyDown(kPlanKeyPageUp, kNone));
    EXPECT_DOUBLE_EQ(plan.factor, 0.5);
}
