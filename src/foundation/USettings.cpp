/*
 * Loads, queries and saves the program's settings, which a TLocalRegistry keeps as "name=value"
 * text lines, and works out the per-user and installation folders the data lives in. LoadSettings
 * creates the store and points LocalRegistry at it. The typed getters return a value and write
 * that value back. SaveSettings writes the per-user file and returns LocalRegistry to an in-memory
 * fallback. Files are read as UTF-8 when they start with a byte order mark and are otherwise
 * converted from the ANSI code page; all writing goes through WriteFileReplacing.
 */
#include "USettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "UCodePage.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kSettingsFileName = "loxel.ini";
constexpr const char* kUserColorsFileName = "usercolors.dat";
constexpr const char* kDataRootBelowDocuments = "Tarvik/Loxel4/";
constexpr std::uintmax_t kMaxUserDirsBytes = 64 * 1024;

// ---- Text files ----

// Reads the whole file, at most maxBytes; anything but a regular file (a fifo,
// a device) is refused because its size says nothing about what it delivers.
TTextFileStatus ReadFileBytes(const std::string& filename, std::uintmax_t maxBytes, std::string& bytes) {
    std::error_code ec;
    // is_regular_file follows symbolic links, so a link to a regular file is read. A missing file
    // and a failed status query both give CannotOpen.
    if (!fs::is_regular_file(filename, ec)) {
        return TTextFileStatus::CannotOpen;
    }
    const std::uintmax_t size = fs::file_size(filename, ec);
    if (ec) {
        return TTextFileStatus::CannotOpen;
    }
    // Checked before the buffer is sized, so an oversized file is refused without allocating.
    if (size > maxBytes) {
        return TTextFileStatus::TooLarge;
    }
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        return TTextFileStatus::CannotOpen;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return TTextFileStatus::ReadError;
    }
    // A file that shrank while being read keeps what was there.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return TTextFileStatus::Ok;
}

std::string DecodeFileText(std::string_view bytes) {
    // A byte order mark means the text is already UTF-8 and is only stripped; anything else is
    // taken as the ANSI code page and converted.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        return std::string(bytes.substr(kUtf8Bom.size()));
    }
    return AnsiToUtf8(bytes);
}

// CR LF, LF and a lone CR all end a line; a last line without an end counts.
void SplitLines(std::string_view text, const std::function<void(std::string_view line)>& onLine) {
    // Example: "a\r\nb\rc\n" gives "a", "b", "c". "a\n\nb" gives "a", "", "b", because the empty
    // line between two line ends is passed on too.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        onLine(text.substr(start, i - start));
        // A CR directly followed by LF is one line end; skipping the LF here keeps it from
        // producing an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        onLine(text.substr(start));
    }
}

// Writes beside the target and renames into place: a full disk or a crash
// while writing leaves the previous file intact.
bool ReplaceFileContent(const std::string& filename, std::string_view bytes) {
    return WriteFileReplacing(filename, bytes).ok;
}

const char* TextFileStatusText(TTextFileStatus status) {
    switch (status) {
        case TTextFileStatus::Ok:
            return "ok";
        case TTextFileStatus::CannotOpen:
            return "cannot be opened";
        case TTextFileStatus::TooLarge:
            return "is too large";
        case TTextFileStatus::ReadError:
            return "could not be read";
    }
    return "could not be read";
}

// ---- Numbers ----

// Optional sign and decimal digits, nothing else; false when out of range.
bool ParseDecimalInt(std::string_view text, int& value) {
    // A minus after the plus is rejected here, because std::from_chars would otherwise read "+-5"
    // as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // On a range error or trailing characters, value keeps what it held, and GetIntValueDef relies
    // on that to keep its default. Example: "12x" and "99999999999" fail, and so does " 7",
    // because blanks are not skipped here.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// ---- Folders ----

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        std::error_code ec;
        home = fs::current_path(ec).string();
    }
    // Trailing slashes are stripped but a lone "/" is kept. So "/home/u/" becomes "/home/u", and
    // appending "/.config" gives a single slash.
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    return home;
}

// Value of a user-dirs.dirs line: "$HOME/..." or an absolute path, usually in
// double quotes with backslash escapes.
std::string UnquoteUserDirValue(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') {
        return std::string(value);
    }
    std::string out;
    // Copies up to the closing quote and drops the quotes; a backslash makes the next character
    // literal. Example: "\"$HOME/My Docs\"" gives $HOME/My Docs. A value without a leading quote
    // is returned unchanged.
    for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out += value[i];
    }
    return out;
}

std::string ExpandHome(const std::string& value, const std::string& home) {
    for (const std::string_view prefix : {std::string_view("${HOME}"), std::string_view("$HOME")}) {
        if (value.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // The variable name must be followed by a slash or by the end, so "$HOMEX/a" stays as it
        // is. With home "/home/u", "$HOME/Dokumente" gives "/home/u/Dokumente".
        if (value.size() == prefix.size() || value[prefix.size()] == '/') {
            return home + value.substr(prefix.size());
        }
    }
    return value;
}

std::string DocumentsFromUserDirs(const std::string& home) {
    std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is replaced by the default below the home folder.
    if (configHome.empty() || configHome.front() != '/') {
        configHome = home + "/.config";
    }
    std::string bytes;
    // A missing, unreadable or oversized file yields an empty result, and GetDocumentsFolder then
    // falls back to Documents below home.
    if (ReadFileBytes(configHome + "/user-dirs.dirs", kMaxUserDirsBytes, bytes) != TTextFileStatus::Ok) {
        return {};
    }
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    std::string documents;
    SplitLines(bytes, [&](std::string_view rawLine) {
        const std::string line = TrimBlanks(rawLine);
        // Only the first line carrying the key is used; once documents is set, later lines are
        // ignored.
        if (!documents.empty() || line.compare(0, kKey.size(), kKey) != 0) {
            return;
        }
        const std::string path = ExpandHome(UnquoteUserDirValue(line.substr(kKey.size())), home);
        // Relative entries are invalid in that file; ignore them.
        if (!path.empty() && path.front() == '/') {
            documents = path;
        }
    });
    return documents;
}

std::string& ProgramFolderOverride() {
    // A function-local static is created on the first call, so it exists for every caller whatever
    // order the globals are initialised in. Empty means no override.
    static std::string folder;
    return folder;
}

std::string PerUserRoot() {
    // GetDocumentsFolder ends with a delimiter, so the fixed data root is appended directly.
    return GetDocumentsFolder() + kDataRootBelowDocuments;
}

const char* SubFolderOf(int kind) {
    switch (kind) {
        case dfSettings:
            return "Settings";
        case dfModules:
            return "Modules";
        case dfPictures:
            return "Pictures";
        case dfObjects:
            return "Objects";
        case dfPlans:
            return "Pläne";
        default:
            // Unknown kinds get no subfolder, and GetDataFolder then returns the root itself.
            return "";
    }
}

const char* RedirectSettingOf(int kind) {
    switch (kind) {
        case dfModules:
            return "Main.ModulePath";
        case dfPictures:
            return "Main.PicturePath";
        case dfObjects:
            return "Main.RepositoryPath";
        case dfPlans:
            return "Main.PlanPath";
        default:
            // dfSettings and unknown kinds have no redirect setting, so their folder always stays
            // below the root.
            return nullptr;
    }
}

bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    // Errors from create_directories are ignored. Success is judged by whether the folder exists
    // afterwards, so a folder that already existed counts as created.
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

std::string CannotCreateFolderMessage(const std::string& folder) {
    // LoadSettings shows this before any settings are read, and the text does not go through
    // translation, so it carries both languages itself. The CR LF pairs and the tab lay it out for
    // the message box.
    return "Cannot create directory / Kann Verzeichnis nicht erstellen:\r\n\r\n\t" + folder + "\r\n\r\n" +
           "Please make sure you have write permissions in that folder and restart Loxel.\r\n" +
           "Bitte stellen Sie sicher, dass Sie in diesem Verzeichnis Schreibrechte haben, und starten Sie "
           "Loxel neu.";
}

// Used whenever no store was loaded; never written to disk.
TLocalRegistry fallbackRegistry;
// Owns the store made by LoadSettings; LocalRegistry points into it until SaveSettings resets it.
std::unique_ptr<TLocalRegistry> loadedRegistry;

}  // namespace

// Starts at the fallback, so settings can be read and set before LoadSettings. Those values are
// lost once LoadSettings replaces the pointer.
TLocalRegistry* LocalRegistry = &fallbackRegistry;
// LoadSettings sets this to the colours file in the per-user settings folder; it is empty before
// that.
std::string UserColorsFile;

// ---- Text files ----

TTextFileStatus ForEachAnsiTextLine(const std::string& filename,
                                    const std::function<void(std::string_view line)>& onLine,
                                    std::uintmax_t maxBytes) {
    std::string bytes;
    const TTextFileStatus status = ReadFileBytes(filename, maxBytes, bytes);
    // onLine is called only when the whole file was read; on failure no line reaches it.
    if (status == TTextFileStatus::Ok) {
        SplitLines(DecodeFileText(bytes), onLine);
    }
    return status;
}

TTextFileStatus ReadAnsiTextLines(const std::string& filename, std::vector<std::string>& lines,
                                  std::uintmax_t maxBytes) {
    std::vector<std::string> read;
    const TTextFileStatus status = ForEachAnsiTextLine(
        filename, [&read](std::string_view line) { read.emplace_back(line); }, maxBytes);
    // Lines are collected separately, so on failure the caller's vector keeps its previous
    // contents.
    if (status == TTextFileStatus::Ok) {
        lines = std::move(read);
    }
    return status;
}

// Unlike ReadFileBytes, this sets no limit on the file's size. It reads at most maxBytes from the
// start, so a longer first line is cut at maxBytes.
TTextFileStatus ReadAnsiFirstLine(const std::string& filename, std::string& line, std::size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(filename, ec)) {
        return TTextFileStatus::CannotOpen;
    }
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        return TTextFileStatus::CannotOpen;
    }
    std::string bytes(maxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return TTextFileStatus::ReadError;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // find_first_of gives npos when no line end was read, and min then keeps the whole buffer.
    bytes.resize(std::min(bytes.size(), bytes.find_first_of("\r\n")));
    line = DecodeFileText(bytes);
    return TTextFileStatus::Ok;
}

bool WriteAnsiTextLines(const std::string& filename, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // Every line, the last one included, ends with CR LF.
        text += "\r\n";
    }
    bool lossy = false;
    const std::string ansi = Utf8ToAnsi(text, &lossy);
    // When some character has no ANSI form, the file is written as UTF-8 with a byte order mark,
    // which DecodeFileText recognises on reading. Otherwise the ANSI bytes are written.
    if (lossy) {
        return ReplaceFileContent(filename, std::string(kUtf8Bom) + text);
    }
    return ReplaceFileContent(filename, ansi);
}

// ---- TLocalRegistry ----

void TLocalRegistry::LoadFromFile(const std::string& filename) {
    std::error_code ec;
    // A missing file leaves values as they were and is not logged; loaded is still set and the
    // cache guard enabled.
    if (fs::exists(filename, ec)) {
        std::vector<std::string> lines;
        // Blank lines carry no setting; dropping them keeps the store small even
        // for a damaged file.
        const TTextFileStatus status = ForEachAnsiTextLine(filename, [&lines](std::string_view line) {
            if (!TrimBlanks(line).empty()) {
                lines.emplace_back(line);
            }
        });
        if (status == TTextFileStatus::Ok) {
            values = std::move(lines);
        } else {
            // A file that exists but cannot be read keeps the current values and adds one problem
            // line to AppLog.
            AppLog.Add("Settings file " + filename + " " + TextFileStatusText(status) + ", defaults used.");
        }
    }
    loaded = true;
    ReadCached();
}

bool TLocalRegistry::SaveToFile(const std::string& filename) {
    // WriteCached only clears cacheEnabled, so from here on cached names may be read and written
    // directly.
    WriteCached();
    return WriteAnsiTextLines(filename, values);
}

int TLocalRegistry::IndexOfName(const std::string& name) const {
    // A linear search. The name is compared, ignoring ASCII case, with the text before the first
    // '='; lines without '=' never match, and the first match wins. Example: "Main.PlanPath=/x" is
    // found for "main.planpath".
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string_view line = values[i];
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && SameTextAscii(line.substr(0, eq), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TLocalRegistry::IsCached(const std::string& name) const {
    for (const std::string& c : cached) {
        if (SameTextAscii(c, name)) {
            return true;
        }
    }
    return false;
}

std::string TLocalRegistry::ReadRawValue(const std::string& name) const {
    if (cacheEnabled && IsCached(name)) {
        // While the cache is enabled, a name registered through AddCached may not be read from the
        // store, and the exception makes such a read fail loudly.
        throw ESettingsError("cached value " + name + " must be read from cache!");
    }
    const int i = IndexOfName(name);
    if (i < 0) {
        return {};
    }
    const std::string& line = values[static_cast<std::size_t>(i)];
    // The value is returned untrimmed; a missing name and an empty value both give an empty
    // string.
    return line.substr(line.find('=') + 1);
}

void TLocalRegistry::StoreRawValue(const std::string& name, const std::string& text) {
    if (cacheEnabled && IsCached(name)) {
        throw ESettingsError("cached value " + name + " must be written to cache!");
    }
    const int i = IndexOfName(name);
    // Storing an empty text removes the line, so a setting with an empty value is never kept.
    if (text.empty()) {
        if (i >= 0) {
            values.erase(values.begin() + i);
        }
    } else if (i >= 0) {
        // The whole line is rewritten, so the name takes the caller's spelling of case.
        values[static_cast<std::size_t>(i)] = name + "=" + text;
    } else {
        values.push_back(name + "=" + text);
    }
}

std::string TLocalRegistry::GetStringValueDef(const std::string& name, const std::string& def) {
    const std::string text = TrimBlanks(ReadRawValue(name));
    const std::string result = text.empty() ? def : text;
    // The result is written back, so a missing or blank setting is added to the store with its
    // default and appears in the next saved file.
    SetStringValue(name, result);
    return result;
}

int TLocalRegistry::GetIntValueDef(const std::string& name, int def) {
    int result = def;
    // ParseDecimalInt leaves result untouched on failure. Example: " 42 " gives 42, while "4 2" or
    // "abc" give def, which is then stored in place of the bad text.
    ParseDecimalInt(TrimBlanks(ReadRawValue(name)), result);
    SetIntValue(name, result);
    return result;
}

bool TLocalRegistry::GetBooleanValueDef(const std::string& name, bool def) {
    // Only the lower-case words count; anything else is repaired to the default.
    const std::string text = TrimBlanks(ReadRawValue(name));
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    // Valid text is returned without a write. Any other text is replaced by the default, so "True"
    // is stored as "false" when def is false.
    SetBooleanValue(name, def);
    return def;
}

double TLocalRegistry::GetDoubleValueDef(const std::string& name, double def) {
    const double result = StrToFloatDefault(TrimBlanks(ReadRawValue(name)), def);
    // The result is written back in the form FloatToStrG gives.
    SetDoubleValue(name, result);
    return result;
}

void TLocalRegistry::SetStringValue(const std::string& name, const std::string& value) {
    StoreRawValue(name, value);
}

void TLocalRegistry::SetIntValue(const std::string& name, int value) {
    StoreRawValue(name, std::to_string(value));
}

void TLocalRegistry::SetBooleanValue(const std::string& name, bool value) {
    StoreRawValue(name, value ? "true" : "false");
}

void TLocalRegistry::SetDoubleValue(const std::string& name, double value) {
    StoreRawValue(name, FloatToStrG(value));
}

void TLocalRegistry::AddCached(const std::string& name) {
    // Names are added without a duplicate check; IsCached only asks whether any entry matches.
    cached.push_back(name);
}

void TLocalRegistry::ReadCached() {
    // Only sets the flag that turns on the guard in ReadRawValue and StoreRawValue.
    cacheEnabled = true;
}

void TLocalRegistry::WriteCached() {
    cacheEnabled = false;
}

// ---- Folders ----

std::string GetDocumentsFolder() {
    // Order: the environment variable, then the documents entry of user-dirs.dirs, then Documents
    // below home. The result always ends with a delimiter.
    std::string documents = EnvironmentValue("XDG_DOCUMENTS_DIR");
    if (documents.empty()) {
        const std::string home = HomeFolder();
        documents = DocumentsFromUserDirs(home);
        if (documents.empty()) {
            documents = home + "/Documents";
        }
    }
    return IncludeTrailingPathDelimiter(documents);
}

std::string GetProgramFolder() {
    const std::string& overrideFolder = ProgramFolderOverride();
    // An empty override means none; SetProgramFolderOverride sets it.
    if (!overrideFolder.empty()) {
        return IncludeTrailingPathDelimiter(overrideFolder);
    }
    return InstallationFolderOf(GetExecutableFolder());
}

std::string GetExecutableFolder() {
    // Tests point both at one folder that plays a whole installation.
    const std::string& overrideFolder = ProgramFolderOverride();
    if (!overrideFolder.empty()) {
        return IncludeTrailingPathDelimiter(overrideFolder);
    }
    std::error_code ec;
    // On Linux, /proc/self/exe is a link to the running executable. If it cannot be read, the
    // current folder stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return IncludeTrailingPathDelimiter(fs::current_path(ec).string());
    }
    return IncludeTrailingPathDelimiter(exe.parent_path().string());
}

std::string InstallationFolderOf(const std::string& executableFolder) {
    const fs::path folder(executableFolder);
    std::error_code ec;
    // A Modules folder beside the executable marks a folder that holds the whole installation.
    if (fs::is_directory(folder / "Modules", ec)) {
        return IncludeTrailingPathDelimiter(executableFolder);
    }
    // An installed program lies in <prefix>/bin, its data in <prefix>/share.
    const fs::path shared =
        (folder.has_filename() ? folder : folder.parent_path()).parent_path() / "share" / "loxel4";
    // Example: "/usr/bin/" ends with a delimiter, so it has no file name and its parent "/usr/bin"
    // is used; that folder's parent "/usr" gives "/usr/share/loxel4". Without the trailing slash,
    // has_filename holds and the same path results.
    if (fs::is_directory(shared, ec)) {
        return IncludeTrailingPathDelimiter(shared.lexically_normal().string());
    }
    // When neither layout is found, the executable folder itself is used.
    return IncludeTrailingPathDelimiter(executableFolder);
}

void SetProgramFolderOverride(const std::string& folder) {
    ProgramFolderOverride() = folder;
}

std::string GetDataFolder(int kind, bool fromProgramFolder) {
    const std::string root = fromProgramFolder ? GetProgramFolder() : PerUserRoot();
    const std::string subFolder = SubFolderOf(kind);
    // Example: for dfPlans, the per-user path is the data root plus "Pläne/"; unknown kinds give
    // the root.
    std::string path = subFolder.empty() ? root : root + subFolder + "/";
    const char* redirect = RedirectSettingOf(kind);
    // Folders taken from the program folder ignore redirects. Because GetStringValueDef writes its
    // result back, the computed path is stored as a setting when the redirect was absent.
    if (!fromProgramFolder && redirect != nullptr && LocalRegistry != nullptr) {
        // Stored paths may come from Windows with a backslash at the end; either
        // delimiter counts.
        path = IncludeTrailingPathDelimiter(LocalRegistry->GetStringValueDef(redirect, path));
    }
    return path;
}

bool CreateDataFolders() {
    const std::string root = PerUserRoot();
    bool ok = EnsureFolder(root);
    for (int kind = dfSettings; kind <= dfPlans; ++kind) {
        // EnsureFolder is evaluated first in the conjunction, so every folder is attempted even
        // after one fails; the result is true only if all of them exist.
        ok = EnsureFolder(root + SubFolderOf(kind) + "/") && ok;
    }
    return ok;
}

bool LoadSettings() {
    // Each call makes a new empty store and points LocalRegistry at it before any file is looked
    // for, so the pointer stays there even when the function returns false.
    loadedRegistry = std::make_unique<TLocalRegistry>();
    LocalRegistry = loadedRegistry.get();

    // dfSettings has no redirect, so this is always the settings folder below the per-user root.
    const std::string userFolder = GetDataFolder(dfSettings, false);
    std::string candidate = userFolder + kSettingsFileName;
    std::error_code ec;
    if (!fs::exists(candidate, ec)) {
        // Settings delivered beside the program serve as the initial settings.
        const std::string delivered = GetDataFolder(dfSettings, true) + kSettingsFileName;
        if (fs::exists(delivered, ec)) {
            candidate = delivered;
        } else if (!EnsureFolder(userFolder)) {
            ShowError(CannotCreateFolderMessage(userFolder));
            return false;
        }
    }
    // The file may still be missing at this point, which leaves the store empty.
    LocalRegistry->LoadFromFile(candidate);
    // Its result is not checked.
    CreateDataFolders();
    UserColorsFile = userFolder + kUserColorsFileName;
    return true;
}

bool WriteSettingsNow(std::string* fileName) {
    // Without a loaded store there is nothing to write; the fallback is never saved.
    if (LocalRegistry == nullptr || LocalRegistry == &fallbackRegistry) {
        return false;
    }
    const std::string userFolder = GetDataFolder(dfSettings, false);
    // The result is not checked; a failed write shows in the return value.
    EnsureFolder(userFolder);
    const std::string target = userFolder + kSettingsFileName;
    if (fileName != nullptr) {
        *fileName = target;
    }
    // Writes the lines as they are, without changing the cache flag or releasing the store, so the
    // settings stay loaded.
    return WriteAnsiTextLines(target, LocalRegistry->values);
}

bool SaveSettings() {
    if (LocalRegistry == nullptr || LocalRegistry == &fallbackRegistry) {
        return false;
    }
    const std::string userFolder = GetDataFolder(dfSettings, false);
    EnsureFolder(userFolder);
    // Always the per-user file, even when the settings came from the program folder.
    const bool saved = LocalRegistry->SaveToFile(userFolder + kSettingsFileName);
    // After the save, the store is released and LocalRegistry returns to the fallback, so later
    // saves return false until LoadSettings runs again.
    loadedRegistry.reset();
    LocalRegistry = &fallbackRegistry;
    return saved;
}
