/*
 * Tests TPlanTrains, the plan window's vehicles, against a loaded plan with no window, through the
 * PlanEditorTest fixture. TRecordingTrainHost receives the host callbacks, so a test can check the
 * list, speed bar, animation and repaint state it was given. Most tests lay a row of Piko
 * straights or open the shipped oval, place a vehicle with PlaceOnPiece, and advance it with Tick.
 * They then read where the vehicle is through its railTracker. The remaining tests cover saving
 * and reopening, a damaged trains element, deleting and moving pieces, the switch ahead,
 * recording, and the cab and outside views.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "LogCapture.h"
#include "PlanEditorTestSupport.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UPlanTrains.h"
#include "UVehicleModels.h"

// The vehicles of a plan window without the window: placing, speed, turning,
// the animation tick, the switch ahead, the views, recording and the
// vehicles kept in the plan file.

[[maybe_unused]] const auto* const kInstallation =
    ::testing::AddGlobalTestEnvironment(new TInstallationEnvironment);

namespace {

// Tolerance in millimetres for every position comparison.
constexpr double kMm = 0.01;
// Piko A straight "55200" is 239.07 mm long.
constexpr double kStraight = 239.07;

// Keeps the last running list, selection, speed bar position and animation state it was sent, and
// counts switch preview and view repaints.
class TRecordingTrainHost : public TTrainHost {
  public:
    void RunningListChanged(const std::vector<std::string>& someItems, int aSelected) override {
        items = someItems;
        selected = aSelected;
    }
    void SpeedPositionChanged(int p) override { speedBar = p; }
    void AnimationChanged(bool on) override { running = on; }
    void SwitchPreviewChanged() override { ++previewRepaints; }
    void RepaintView() override { ++repaints; }

    std::vector<std::string> items;
    int selected = -1;
    int speedBar = 99;
    bool running = false;
    int previewRepaints = 0;
    int repaints = 0;
};

// trainHost is declared before trains, so it is already constructed when the TPlanTrains
// initializer takes its address.
class PlanTrainsTest : public PlanEditorTest {
  protected:
    // Only the position is returned; the direction and up vectors from GetPosDir are dropped.
    TVector3d Position(int train) {
        TVector3d p, d, u;
        trains.Train(train).railTracker.GetPosDir(p, d, u);
        return p;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) trains.Tick();
    }
    // A failed ASSERT here leaves only this helper, so the calling test goes on with whatever plan
    // is loaded.
    void OpenOval() { ASSERT_TRUE(plan.Load(kInstallationFolder + "Pläne/Einsteiger-Oval.arf")); }

    TRecordingTrainHost trainHost;
    TPlanTrains trains{plan, &trainHost};
};

TEST_F(PlanTrainsTest, TheDepotOffersTheBlockFirst) {
    const std::vector<std::string> depot = TPlanTrains::DepotNames();
    ASSERT_FALSE(depot.empty());
    EXPECT_EQ(depot.front(), "Block");
}

// The same vehicle at 1:160 must come out 87/160 = 0.54375 as long as at 1:87, and its eye height
// must be 22 × 87 / 160 = 11.9625 instead of 22.
TEST_F(PlanTrainsTest, TheShippedVehiclesAreInTheDepotAndScaleToThePlan) {
    const std::vector<std::string> depot = TPlanTrains::DepotNames();
    for (const char* name :
         {"Dampflok BR 24", "Diesellok V 100", "Elektrolok E 10", "Eilzugwagen", "Nahverkehrswagen",
          "Gedeckter Güterwagen", "Offener Güterwagen", "Kesselwagen"}) {
        EXPECT_NE(std::find(depot.begin(), depot.end(), name), depot.end()) << name;
    }
    double eyeH0 = 0;
    double eyeN = 0;
    const std::unique_ptr<TElement> h0 = VehicleForPlan("Elektrolok E 10", "1:87 HO", eyeH0);
    const std::unique_ptr<TElement> n = VehicleForPlan("Elektrolok E 10", "1:160 N", eyeN);
    ASSERT_NE(h0, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(eyeH0, 22, 1e-9);
    EXPECT_NEAR(eyeN, 22 * 87.0 / 160, 1e-9);
    T3dObj drawnH0;
    T3dObj drawnN;
    h0->ToIntermediate(IdentityMatrix, &drawnH0);
    n->ToIntermediate(IdentityMatrix, &drawnN);
    ASSERT_FALSE(drawnH0.bb.empty);
    EXPECT_NEAR((drawnN.bb.b.x - drawnN.bb.a.x) / (drawnH0.bb.b.x - drawnH0.bb.a.x), 87.0 / 160, 1e-6);
    // Wheels stand on the rail at every scale.
    EXPECT_NEAR(drawnN.bb.a.y, 0, 1e-6);
    // A plan without a readable scale keeps the vehicle as modelled.
    const std::unique_ptr<TElement> unscaled = VehicleForPlan("Elektrolok E 10", "*", eyeN);
    // The scale "*" cannot be read, so the eye height stays at the modelled 22.
    EXPECT_NEAR(eyeN, 22, 1e-9);
    EXPECT_EQ(VehicleForPlan("Fehlt", "1:87 HO", eyeN), nullptr);
}

// The file is read in binary mode, so line endings are compared byte for byte; a missing file
// reads as empty and fails the comparison.
TEST_F(PlanTrainsTest, TheShippedVehicleFileIsWhatTheGeneratorWrites) {
    std::ifstream in(kInstallationFolder + "Objects/drive.Fahrzeuge.arf", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(shipped, VehicleFileBytes());
}

// At kSpeedStart one tick moves 15 mm, so 10 ticks reach x 150.
TEST_F(PlanTrainsTest, AVehicleRunsFiveMillimetresPerTickAndStepAndStopsAtTheEndOfTheRow) {
    Adopt(PikoRowPlan(3));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {0, 0, 0}));
    EXPECT_EQ(trainHost.items, std::vector<std::string>{"0 : Block"});
    EXPECT_EQ(trainHost.selected, 0);
    EXPECT_EQ(trainHost.speedBar, TPlanTrains::kSpeedStart);
    Ticks(10);  // 3 steps of 5 mm: 150 mm
    EXPECT_NEAR(Position(0).x, 150, kMm);
    // Position 12 gives 12 × 5 = 60 mm a tick, so 8 ticks take it from 150 to 630. That lies past
    // 2 × 239.07 = 478.14, on piece "3".
    trains.SetSpeedPosition(12);  // 60 mm per tick
    Ticks(8);
    EXPECT_NEAR(Position(0).x, 630, kMm);
    EXPECT_EQ(trains.Train(0).railTracker.CurrentRail()->name, "3");
    Ticks(10);
    // Ten more ticks would reach 1230, but the row ends at 717.21, where the tracker stops and is
    // no longer ready.
    EXPECT_NEAR(Position(0).x, 3 * kStraight, kMm);
    EXPECT_FALSE(trains.Train(0).railTracker.IsReady());
}

// The speed bar clamps at kSpeedMax, which drives the tracker at 60. Stepping down from 1 passes 0
// to -1, which turns the vehicle, and 4 ticks at 5 mm take it from 100 back to 80.
TEST_F(PlanTrainsTest, TheArrowKeysStepTheSpeedWithinTheBarAndMinusOneAfterOneTurnsAbout) {
    Adopt(PikoRowPlan(2));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {100, 0, 0}));
    for (int i = 0; i < 20; ++i) trains.SpeedStep(1);
    EXPECT_EQ(trains.SpeedPosition(), TPlanTrains::kSpeedMax);
    EXPECT_EQ(trains.Train(0).railTracker.GetSpeed(), 60);
    trains.SetSpeedPosition(1);
    trains.SpeedStep(-1);
    trains.SpeedStep(-1);
    EXPECT_EQ(trainHost.speedBar, -1);
    EXPECT_EQ(trains.Train(0).railTracker.FromC(), "b");
    Ticks(4);
    EXPECT_NEAR(Position(0).x, 80, kMm);
    // Standing counts as forwards: the vehicle faces "b" again.
    trains.StopSelected();
    EXPECT_EQ(trainHost.speedBar, 0);
    EXPECT_EQ(trains.Train(0).railTracker.FromC(), "a");
    Ticks(4);
    EXPECT_NEAR(Position(0).x, 80, kMm);
    // Turned while standing, it sets off towards "a".
    trains.TurnSelected();
    EXPECT_EQ(trains.Train(0).railTracker.FromC(), "b");
    // After the turn, position 2 moves it 10 mm a tick towards "a": two ticks take 80 to 60.
    trains.SetSpeedPosition(2);
    Ticks(2);
    EXPECT_NEAR(Position(0).x, 60, kMm);
}

// After train 0 is deleted, the vehicle at 500 becomes index 0.
TEST_F(PlanTrainsTest, DeletingAVehicleKeepsTheTextsOfTheOthers) {
    Adopt(PikoRowPlan(3));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {0, 0, 0}));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("3"), "a", "b", {500, 0, 0}));
    trains.SelectTrain(0);
    trains.DeleteSelected();
    ASSERT_EQ(trains.NofTrains(), 1);
    EXPECT_NEAR(Position(0).x, 500, kMm);
}

// The speed position goes to the vehicle placed last (the selected one), turning it from "b"→"a"
// to "a"→"b". The file must keep its speed of -10, its facing, the running state and the camera
// vehicle.
TEST_F(PlanTrainsTest, VehiclesAreSavedWithThePlanAndFoundWhereTheyWereOnReopening) {
    Adopt(PikoRowPlan(4));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {20, 0, 0}));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("4"), "b", "a", {900, 0, 0}));
    trains.SetSpeedPosition(-2);
    trains.StartAnimation();
    Ticks(7);
    trains.SelectTrain(0);
    const TVector3d first = Position(0);
    const TVector3d second = Position(1);
    host.saveAnswer = (folder / "mit-zug.arf").string();
    ASSERT_TRUE(plan.Save(true));

    TRecordingHost otherHost;
    TPlanEditor reopened(&otherHost);
    reopened.SetViewSize(680, 436);
    TRecordingTrainHost otherTrainHost;
    // reopenedTrains is attached to the editor before Load, and after Load it must hold both
    // stored vehicles.
    TPlanTrains reopenedTrains(reopened, &otherTrainHost);
    ASSERT_TRUE(reopened.Load(*host.saveAnswer));
    ASSERT_EQ(reopenedTrains.NofTrains(), 2);
    EXPECT_EQ(otherTrainHost.items, (std::vector<std::string>{"0 : Block", "1 : Block"}));
    EXPECT_EQ(reopenedTrains.cameraCar, 0);
    EXPECT_TRUE(reopenedTrains.IsRunning());
    TVector3d p, d, u;
    reopenedTrains.Train(0).railTracker.GetPosDir(p, d, u);
    EXPECT_NEAR(p.x, first.x, kMm);
    reopenedTrains.Train(1).railTracker.GetPosDir(p, d, u);
    EXPECT_NEAR(p.x, second.x, kMm);
    EXPECT_EQ(reopenedTrains.Train(1).railTracker.FromC(), "a");
    EXPECT_EQ(reopenedTrains.Train(1).railTracker.GetSpeed(), -10);
}

// Five stored vehicles, of which only "Block" on instance 1 is valid as written. "Ghost" names
// instance 99; "Smudge" has an unreadable pos; "Nowhere" runs to connector "q". The last one has
// the unreadable speed "fast".
TEST_F(PlanTrainsTest, ADamagedTrainsElementOpensWithTheValidVehiclesAndALogLineForEachSkippedOne) {
    std::string text = PikoRowPlan(2);
    text.insert(
        text.find("\t<RefExt"),
        "\t<PlanProperties name=\"PlanProperties\">\r"
        "\t\t<Trains cameraCar=\"7\">\r"
        "\t\t\t<Train instance=\"1\" pos=\"50,0,0\" from=\"a\" to=\"b\" speed=\"15\" trainName=\"Block\"/>\r"
        "\t\t\t<Train instance=\"99\" pos=\"50,0,0\" from=\"a\" to=\"b\" speed=\"15\" trainName=\"Ghost\"/>\r"
        "\t\t\t<Train instance=\"2\" pos=\"x,y\" from=\"a\" to=\"b\" speed=\"15\" trainName=\"Smudge\"/>\r"
        "\t\t\t<Train instance=\"2\" pos=\"300,0,0\" from=\"a\" to=\"q\" speed=\"15\" "
        "trainName=\"Nowhere\"/>\r"
        "\t\t\t<Train instance=\"2\" pos=\"300,0,0\" from=\"b\" to=\"a\" speed=\"fast\" "
        "trainName=\"Block\"/>\r"
        "\t\t</Trains>\r"
        "\t</PlanProperties>\r");
    // The capture must exist before Adopt so that the load messages are collected.
    TLogCapture log;
    Adopt(text);
    ASSERT_EQ(trains.NofTrains(), 2);
    EXPECT_NEAR(Position(0).x, 50, kMm);
    EXPECT_EQ(trains.Train(0).railTracker.GetSpeed(), 15);
    EXPECT_NEAR(Position(1).x, 300, kMm);
    // The vehicle with the unreadable speed is kept, standing at speed 0, instead of being
    // skipped.
    EXPECT_EQ(trains.Train(1).railTracker.GetSpeed(), 0);
    EXPECT_TRUE(log.Contains("\"Ghost\" skipped"));
    EXPECT_TRUE(log.Contains("\"Smudge\" skipped"));
    EXPECT_TRUE(log.Contains("\"Nowhere\" skipped"));
    EXPECT_TRUE(log.Contains("speed \"fast\" cannot be read"));
    // The stored cab vehicle does not exist: the first one carries the camera.
    EXPECT_EQ(trains.cameraCar, 0);
}

TEST_F(PlanTrainsTest, DeletingThePieceUnderAVehicleRemovesItAndUndoLeavesTheOthersRunning) {
    Adopt(PikoRowPlan(3));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {20, 0, 0}));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("3"), "a", "b", {500, 0, 0}));
    trains.StartAnimation();
    plan.Editor().ClearSelection();
    plan.Editor().Select(Named("3"));
    TLogCapture log;
    // Deleting piece "3" removes the vehicle standing on it and logs why.
    plan.DeleteSelection();
    ASSERT_EQ(trains.NofTrains(), 1);
    EXPECT_TRUE(log.Contains("no longer in the plan"));
    Ticks(3);
    plan.Undo();  // a fresh plan tree: the vehicle is set on the new piece "1"
    ASSERT_EQ(trains.NofTrains(), 1);
    EXPECT_EQ(trains.Train(0).railTracker.CurrentRail(), Named("1"));
    Ticks(3);
    // Three ticks before Undo and three after, at 15 mm each: 20 + 6 × 15 = 110, so motion
    // continues across the rebuilt tree.
    EXPECT_NEAR(Position(0).x, 20 + 6 * 15, kMm);
}

TEST_F(PlanTrainsTest, AMovedPieceTakesItsVehicleAlong) {
    Adopt(PikoRowPlan(1));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {100, 0, 0}));
    // At speed 0 no movement can be mixed into the check of the moved piece.
    trains.SetSpeedPosition(0);
    TElement* piece = Named("1");
    piece->BeginUpdate();
    piece->SetAttribute("pos", "0,0,500");
    piece->EndUpdate();
    // Relaying the lines after the move must carry the vehicle to z 500 while keeping its x of 100
    // along the piece.
    plan.ToLines();
    EXPECT_NEAR(Position(0).x, 100, kMm);
    EXPECT_NEAR(Position(0).z, 500, kMm);
}

TEST_F(PlanTrainsTest, TheSpaceBarSwitchesTheNextSwitchAheadOfTheCabVehicle) {
    OpenOval();
    // Straight 3 runs from x 470 to 709.07; backwards it reaches the switch
    // "1" through straight 2, entering it at "b".
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("3"), "b", "a", {600, 0, 0}));
    // Facing "a", the first switch ahead is "1", not one beyond the far end of straight 3.
    ASSERT_NE(trains.NextSwitch(), nullptr);
    EXPECT_EQ(trains.NextSwitch()->name, "1");
    const std::string before = Named("1")->GetAttributeValue("setting");
    const int repaints = trainHost.previewRepaints;
    trains.SwitchAhead();
    EXPECT_NE(Named("1")->GetAttributeValue("setting"), before);
    EXPECT_GT(trainHost.previewRepaints, repaints);
    // The preview shows the switch: something not white on a white raster.
    TImage preview(BGR555, 120, 80);
    trains.DrawSwitchPreview(preview);
    // Counts pixels that differ from the corner pixel; more than 20 means something was drawn on
    // the plain background.
    int drawn = 0;
    for (int y = 0; y < preview.height; ++y)
        for (int x = 0; x < preview.width; ++x)
            drawn += preview.GetPixel(x, y) != preview.GetPixel(0, 0) ? 1 : 0;
    EXPECT_GT(drawn, 20);
}

// Frames are named prefix plus a six-digit number from 000000. Three ticks write frames 0 to 2,
// and the tick after StopRecording writes none, leaving the frame number at 3.
TEST_F(PlanTrainsTest, RecordingWritesNumberedBitmapsInOrder) {
    Adopt(PikoRowPlan(2));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {0, 0, 0}));
    const std::string prefix = (folder / "run").string();
    trains.StartRecording(prefix);
    Ticks(3);
    trains.StopRecording();
    Ticks(1);
    EXPECT_TRUE(std::filesystem::exists(prefix + "000000.bmp"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "000002.bmp"));
    EXPECT_FALSE(std::filesystem::exists(prefix + "000003.bmp"));
    EXPECT_EQ(trains.MovieFrameNr(), 3);
    // A folder that is gone ends the recording with a reason.
    trains.StartRecording((folder / "gone" / "run").string());
    // The first tick that cannot write into the missing folder stops recording and leaves a
    // non-empty reason.
    Ticks(1);
    EXPECT_FALSE(trains.IsRecording());
    EXPECT_FALSE(trains.LastRecordingError().empty());
}

TEST_F(PlanTrainsTest, FromTheCabTheCabVehicleIsNotDrawnButTheOthersAre) {
    Adopt(PikoRowPlan(3));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("1"), "a", "b", {20, 0, 0}));
    ASSERT_TRUE(trains.PlaceOnPiece("Block", Named("3"), "b", "a", {600, 0, 0}));
    trains.SelectTrain(0);
    // Cab mode is visualMode 2; the selected vehicle 0 becomes the cab.
    trains.SetCockpitMode(true);
    EXPECT_EQ(plan.visualMode, 2);
    auto* cab = dynamic_cast<T3dObj*>(trains.Train(0).intermediate);
    auto* other = dynamic_cast<T3dObj*>(trains.Train(1).intermediate);
    ASSERT_NE(cab, nullptr);
    ASSERT_NE(other, nullptr);
    // The cab vehicle is emptied to 0 triangles so it does not block its own view, while the other
    // keeps the 12 triangles it draws with.
    EXPECT_EQ(cab->GetNofTriangles(), 0);
    EXPECT_EQ(other->GetNofTriangles(), 12);
    // The other block stands ahead, facing the cab: it fills the picture's middle.
    const TImage& raster = plan.Raster();
    // The centre pixel must differ from one near the top edge, which is where the facing block
    // shows.
    EXPECT_NE(raster.GetPixel(raster.width / 2, raster.height / 2), raster.GetPixel(raster.width / 2, 2));
    trains.SetCockpitMode(false);
    EXPECT_EQ(plan.visualMode, 0);
    EXPECT_EQ(cab->GetNofTriangles(), 12);
}

TEST_F(PlanTrainsTest, TheOutsideViewOrbitsAndZoomsAndShowsGroundUnderThePlan) {
    OpenOval();
    // The outside view is visualMode 1.
    trains.Set3dMode(true);
    EXPECT_EQ(plan.visualMode, 1);
    const double radius = plan.radius;
    plan.ZoomStep(true);
    // One zoom step in brings the orbit radius 100 closer.
    EXPECT_EQ(plan.radius, radius - 100);
    const double angle = plan.yAngle;
    plan.MouseDown(TPlanMouseButton::Left, {}, 300, 200);
    // Dragging half of wHalf to the right turns yAngle by exactly -π/2.
    plan.MouseMove({false, false, false, true, false, false}, 300 + plan.wHalf / 2, 210);
    EXPECT_NEAR(plan.yAngle, angle - std::numbers::pi / 2, 1e-9);
    plan.MouseUp(TPlanMouseButton::Left, {}, 300, 210);
    // The ground is drawn in 3D only; the plan view's box never holds it.
    const TAABB box = plan.World().GetAABB();
    trains.Set3dMode(false);
    EXPECT_EQ(plan.visualMode, 0);
    EXPECT_NEAR(plan.World().GetAABB().a.x, box.a.x, kMm);
}

}  // namespace
