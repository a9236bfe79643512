#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Pictures and vector drawings of a plan from the command line. Both commands
// read the catalogues of the installation's and the user's module folders
// (never writing the catalogue cache or the settings) so that placed pieces
// are drawn, echo the reader's messages on err, and return 0 on success, 1
// when the plan had errors or the output could not be written, 2 for bad
// arguments or a missing plan.

// planner-cli render PLAN OUT.bmp [--width W] [--height H] [--view 2d|3d]
//     [--camera X,Y,Z] [--look X,Y,Z] [--wireframe]
int RunRenderPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// planner-cli export PLAN OUT.plt|.dxf|.svg|.html
int RunExportPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help texts of the two commands' table entries.
extern const char* const kRenderPlanUsage;
extern const char* const kRenderPlanSummary;
extern const char* const kExportPlanUsage;
extern const char* const kExportPlanSummary;
