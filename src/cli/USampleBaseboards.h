#pragma once

#include <vector>

#include "USampleScenery.h"

class TModelEditor;

// What the sample plans stand on and what carries their overhead line:
// baseboards as filled, dimensioned table outlines, and catenary masts.

// The boards as table outlines (their measured edges labelled), inserted
// before everything else so the plan view draws the track over them. With
// no boards given, one board around all the track with a margin.
void AddTableBoards(TModelEditor& editor, const std::vector<TBaseboard>& boards);

// Masts beside the main line on the inside of an oval whose straights run
// along x: every spacing millimetres along both straights, distance from
// the track centre, facing the track.
void AddCatenaryMasts(TModelEditor& editor, double spacing, double distance);
