#include "PlanEditorTestSupport.h"
#include "UFlexTrack.h"
#include "UStandardElements.h"

// Automatic flex between two reference points through the plan logic, on
// the shipped Tillig catalogue (its flex pieces are bendable).

namespace {

const std::string kTillig = "Tillig Elite (HO, code 83)";

// Reference points at the origin heading +x and at (800, 0, 500) heading
// -z: a straight of 300 and a quarter circle of radius 500 join them.
const std::string kTwoPoints =
    "<Plan>\r"
    "\t<ReferencePoint name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" up=\"0,1,0\"/>\r"
    "\t<ReferencePoint name=\"2\" pos=\"800,0,500\" dir=\"0,0,-1\" up=\"0,1,0\"/>\r"
    "</Plan>\r";

}  // namespace

class PlanEditorFlex : public PlanEditorTest {
  protected:
    void SetUp() override {
        PlanEditorTest::SetUp();
        plan.SetActiveModules({kTillig});
        Adopt(kTwoPoints);
        plan.minflexrad = 360;
    }
    void SelectBoth() {
        plan.Editor().ClearSelection();
        plan.Editor().Select(Named("1"));
        plan.Editor().Select(Named("2"));
    }
};

TEST_F(PlanEditorFlex, AutoFlexOffersTheBendableFlexPiecesAndLaysTheChosenOne) {
    EXPECT_FALSE(plan.CanAutoFlexSelection());  // nothing selected
    SelectBoth();
    ASSERT_TRUE(plan.CanAutoFlexSelection());
    EXPECT_FALSE(plan.CanConvertSelectionToFlex());
    host.flexChoice = 1;
    plan.AutoFlexSelection();
    ASSERT_GE(host.flexItems.size(), 2u);
    EXPECT_EQ(host.flexItems[0], "85125 (" + kTillig + ")");
    const std::string chosen = host.flexItems[1].substr(0, host.flexItems[1].find(' '));
    const TElement* root = plan.Editor().base;
    ASSERT_EQ(root->GetNofSubElements(), 4);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(root->GetSubElement(i)->GetAttributeValue("refname"), chosen);
        EXPECT_EQ(root->GetSubElement(i)->GetAttributeValue("minrad"), "360");
    }
    plan.Undo();
    // One step takes both pieces back (the plan may have gained its
    // bookkeeping elements meanwhile).
    int references = 0;
    for (int i = 0; i < plan.Editor().base->GetNofSubElements(); ++i)
        references += plan.Editor().base->GetSubElement(i)->className == "RefExt" ? 1 : 0;
    EXPECT_EQ(references, 0);
    EXPECT_TRUE(Named("1") != nullptr && Named("2") != nullptr);
}

TEST_F(PlanEditorFlex, CancellingThePieceChoiceLaysPlainTrack) {
    SelectBoth();
    host.flexChoice = -1;
    plan.AutoFlexSelection();
    const TElement* root = plan.Editor().base;
    ASSERT_EQ(root->GetNofSubElements(), 4);
    EXPECT_EQ(root->GetSubElement(2)->className, "CSeg");
    EXPECT_EQ(root->GetSubElement(3)->className, "LSeg");
}

TEST_F(PlanEditorFlex, TooTightForTheMinimalRadiusIsNotOffered) {
    SelectBoth();
    plan.minflexrad = 600;  // the quarter circle needs 500
    EXPECT_FALSE(plan.CanAutoFlexSelection());
    plan.AutoFlexSelection();
    EXPECT_EQ(plan.Editor().base->GetNofSubElements(), 2);
    EXPECT_TRUE(host.flexItems.empty());
}

namespace {

// A bent Bézier flex from (0,0,0) to (500,0,0) and, 300 mm to its left, a
// bendable straight whose free end at (-112, 0, 200) points along +x.
const std::string kBentFlexAndStraight =
    "<Plan>\r"
    "\t<RefExt modified=\"true\" minrad=\"360\" refname=\"85125\" mod=\"" +
    kTillig +
    "\" name=\"flex\">\r"
    "\t\t<Rail>\r\t\t\t<Path name=\"p0\" a=\"c0\" b=\"c1\">\r"
    "\t\t\t\t<BezSeg pos=\"0,0,0\" dir=\"1,0,0\" up=\"0,1,0\">\r"
    "\t\t\t\t\t<P y=\"0\"/>\r\t\t\t\t\t<P pos=\"125,0,0\"/>\r\t\t\t\t\t<P pos=\"250,0,0\"/>\r"
    "\t\t\t\t\t<P pos=\"375,0,0\"/>\r\t\t\t\t\t<P pos=\"500,0,0\"/>\r"
    "\t\t\t\t</BezSeg>\r\t\t\t</Path>\r"
    "\t\t\t<Connector name=\"c0\" pos=\"0,0,0\" dir=\"-1,0,0\"/>\r"
    "\t\t\t<Connector name=\"c1\" pos=\"500,0,0\" dir=\"1,0,0\"/>\r"
    "\t\t</Rail>\r\t</RefExt>\r"
    "\t<RefExt modified=\"true\" minrad=\"360\" refname=\"85125\" mod=\"" +
    kTillig +
    "\" name=\"straight\""
    " pos=\"-300,0,200\" dir=\"1,0,0\">\r"
    "\t\t<Rail>\r\t\t\t<Path name=\"p0\" a=\"c0\" b=\"c1\">\r\t\t\t\t<LSeg len=\"188\"/>\r\t\t\t</Path>\r"
    "\t\t\t<Connector name=\"c0\" pos=\"0,0,0\" dir=\"-1,0,0\"/>\r"
    "\t\t\t<Connector name=\"c1\" pos=\"188,0,0\" dir=\"1,0,0\"/>\r"
    "\t\t</Rail>\r\t</RefExt>\r"
    "\t<PlanProperties name=\"PlanProperties\"/>\r\t<Layers name=\"Layers\"/>\r"
    "</Plan>\r";

}  // namespace

class PlanEditorBezierFlex : public PlanEditorTest {
  protected:
    void SetUp() override {
        PlanEditorTest::SetUp();
        Adopt(kBentFlexAndStraight);
        plan.ShowAll();
        plan.Editor().ClearSelection();
        plan.Editor().Select(Named("flex"));
    }
    // Drags the plan point from to a few pixels beside the plan point to.
    void Drag(const TVector3d& from, const TVector3d& to) {
        const TVector2d a = plan.PlanToScreen(from);
        const TVector2d b = plan.PlanToScreen(to);
        plan.MouseDown(TPlanMouseButton::Left, {}, static_cast<int>(a.x), static_cast<int>(a.y));
        plan.MouseMove({}, static_cast<int>(b.x) + 3, static_cast<int>(b.y) + 3);
        plan.MouseUp(TPlanMouseButton::Left, {}, static_cast<int>(b.x) + 3, static_cast<int>(b.y) + 3);
    }
    const TBezSeg* Bezier() const {
        return dynamic_cast<const TBezSeg*>(FlexSegmentOf(plan.Editor().GetSelection().front()));
    }
};

// The curve's first point dropped near the straight's end lands on it and
// the flex leaves the straight in line; the drag is one undo step.
TEST_F(PlanEditorBezierFlex, FirstCurvePointSnapsOntoANearbyFreeEnd) {
    const std::string before = PlanBytes(plan.Editor());
    Drag({0, 0, 0}, {-112, 0, 200});
    ASSERT_NE(Bezier(), nullptr);
    EXPECT_LT(Vec3Dist(Bezier()->ControlPoints()[0]->p, {-112, 0, 200}), 1e-9);
    EXPECT_LT(Vec3Dist(Bezier()->ControlPoints()[1]->p, {13, 0, 200}), 1e-9);
    plan.Undo();
    EXPECT_EQ(PlanBytes(plan.Editor()), before);
}

// A middle point follows the pointer and does not snap.
TEST_F(PlanEditorBezierFlex, MiddlePointFollowsThePointer) {
    Drag({250, 0, 0}, {-112, 0, 200});
    ASSERT_NE(Bezier(), nullptr);
    const TVector3d dropped = Bezier()->ControlPoints()[2]->p;
    EXPECT_GT(Vec3Dist(dropped, {-112, 0, 200}), 0.5);
    EXPECT_LT(Vec3Dist(dropped, {-112, 0, 200}), 0.2 * Vec3Dist({250, 0, 0}, {-112, 0, 200}));
}
