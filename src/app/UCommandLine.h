#pragma once

#include <string>
#include <string_view>
#include <vector>

// The planner's command line: file names and the switches "p" (print every
// plan opened after it) and "dev" (translator mode). A switch is introduced
// by "-" or "--", or by "/" when the whole word is the switch ("/p", "/dev"),
// so absolute file paths such as "/home/anna/plan.arf" stay file names.

// True for "-p", "--p" and "/p", any case, blanks trimmed.
bool IsPrintSwitch(std::string_view argument);
// True for any argument that is a switch rather than a file name.
bool IsSwitchArgument(std::string_view argument);

// What a second instance hands to the running one: the file arguments in
// order, or "/" alone (which only brings the running instance to the front).
std::vector<std::string> ArgumentsForRunningInstance(const std::vector<std::string>& arguments);

// A plan named without an extension means the ".arf" file of that name. Only
// the file name itself is looked at: a dot in a folder name does not count.
std::string WithDefaultPlanExtension(const std::string& argument);

// How a file is opened, chosen by its extension (any case).
enum class TOpenKind {
    None,     // not a file the planner opens
    Plan,     // ".arf": loaded into a new plan window
    Contour,  // ".3ds", ".dxf", ".mib": outline import into a new plan window
    Legacy,   // ".lxp": plan of an older generation, imported
};
TOpenKind OpenKindOf(const std::string& fileName);
