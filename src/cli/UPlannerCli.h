#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The headless command-line tool: checks, converts and inspects the planner's
// files without a window. Returns the process exit code: 0 success, 1 the
// command ran but found a problem, 2 bad usage or a missing file.
int RunPlannerCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
