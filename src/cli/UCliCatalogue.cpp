/*
 * Sets up the state that reading plans needs from the command line: while the object lives, log
 * lines are echoed on a stream and the global LocalRegistry points to settings read from
 * loxel.ini. The module library is rescanned and a piece finder is installed. The destructor
 * clears the library and restores the previous registry.
 */
#include "UCliCatalogue.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "UBasicElements.h"
#include "ULoxelLog.h"
#include "UModules.h"

// The echo captures err by reference, so the stream must outlive it; a line whose last log kind is
// Note is dropped unless verbose.
TLogEcho::TLogEcho(std::ostream& err, bool verbose) : previous(std::move(AppLog.onAdd)) {
    AppLog.onAdd = [&err, verbose](const std::string& line) {
        if (verbose || AppLog.LastKind() != TLogKind::Note)
            err << line << '\n';
    };
}

TLogEcho::~TLogEcho() {
    AppLog.onAdd = std::move(previous);
}

TCliCatalogue::TCliCatalogue(std::ostream& err, bool verbose)
    : echo(err, verbose), previousSettings(LocalRegistry) {
    // The user's settings may move the module folder; they are read, never written.
    std::string settingsFile = GetDataFolder(dfSettings, false) + "loxel.ini";
    std::error_code ec;
    // When no settings file exists in the first settings folder, the other one is used.
    if (!std::filesystem::exists(settingsFile, ec)) {
        settingsFile = GetDataFolder(dfSettings, true) + "loxel.ini";
    }
    settings.LoadFromFile(settingsFile);
    LocalRegistry = &settings;
    ClearModuleLibrary();
    ScanModules();
    SetModuleElementFinder([](const std::string& moduleName, const std::string& pieceName) {
        TElement* piece = nullptr;
        return FindModuleElement(moduleName, pieceName, piece) ? piece : nullptr;
    });
}

// The library is cleared before the previous registry returns, while these settings are still
// current.
TCliCatalogue::~TCliCatalogue() {
    ClearModuleLibrary();
    LocalRegistry = previousSettings;
}
