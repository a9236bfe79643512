/*
 * Sends the tool's arguments to one command of a fixed table and carries out the simplest commands
 * itself. RunPlannerCli registers the element classes, answers a bare help request with every
 * usage line, finds the entry whose name equals the first argument, checks the count of the
 * remaining arguments against that entry's bounds and passes them to its run function together
 * with both streams. check and roundtrip load one element file. catalogues and pieces hold a
 * catalogue session while they read pieces through GetModule and ModuleCatalogue. The local
 * commands return the 0, 1 and 2 codes of the header.
 */
#include "UPlannerCli.h"

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <unordered_set>

#include "UAutoFlexCommand.h"
#include "UImportXtpCommand.h"
#include "UGradientCommand.h"
#include "UHelixCommand.h"
#include "UMakeCatalogueCommand.h"
#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "UElements.h"
#include "UImportCommand.h"
#include "ULintCommand.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "UModulesWebCommand.h"
#include "UPartsCommand.h"
#include "UPlanRenderCommands.h"
#include "UPrintPlanCommand.h"
#include "URegisterElements.h"
#include "USamplePlans.h"
#include "USimulateCommand.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// One row of the command table. minArgs and maxArgs bound the number of arguments after the
// command name, and they are checked before run is called, so run may index args up to minArgs - 1
// without checking again.
struct TCliCommand {
    std::string name;
    std::string usage;
    std::string summary;
    int minArgs;
    int maxArgs;
    std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)> run;
};

// Walks the tree depth first and counts every element, root included, under its class name. The
// recursion goes as deep as the tree.
void CountByTag(const TElement* e, std::map<std::string, int>& counts) {
    ++counts[e->className];
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        CountByTag(e->GetSubElement(i), counts);
    }
}

int CmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string& file = args[0];
    if (!RequireInputFile(file, err))
        return kExitUsage;
    // A load without a root has nothing to count: that is a problem (1). An unreadable path has
    // already been turned into a usage error (2) above.
    const TCliLoad load = LoadElementFileForCli(file, err);
    if (!load.root) {
        return kExitProblem;
    }
    std::map<std::string, int> counts;
    CountByTag(load.root.get(), counts);
    int total = 0;
    // The total is the sum over all tags, so it includes the root. For example, a root with two
    // children of one class gives two lines and "3 elements".
    for (const auto& [tagName, n] : counts) total += n;
    out << file << ": root " << load.root->className << ", " << total << " elements\n";
    for (const auto& [tagName, n] : counts) {
        out << "  " << tagName << '\t' << n << '\n';
    }
    // The counts are printed even when the reader reported faults. Only the exit code separates a
    // clean read from a faulty one.
    return load.Clean() ? kExitOk : kExitProblem;
}

int CmdRoundtrip(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string& in = args[0];
    const std::string& outFile = args[1];
    if (!RequireInputFile(in, err))
        return kExitUsage;
    const TCliLoad load = LoadElementFileForCli(in, err);
    if (!load.root) {
        return kExitProblem;
    }
    // The tree is saved even when the input had faults. The message below says so, and the exit
    // code is then 1.
    if (!SaveElementFileForCli(outFile, load.root.get(), err)) {
        return kExitProblem;
    }
    out << "wrote " << outFile << (load.Clean() ? "" : " (the input had errors, see above)") << '\n';
    return load.Clean() ? kExitOk : kExitProblem;
}

// Tabs and line breaks inside a value would break the tab-separated line.
std::string Field(std::string text) {
    // Each character is replaced in place, so the length stays the same: "a\tb" becomes "a b".
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

// The pieces of a module in file order; a name defined twice is listed once,
// as look-ups only ever find its first definition.
std::vector<const TElement*> DistinctPieces(const TElement* root) {
    // Pieces without a name are never treated as duplicates, and every one of them is kept.
    std::vector<const TElement*> pieces;
    std::unordered_set<std::string> names;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* piece = root->GetSubElement(i);
        // insert(...).second is true only the first time a name is seen, so a later piece with the
        // same name is dropped.
        if (piece->name.empty() || names.insert(piece->name).second)
            pieces.push_back(piece);
    }
    return pieces;
}

// The comma-joined names of the piece's direct Connector children, in file order, such as "a,b,c".
// The result is empty when there are none. Connectors nested deeper are not looked at.
std::string ConnectorNames(const TElement* piece) {
    std::string names;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* e = piece->GetSubElement(i);
        if (e->className != "Connector")
            continue;
        if (!names.empty())
            names += ',';
        names += e->name;
    }
    return names;
}

// The short length, radius and angle texts of a piece, as the piece list shows them.
std::string InfoTexts(const TElement* piece) {
    // The order is length (info1), radius (info0), angle (info2), which is not the order of the
    // attribute numbers. A missing or empty attribute is skipped, so info1="360" and info2="30"
    // give "L:360 W:30" when the default labels apply.
    static const std::pair<const char*, std::pair<const char*, const char*>> kLabels[] = {
        {"info1", {"[LenShort]", "L:"}}, {"info0", {"[RadShort]", "R:"}}, {"info2", {"[AngShort]", "W:"}}};
    std::string text;
    for (const auto& [attribute, label] : kLabels) {
        const std::string value = piece->GetAttributeValue(attribute);
        if (value.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += TranslateDef(label.first, label.second) + value;
    }
    return text;
}

// The session is held until the function returns, across every catalogue look-up below.
int CmdCatalogues(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
    TCliCatalogue session(err);
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        const TModuleInfo& info = *ModuleCatalogue.Objects(i);
        TElement* root = nullptr;
        // A catalogue whose module cannot be loaded still gets its line, with 0 pieces.
        const std::size_t pieces = GetModule(info.name, root) ? DistinctPieces(root).size() : 0;
        out << Field(info.name) << '\t' << Field(info.manufacturer) << '\t' << Field(info.gauge) << '\t'
            << pieces << '\t' << Field(info.filename) << '\n';
    }
    return kExitOk;
}

int CmdPieces(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TCliCatalogue session(err);
    TElement* root = nullptr;
    // A catalogue name that matches nothing counts as bad usage (2), not as a problem found.
    if (!GetModule(args[0], root)) {
        err << "planner-cli: unknown catalogue: " << args[0] << '\n';
        return kExitUsage;
    }
    for (const TElement* piece : DistinctPieces(root)) {
        // The piece's own kind ("straight", "switch", ...); older catalogues
        // without one show what kind of element the piece is.
        const std::string kind =
            piece->HasAttribute("kind") ? piece->GetAttributeValue("kind") : piece->className;
        out << Field(piece->name) << '\t' << Field(kind) << '\t' << Field(ConnectorNames(piece)) << '\t'
            << Field(InfoTexts(piece)) << '\t' << Field(piece->GetAttributeValue("remark")) << '\n';
    }
    return kExitOk;
}

// The table is built on the first call as a function-local static. Its order is the order of the
// help overview. The bounds of the entries defined elsewhere, such as render accepting 2 to 21
// arguments, only limit the count; each command parses its own arguments.
const std::vector<TCliCommand>& Commands() {
    static const std::vector<TCliCommand> commands = {
        {"check", "check FILE",
         "Reads an element file (plan or catalogue), prints every reader message to stderr, the root tag and "
         "the number of elements by tag. Exit code 0 when it read without fault, 1 when it holds no element, "
         "a structural error or a fault the reader reads over (data after the root element, a stray end tag, "
         "a second root, a duplicate attribute, a missing \"=\" or an unquoted value), 2 when FILE cannot be "
         "read.",
         1, 1, CmdCheck},
        {"roundtrip", "roundtrip IN OUT",
         "Reads IN and writes the tree to OUT as the planner saves files (a \".bak\" copy is kept only when "
         "OUT existed; a link is written through to its target). A file the planner wrote comes out "
         "byte-identical. OUT must be a regular file or a new name: a folder is refused and nothing is "
         "moved. "
         "Exit code 0 on success, 1 when IN had faults (as check) or OUT cannot be written, 2 when IN cannot "
         "be read.",
         2, 2, CmdRoundtrip},
        {"catalogues", "catalogues",
         "Lists the catalogues of the installation's and the user's module folder, one line each: name, "
         "manufacturer, gauge, number of pieces and file, separated by tabs. Messages about damaged or "
         "duplicate catalogues go to stderr.",
         0, 0, CmdCatalogues},
        {"pieces", "pieces CATALOGUE",
         "Lists the pieces of the catalogue named CATALOGUE, one line each: name, kind, connectors "
         "(separated "
         "by commas), length, radius and angle texts, and the untranslated remark, separated by tabs. Exit "
         "code 2 when no "
         "catalogue has that name.",
         1, 1, CmdPieces},
        {"make-catalogue", "make-catalogue GEOMETRY.json OUT.arf",
         "Writes the catalogue of the track system described by the geometry table GEOMETRY.json to OUT "
         "(a \".bak\" copy is kept when OUT existed). Renamed pieces, pieces written as \"special\" and "
         "pieces "
         "left out go to stderr, one line each. Exit code 0 when every piece was written, 1 when pieces were "
         "left out or nothing was written, 2 when GEOMETRY.json does not exist.",
         2, 2, RunMakeCatalogue},
        {"render", kRenderPlanUsage, kRenderPlanSummary, 2, 21, RunRenderPlan},
        {"export", kExportPlanUsage, kExportPlanSummary, 2, 3, RunExportPlan},
        {"print", kPrintPlanUsage, kPrintPlanSummary, 2, 8, RunPrintPlan},
        {"modules-web", kModulesWebUsage, kModulesWebSummary, 1, 1, RunModulesWeb},
        {"make-samples", kMakeSamplesUsage, kMakeSamplesSummary, 1, 1, RunMakeSamples},
        {"parts", kPartsUsage, kPartsSummary, 1, 5, RunParts},
        {"autoflex", kAutoFlexUsage, kAutoFlexSummary, 4, 8, RunAutoFlex},
        {"import-xtp", kImportXtpUsage, kImportXtpSummary, 1, 3, RunImportXtp},
        {"gradient", kGradientUsage, kGradientSummary, 8, 8, RunGradient},
        {"helix", kHelixUsage, kHelixSummary, 8, 15, RunHelix},
        {"simulate", kSimulateUsage, kSimulateSummary, 1, 14, RunSimulate},
        {"import", kImportUsage, kImportSummary, 2, 2, RunImport},
        {"lint", kLintUsage, kLintSummary, 1, 5, RunLint},
    };
    return commands;
}

void PrintOverview(std::ostream& out) {
    out << "Usage: planner-cli COMMAND [ARGS...]\n\nCommands:\n";
    for (const TCliCommand& c : Commands()) {
        out << "  " << c.usage << '\n';
    }
    out << "\nplanner-cli COMMAND --help describes a command.\n";
}

// The bare word "help" is accepted as well as the two flags.
bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h" || a == "help";
}

}  // namespace

int RunPlannerCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The classes are registered on every call, before any command can load a file.
    RegisterElementClasses();
    if (args.empty()) {
        err << "planner-cli: missing command (try planner-cli --help)\n";
        return kExitUsage;
    }
    if (IsHelp(args[0])) {
        PrintOverview(out);
        return kExitOk;
    }
    for (const TCliCommand& c : Commands()) {
        if (c.name != args[0])
            continue;
        // The command name is dropped, so each run function sees only its own arguments.
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Help is recognised only as the first argument after the name. A "--help" further along
        // is counted and passed on to the command.
        if (!rest.empty() && IsHelp(rest[0])) {
            out << "Usage: planner-cli " << c.usage << "\n\n" << c.summary << '\n';
            return kExitOk;
        }
        const int n = static_cast<int>(rest.size());
        // For example, "roundtrip a" gives n = 1, below the minimum of 2, so the usage line is
        // printed and 2 is returned.
        if (n < c.minArgs || n > c.maxArgs) {
            err << "planner-cli: usage: planner-cli " << c.usage << '\n';
            return kExitUsage;
        }
        return c.run(rest, out, err);
    }
    // No table entry has this name.
    err << "planner-cli: unknown command: " << args[0] << " (try planner-cli --help)\n";
    return kExitUsage;
}
