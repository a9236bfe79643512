/*
 * Converts one older or foreign file into an element file, choosing the reader by the lowercased
 * extension. .lxp files go to the legacy plan importer, .mdl files to the module importer, and
 * drawings that IsContourFile accepts to the outline reader. Each reader fills a new root element
 * held by a unique_ptr in RunImport and returns an exit code. Only after a reader succeeds are the
 * kept elements counted by tag and the root saved through SaveElementFileForCli, so a failed
 * import writes nothing.
 */
#include "UImportCommand.h"

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "UContourImport.h"
#include "UElements.h"
#include "UHelper.h"
#include "UQTP123PlanImporter.h"
#include "UQTP123mdlImporter.h"

const char* const kImportUsage = "import FILE OUT.arf";
const char* const kImportSummary =
    "Converts a plan of an older generation (.lxp), an older module file (.mdl) or an outline drawing "
    "(.dxf, .mib, .3ds) into an element file: a plan, a catalogue for .mdl, a plan holding the outline as "
    "one "
    "group for drawings. Prints the elements kept by tag and what was passed over; reader messages go to "
    "stderr. Exit code 0 when the file was imported and OUT written, 1 when it could not be imported or OUT "
    "not written (nothing is written then), 2 for bad arguments or a missing FILE.";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// Counts every descendant of e by class name, recursing, but not e itself.
void CountByTag(const TElement* e, std::map<std::string, int>& counts) {
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        ++counts[e->GetSubElement(i)->className];
        CountByTag(e->GetSubElement(i), counts);
    }
}

// std::map keeps the tags in sorted order, so the printed list is alphabetical. A root with no
// children prints "kept: nothing".
void PrintKept(const TElement* root, std::ostream& out) {
    std::map<std::string, int> counts;
    CountByTag(root, counts);
    out << "kept:";
    if (counts.empty()) {
        out << " nothing";
    }
    for (const auto& [tag, n] : counts) {
        out << ' ' << tag << ' ' << n;
    }
    out << '\n';
}

// Each importer warning goes to err as its own line. A non-zero Import result returns 1, and
// EndUpdate runs only after a successful import. Missing pieces are only counted in the output.
int ImportLegacyPlan(const std::string& file, std::unique_ptr<TElement>& root, std::ostream& out,
                     std::ostream& err) {
    root.reset(CreateElement("Plan"));
    TQTP123PlanImporter importer;
    importer.warn = [&err](const std::string& text) { err << text << '\n'; };
    if (importer.Import(file, root.get()) != 0) {
        err << "planner-cli: " << file << " is no plan of an older generation\n";
        return kExitProblem;
    }
    root->EndUpdate();
    out << "generation " << importer.generation << " plan\n";
    if (!importer.missingPieces.empty()) {
        out << "skipped: catalogue placement of " << importer.missingPieces.size()
            << " pieces no installed catalogue holds\n";
    }
    return kExitOk;
}

int ImportModule(const std::string& file, std::unique_ptr<TElement>& root, std::ostream& err) {
    root.reset(CreateElement("Module"));
    TQTP123mdlImporter importer;
    if (importer.Import(file, root.get()) != 0) {
        err << "planner-cli: " << file << " could not be converted (see above)\n";
        return kExitProblem;
    }
    return kExitOk;
}

// The drawing's first sub-element is a group, which is moved out of the wrapper into a new plan.
// freeSubElements is cleared before RemoveSubElement. The group is renamed "1" and given the new
// root as parent before AddSubElement. The object count is printed only when there are objects.
int ImportOutline(const std::string& file, std::unique_ptr<TElement>& root, std::ostream& out,
                  std::ostream& err) {
    TContourImport imported = ImportContourFile(file);
    if (!imported.wrapper) {
        err << "planner-cli: " << file << " is no outline drawing\n";
        return kExitProblem;
    }
    root.reset(CreateElement("Plan"));
    TElement* group = imported.wrapper->GetSubElement(0);
    imported.wrapper->freeSubElements = false;
    imported.wrapper->RemoveSubElement(group);
    group->SetAttribute("name", "1");
    group->parent = root.get();
    root->AddSubElement(group);
    root->EndUpdate();
    out << "outline: " << imported.segments << " segments, " << imported.triangles << " triangles";
    if (imported.objects > 0) {
        out << ", " << imported.objects << " objects";
    }
    out << '\n';
    if (!imported.skipped.empty()) {
        out << "skipped: " << imported.skipped << '\n';
    }
    return kExitOk;
}

}  // namespace

// args must hold at least FILE and OUT, since both are indexed directly.
int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string& file = args[0];
    const std::string& target = args[1];
    if (!RequireInputFile(file, err)) {
        return kExitUsage;
    }
    // Pieces of older plans are placed through the installed catalogues.
    TCliCatalogue session(err);
    // The extension is lowercased, so "PLAN.LXP" is read as a plan too.
    const std::string extension = LowerCaseAscii(std::filesystem::path(file).extension().string());
    std::unique_ptr<TElement> root;
    int result = kExitOk;
    if (extension == ".lxp") {
        result = ImportLegacyPlan(file, root, out, err);
    } else if (extension == ".mdl") {
        result = ImportModule(file, root, err);
    } else if (IsContourFile(file)) {
        result = ImportOutline(file, root, out, err);
    } else {
        err << "planner-cli: " << file << ": not a file to import (.lxp, .mdl, .dxf, .mib or .3ds)\n";
        return kExitUsage;
    }
    // A failed reader returns its code before PrintKept and the save, so OUT is not written.
    if (result != kExitOk) {
        return result;
    }
    PrintKept(root.get(), out);
    // The save reports its own error on err, so only the exit code is set here.
    if (!SaveElementFileForCli(target, root.get(), err)) {
        return kExitProblem;
    }
    out << "wrote " << target << '\n';
    return kExitOk;
}
