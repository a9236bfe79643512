#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "UModuleFiles.h"
#include "UObject.h"
#include "USortedStringList.h"

class TElement;

// The module library: which track catalogues ("modules") exist and in which
// file each lies, the module trees loaded so far, the preferred modules, the
// train list, the gauge labels for a plan's scale and the translations of
// piece remarks. One process-wide set of tables, built during start-up before
// any plan window exists and released at shutdown. Everything runs on the main
// thread.
//
// Module trees are loaded on first use and kept until shutdown: every
// catalogue reference of every open plan points into them, so a tree is only
// ever replaced through ReplaceModule.

// A failed copy of the update program or a failed write of the catalogue
// cache; the message carries the operating system's reason.
class EModuleLibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One catalogue entry.
class TModuleInfo : public TObject {
  public:
    TModuleInfo(std::string n, std::string fn, std::string m, std::string g);

    std::string name;          // the root's "name"
    std::string filename;      // full path of the module file
    std::string manufacturer;  // the root's "manufacturer"
    std::string gauge;         // the root's "system"
    // Size and date of the file when the entry was read or confirmed, so the
    // next start can tell a changed file from an unchanged one. Entries made
    // elsewhere leave it invalid; the cache then takes the file's current one.
    TFileStamp stamp;
};

// A view of catalogue entries; the entries stay with the catalogue.
using TModuleInfoList = TSortedStringList<TModuleInfo>;

// Module name -> entry. A second equal name raises EStringListError. Owns the
// entries. Module administration adds entries here.
extern TSortedStringList<TModuleInfo> ModuleCatalogue;
// Module name -> root of the loaded module file. A second equal name is
// ignored (the caller keeps that tree). Owns the trees.
extern TSortedStringList<TElement> LoadedModules;
// Names of the modules the user prefers, in the user's order. The options
// dialog replaces it.
extern std::vector<std::string> PreferredModules;
// Lines "remark=translated remark" of the loaded remark translations.
extern std::vector<std::string> RemarkTranslations;
// Element tagged "TrainList" whose sub-elements are the train definitions;
// nullptr outside InitModuleLibrary .. FinalizeModuleLibrary.
extern TElement* TrainList;

// ---- Start-up and shutdown ----

// Empties the tables, replaces the update program when a new one was
// delivered, loads the train list, empties the remark translations and lets
// catalogue references resolve their pieces and remarks through the library.
// Called before the element classes are registered. When the update program
// cannot be replaced it finishes the rest and then raises EModuleLibraryError.
void InitModuleLibrary();
// Scans the catalogue (ScanModules) and reads the preferred modules. Called
// right after the element classes are registered.
void LoadModuleCatalogue();
// Frees the loaded trees, writes the catalogue cache and the preferred
// modules and frees everything else. A failed cache write raises
// EModuleLibraryError after everything was freed.
void FinalizeModuleLibrary();
// Frees every table without writing anything and detaches the reference
// look-ups (tools and tests).
void ClearModuleLibrary();

// ---- The catalogue ----

// Fills the catalogue from the cache file without opening the module files it
// lists, then from the user's and the installation's module folders.
void ScanModules();
// Adds the modules of one folder that the catalogue does not know by their
// path yet; a missing folder is skipped.
void ScanModuleFolder(const std::string& folder);
// Writes the catalogue to the cache file in the user's settings folder;
// raises EModuleLibraryError when it cannot be written.
void WriteModuleCache();

// Path of the cache file ("MCache.ini" in the user's settings folder) and of
// the file beside it that records the size and date of every cached module
// file.
std::string ModuleCacheFileName();
std::string ModuleStampFileName();

// ---- Look-up ----

// The loaded tree of the module, loading and keeping it on first use. Names
// not in the catalogue are tried as "<name>.arf" in the folder of the setting
// "Main.ModulePath" (the installation's module folder when it is not set).
bool GetModule(const std::string& moduleName, TElement*& root);
// The piece elementName of module moduleName.
bool FindModuleElement(const std::string& moduleName, const std::string& elementName, TElement*& element);
// Keeps root in place of the loaded tree of the module; the catalogue entry
// is left as it is. The old tree is not freed before the library is cleared:
// placed pieces of open plans still point into it.
void ReplaceModule(const std::string& moduleName, TElement* root);
// Takes the tree at index out of LoadedModules and keeps it alive until the
// library is cleared (see ReplaceModule).
void RetireLoadedModule(int index);

// Writes the preferred modules now (the options dialog after "OK"), so
// that they are not lost when the program does not end normally.
void WritePreferredModules();

// A new list of all catalogue entries.
TModuleInfoList GetModuleInfos();
// Remove the entries whose manufacturer, or gauge, differs from the given one
// (exact comparison).
void FilterByManufacturer(const std::string& manufacturer, TModuleInfoList& list);
void FilterByGauge(const std::string& gauge, TModuleInfoList& list);
// The distinct non-empty manufacturers, or gauges, of the catalogue, sorted
// without regard to case.
std::vector<std::string> GetManufacturers();
std::vector<std::string> GetGauges();

// The gauge labels offered for a plan's scale: the lines of "Gauges.dat" in
// the installation's settings folder, or the eleven standard labels with "*"
// (no particular scale) first.
std::vector<std::string> GetStandardGauges();

// The piece's "remark", replaced by its translation when "remarks.fr" in the
// installation's module folder has a non-empty one. The file is read again
// whenever the language code differs from the one of the last call.
void GetRemark(const std::string& languageCode, const TElement* element, std::string& remark);

// ---- Trains ----

// Rebuilds the train list from the "drive.*.arf" files of the user's object
// folder, then of the installation's object folder.
void LoadTrainList();

// ---- The update program ----

// File name of the update program beside the planner.
inline constexpr const char* kUpdaterFileName = "updater";
// Moves an update program delivered into the installation's module folder
// over the one beside the planner. Raises EModuleLibraryError when it cannot.
void ReplaceDeliveredUpdater();
