#include "UModules.h"

#include <memory>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "UBasicElements.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"
#include "UTextures.h"

namespace fs = std::filesystem;

TSortedStringList<TModuleInfo> ModuleCatalogue(TDuplicates::Error, true);
TSortedStringList<TElement> LoadedModules(TDuplicates::Ignore, true);

namespace {

// Trees taken out of LoadedModules while the program runs. Placed pieces of
// open plans still point into them, so they live until the library is
// cleared; new look-ups find the replacement.
std::vector<std::unique_ptr<TElement>>& RetiredModules() {
    static std::vector<std::unique_ptr<TElement>> retired;
    return retired;
}

}  // namespace

void RetireLoadedModule(int index) {
    RetiredModules().emplace_back(LoadedModules.Extract(index));
}
std::vector<std::string> PreferredModules;
std::vector<std::string> RemarkTranslations;
TElement* TrainList = nullptr;

namespace {

constexpr const char* kPreferredFileName = "preferred.ini";
constexpr const char* kGaugesFileName = "Gauges.dat";
constexpr const char* kRemarksFileName = "remarks.fr";
constexpr const char* kModulePathSetting = "Main.ModulePath";

const std::vector<std::string>& DefaultGauges() {
    static const std::vector<std::string> gauges = {"*",       "1:87 HO", "1:43.5 O", "1:22 II",
                                                    "1:32 I",  "1:32 1",  "1:64 S",   "1:120 TT",
                                                    "1:160 N", "1:220 Z", "1:32 G"};
    return gauges;
}

// State of the library that nobody outside reads.
struct TLibraryState {
    // Module files that failed to load, with their stamp then: a plan full of
    // references to a damaged catalogue must not parse it once per reference.
    // A file that changed since is tried again.
    std::map<std::string, TFileStamp> failedReads;
    // "preferred.ini" existed but could not be read: it is not overwritten by
    // an empty list at shutdown.
    bool preferredUnreadable = false;
    // Language code of the last remark load; empty optional before the first.
    std::optional<std::string> remarksLanguage;
    // Folded remark -> translation of the first line with that remark.
    std::unordered_map<std::string, std::string> remarkIndex;
};

TLibraryState& State() {
    static TLibraryState state;
    return state;
}

std::string PreferredFileName() {
    return GetDataFolder(dfSettings, false) + kPreferredFileName;
}

// ---- Look-up ----

// The folder of "Main.ModulePath" as it stands; reading it through the store
// would store a default, and the default here (the installation's folder) is
// not the one the rest of the program uses for that setting.
std::string FallbackModuleFolder() {
    std::string folder;
    const int i = LocalRegistry != nullptr ? LocalRegistry->IndexOfName(kModulePathSetting) : -1;
    if (i >= 0) {
        const std::string& line = LocalRegistry->values[static_cast<std::size_t>(i)];
        folder = TrimBlanks(line.substr(line.find('=') + 1));
    }
    if (folder.empty()) {
        folder = GetDataFolder(dfModules, true);
    }
    return IncludeTrailingPathDelimiter(folder);
}

// Module names come from plans; one that could climb out of the module folder
// is never turned into a file name.
bool IsPlainModuleName(const std::string& moduleName) {
    return !moduleName.empty() && moduleName != "." && moduleName != ".." &&
           moduleName.find_first_of("/\\") == std::string::npos && IsCleanTextLine(moduleName) &&
           moduleName.find('\t') == std::string::npos;
}

bool LoadAndKeepModule(const std::string& moduleName, const std::string& fileName, TElement*& root) {
    const TFileStamp stamp = GetFileStamp(fileName);
    if (!stamp.valid) {
        return false;
    }
    auto& failedReads = State().failedReads;
    const auto failed = failedReads.find(fileName);
    if (failed != failedReads.end() && failed->second == stamp) {
        return false;
    }
    TElement* tree = ReadModuleFile(fileName);
    if (tree == nullptr) {
        failedReads[fileName] = stamp;
        return false;
    }
    failedReads.erase(fileName);
    LoadedModules.Add(moduleName, tree);
    root = tree;
    return true;
}

// ---- Preferred modules ----

void ReadPreferredModules() {
    const std::string fileName = PreferredFileName();
    std::vector<std::string> lines;
    std::error_code ec;
    if (ReadLibraryTextFile(fileName, TTextEncoding::Ansi, lines, "ignored")) {
        DropDamagedLines(lines, false, fileName);
        PreferredModules = std::move(lines);
        State().preferredUnreadable = false;
    } else {
        State().preferredUnreadable = fs::exists(fileName, ec);
    }
}

void SavePreferredModules() {
    if (State().preferredUnreadable && PreferredModules.empty()) {
        return;
    }
    const std::string fileName = PreferredFileName();
    std::string error;
    if (!WriteLibraryTextFile(fileName, PreferredModules, error)) {
        AppLog.Add("Cannot write " + fileName + ": " + error);
    }
}

// ---- Remarks ----

void LoadRemarkTranslations() {
    TLibraryState& state = State();
    RemarkTranslations.clear();
    state.remarkIndex.clear();
    const std::string fileName = GetDataFolder(dfModules, true) + kRemarksFileName;
    std::vector<std::string> lines;
    if (!ReadLibraryTextFile(fileName, TTextEncoding::Utf8, lines, "remarks are not translated")) {
        return;
    }
    DropDamagedLines(lines, true, fileName);
    RemarkTranslations = std::move(lines);
    for (const std::string& line : RemarkTranslations) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            // The first line of a remark counts, as in a name=value list.
            state.remarkIndex.emplace(FoldTextCase(std::string_view(line).substr(0, eq)),
                                      line.substr(eq + 1));
        }
    }
}

// References resolve their pieces, and info texts find their remarks, through
// these; the element classes sit below the library and cannot call it.
void InstallReferenceLookups() {
    SetModuleElementFinder([](const std::string& moduleName, const std::string& pieceName) {
        TElement* piece = nullptr;
        return FindModuleElement(moduleName, pieceName, piece) ? piece : nullptr;
    });
    SetRemarkFinder([](const std::string& language, const TElement* piece) {
        std::string remark;
        GetRemark(language, piece, remark);
        return remark;
    });
}

void RemoveReferenceLookups() {
    SetModuleElementFinder(nullptr);
    SetRemarkFinder(nullptr);
}

}  // namespace

void WritePreferredModules() {
    SavePreferredModules();
}

TModuleInfo::TModuleInfo(std::string n, std::string fn, std::string m, std::string g)
    : name(std::move(n)), filename(std::move(fn)), manufacturer(std::move(m)), gauge(std::move(g)) {}

// ---- Start-up and shutdown ----

void InitModuleLibrary() {
    ClearModuleLibrary();
    std::exception_ptr updaterFailure;
    try {
        ReplaceDeliveredUpdater();
    } catch (const EModuleLibraryError&) {
        // The library must be complete all the same; the error is reported
        // once the tables stand.
        updaterFailure = std::current_exception();
    }
    LoadTrainList();
    RemarkTranslations.clear();
    InstallReferenceLookups();
    if (updaterFailure) {
        std::rethrow_exception(updaterFailure);
    }
}

void LoadModuleCatalogue() {
    ScanModules();
    ReadPreferredModules();
}

void FinalizeModuleLibrary() {
    LoadedModules.Clear();
    std::exception_ptr cacheFailure;
    try {
        WriteModuleCache();
    } catch (const EModuleLibraryError&) {
        // Shutdown goes on; the preferred modules must not be lost with it.
        cacheFailure = std::current_exception();
    }
    SavePreferredModules();
    ClearModuleLibrary();
    // Texture images are shared by the catalogues' scenery for the whole run.
    FreeTextureCache();
    if (cacheFailure) {
        std::rethrow_exception(cacheFailure);
    }
}

void ClearModuleLibrary() {
    RemoveReferenceLookups();
    LoadedModules.Clear();
    RetiredModules().clear();
    ModuleCatalogue.Clear();
    PreferredModules.clear();
    delete TrainList;
    TrainList = nullptr;
    RemarkTranslations.clear();
    TLibraryState& state = State();
    state.failedReads.clear();
    state.preferredUnreadable = false;
    state.remarksLanguage.reset();
    state.remarkIndex.clear();
}

// ---- Look-up ----

bool GetModule(const std::string& moduleName, TElement*& root) {
    root = nullptr;
    const int loaded = LoadedModules.IndexOf(moduleName);
    if (loaded >= 0) {
        root = LoadedModules.Objects(loaded);
        return true;
    }
    const int entry = ModuleCatalogue.IndexOf(moduleName);
    if (entry >= 0 && LoadAndKeepModule(moduleName, ModuleCatalogue.Objects(entry)->filename, root)) {
        return true;
    }
    return IsPlainModuleName(moduleName) &&
           LoadAndKeepModule(moduleName, FallbackModuleFolder() + moduleName + ".arf", root);
}

bool FindModuleElement(const std::string& moduleName, const std::string& elementName, TElement*& element) {
    element = nullptr;
    TElement* root = nullptr;
    return GetModule(moduleName, root) && root->FindElement(elementName, element);
}

void ReplaceModule(const std::string& moduleName, TElement* root) {
    const int loaded = LoadedModules.IndexOf(moduleName);
    if (loaded >= 0) {
        if (LoadedModules.Objects(loaded) == root) {
            return;
        }
        RetireLoadedModule(loaded);
    }
    LoadedModules.Add(moduleName, root);
}

TModuleInfoList GetModuleInfos() {
    TModuleInfoList list(TDuplicates::Error, false);
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        list.Add(ModuleCatalogue.Strings(i), ModuleCatalogue.Objects(i));
    }
    return list;
}

namespace {

template <typename Differs>
void RemoveEntriesWhere(TModuleInfoList& list, Differs differs) {
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (differs(*list.Objects(i))) {
            list.Delete(i);
        }
    }
}

template <typename Field>
std::vector<std::string> DistinctCatalogueValues(Field field) {
    TSortedStringList<TObject> distinct(TDuplicates::Ignore, false);
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        const std::string& value = field(*ModuleCatalogue.Objects(i));
        if (!value.empty()) {
            distinct.Add(value, nullptr);
        }
    }
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(distinct.Count()));
    for (int i = 0; i < distinct.Count(); ++i) {
        values.push_back(distinct.Strings(i));
    }
    return values;
}

}  // namespace

void FilterByManufacturer(const std::string& manufacturer, TModuleInfoList& list) {
    RemoveEntriesWhere(list, [&](const TModuleInfo& info) { return info.manufacturer != manufacturer; });
}

void FilterByGauge(const std::string& gauge, TModuleInfoList& list) {
    RemoveEntriesWhere(list, [&](const TModuleInfo& info) { return info.gauge != gauge; });
}

std::vector<std::string> GetManufacturers() {
    return DistinctCatalogueValues(
        [](const TModuleInfo& info) -> const std::string& { return info.manufacturer; });
}

std::vector<std::string> GetGauges() {
    return DistinctCatalogueValues([](const TModuleInfo& info) -> const std::string& { return info.gauge; });
}

std::vector<std::string> GetStandardGauges() {
    const std::string fileName = GetDataFolder(dfSettings, true) + kGaugesFileName;
    std::vector<std::string> lines;
    if (!ReadLibraryTextFile(fileName, TTextEncoding::Ansi, lines, "standard gauges used")) {
        return DefaultGauges();
    }
    // A file of nothing but damage offers no scale at all; the standard
    // labels serve better than an empty list.
    if (DropDamagedLines(lines, true, fileName) > 0 && lines.empty()) {
        return DefaultGauges();
    }
    return lines;
}

void GetRemark(const std::string& languageCode, const TElement* element, std::string& remark) {
    TLibraryState& state = State();
    if (!state.remarksLanguage || *state.remarksLanguage != languageCode) {
        LoadRemarkTranslations();
        state.remarksLanguage = languageCode;
    }
    remark = element != nullptr ? element->GetAttributeValue("remark") : std::string();
    if (remark.empty()) {
        return;
    }
    const auto translation = state.remarkIndex.find(FoldTextCase(remark));
    if (translation != state.remarkIndex.end() && !translation->second.empty()) {
        remark = translation->second;
    }
}

// ---- The update program ----

void ReplaceDeliveredUpdater() {
    const std::string delivered = GetDataFolder(dfModules, true) + kUpdaterFileName;
    std::error_code ec;
    if (!fs::is_regular_file(delivered, ec)) {
        return;
    }
    const std::string target = GetExecutableFolder() + kUpdaterFileName;
    // Copied beside the target and renamed over it: the old program stays
    // whole until the new one is complete.
    const std::string temporary = target + ".new";
    fs::copy_file(delivered, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        // Programs unpacked from an archive may come without execute rights.
        fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
    }
    if (!ec) {
        fs::rename(temporary, target, ec);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw EModuleLibraryError("Cannot replace " + target + ": " + ec.message());
    }
    fs::remove(delivered, ec);
    AppLog.Add("Update program was replaced", TLogKind::Note);
}
