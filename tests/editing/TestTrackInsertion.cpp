#include <cmath>
#include <numbers>
#include <random>

#include "EditingTestSupport.h"
#include "UConnectorGrid.h"
#include "UDefaultI3d.h"
#include "UTrackInsertion.h"

// Hanging catalogue pieces at free connectors and laying track piece by piece.

namespace {

// A straight of 100 mm, a 30 degree curve of radius 360 and a stub so short
// that its own two connectors would meet each other.
const std::string kTrackModule =
    "<Module name=\"Test Track\">\r"
    "\t<Rail name=\"S100\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"100,0,0\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"C30\" kind=\"curve\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"180,0,48.2308546376\" dir=\"0.8660254038,0,0.5\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"Stub\" kind=\"special\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"4,0,0\" dir=\"-1,0,0\"/>\r"
    "\t</Rail>\r"
    "</Module>\r";

constexpr double kPosTol = 0.01;       // mm
constexpr double kAngleTolDeg = 0.01;  // degrees

double HeadingDeg(const TVector3d& d) {
    return std::atan2(d.z, d.x) * 180 / std::numbers::pi;
}

// The name a connector is joined to; empty when free, with or without a "Con".
std::string JoinedTo(const TElement* piece, const std::string& connector) {
    const std::string to = LinkOf(piece, connector);
    return to == "<no Con>" ? "" : to;
}

double AngleDiffDeg(double a, double b) {
    return std::abs(std::remainder(a - b, 360.0));
}

}  // namespace

class TrackInsertion : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        module = ParseElement(kTrackModule);
        ASSERT_TRUE(module);
    }

    const TElement* Piece(const std::string& name) const {
        TElement* found = nullptr;
        module->FindElement(name, found);
        return found;
    }

    // Hangs the piece, moves the pointer to at and accepts; the name of the
    // laid piece.
    std::string Lay(const std::string& piece, const TVector3d& at = {0, 0, 0}) {
        insertion.SetInsertRef(Piece(piece));
        EXPECT_TRUE(insertion.FollowingElement());
        insertion.UpdateInsertion(at);
        const bool emptyPlan = editor.base->GetNofSubElements() == 0;
        const std::string expected = TModelEditor::NextFreeName(editor.base);
        EXPECT_TRUE(insertion.AcceptInsertion());
        EXPECT_EQ(editor.GetSelection().size(), 1u);
        const std::string laid = editor.GetSelection().empty() ? "" : editor.GetSelection()[0]->name;
        // In an empty plan the unnamed new piece itself counts as "0".
        EXPECT_EQ(laid, emptyPlan ? "1" : expected);
        return laid;
    }

    int CountReferences() const {
        int count = 0;
        for (int i = 0; i < editor.base->GetNofSubElements(); ++i)
            count += editor.base->GetSubElement(i)->className == "RefExt" ? 1 : 0;
        return count;
    }

    // Where the chosen connector of the hanging piece would end up.
    TPosDir HangingConnector() const {
        const TPosDir& n = insertion.NewPositions()[static_cast<std::size_t>(insertion.CurrentNew())];
        const TMatrix4x4 m = insertion.InsertionTransform();
        return {TransformPoint(m, n.pos), TransformDirection(m, n.dir), n.up, nullptr, nullptr, nullptr};
    }

    TTrackInsertion insertion{editor};
};

TEST_F(TrackInsertion, FivePiecesInARowAreJoinedOnBothSides) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back(Lay("S100"));
    // The first piece hangs by its connector "b" at the pointer, so the row
    // grows along +x with every piece turned round: "a" at 100 (k + 1).
    for (int k = 0; k < 5; ++k) {
        const auto* piece = dynamic_cast<const TBasicElement*>(Child(editor, names[k]));
        ASSERT_NE(piece, nullptr);
        EXPECT_NEAR(piece->pos.x, 100.0 * (k + 1), kPosTol) << k;
        EXPECT_NEAR(piece->pos.z, 0, kPosTol) << k;
        EXPECT_LT(AngleDiffDeg(HeadingDeg(piece->dir), 180), kAngleTolDeg) << k;
        EXPECT_EQ(JoinedTo(piece, "a"), k + 1 < 5 ? names[k + 1] : "") << k;
        EXPECT_EQ(JoinedTo(piece, "b"), k > 0 ? names[k - 1] : "") << k;
    }
    EXPECT_EQ(JoinedTo(Child(editor, names[0]), "b"), "");
}

TEST_F(TrackInsertion, CurvesFollowOnAtTheirFreeEnd) {
    // The first curve hangs freely by its connector "a" and offers both ends
    // afterwards; the second one goes on from the far end "b", not back from
    // "a", and every further curve continues the arc by 30 degrees.
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back(Lay("C30"));
    std::vector<double> headings;
    for (const auto& name : names)
        headings.push_back(HeadingDeg(dynamic_cast<const TBasicElement*>(Child(editor, name))->dir));
    for (std::size_t k = 0; k + 1 < names.size(); ++k) {
        EXPECT_LT(AngleDiffDeg(AngleDiffDeg(headings[k + 1], headings[k]), 30), kAngleTolDeg) << k;
        EXPECT_EQ(JoinedTo(Child(editor, names[k]), "b"), names[k + 1]) << k;
        EXPECT_EQ(JoinedTo(Child(editor, names[k + 1]), "a"), names[k]) << k;
    }
    EXPECT_EQ(JoinedTo(Child(editor, names[0]), "a"), "");
    EXPECT_EQ(JoinedTo(Child(editor, names.back()), "b"), "");
}

TEST_F(TrackInsertion, TwelveCurvesLaidOneAfterTheOtherCloseACircle) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back(Lay("C30", {500, 0, 300}));
    // The last curve's free end met the first one's and was joined to it.
    EXPECT_EQ(JoinedTo(Child(editor, names.back()), "b"), names.front());
    EXPECT_EQ(JoinedTo(Child(editor, names.front()), "a"), names.back());
    EXPECT_TRUE(editor.GetConnectorPoints(true, nullptr, nullptr, false, false, false).empty());
    // A circle of radius 360 through the first curve's start.
    const auto* first = dynamic_cast<const TBasicElement*>(Child(editor, names.front()));
    for (const auto& name : names) {
        const auto* curve = dynamic_cast<const TBasicElement*>(Child(editor, name));
        EXPECT_LT(Vec3Dist(curve->pos, first->pos), 2 * 360 + kPosTol) << name;
    }
}

TEST_F(TrackInsertion, ThePlansConnectorCanStillBeSteppedToTheBackEnd) {
    Lay("C30");
    insertion.SetInsertRef(Piece("C30"));
    ASSERT_TRUE(insertion.FollowingElement());
    ASSERT_EQ(insertion.OldPositions().size(), 2u);
    const TVector3d front = HangingConnector().pos;
    EXPECT_GT(Vec3Dist(front, {0, 0, 0}), 100);  // not at the back end "a"
    insertion.NextOldConnector();
    EXPECT_NEAR(Vec3Dist(HangingConnector().pos, {0, 0, 0}), 0, kPosTol);
    insertion.CancelInsertion();
}

TEST_F(TrackInsertion, JoiningRespectsDistanceAndAngleTolerances) {
    struct Case {
        double offsetZ;  // mm beside the free connector
        double turnRad;  // hanging piece turned by
        bool joined;
    };
    const std::vector<Case> cases = {
        {0, 0, true},     {9.99, 0, true},   {10.01, 0, false},
        {0, 0.099, true}, {0, 0.101, false}, {0, -0.101, false},
    };
    for (const Case& c : cases) {
        editor.Clear();
        insertion.insDir = {1, 0, 0};
        const std::string first = Lay("S100");  // free "a" at (100, 0, 0) facing +x
        editor.ClearSelection();
        insertion.disableGravity = true;  // no snapping: the pointer alone places it
        insertion.TurnFreeDirection(c.turnRad * 180 / std::numbers::pi);
        const std::string second = Lay("S100", {100, 0, c.offsetZ});
        EXPECT_EQ(JoinedTo(Child(editor, first), "a"), c.joined ? second : "")
            << c.offsetZ << " " << c.turnRad;
        EXPECT_EQ(JoinedTo(Child(editor, second), "b"), c.joined ? first : "")
            << c.offsetZ << " " << c.turnRad;
    }
}

TEST_F(TrackInsertion, CyclingTheHangingConnectorKeepsItAtTheTarget) {
    const std::string first = Lay("S100");
    const TPosDir target = editor.GetConnectorPoints(false, nullptr, nullptr, false, false, false).at(0);
    for (const char* piece : {"S100", "C30"}) {
        insertion.SetInsertRef(Piece(piece));
        ASSERT_TRUE(insertion.FollowingElement());
        ASSERT_EQ(insertion.NewPositions().size(), 2u);
        std::vector<std::string> seen;
        for (int step = 0; step < 3; ++step) {
            seen.push_back(
                insertion.NewPositions()[static_cast<std::size_t>(insertion.CurrentNew())].refcon->name);
            const TPosDir hanging = HangingConnector();
            EXPECT_NEAR(Vec3Dist(hanging.pos, target.pos), 0, kPosTol) << piece << step;
            EXPECT_NEAR(Vec3Dot(Vec3Normalize(hanging.dir), Vec3Normalize(target.dir)), -1, 1e-9)
                << piece << step;
            insertion.NextNewConnector();
        }
        EXPECT_NE(seen[0], seen[1]) << piece;
        EXPECT_EQ(seen[0], seen[2]) << piece;
        insertion.CancelInsertion();
    }
    // Laid by its second connector, the piece is joined there.
    insertion.SetInsertRef(Piece("C30"));
    insertion.FollowingElement();
    insertion.NextNewConnector();
    const std::string hungBy =
        insertion.NewPositions()[static_cast<std::size_t>(insertion.CurrentNew())].refcon->name;
    insertion.AcceptInsertion();
    const std::string second = editor.GetSelection().at(0)->name;
    EXPECT_EQ(JoinedTo(Child(editor, second), hungBy), first);
    EXPECT_EQ(insertion.lastNew, 1);
}

TEST_F(TrackInsertion, CyclingThePlansConnectorVisitsEveryFreeEndOfTheSelection) {
    Lay("S100");  // selected, both ends free
    const std::vector<TPosDir> free = editor.GetConnectorPoints(false, nullptr, nullptr, false, false, false);
    ASSERT_EQ(free.size(), 2u);
    insertion.SetInsertRef(Piece("S100"));
    insertion.FollowingElement();
    std::vector<double> targetsX;
    for (int step = 0; step < 2; ++step) {
        targetsX.push_back(HangingConnector().pos.x);
        insertion.NextOldConnector();
    }
    std::sort(targetsX.begin(), targetsX.end());
    EXPECT_NEAR(targetsX[0], 0, kPosTol);
    EXPECT_NEAR(targetsX[1], 100, kPosTol);
}

TEST_F(TrackInsertion, CancelLeavesThePlanUnchanged) {
    Lay("S100");
    Lay("C30");
    const std::string before = PlanBytes(editor);
    const auto logSize = editor.GetLog().size();
    insertion.SetInsertRef(Piece("S100"));
    insertion.FollowingElement();
    insertion.NextNewConnector();
    insertion.UpdateInsertion({500, 0, 500});
    insertion.CancelInsertion();
    EXPECT_FALSE(insertion.IsInserting());
    EXPECT_FALSE(insertion.AcceptInsertion());
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_EQ(editor.GetLog().size(), logSize);
}

TEST_F(TrackInsertion, DraggingAPieceMovesItAsOneUndoStep) {
    // Undo keeps the plan's layer table and properties; have them from the start.
    editor.GetLayers();
    editor.GetProperties();
    const std::string first = Lay("S100");
    const std::string second = Lay("S100");
    const std::string before = PlanBytes(editor);
    editor.ClearSelection();
    editor.Select(Child(editor, second));
    ASSERT_TRUE(insertion.StartDragSelection(false, {150, 0, 0}));
    EXPECT_TRUE(insertion.IsPureDrag());
    EXPECT_EQ(CountReferences(), 1);  // picked up
    insertion.UpdateInsertion({150, 0, 3000});
    ASSERT_TRUE(insertion.AcceptInsertion());
    ASSERT_EQ(CountReferences(), 2);
    // Back at its old place in the list (it may carry a new name).
    const TBasicElement* moved = nullptr;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        const auto* e = dynamic_cast<const TBasicElement*>(editor.base->GetSubElement(i));
        if (e != nullptr && e->className == "RefExt" && e->name != first)
            moved = e;
    }
    ASSERT_NE(moved, nullptr);
    EXPECT_GT(moved->pos.z, 2000);
    // Dropped away from the row, the joint on both sides is gone.
    EXPECT_EQ(JoinedTo(Child(editor, first), "a"), "");
    EXPECT_EQ(JoinedTo(moved, "b"), "");
    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
}

TEST_F(TrackInsertion, CancellingADragPutsTheSelectionBack) {
    editor.GetLayers();
    editor.GetProperties();
    Lay("S100");
    const std::string second = Lay("S100");
    const std::string before = PlanBytes(editor);
    editor.ClearSelection();
    editor.Select(Child(editor, second));
    ASSERT_TRUE(insertion.StartDragSelection(false, {150, 0, 0}));
    insertion.UpdateInsertion({900, 0, 900});
    insertion.CancelInsertion();
    EXPECT_FALSE(insertion.IsInserting());
    EXPECT_EQ(PlanBytes(editor), before);
    // Nothing was done, so there is nothing to redo: a redo would delete the
    // piece again.
    EXPECT_FALSE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(PlanBytes(editor), before);
}

TEST_F(TrackInsertion, ADraggedPieceKeepsItsDirectionAndHeight) {
    Lay("S100");
    const std::string second = Lay("C30");
    const std::string third = Lay("C30");
    // Lift the middle curve as if it lay on a gradient.
    auto* curve = dynamic_cast<TBasicElement*>(Child(editor, third));
    ASSERT_NE(curve, nullptr);
    curve->SetAttribute("pos", Vector3dToStr(Vec3Add(curve->pos, {0, 40, 0})));
    curve->EndUpdate();
    const TVector3d dirBefore = curve->dir;
    const TVector3d posBefore = curve->pos;
    ASSERT_GT(AngleDiffDeg(HeadingDeg(dirBefore), 0), 20);  // turned by the curve before it
    editor.ClearSelection();
    editor.Select(curve);
    const TVector3d grab = Vec3Add(posBefore, {5, 0, 5});
    ASSERT_TRUE(insertion.StartDragSelection(false, grab));
    const TVector3d drop = Vec3Add(grab, {2000, 0, 1500});
    insertion.UpdateInsertion(drop);
    ASSERT_TRUE(insertion.AcceptInsertion());
    const TBasicElement* moved = nullptr;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        const auto* e = dynamic_cast<const TBasicElement*>(editor.base->GetSubElement(i));
        if (e != nullptr && Vec3Dist(e->pos, posBefore) > 1000)
            moved = e;
    }
    ASSERT_NE(moved, nullptr);
    EXPECT_LT(Vec3Dist(moved->dir, dirBefore), 1e-9);
    // Moved by the pointer's way, give or take the grab's offset from its
    // connector.
    EXPECT_NEAR(moved->pos.y, posBefore.y, kPosTol);
    EXPECT_LT(Vec3Dist(moved->pos, Vec3Add(posBefore, {2000, 0, 1500})), 200);
    // The next free piece is laid along the usual direction again.
    editor.ClearSelection();
    insertion.SetInsertRef(Piece("S100"));
    ASSERT_TRUE(insertion.FollowingElement());
    insertion.UpdateInsertion({-3000, 0, -3000});
    EXPECT_LT(Vec3Dist(insertion.insDir, {1, 0, 0}), 1e-12);
    insertion.CancelInsertion();
    (void)second;
}

TEST_F(TrackInsertion, AGroupWithoutConnectorsHangsByItsBoxsLowerCorner) {
    // Two segments drawn towards -x and -z from their origins: the lowest
    // origin is (100, 0, 50), the box's lower corner (0, 0, -20).
    auto container = ParseElement(
        "<Base>\r"
        "\t<LSeg name=\"1\" pos=\"100,0,80\" dir=\"-1,0,0\" len=\"100\"/>\r"
        "\t<LSeg name=\"2\" pos=\"150,0,50\" dir=\"0,0,-1\" len=\"70\"/>\r"
        "</Base>\r");
    ASSERT_TRUE(container);
    insertion.BeginInsertion(std::move(container));
    insertion.UpdateInsertion({1000, 0, 2000});
    ASSERT_TRUE(insertion.AcceptInsertion());
    T3dObj scene;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i)
        editor.base->GetSubElement(i)->ToIntermediate(IdentityMatrix, &scene);
    ASSERT_FALSE(scene.bb.empty);
    EXPECT_NEAR(scene.bb.a.x, 1000, kPosTol);
    EXPECT_NEAR(scene.bb.a.z, 2000, kPosTol);
}

TEST_F(TrackInsertion, DraggingACopyLeavesTheOriginal) {
    Lay("S100");
    const std::string second = Lay("S100");
    editor.ClearSelection();
    editor.Select(Child(editor, second));
    ASSERT_TRUE(insertion.StartDragSelection(true, {150, 0, 0}));
    EXPECT_FALSE(insertion.IsPureDrag());
    EXPECT_EQ(CountReferences(), 2);
    insertion.UpdateInsertion({150, 0, 3000});
    ASSERT_TRUE(insertion.AcceptInsertion());
    EXPECT_EQ(CountReferences(), 3);
    editor.Undo();
    EXPECT_EQ(CountReferences(), 2);
    editor.ClearSelection();
    EXPECT_FALSE(insertion.StartDragSelection(true, {0, 0, 0}));  // nothing selected
}

TEST_F(TrackInsertion, OneUndoRemovesOnePieceAndFreesItsNeighbour) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(Lay("S100"));
    ASSERT_EQ(JoinedTo(Child(editor, names[1]), "a"), names[2]);
    editor.Undo();
    EXPECT_EQ(Child(editor, names[2]), nullptr);
    EXPECT_EQ(CountReferences(), 2);
    EXPECT_EQ(JoinedTo(Child(editor, names[1]), "a"), "");
    EXPECT_EQ(JoinedTo(Child(editor, names[0]), "a"), names[1]);
    editor.Redo();
    EXPECT_EQ(JoinedTo(Child(editor, names[1]), "a"), names[2]);
}

TEST_F(TrackInsertion, APieceIsNeverJoinedToItself) {
    // The stub's two connectors lie 4 mm apart facing the same way, so they
    // meet each other; laying stubs on stubs must still link only neighbours.
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(Lay("Stub"));
    for (const auto& name : names)
        for (const char* con : {"a", "b"}) EXPECT_NE(JoinedTo(Child(editor, name), con), name) << name << con;
}

TEST_F(TrackInsertion, ThePointerSnapsToTheNearestFreeConnector) {
    const std::string first = Lay("S100");  // free ends at x = 0 and x = 100
    struct Case {
        TVector3d pointer;
        bool shift;
        int snappedX;  // -1: not snapped
    };
    const std::vector<Case> cases = {
        {{115, 0, 5}, false, 100},   {{-12, 0, 0}, false, 0},    {{50, 0, 0}, false, -1},
        {{119.9, 0, 0}, false, 100}, {{120.1, 0, 0}, false, -1}, {{105, 0, 0}, true, -1},
    };
    for (const Case& c : cases) {
        editor.ClearSelection();
        insertion.disableGravity = c.shift;
        insertion.SetInsertRef(Piece("S100"));
        insertion.FollowingElement();
        insertion.UpdateInsertion(c.pointer);
        const int snapped = insertion.SnappedOld();
        EXPECT_EQ(snapped, TConnectorGrid::ScanNearest(insertion.OldPositions(), c.pointer, insertion.zoom,
                                                       c.shift ? 0 : TTrackInsertion::kSnapRadiusPixels));
        if (c.snappedX < 0) {
            EXPECT_EQ(snapped, -1) << c.pointer.x;
        } else {
            ASSERT_GE(snapped, 0) << c.pointer.x;
            EXPECT_NEAR(HangingConnector().pos.x, c.snappedX, kPosTol);
        }
        insertion.CancelInsertion();
    }
}

TEST_F(TrackInsertion, TheGridFindsWhatTheScanFinds) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(-3000, 3000);
    std::vector<TPosDir> points;
    for (int i = 0; i < 3000; ++i) {
        const TVector3d p{coordinate(random), 0, coordinate(random)};
        points.emplace_back(p, TVector3d{1, 0, 0}, TVector3d{0, 1, 0}, nullptr, nullptr, nullptr);
        if (i % 10 == 0)  // the same place twice: the first of equals wins
            points.emplace_back(p, TVector3d{-1, 0, 0}, TVector3d{0, 1, 0}, nullptr, nullptr, nullptr);
    }
    struct Setting {
        double cellSize, zoom, radius;
    };
    const std::vector<Setting> settings = {
        {20, 1, 20}, {5, 1, 20}, {200, 0.1, 20}, {20, 0.01, 2000}, {1, 4, 20}};
    for (const Setting& s : settings) {
        TConnectorGrid grid;
        grid.Build(points, s.cellSize);
        int found = 0;
        for (int q = 0; q < 500; ++q) {
            // Half the queries right beside a point, so that most find one.
            TVector3d at{coordinate(random), 0, coordinate(random)};
            if (q % 2 == 0) {
                const TVector3d& near = points[static_cast<std::size_t>(q) % points.size()].pos;
                at = {near.x + (coordinate(random) / 3000) * s.radius / s.zoom, 0,
                      near.z + (coordinate(random) / 3000) * s.radius / s.zoom};
            }
            const int expected = TConnectorGrid::ScanNearest(points, at, s.zoom, s.radius);
            EXPECT_EQ(grid.FindNearest(at, s.zoom, s.radius), expected) << s.cellSize << " " << q;
            found += expected >= 0 ? 1 : 0;
        }
        EXPECT_GT(found, 150) << s.cellSize;
    }
}

TEST_F(TrackInsertion, WithoutACurrentPieceNothingHangs) {
    EXPECT_FALSE(insertion.FollowingElement());
    EXPECT_FALSE(insertion.IsInserting());
    EXPECT_EQ(CountReferences(), 0);
}

TEST_F(TrackInsertion, WithTheGridOnAFreePieceSitsOnTheNearestGridPoint) {
    Lay("S100");  // free ends at x = 0 and x = 100
    editor.ClearSelection();
    insertion.rasterOn = true;
    insertion.rasterX = 50;
    insertion.rasterZ = 50;
    struct Case {
        TVector3d pointer;
        TVector3d expected;
    };
    const std::vector<Case> cases = {
        {{174, 0, 26}, {150, 0, 50}},
        {{175, 0, -25}, {200, 0, 0}},  // halves round to even multiples
        {{225, 0, 75}, {200, 0, 100}},
        {{96, 0, 5}, {100, 0, 0}},  // connector and grid point coincide
    };
    for (const Case& c : cases) {
        insertion.SetInsertRef(Piece("S100"));
        insertion.FollowingElement();
        insertion.UpdateInsertion(c.pointer);
        EXPECT_NEAR(Vec3Dist(HangingConnector().pos, c.expected), 0, kPosTol)
            << c.pointer.x << "," << c.pointer.z;
        insertion.CancelInsertion();
    }
    // A connector nearer than the nearest grid point wins.
    insertion.rasterX = 1000;
    insertion.rasterZ = 1000;
    insertion.FollowingElement();
    insertion.UpdateInsertion({110, 0, 10});
    EXPECT_GE(insertion.SnappedOld(), 0);
    EXPECT_NEAR(Vec3Dist(HangingConnector().pos, {100, 0, 0}), 0, kPosTol);
    insertion.CancelInsertion();
}

TEST_F(TrackInsertion, StartingTheNextPieceAcceptsTheHangingOne) {
    insertion.SetInsertRef(Piece("S100"));
    ASSERT_TRUE(insertion.FollowingElement());
    ASSERT_TRUE(insertion.FollowingElement());
    EXPECT_EQ(CountReferences(), 1);
    EXPECT_TRUE(insertion.IsInserting());
    ASSERT_TRUE(insertion.AcceptInsertion());
    EXPECT_EQ(CountReferences(), 2);
    const std::string second = editor.GetSelection().at(0)->name;
    EXPECT_NE(JoinedTo(Child(editor, second), "a") + JoinedTo(Child(editor, second), "b"), "");
}
