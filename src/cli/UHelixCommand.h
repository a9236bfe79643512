#pragma once

#include <ostream>
#include <string>
#include <vector>

// planner-cli helix PLAN --curve MODULE:PIECE --turns N --rise H ... OUT.arf:
// the helix of the plan window's "Wendel / Steigung", without a window.
int RunHelix(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kHelixUsage;
extern const char* const kHelixSummary;
