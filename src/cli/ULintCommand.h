#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli lint PLAN [--min-radius R] [--max-grade P]: the layout check of
// the plan window without a window, one finding a line. Returns 0 when the
// plan is clean, 1 when anything was found (or the plan could not be read
// whole), 2 for bad arguments or a missing file.
int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kLintUsage;
extern const char* const kLintSummary;
