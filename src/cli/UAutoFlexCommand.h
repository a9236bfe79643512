#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli autoflex PLAN PIECE_A:CONN PIECE_B:CONN OUT.arf [--minrad R]
//     [--flex MODULE:PIECE]
// Joins two free connectors of a plan with automatic flex and writes the
// plan to OUT. Prints the laid pieces, how far their outer ends are from the
// two connectors and the tightest radius. Returns 0 on success, 1 when the
// connectors cannot be joined or the plan cannot be read or written (OUT is
// then not written), 2 for bad arguments.
int RunAutoFlex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kAutoFlexUsage;
extern const char* const kAutoFlexSummary;
