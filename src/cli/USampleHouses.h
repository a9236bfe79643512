#pragma once

#include <memory>

#include "UElements.h"
#include "USampleScenery.h"

// The houses and trees of the sample plans, made by the planner's own
// building and tree generators, so that a new user sees what the editors
// make.

// A house with a pitched roof and eaves standing with its middle on b.at:
// b.size gives its length (x), its height to the ridge (y) and its width (z).
std::unique_ptr<TElement> SampleHouse(const TBuildingPlace& b);
// A fir of the shipped fir picture standing on at.
std::unique_ptr<TElement> SampleTree(const TVector3d& at);
