#pragma once

#include <memory>

#include "UCliCatalogue.h"
#include "UElements.h"

// The large sample plan "Clubanlage" (about 300 pieces of a shipped
// catalogue on two levels) as the installation beside the program holds it,
// for the benchmarks that draw a real layout. Run them from the build's bin
// folder, where the catalogues and sample plans lie beside the program.
struct TClubPlan {
    // The catalogue the pieces resolve against; it outlives the plan.
    std::unique_ptr<TCliCatalogue> catalogue;
    std::unique_ptr<TElement> plan;
    int pieces = 0;
};

// Loads Pläne/Clubanlage.arf; with detailed every piece shows its bedding,
// sleepers and rails, as a modeller looks at track in 3D. plan is null when
// the file cannot be read.
TClubPlan LoadClubPlan(bool detailed);
// Switches every piece of plan to that detailed view.
void ShowInDetail(TElement* plan);
