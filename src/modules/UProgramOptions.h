#pragma once

#include <string>
#include <vector>

class TLocalRegistry;

// The settings the program settings dialog edits, read from the settings
// store when the dialog opens and written back on "OK". The window shows
// these values and hands the user's changes back; the checks and the
// storing live here so that they can be tested without a window.

// A data folder the dialog edits: its setting and the kind of GetDataFolder.
struct TFolderSetting {
    const char* key;
    int kind;
};
// "Pläne:", "Schienen Module:", "Bild Daten:", "Objekt Ablage:" in that order.
const std::vector<TFolderSetting>& EditedFolders();

enum class TFolderProblem {
    None,         // usable, or empty (the default folder applies again)
    Missing,      // no such folder
    NotAFolder,   // a file or something else
    NotWritable,  // the program could not create a file in it
};

// Whether a typed folder can serve as a data folder. The test of writing
// creates and removes a small file, because permission bits alone do not
// tell (read-only mounts, access lists).
TFolderProblem CheckFolder(const std::string& folder);

struct TProgramOptions {
    // "Bevorzugte Module": sorted working copy of the preferred names.
    std::vector<std::string> preferredMods;
    // "Allgemein"
    bool showNewDlg = true;
    bool showTips = true;
    std::string language = "Deutsch";
    // "Autosave.Minutes": minutes between recovery copies, 0 off.
    int autosaveMinutes = 5;
    // "Drucken/Exportieren"
    bool linesBW = false;
    int penWidth = 1;
    int nrSize = 30;
    int topMargin = 10;
    int leftMargin = 10;
    int bottomMargin = 5;
    int rightMargin = 5;
    int cellHeight = 30;
    int fontHeight = 30;
    bool showPictures = true;
    bool printFileName = false;
    bool exportHeader = true;
    // "Verzeichnisse", in the order of EditedFolders; the folder in use.
    std::vector<std::string> folders;

    // Reads every value (the getters store their defaults); the preferred
    // list comes from the caller (the module library's list).
    void Load(TLocalRegistry& registry, const std::vector<std::string>& preferred);
    // Writes every value but the folders and the preferred list. Numbers
    // outside their fields' ranges are brought into them.
    void Store(TLocalRegistry& registry) const;
};

// The first folder of folders that cannot be used, its index and problem;
// -1 when all can. An empty field is fine: it returns to the default.
int FirstUnusableFolder(const std::vector<std::string>& folders, TFolderProblem& problem);
// Stores the folders (each with a trailing delimiter; an empty field removes
// the setting so that the default folder applies). Call only after
// FirstUnusableFolder found nothing.
void StoreFolders(TLocalRegistry& registry, const std::vector<std::string>& folders);

// The preferred-module page: checking adds a name, unchecking removes it; the
// list stays sorted and holds each name once.
void SetPreferred(std::vector<std::string>& preferred, const std::string& name, bool on);
void SortPreferred(std::vector<std::string>& preferred);

// Range of each number field of the printing page.
struct TIntRange {
    int min;
    int max;
};
inline constexpr TIntRange kPenWidthRange{1, 300};
inline constexpr TIntRange kNRSizeRange{5, 200};
inline constexpr TIntRange kMarginRange{0, 100};
inline constexpr TIntRange kCellRange{0, 100};
// A day at most: a longer interval would protect nothing.
inline constexpr TIntRange kAutosaveMinutesRange{0, 24 * 60};
