// Building the catalogue at start-up: the cache file, the module folders and
// the rules for a module name defined by more than one file.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCacheFileName = "MCache.ini";
constexpr const char* kStampFileName = "MCache.stamps";
// Module name, file name, manufacturer, gauge.
constexpr std::size_t kCacheRecordLines = 4;

using TStampTable = std::unordered_map<std::string, TFileStamp>;

// The two folders whose files the scan reads, fixed for one scan.
struct TScanFolders {
    std::string user = GetDataFolder(dfModules, false);
    std::string installation = GetDataFolder(dfModules, true);
};

// ---- Paths in the cache ----

// Relative paths are relative to the installation folder; those written on
// Windows use backslashes.
std::string FileNameFromCache(const std::string& stored) {
    if (!IsRelativePath(stored)) {
        return stored;
    }
    std::string relative = stored;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return GetProgramFolder() + relative;
}

std::string FileNameForCache(const std::string& fileName) {
    const std::string installation = GetProgramFolder();
    if (fileName.compare(0, installation.size(), installation) == 0) {
        return fileName.substr(installation.size());
    }
    return fileName;
}

bool LiesDirectlyIn(const std::string& fileName, const std::string& folder) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash != std::string::npos && slash + 1 == folder.size() &&
           fileName.compare(0, folder.size(), folder) == 0;
}

// ---- Stamps ----

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// One line per file: size, tab, time, tab, full path.
bool ParseStampLine(const std::string& line, std::string& fileName, TFileStamp& stamp) {
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
        return false;
    }
    const std::string_view text(line);
    stamp.valid = ParseNumber(text.substr(0, tab1), stamp.size) &&
                  ParseNumber(text.substr(tab1 + 1, tab2 - tab1 - 1), stamp.time);
    fileName = line.substr(tab2 + 1);
    return stamp.valid && !fileName.empty();
}

std::string StampLine(const TFileStamp& stamp, const std::string& fileName) {
    return std::to_string(stamp.size) + "\t" + std::to_string(stamp.time) + "\t" + fileName;
}

TStampTable ReadStampTable() {
    TStampTable stamps;
    std::vector<std::string> lines;
    if (!ReadLibraryTextFile(ModuleStampFileName(), TTextEncoding::Ansi, lines, "ignored")) {
        return stamps;
    }
    for (const std::string& line : lines) {
        std::string fileName;
        TFileStamp stamp;
        if (ParseStampLine(line, fileName, stamp)) {
            stamps.emplace(fileName, stamp);
        }
    }
    return stamps;
}

// A cached entry only stands for its file while the file is unchanged. Caches
// written without stamps know only their own date: a file changed after it
// was written is read again.
bool IsStale(const std::string& fileName, const TFileStamp& current, const TStampTable& stamps,
             const TFileStamp& cacheStamp) {
    const auto known = stamps.find(fileName);
    if (known != stamps.end()) {
        return !(known->second == current);
    }
    return cacheStamp.valid && current.time > cacheStamp.time;
}

// ---- The cache ----

struct TCacheContext {
    TStampTable stamps;
    TFileStamp cacheStamp;
    TScanFolders folders;
    // Changed files outside the scanned folders: no folder scan would read them.
    std::vector<std::string> staleElsewhere;
};

// Adds one record; a name already in the catalogue raises, which the caller's
// guard turns into skipping the record. No module file is opened here.
void AddCacheRecord(const std::string* record, TCacheContext& context) {
    const std::string& moduleName = record[0];
    if (moduleName.empty() || !std::all_of(record, record + kCacheRecordLines, IsCleanTextLine)) {
        return;
    }
    const std::string fileName = FileNameFromCache(record[1]);
    const TFileStamp current = GetFileStamp(fileName);
    if (!current.valid) {
        return;
    }
    if (IsStale(fileName, current, context.stamps, context.cacheStamp)) {
        if (!LiesDirectlyIn(fileName, context.folders.user) &&
            !LiesDirectlyIn(fileName, context.folders.installation)) {
            context.staleElsewhere.push_back(fileName);
        }
        return;
    }
    auto info = std::make_unique<TModuleInfo>(moduleName, fileName, record[2], record[3]);
    info->stamp = current;
    ModuleCatalogue.Add(moduleName, info.get());
    info.release();
}

// Returns the changed files that lie outside the scanned folders.
std::vector<std::string> ReadModuleCache(const TScanFolders& folders) {
    const std::string cacheFile = ModuleCacheFileName();
    std::vector<std::string> lines;
    if (!ReadLibraryTextFile(cacheFile, TTextEncoding::Ansi, lines, "every module file is read instead")) {
        return {};
    }
    TCacheContext context{ReadStampTable(), GetFileStamp(cacheFile), folders, {}};
    for (std::size_t i = 0; i + kCacheRecordLines <= lines.size(); i += kCacheRecordLines) {
        try {
            AddCacheRecord(&lines[i], context);
        } catch (const std::exception&) {
            // Each record stands on its own: a bad one is skipped without a message.
        }
    }
    return context.staleElsewhere;
}

// ---- Module files ----

void KeepScannedTree(const std::string& moduleName, TElement* root) {
    if (LoadedModules.IndexOf(moduleName) >= 0) {
        // A tree of that name is already in use; the library keeps that one.
        delete root;
        return;
    }
    LoadedModules.Add(moduleName, root);
}

void AddCatalogueEntry(const std::string& moduleName, const std::string& fileName, const TElement* root,
                       const TFileStamp& stamp) {
    auto info = std::make_unique<TModuleInfo>(moduleName, fileName, root->GetAttributeValue("manufacturer"),
                                              root->GetAttributeValue("system"));
    info->stamp = stamp;
    ModuleCatalogue.Add(moduleName, info.get());
    info.release();
}

void LogDuplicateModule(const std::string& moduleName, const std::string& used, const std::string& lastLine) {
    AppLog.Add("Module \"" + moduleName + "\" defined more than once.");
    AppLog.Add("\tusing\t\t" + used);
    AppLog.Add(lastLine);
}

// The module name is already in the catalogue. A file of the user's folder
// displaces one of the installation's folder; otherwise the first one stays.
void ResolveDuplicateModule(const std::string& moduleName, const std::string& fileName, TElement* root,
                            const TFileStamp& stamp, const TScanFolders& folders) {
    const int entry = ModuleCatalogue.IndexOf(moduleName);
    const std::string existing = ModuleCatalogue.Objects(entry)->filename;
    const bool newWins = existing.find(folders.installation) != std::string::npos &&
                         fileName.find(folders.user) != std::string::npos;
    if (!newWins) {
        delete root;
        LogDuplicateModule(moduleName, existing, "\tignoring " + fileName);
        return;
    }
    const int loaded = LoadedModules.IndexOf(moduleName);
    if (loaded >= 0) {
        RetireLoadedModule(loaded);
    }
    ModuleCatalogue.Delete(entry);
    AddCatalogueEntry(moduleName, fileName, root, stamp);
    KeepScannedTree(moduleName, root);
    LogDuplicateModule(moduleName, fileName, "\ttakes precedence over " + existing);
}

void AddModuleFromFile(const std::string& fileName, const TScanFolders& folders) {
    const TFileStamp stamp = GetFileStamp(fileName);
    TElement* root = ReadModuleFile(fileName);
    if (root == nullptr) {
        return;
    }
    const std::string moduleName = root->GetAttributeValue("name");
    if (moduleName.empty()) {
        // Plans refer to modules by name: a module without one is unusable.
        AppLog.Add("Module file " + fileName + " has no module name, skipped.");
        delete root;
        return;
    }
    if (ModuleCatalogue.IndexOf(moduleName) < 0) {
        AddCatalogueEntry(moduleName, fileName, root, stamp);
        KeepScannedTree(moduleName, root);
        return;
    }
    ResolveDuplicateModule(moduleName, fileName, root, stamp, folders);
}

void ScanFolder(const std::string& folder, const TScanFolders& folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return;
    }
    std::unordered_set<std::string> known;
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        known.insert(ModuleCatalogue.Objects(i)->filename);
    }
    for (const std::string& name : ListMatchingFiles(folder, "", ".arf")) {
        const std::string fileName = folder + name;
        if (known.count(fileName) == 0) {
            AddModuleFromFile(fileName, folders);
        }
    }
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string ModuleCacheFileName() {
    return GetDataFolder(dfSettings, false) + kCacheFileName;
}

std::string ModuleStampFileName() {
    return GetDataFolder(dfSettings, false) + kStampFileName;
}

void ScanModules() {
    const TScanFolders folders;
    for (const std::string& fileName : ReadModuleCache(folders)) {
        AddModuleFromFile(fileName, folders);
    }
    ScanFolder(folders.user, folders);
    ScanFolder(folders.installation, folders);
    if (ModuleCatalogue.Count() == 0) {
        AppLog.Add("No Modules found, searching in :" + folders.installation);
    }
}

void ScanModuleFolder(const std::string& folder) {
    ScanFolder(IncludeTrailingPathDelimiter(folder), TScanFolders());
}

void WriteModuleCache() {
    std::vector<std::string> lines;
    std::vector<std::string> stampLines;
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        const TModuleInfo& info = *ModuleCatalogue.Objects(i);
        // A line break inside a field would shift every later record; such an
        // entry is left out and found again by the next folder scan.
        if (HasLineBreak(info.name) || HasLineBreak(info.filename) || HasLineBreak(info.manufacturer) ||
            HasLineBreak(info.gauge)) {
            continue;
        }
        lines.insert(lines.end(),
                     {info.name, FileNameForCache(info.filename), info.manufacturer, info.gauge});
        const TFileStamp stamp = info.stamp.valid ? info.stamp : GetFileStamp(info.filename);
        if (stamp.valid) {
            stampLines.push_back(StampLine(stamp, info.filename));
        }
    }
    const std::string cacheFile = ModuleCacheFileName();
    std::string error;
    if (!WriteLibraryTextFile(cacheFile, lines, error)) {
        throw EModuleLibraryError("Cannot write " + cacheFile + ": " + error);
    }
    // Written after the cache: stamps that do not belong to it can only make
    // the next start read a file again, never trust a changed one.
    const std::string stampFile = ModuleStampFileName();
    if (!WriteLibraryTextFile(stampFile, stampLines, error)) {
        AppLog.Add("Cannot write " + stampFile + ": " + error);
        std::error_code ec;
        fs::remove(stampFile, ec);
    }
}
