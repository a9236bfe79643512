#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli print PLAN OUT.pdf [--scale 1:N] [--paper A4|A3|letter]: the
// pages the print preview would print, written into a PDF file without a
// printer or a window. Returns 0 on success, 1 when the plan had errors (the
// PDF is written all the same), is empty or OUT.pdf cannot be written, 2 for
// bad arguments or a missing plan.
int RunPrintPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kPrintPlanUsage;
extern const char* const kPrintPlanSummary;
