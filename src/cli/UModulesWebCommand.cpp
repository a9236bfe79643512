/*
 * Implements modules-web. With the catalogue session open, it copies the name, manufacturer, gauge
 * and file name of each ModuleCatalogue entry into a list. That list, with FindCatalogue as a
 * lookup, goes to a TModuleListExporter built from the program folder, which writes the pages into
 * the single folder argument. A failed write gives exit code 1 and bad arguments give 2.
 */
#include "UModulesWebCommand.h"

#include <ostream>

#include "UCliCatalogue.h"
#include "UModuleListExporter.h"
#include "UModules.h"
#include "USettings.h"

const char* const kModulesWebUsage = "modules-web FOLDER";
const char* const kModulesWebSummary =
    "Writes the web catalogue of every installed track catalogue into FOLDER (created when missing): per "
    "language (de/, en/, fr/) an overview page index.html and one page per catalogue with a table of its "
    "pieces, the drawings of the pieces as SVG files (pictures/), the geometry file of each catalogue for "
    "the "
    "page's viewer script (json/1.0/), the style sheet and the script, and in de/ the lists modules.txt, "
    "remarks.txt and longnames.txt. Texts come from translations.txt, manufacturer links from moduleinfo.txt "
    "of the installation folder when they exist. Exit code 0 on success, 1 when a file cannot be written.";

namespace {

// This is the lookup handed to the exporter: it returns the catalogue's root element by name, or
// null when GetModule fails.
TElement* FindCatalogue(const std::string& name) {
    TElement* root = nullptr;
    return GetModule(name, root) ? root : nullptr;
}

}  // namespace

int RunModulesWeb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Exactly one argument is accepted, and it must not start with "--".
    if (args.size() != 1 || args[0].starts_with("--")) {
        err << "planner-cli: usage: planner-cli " << kModulesWebUsage << '\n';
        return 2;
    }
    // Held until the function returns, so every FindCatalogue lookup made during Export happens
    // while the session exists.
    const TCliCatalogue catalogue(err);
    std::vector<TModuleListEntry> entries;
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        const TModuleInfo& info = *ModuleCatalogue.Objects(i);
        entries.push_back({info.name, info.manufacturer, info.gauge, info.filename});
    }
    TModuleListExporter exporter = TModuleListExporter::FromProgramFolder(GetProgramFolder());
    std::string error;
    // Export fills error with the text that follows "cannot write" in the message.
    if (!exporter.Export(args[0], entries, FindCatalogue, error)) {
        err << "planner-cli: cannot write " << error << '\n';
        return 1;
    }
    out << "wrote the web catalogue of " << entries.size() << " catalogues into " << args[0] << '\n';
    return 0;
}
