#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "UPlannerCli.h"

// What one run of the command-line tool printed and returned.
struct TCliRun {
    int code;
    std::string out;
    std::string err;
};

inline TCliRun RunCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunPlannerCli(args, out, err);
    return {code, out.str(), err.str()};
}
