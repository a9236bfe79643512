#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "UObject.h"

// The program's settings ("loxel.ini": flat name=value lines, no sections) and
// the per-user data folders under the documents folder.

// Raised by the cache guard of TLocalRegistry.
class ESettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// In-memory settings store, loaded once at start-up and written back at
// shutdown. Getters never fail: they fall back to their default and store the
// effective value, so the file written at shutdown lists every setting that was
// asked for.
class TLocalRegistry : public TObject {
  public:
    // Replaces the values with the lines of the file when it exists and can be
    // read; in any case marks the store loaded and enables the cache guard.
    void LoadFromFile(const std::string& filename);
    // Disables the cache guard and writes the values. Returns false when the
    // file could not be written; the previous file then stays as it was.
    bool SaveToFile(const std::string& filename);

    std::string GetStringValueDef(const std::string& name, const std::string& def);
    int GetIntValueDef(const std::string& name, int def);
    bool GetBooleanValueDef(const std::string& name, bool def);
    double GetDoubleValueDef(const std::string& name, double def);

    // An empty value removes the entry.
    void SetStringValue(const std::string& name, const std::string& value);
    void SetIntValue(const std::string& name, int value);
    void SetBooleanValue(const std::string& name, bool value);
    void SetDoubleValue(const std::string& name, double value);

    // Names registered here must not go through the store while the cache is
    // enabled: their owner keeps them in memory during the run.
    void AddCached(const std::string& name);
    void ReadCached();
    void WriteCached();

    // Index of the entry whose name matches (ASCII case-insensitively), or -1.
    int IndexOfName(const std::string& name) const;

    bool loaded = false;
    // One "name=value" line per setting, in order of first insertion. Lines of
    // the file without "=" are kept so that they are written back unchanged.
    std::vector<std::string> values;
    std::vector<std::string> cached;
    bool cacheEnabled = false;

  private:
    std::string ReadRawValue(const std::string& name) const;
    void StoreRawValue(const std::string& name, const std::string& text);
    bool IsCached(const std::string& name) const;
};

// The process-wide store. Before LoadSettings (and after SaveSettings) it points
// to an in-memory store that is never written, so early callers and tests get
// their defaults instead of a crash. Tests may point it at their own store.
extern TLocalRegistry* LocalRegistry;

// Path of "usercolors.dat" (custom colours of the colour dialogs), set by
// LoadSettings.
extern std::string UserColorsFile;

// Kinds of GetDataFolder.
enum TDataFolderKind : int {
    dfRoot = 0,
    dfSettings = 1,
    dfModules = 2,
    dfPictures = 3,
    dfObjects = 4,
    dfPlans = 5,
};

// The user's documents folder with a trailing "/": $XDG_DOCUMENTS_DIR, else the
// XDG_DOCUMENTS_DIR line of the user-dirs.dirs file, else ~/Documents.
std::string GetDocumentsFolder();
// The installation folder with a trailing "/": where the catalogues, sample
// plans, language files and tips lie. Beside the program in a build tree or a
// portable installation, else <prefix>/share/loxel4/ of an installed program
// (see InstallationFolderOf).
std::string GetProgramFolder();
// The folder of the running executable with a trailing "/".
std::string GetExecutableFolder();
// The installation folder for a program in executableFolder: that folder
// itself when it holds the catalogue folder "Modules", else
// <executableFolder>/../share/loxel4/ when that exists, else the
// executableFolder. Both with a trailing "/".
std::string InstallationFolderOf(const std::string& executableFolder);
// Replaces the program folder (tests, portable installations); empty restores
// the folder of the running program.
void SetProgramFolderOverride(const std::string& folder);

// The data folder of the given kind with a trailing path delimiter. The per-user
// root is <documents>/Tarvik/Loxel4/; fromProgramFolder takes the program's
// folder as root instead. The folders for modules, pictures, objects and plans
// can be redirected by a setting; the default is stored on first use.
std::string GetDataFolder(int kind, bool fromProgramFolder);

// Creates the per-user root and its sub-folders Settings, Modules, Pictures,
// Objects and Pläne. Returns false when one of them could not be created.
bool CreateDataFolders();

// Start-up: creates the store, loads the per-user "loxel.ini" (or the one
// delivered beside the program), creates the per-user folders and sets
// UserColorsFile. When the settings folder cannot be created it shows an error
// box and returns false; the program must then end with exit code 1.
bool LoadSettings();
// Writes the store to the per-user "loxel.ini" now and keeps it (a dialog
// that changed settings). False when the file could not be written.
bool WriteSettingsNow(std::string* fileName = nullptr);
// Shutdown: writes the store to the per-user "loxel.ini" and frees it. Returns
// false when the file could not be written.
bool SaveSettings();

// Text files in the settings encoding: Windows-1252, lines ending in CR LF
// (LF or a lone CR are accepted when reading). A file that starts with a UTF-8
// byte order mark is read as UTF-8; the writer produces one only when a text
// holds a character Windows-1252 cannot store, so such text is not lost.

// Real settings and language files are far smaller; the bound keeps a damaged
// or foreign file from taking the memory of the machine.
inline constexpr std::uintmax_t kMaxTextFileBytes = 4u * 1024u * 1024u;

enum class TTextFileStatus { Ok, CannotOpen, TooLarge, ReadError };

// Calls onLine for every line of the file (UTF-8, without its line end).
// Refuses files larger than maxBytes and anything that is not a regular file.
TTextFileStatus ForEachAnsiTextLine(const std::string& filename,
                                    const std::function<void(std::string_view line)>& onLine,
                                    std::uintmax_t maxBytes = kMaxTextFileBytes);

// Reads all lines of the file into lines, with the limits of ForEachAnsiTextLine.
TTextFileStatus ReadAnsiTextLines(const std::string& filename, std::vector<std::string>& lines,
                                  std::uintmax_t maxBytes = kMaxTextFileBytes);
// Reads only the first line; reads at most maxBytes bytes of the file.
TTextFileStatus ReadAnsiFirstLine(const std::string& filename, std::string& line,
                                  std::size_t maxBytes = 4096);
// Writes every line followed by CR LF. Writes to filename + ".tmp" in the same
// folder and renames it into place, so a failed write keeps the previous file.
bool WriteAnsiTextLines(const std::string& filename, const std::vector<std::string>& lines);
