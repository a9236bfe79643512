#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "UVectors.h"

class TElement;

// planner-cli simulate PLAN --piece NAME [--from C --to C] [--speed S]
// --ticks N [--every K]: one vehicle set on a piece runs N animation ticks
// through the plan as the plan window's vehicles do, printing where it is.
int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kSimulateUsage;
extern const char* const kSimulateSummary;

// Where a vehicle set on piece (route fromC to toC, empty: the piece's first
// route) stands after ticks steps of speed millimetres: its position,
// direction and up. False with a reason when the piece or route is missing.
struct TRideResult {
    TVector3d pos;
    TVector3d dir;
    TVector3d up;
};
bool RideOnPlan(TElement* plan, const std::string& piece, const std::string& fromC, const std::string& toC,
                double speed, int ticks, TRideResult& result, std::string& error);
