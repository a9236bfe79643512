#pragma once

#include "UTrackLayer.h"

// The club layout among the sample plans: a double-track main line round a
// long oval on the ground level with a large through station, a goods yard
// and a branch line terminus, and a second double-track oval with two
// stations on an upper level beside it. Two gradients, one from each side of
// the ground oval, lead up to the upper main line, so trains run from one
// level to the other and back.

// Height of the upper level's rails above the ground level's: HO rolling
// stock is 60 to 70 mm tall and needs its baseboard above it where one level
// is ever built over the other.
inline constexpr double kClubUpperLevel = 160;  // mm

// The steepest pitch of the gradients: the rise over the length of a
// gradient's middle, which it eases into and out of over kGradientEasing
// straights at each end, its pitch growing and shrinking by equal steps.
inline constexpr double kClubGradient = 0.025;
inline constexpr int kGradientEasing = 4;

// Where the plan's name and a little scenery go: inside the ground level's
// oval at its west end, between the station's inner tracks and the branch
// line terminus.
inline const TVector3d kClubSceneryPosition{300, 0, -250};

// Lays the club layout with the Piko A catalogue.
void LayClubLayout(TTrackLayer& layer);
