#pragma once

#include <ostream>
#include <string>
#include <vector>

// planner-cli gradient PLAN --chain P1,P2,...,Pn --from H1 --to H2 OUT.arf:
// the even gradient of the plan window's "Wendel / Steigung" over a chain of
// joined pieces, without a window.
int RunGradient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kGradientUsage;
extern const char* const kGradientSummary;

// value rounded to decimals places as the height and grade figures print it
// (never "-0").
std::string Rounded(double value, int decimals);
