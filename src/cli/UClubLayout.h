#pragma once

#include "USampleScenery.h"
#include "UTrackLayer.h"

// The club layout among the sample plans, built as a club builds one in a
// room of about 6.5 m x 4.3 m (its boards 6.4 m x 4.2 m): a double-track main
// line runs round the room along the walls, with a through station on the
// north wall and a goods yard on the south wall, both fanned out towards the
// wall. Inside it, a single track on a higher level runs along the west wall
// past a small station; it climbs from the main line along the south wall and
// comes down to it again along the north wall, beside the main line, never
// above it. A branch line leaves the main line on the east wall and runs out
// on a peninsula into the middle of the room to its terminus.

// Height of the upper level's rails above the ground level's. The levels lie
// side by side, so no clearance under a bridge limits it; a tenth of a metre
// is what a modeller sees at once as a line on a hillside.
inline constexpr double kClubUpperLevel = 100;  // mm

// The steepest pitch of the gradients: the rise over the length of a
// gradient's middle, which it eases into and out of over kGradientEasing
// pieces at each end, its pitch growing and shrinking by equal steps.
inline constexpr double kClubGradient = 0.03;
inline constexpr int kGradientEasing = 3;

// The club room's scenery: its baseboards (shelves along the four walls,
// the peninsula and the raised board of the upper line along the west wall,
// their tops just below the rails of their level), the station buildings and
// firs on the hill and the peninsula.
TSceneryPlaces ClubScenery();

// Lays the club layout with the Piko A catalogue.
void LayClubLayout(TTrackLayer& layer);
