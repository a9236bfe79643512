#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli modules-web FOLDER: the static web catalogue of every installed
// track catalogue, written into FOLDER as the catalogue selection dialog's
// "Modulliste" page writes it. Returns 0 on success, 1 when a file cannot be
// written, 2 for bad arguments.
int RunModulesWeb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kModulesWebUsage;
extern const char* const kModulesWebSummary;
