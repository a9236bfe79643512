/*
 * Implements lint. ParseArguments fills a TLintArguments from the command line. RunLint then
 * checks that the file exists, loads it into a TModelEditor and runs CheckLayout, printing one
 * line per finding. A negative radius or grade in TLintArguments marks an option that was not
 * given, so the plan's own minimum radius or the check's default grade applies instead. Both a
 * damaged plan and any finding lead to exit code 1.
 */
#include "ULintCommand.h"

#include <filesystem>
#include <ostream>

#include "UCliCatalogue.h"
#include "ULayoutCheck.h"
#include "UModelEditor.h"
#include "UVectors.h"

const char* const kLintUsage = "lint PLAN [--min-radius R] [--max-grade P]";
const char* const kLintSummary =
    "Checks PLAN before track is bought and prints one line per finding: open ends that lie within 5 mm "
    "of another open end (meant to be joined, but the pieces do not meet), open ends that lie on another "
    "piece's track, curves tighter than R mm (default: the plan's smallest radius for flex track, else "
    "360), pieces steeper than P percent (default 3) and pieces of catalogues that are not installed. "
    "Exit code 0 when nothing was found, 1 when anything was found or the plan could not be read whole, "
    "2 for bad arguments or a missing file.";

namespace {

constexpr int kExitClean = 0;
constexpr int kExitFound = 1;
constexpr int kExitUsage = 2;

struct TLintArguments {
    std::string plan;
    // -1 means "not given"; ParseNumber stores only values of 0 or more, so a given option can
    // never look absent.
    double minRadius = -1;  // the plan's own unless given
    double maxGrade = -1;
};

// StrToFloatDefault yields -1 for text that is not a number, so both unreadable and negative input
// fail the test. Writing it as !(value >= 0) also rejects NaN.
bool ParseNumber(const std::string& option, const std::string& text, double& value, std::ostream& err) {
    value = StrToFloatDefault(text, -1);
    if (!(value >= 0)) {
        err << "planner-cli: " << option << " needs a number of at least 0: " << text << '\n';
        return false;
    }
    return true;
}

bool ParseArguments(const std::vector<std::string>& args, TLintArguments& parsed, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--min-radius" && i + 1 < args.size()) {
            if (!ParseNumber(a, args[++i], parsed.minRadius, err))
                return false;
        } else if (a == "--max-grade" && i + 1 < args.size()) {
            if (!ParseNumber(a, args[++i], parsed.maxGrade, err))
                return false;
        } else if (a.rfind("--", 0) == 0 || !parsed.plan.empty()) {
            err << "planner-cli: usage: planner-cli " << kLintUsage << '\n';
            return false;
        } else {
            parsed.plan = a;
        }
    }
    if (parsed.plan.empty()) {
        err << "planner-cli: usage: planner-cli " << kLintUsage << '\n';
        return false;
    }
    return true;
}

}  // namespace

int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TLintArguments parsed;
    if (!ParseArguments(args, parsed, err)) {
        return kExitUsage;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(parsed.plan, ec)) {
        err << "planner-cli: no such file: " << parsed.plan << '\n';
        return kExitUsage;
    }
    // The editor lives in the inner block, so the loaded plan is destroyed before this catalogue
    // session ends.
    TCliCatalogue catalogue(err);
    int exitCode = kExitClean;
    {
        TModelEditor editor;
        if (!editor.Load(parsed.plan)) {
            err << "planner-cli: cannot read " << parsed.plan << ": not a plan\n";
            return kExitFound;
        }
        // A damaged plan is still checked with whatever could be read, but the exit code is
        // already 1 even if there are no findings.
        if (editor.lastLoadDamage) {
            err << "planner-cli: " << parsed.plan << " is damaged; checked what could be read\n";
            exitCode = kExitFound;
        }
        TLayoutCheckOptions options;
        options.minRadius =
            parsed.minRadius >= 0 ? parsed.minRadius : PlanMinimumRadius(editor, options.minRadius);
        // Without --max-grade the grade stays at the TLayoutCheckOptions default.
        if (parsed.maxGrade >= 0) {
            options.maxGrade = parsed.maxGrade;
        }
        const std::vector<TLayoutFinding> findings = CheckLayout(editor, options);
        for (const TLayoutFinding& finding : findings) {
            out << LayoutFindingText(finding) << '\n';
        }
        if (!findings.empty()) {
            exitCode = kExitFound;
        }
    }
    return exitCode;
}
