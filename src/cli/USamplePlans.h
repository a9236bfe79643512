#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The sample plans shipped with the planner, laid piece by piece through the
// plan editor's own insertion, so that they join exactly as a user's plans.
struct TSamplePlan {
    std::string fileName;
    std::string title;
};

// The plans make-samples writes, in the order it writes them.
const std::vector<TSamplePlan>& SamplePlans();

// planner-cli make-samples OUTFOLDER
int RunMakeSamples(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

inline constexpr const char* kMakeSamplesUsage = "make-samples OUTFOLDER";
inline constexpr const char* kMakeSamplesSummary =
    "Lays the sample plans with the Piko A track catalogue of the installation and writes them to OUTFOLDER "
    "(created when missing, files of the same name replaced), printing each file with its number of pieces. "
    "Exit code 0 when every plan was written, 1 otherwise.";
