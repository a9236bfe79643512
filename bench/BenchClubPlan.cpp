/*
 * Registers the element classes and creates the catalogue before loading the club sample plan from
 * the plans data folder. It then counts the plan's top-level RefExt pieces and, when asked,
 * switches them to the detailed view mode.
 */
#include "BenchClubPlan.h"

#include <iostream>

#include "URegisterElements.h"
#include "USettings.h"

namespace {

// Centre line, rails, filled bedding and sleepers.
constexpr const char* kDetailedViewMode = "27";

}  // namespace

TClubPlan LoadClubPlan(bool detailed) {
    TClubPlan club;
    RegisterElementClasses();
    club.catalogue = std::make_unique<TCliCatalogue>(std::cerr);
    TElement* root = nullptr;
    LoadElementFile(GetDataFolder(dfPlans, true) + "Clubanlage.arf", root);
    club.plan.reset(root);
    // After a failed load pieces stays 0, which the drawing benchmarks take as a missing plan.
    if (root == nullptr)
        return club;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        club.pieces += root->GetSubElement(i)->className == "RefExt" ? 1 : 0;
    }
    if (detailed)
        ShowInDetail(root);
    return club;
}

void ShowInDetail(TElement* plan) {
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        if (e->className == "RefExt")
            e->SetAttribute("vm", kDetailedViewMode);
    }
}
