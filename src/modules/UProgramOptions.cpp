/*
 * Moves the program settings dialog's values between the settings store and a TProgramOptions, and
 * checks the data folders typed into it. Load reads every value with its default and clamps each
 * number into its field's range. Store writes the values back, clamped again, but leaves the
 * folders to StoreFolders and the preferred list to the caller. Load and StoreFolders both walk
 * EditedFolders, so index i of folders always belongs to the same setting key. FirstUnusableFolder
 * runs CheckFolder on each entry in turn, and SetPreferred and SortPreferred keep the
 * preferred-module list sorted with each name once.
 */
#include "UProgramOptions.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "UHelper.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// std::clamp needs min <= max, which every range in the header keeps; for example a stored pen
// width of 0 with kPenWidthRange {1, 300} becomes 1.
int Clamp(int value, TIntRange range) {
    return std::clamp(value, range.min, range.max);
}

// Used when the store holds no "Autosave.Minutes", and equal to the struct's default of 5.
constexpr double kDefaultAutosaveMinutes = 5.0;

// The interval as the dialog's whole minutes. The setting may hold a
// fraction written by hand (or nonsense): a fraction below one minute still
// means "on", so it shows as 1, never as "off".
int AutosaveMinutesOf(TLocalRegistry& registry) {
    const double minutes = registry.GetDoubleValueDef("Autosave.Minutes", kDefaultAutosaveMinutes);
    // NaN, infinity, zero and negatives all mean off.
    if (!std::isfinite(minutes) || minutes <= 0.0) {
        return 0;
    }
    // Bounding before lround keeps a huge hand-written value such as 1e30 from overflowing long;
    // it becomes 1440. Then 0.2 rounds to 0 and is lifted to 1, and 2.5 rounds away from zero to
    // 3.
    const double bounded = std::min(minutes, static_cast<double>(kAutosaveMinutesRange.max));
    return std::max(1, static_cast<int>(std::lround(bounded)));
}

// Answers by actually creating a probe file and then removing it; only the creation decides the
// result.
bool CanCreateFileIn(const fs::path& folder) {
    // The process id in the name keeps two running processes that test the same folder from
    // sharing one probe file.
    const fs::path probe = folder / (".loxel-write-test-" + std::to_string(::getpid()));
    {
        // The inner scope closes the stream before the file is removed.
        std::ofstream out(probe, std::ios::binary);
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    // A failed removal is ignored: the folder has already shown that it accepts new files.
    fs::remove(probe, ec);
    return true;
}

}  // namespace

const std::vector<TFolderSetting>& EditedFolders() {
    static const std::vector<TFolderSetting> folders = {{"Main.PlanPath", dfPlans},
                                                        {"Main.ModulePath", dfModules},
                                                        {"Main.PicturePath", dfPictures},
                                                        {"Main.RepositoryPath", dfObjects}};
    return folders;
}

// Blanks are trimmed first, and an all-blank entry counts as usable.
TFolderProblem CheckFolder(const std::string& folder) {
    const std::string trimmed = TrimBlanks(folder);
    if (trimmed.empty()) {
        return TFolderProblem::None;
    }
    std::error_code ec;
    // With an error_code, status does not throw. Any failure to read the status leaves a status
    // that exists() rejects, so an unreadable path reports Missing as well.
    const fs::file_status status = fs::status(trimmed, ec);
    if (!fs::exists(status)) {
        return TFolderProblem::Missing;
    }
    if (!fs::is_directory(status)) {
        return TFolderProblem::NotAFolder;
    }
    return CanCreateFileIn(trimmed) ? TFolderProblem::None : TFolderProblem::NotWritable;
}

// The caller's preferred list is copied, then sorted and de-duplicated. Numbers are clamped so
// that a hand-edited value outside its range shows inside it.
void TProgramOptions::Load(TLocalRegistry& registry, const std::vector<std::string>& preferred) {
    preferredMods = preferred;
    SortPreferred(preferredMods);
    showNewDlg = registry.GetBooleanValueDef("Main.ShowNewDlg", true);
    showTips = registry.GetBooleanValueDef("TipOfDay.ShowTips", true);
    language = registry.GetStringValueDef("Basic.Language", "Deutsch");
    autosaveMinutes = AutosaveMinutesOf(registry);
    linesBW = registry.GetBooleanValueDef("Print.LinesBW", false);
    penWidth = Clamp(registry.GetIntValueDef("Print.PenWidth", 1), kPenWidthRange);
    nrSize = Clamp(registry.GetIntValueDef("Print.NRSize", 30), kNRSizeRange);
    topMargin = Clamp(registry.GetIntValueDef("Inventory.Print.TopMargin", 10), kMarginRange);
    leftMargin = Clamp(registry.GetIntValueDef("Inventory.Print.LeftMargin", 10), kMarginRange);
    bottomMargin = Clamp(registry.GetIntValueDef("Inventory.Print.BottomMargin", 5), kMarginRange);
    rightMargin = Clamp(registry.GetIntValueDef("Inventory.Print.RightMargin", 5), kMarginRange);
    cellHeight = Clamp(registry.GetIntValueDef("Inventory.Print.CellHeight", 30), kCellRange);
    fontHeight = Clamp(registry.GetIntValueDef("Inventory.Print.FontHeight", 30), kCellRange);
    showPictures = registry.GetBooleanValueDef("Inventory.Print.ShowPictures", true);
    printFileName = registry.GetBooleanValueDef("Inventory.Print.FileName", false);
    exportHeader = registry.GetBooleanValueDef("Inventory.Print.ExportHeader", true);
    // Cleared first so that a second Load does not append a second set of folders.
    folders.clear();
    for (const TFolderSetting& folder : EditedFolders()) {
        folders.push_back(GetDataFolder(folder.kind, false));
    }
}

void TProgramOptions::Store(TLocalRegistry& registry) const {
    registry.SetBooleanValue("Main.ShowNewDlg", showNewDlg);
    registry.SetBooleanValue("TipOfDay.ShowTips", showTips);
    registry.SetStringValue("Basic.Language", language);
    // Written only when changed, so that a fraction set by hand survives an
    // "OK" that did not touch the field.
    const int minutes = Clamp(autosaveMinutes, kAutosaveMinutesRange);
    // Compares against what the store currently shows, not what it holds. Example: the store holds
    // 2.4, which shows as 2; an unchanged 2 writes nothing and 2.4 stays, while 3 writes the
    // integer 3. A negative value is clamped to 0 before the comparison.
    if (minutes != AutosaveMinutesOf(registry)) {
        registry.SetIntValue("Autosave.Minutes", minutes);
    }
    registry.SetBooleanValue("Print.LinesBW", linesBW);
    registry.SetIntValue("Print.PenWidth", Clamp(penWidth, kPenWidthRange));
    registry.SetIntValue("Print.NRSize", Clamp(nrSize, kNRSizeRange));
    registry.SetIntValue("Inventory.Print.TopMargin", Clamp(topMargin, kMarginRange));
    registry.SetIntValue("Inventory.Print.LeftMargin", Clamp(leftMargin, kMarginRange));
    registry.SetIntValue("Inventory.Print.BottomMargin", Clamp(bottomMargin, kMarginRange));
    registry.SetIntValue("Inventory.Print.RightMargin", Clamp(rightMargin, kMarginRange));
    registry.SetIntValue("Inventory.Print.CellHeight", Clamp(cellHeight, kCellRange));
    registry.SetIntValue("Inventory.Print.FontHeight", Clamp(fontHeight, kCellRange));
    registry.SetBooleanValue("Inventory.Print.ShowPictures", showPictures);
    registry.SetBooleanValue("Inventory.Print.FileName", printFileName);
    registry.SetBooleanValue("Inventory.Print.ExportHeader", exportHeader);
}

// The problem is overwritten for each folder and left at None on success. Example: {"",
// "/no/such"} returns 1 with Missing; an empty vector returns -1.
int FirstUnusableFolder(const std::vector<std::string>& folders, TFolderProblem& problem) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        problem = CheckFolder(folders[i]);
        if (problem != TFolderProblem::None) {
            return static_cast<int>(i);
        }
    }
    problem = TFolderProblem::None;
    return -1;
}

void StoreFolders(TLocalRegistry& registry, const std::vector<std::string>& folders) {
    const std::vector<TFolderSetting>& edited = EditedFolders();
    // Pairs folders with keys by index up to the shorter of the two lists, so surplus entries are
    // ignored.
    for (std::size_t i = 0; i < edited.size() && i < folders.size(); ++i) {
        const std::string folder = TrimBlanks(folders[i]);
        registry.SetStringValue(edited[i].key,
                                folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder));
    }
}

// Matches names exactly, with case. Adding a name already present or removing one that is absent
// changes nothing. Erasing from a sorted list keeps it sorted, so only an addition needs a new
// sort.
void SetPreferred(std::vector<std::string>& preferred, const std::string& name, bool on) {
    const auto found = std::find(preferred.begin(), preferred.end(), name);
    if (on && found == preferred.end()) {
        preferred.push_back(name);
        SortPreferred(preferred);
    } else if (!on && found != preferred.end()) {
        preferred.erase(found);
    }
}

void SortPreferred(std::vector<std::string>& preferred) {
    std::sort(preferred.begin(), preferred.end());
    // std::unique removes only adjacent repeats, so the sort must come first; {"b","a","b"}
    // becomes {"a","b"}.
    preferred.erase(std::unique(preferred.begin(), preferred.end()), preferred.end());
}
