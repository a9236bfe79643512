/*
 * Checks BuildPrintScene, which builds a printable world and its texts from a plan and an optional
 * selection, and TPlanPrintSource, which gives the bounds of that scene. A null selection prints
 * the whole plan with its text, a selection keeps only the chosen elements, and an empty selection
 * gives no bounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "UPlanPrint.h"
#include "UStandardElements.h"

// What a plan print draws: the whole plan, or only the selected elements
// with their texts.

namespace {

const char* const kPlan =
    "<Plan>\r"
    "\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000\"/>\r"
    "\t<LSeg name=\"2\" pos=\"0,0,500\" dir=\"1,0,0\" len=\"200\"/>\r"
    "\t<Text name=\"3\" text=\"Bahnhof\" size=\"-40\" pos=\"3000,0,0\"/>\r"
    "</Plan>\r";

struct TLoaded {
    std::unique_ptr<TElement> root;
};

TLoaded Load() {
    RegisterStandardElements();
    RegisterSegmentElements();
    RegisterSceneryElements();
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementBytes(kPlan, root));
    return {std::unique_ptr<TElement>(root)};
}

TEST(PlanPrint, WholePlanOrOnlyTheSelection) {
    const TLoaded plan = Load();
    ASSERT_TRUE(plan.root);
    ASSERT_EQ(plan.root->GetNofSubElements(), 3);
    TVector2d ul;
    TVector2d dr;

    // The bounds reach x 3000, so the text placed there is part of the whole plan.
    const auto whole = BuildPrintScene(plan.root.get(), nullptr);
    ASSERT_TRUE(TPlanPrintSource(whole->world, whole->texts, {}).Bounds(ul, dr));
    EXPECT_GE(dr.x, 3000);
    EXPECT_EQ(whole->texts.size(), 1u);

    const std::vector<TElement*> second = {plan.root->GetSubElement(1)};
    const auto part = BuildPrintScene(plan.root.get(), &second);
    // Only the 200 mm straight at z 500 is printed: x runs from 0 to 200, and the plan's z of 500
    // shows up as the upper-left y.
    ASSERT_TRUE(TPlanPrintSource(part->world, part->texts, {}).Bounds(ul, dr));
    EXPECT_NEAR(ul.x, 0, 1e-9);
    EXPECT_NEAR(dr.x, 200, 1e-9);
    EXPECT_NEAR(ul.y, 500, 1e-9);
    EXPECT_TRUE(part->texts.empty());

    const std::vector<TElement*> none;
    const auto empty = BuildPrintScene(plan.root.get(), &none);
    // With nothing drawn, Bounds returns false.
    EXPECT_FALSE(TPlanPrintSource(empty->world, empty->texts, {}).Bounds(ul, dr));
}

}  // namespace
