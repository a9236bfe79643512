/*
 * Sorts command-line arguments into switches and file names, builds the list a second instance
 * forwards, and picks how a file is opened from its extension.
 */
#include "UCommandLine.h"

#include <filesystem>

#include "UHelper.h"
#include "UTransAssi.h"

namespace {

// The switch word without its introducer ("-", "--" or "/"), or empty when
// the argument is not written as a switch at all.
std::string SwitchWord(std::string_view argument) {
    const std::string trimmed = TrimBlanks(argument);
    // Two dashes are checked first; for "--p" the single-dash branch would leave "-p".
    if (trimmed.size() >= 2 && trimmed.compare(0, 2, "--") == 0) {
        return trimmed.substr(2);
    }
    if (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '/')) {
        return trimmed.substr(1);
    }
    return {};
}

bool IsSlashSwitchWord(std::string_view argument) {
    const std::string trimmed = TrimBlanks(argument);
    // Only the exact words "/p" and "/dev", in any ASCII case, count, so "/tmp/plan.arf" is still
    // a file name.
    return !trimmed.empty() && trimmed[0] == '/' &&
           (SameTextAscii(trimmed, "/p") || SameTextAscii(trimmed, "/dev"));
}

}  // namespace

bool IsPrintSwitch(std::string_view argument) {
    return SameTextAscii(SwitchWord(argument), "p");
}

bool IsSwitchArgument(std::string_view argument) {
    const std::string trimmed = TrimBlanks(argument);
    if (trimmed.empty()) {
        return true;  // nothing to open
    }
    // "-" introduces a switch; "/" alone is what a second instance sends to
    // bring the running one to the front.
    if (trimmed[0] == '-' || trimmed == "/") {
        return true;
    }
    return IsSlashSwitchWord(trimmed) || IsDevSwitch(trimmed);
}

std::vector<std::string> ArgumentsForRunningInstance(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (!IsSwitchArgument(argument)) {
            files.push_back(argument);
        }
    }
    // With no file arguments, for example only "-p", the running instance gets "/" alone.
    if (files.empty()) {
        files.emplace_back("/");
    }
    return files;
}

std::string WithDefaultPlanExtension(const std::string& argument) {
    const std::string name = std::filesystem::path(argument).filename().string();
    // For "plans.v2/house" the name "house" has no dot, so the result is "plans.v2/house.arf";
    // "house.old" is returned unchanged.
    if (name.find('.') != std::string::npos) {
        return argument;
    }
    return argument + ".arf";
}

TOpenKind OpenKindOf(const std::string& fileName) {
    // extension() keeps the dot and is lowered here, so "Plan.ARF" gives ".arf"; a name without an
    // extension gives "" and then None.
    const std::string extension = LowerCaseAscii(std::filesystem::path(fileName).extension().string());
    if (extension == ".arf") {
        return TOpenKind::Plan;
    }
    if (extension == ".3ds" || extension == ".dxf" || extension == ".mib") {
        return TOpenKind::Contour;
    }
    if (extension == ".lxp") {
        return TOpenKind::Legacy;
    }
    return TOpenKind::None;
}
