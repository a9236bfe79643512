#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli parts PLAN [--inventory FILE.inv] [--format tsv|csv]: the parts
// list of a plan without a window, counted as the plan window's "Inventar"
// page counts it, optionally against the owned pieces and prices of an
// inventory file. Returns 0 on success, 1 when the plan had errors or the
// inventory file is none, 2 for bad arguments or a missing file.
int RunParts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kPartsUsage;
extern const char* const kPartsSummary;
