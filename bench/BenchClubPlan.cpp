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
    if (root == nullptr)
        return club;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        TElement* e = root->GetSubElement(i);
        if (e->className != "RefExt")
            continue;
        ++club.pieces;
        if (detailed)
            e->SetAttribute("vm", kDetailedViewMode);
    }
    return club;
}
