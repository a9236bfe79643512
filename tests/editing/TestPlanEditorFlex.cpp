#include "PlanEditorTestSupport.h"
#include "UFlexTrack.h"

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
