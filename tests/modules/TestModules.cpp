/*
 * Tests the module library: scanning both module folders into the catalogue, the cache files
 * written at shutdown and used at the next start, modules defined twice, look-up and replacement
 * of loaded trees, preferred modules, gauges, remark translations, the train list, the delivered
 * update program, and damaged files. The ModuleLibrary fixture gives each test a new temporary
 * root with installation and documents folders, set through environment variables and a
 * program-folder override. It also swaps in its own settings store, and hooks both the module file
 * reader and the log so tests can count file opens and search messages. Start and Restart
 * reproduce the planner's start-up and shutdown sequence. Element classes are registered once for
 * the whole run by a global test environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScopedEnv.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// ---- Files ----

std::string ReadBytes(const fs::path& p) {
    // Opened in binary so CR LF pairs and 8-bit bytes compare exactly; a missing file reads as an
    // empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // Creates the parent folder so tests can write where the fixture made none, such as the
    // "elsewhere" folder. The temporary stream is flushed and closed at the end of the statement.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Moves the file's date by the given number of seconds.
void ShiftFileTime(const fs::path& p, int seconds) {
    // Lets a test give a file a clearly different date without waiting; -3600 moves it an hour
    // back.
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
}

struct TPieceDef {
    std::string name;
    // The default "188" is also used as connector b's x position. Tests that build pieces without
    // an info1 value expect "188" back.
    std::string info1 = "188";
};

// Module files are Windows-1252 text: non-ASCII letters go in as such bytes.
std::string ModuleText(const std::string& name, const std::string& manufacturer, const std::string& gauge,
                       const std::vector<TPieceDef>& pieces = {{"G1"}, {"G2"}}) {
    // Lines end in a bare CR. Each piece gets connector "a" at the origin and connector "b" at
    // info1,0,0.
    std::string text = "<Module name=\"" + name + "\" manufacturer=\"" + manufacturer + "\" system=\"" +
                       gauge + "\" author=\"test\">\r";
    for (const TPieceDef& p : pieces) {
        text += "\t<Rail name=\"" + p.name + "\" info1=\"" + p.info1 +
                "\">\r\t\t<Connector name=\"a\"/>\r\t\t<Connector name=\"b\" pos=\"" + p.info1 +
                ",0,0\"/>\r\t</Rail>\r";
    }
    return text + "</Module>\r";
}

std::string TrainFileText(const std::vector<std::pair<std::string, std::string>>& trains) {
    std::string text = "<Trains>\r";
    for (const auto& [name, speed] : trains) {
        text += "\t<Train name=\"" + name + "\" speed=\"" + speed + "\"/>\r";
    }
    return text + "</Trains>\r";
}

// The process id keeps parallel test processes apart, and the static counter gives each fixture in
// one process a new folder.
fs::path UniqueTempRoot() {
    static int counter = 0;
    return fs::temp_directory_path() /
           ("loxel-modules-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

class TElementClassesEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { RegisterElementClasses(); }
};
// gtest owns the environment and runs its SetUp before any test. The pointer is kept only so the
// registration happens during static initialisation.
[[maybe_unused]] const auto* const kElementClasses =
    ::testing::AddGlobalTestEnvironment(new TElementClassesEnvironment);

// Every test gets its own installation folder and documents folder, its own
// settings store, counts the module files the library opens and collects the
// log.
class ModuleLibrary : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, and root is declared before home and
    // documents, so both variables can be built from it. Declaring root after them would use an
    // empty path. Each TScopedEnv holds its variable for the fixture's lifetime.
    ModuleLibrary()
        : root(UniqueTempRoot()),
          home("HOME", (root / "home").string()),
          documents("XDG_DOCUMENTS_DIR", (root / "documents").string()) {}

    // The user folders lie under the documents folder given through XDG_DOCUMENTS_DIR. Both trees
    // get Modules, Settings and Objects folders so the library can scan and write in either.
    void SetUp() override {
        for (const char* sub : {"Modules", "Settings", "Objects"}) {
            fs::create_directories(root / "install" / sub);
            fs::create_directories(UserRoot() / sub);
        }
        SetProgramFolderOverride((root / "install").string());
        // The global settings store points at this fixture's own store, and TearDown restores the
        // previous pointer before this member is destroyed.
        previousSettings = LocalRegistry;
        LocalRegistry = &settings;
        ClearModuleLibrary();
        // Each open is recorded before the real loader runs, so opened also counts files that fail
        // to load.
        SetModuleFileReader([this](const std::string& fileName, TElement*& tree) {
            opened.push_back(fileName);
            return LoadElementFile(fileName, tree);
        });
        // Takes the newest message by index rather than the callback's argument, so the collected
        // text matches what the log stores.
        AppLog.onAdd = [this](const std::string&) { log.push_back(AppLog.Message(AppLog.Count() - 1)); };
    }

    // Unhooking the log comes first, so messages raised while clearing do not reach this fixture.
    // The error_code form of remove_all keeps a leftover file from throwing during teardown.
    void TearDown() override {
        AppLog.onAdd = nullptr;
        ClearModuleLibrary();
        SetModuleFileReader(nullptr);
        SetProgramFolderOverride("");
        LocalRegistry = previousSettings;
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The trailing slash in the folder helpers below lets callers append a file name directly.
    fs::path UserRoot() const { return root / "documents" / "Tarvik" / "Loxel4"; }
    std::string Install(const std::string& sub = {}) const { return (root / "install").string() + "/" + sub; }
    std::string InstallModules() const { return Install("Modules/"); }
    std::string UserModules() const { return (UserRoot() / "Modules").string() + "/"; }
    std::string UserSettings() const { return (UserRoot() / "Settings").string() + "/"; }

    // A start of the planner as far as the library takes part in it.
    void Start() {
        // The library is initialised before the catalogue is loaded; tests that call only
        // InitModuleLibrary get an empty catalogue.
        InitModuleLibrary();
        LoadModuleCatalogue();
    }
    void Restart() {
        // Finalising writes the cache. Clearing opened and log afterwards means assertions see
        // only what the second start does.
        FinalizeModuleLibrary();
        opened.clear();
        log.clear();
        Start();
    }

    std::vector<std::string> CatalogueNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < ModuleCatalogue.Count(); ++i) names.push_back(ModuleCatalogue.Strings(i));
        return names;
    }
    const TModuleInfo* Entry(const std::string& name) const {
        // IndexOf ignores case, so Entry("gleis i") finds "Gleis I". Returns nullptr when the name
        // is absent.
        const int i = ModuleCatalogue.IndexOf(name);
        return i < 0 ? nullptr : ModuleCatalogue.Objects(i);
    }
    bool Logged(const std::string& part) const {
        for (const std::string& line : log) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // The lines logged from the first one equal to first on, at most n.
    std::vector<std::string> LogFrom(const std::string& first, std::size_t n) const {
        // Only the first exact match counts. With no match the result is empty, so a comparison
        // against an expected sequence fails.
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i] == first) {
                return std::vector<std::string>(log.begin() + static_cast<long>(i),
                                                log.begin() + static_cast<long>(std::min(log.size(), i + n)));
            }
        }
        return {};
    }
    std::string PieceInfo1(const std::string& moduleName, const std::string& pieceName) {
        TElement* piece = nullptr;
        return FindModuleElement(moduleName, pieceName, piece) ? piece->GetAttributeValue("info1") : "<none>";
    }

    fs::path root;
    TScopedEnv home;
    TScopedEnv documents;
    TLocalRegistry settings;
    // Saved in SetUp and put back in TearDown.
    TLocalRegistry* previousSettings = nullptr;
    std::vector<std::string> opened;
    std::vector<std::string> log;
};

// ---- Scanning and look-up ----

TEST_F(ModuleLibrary, ScanListsTheModulesOfBothFoldersAndServesTheirPieces) {
    // notes.txt is not an .arf file and must not enter the catalogue. The catalogue is sorted by
    // name, which puts the installation module first here.
    WriteBytes(UserModules() + "user.arf", ModuleText("Gleis U", "Tarvik", "1:87 HO", {{"U1", "111"}}));
    WriteBytes(InstallModules() + "inst.arf", ModuleText("Gleis I", "Rocco", "1:160 N", {{"I1", "222"}}));
    WriteBytes(InstallModules() + "notes.txt", "not a module");
    Start();

    ASSERT_EQ(CatalogueNames(), (std::vector<std::string>{"Gleis I", "Gleis U"}));
    const TModuleInfo* info = Entry("gleis i");  // names compare without regard to case
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->filename, InstallModules() + "inst.arf");
    EXPECT_EQ(info->manufacturer, "Rocco");
    EXPECT_EQ(info->gauge, "1:160 N");
    EXPECT_EQ(PieceInfo1("Gleis U", "U1"), "111");
    EXPECT_EQ(PieceInfo1("Gleis I", "I1"), "222");

    struct TMissCase {
        const char* moduleName;
        const char* pieceName;
    };
    for (const TMissCase& c : {TMissCase{"Gleis X", "U1"}, TMissCase{"Gleis U", "I1"},
                               TMissCase{"Gleis U", ""}, TMissCase{"", "U1"}}) {
        TElement dummy;
        // Starts non-null so the test shows that a failed look-up sets the output to nullptr
        // itself.
        TElement* piece = &dummy;  // must be reset
        EXPECT_FALSE(FindModuleElement(c.moduleName, c.pieceName, piece))
            << c.moduleName << "/" << c.pieceName;
        EXPECT_EQ(piece, nullptr);
    }
}

TEST_F(ModuleLibrary, NoModulesAtAllIsLoggedWithTheInstallationFolder) {
    Start();
    EXPECT_EQ(ModuleCatalogue.Count(), 0);
    // The message ends with the installation's Modules folder, including its trailing slash.
    EXPECT_TRUE(Logged("No Modules found, searching in :" + InstallModules()));
}

TEST_F(ModuleLibrary, ShutdownWritesTheCacheInCatalogueOrderWithInstallationPathsRelative) {
    WriteBytes(InstallModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO"));
    WriteBytes(UserModules() + "beta.arf", ModuleText("beta", "N", "1:160 N"));
    WriteBytes(UserModules() + "gamma.arf", ModuleText("Gamma", "\xD6", "1:120 TT"));
    Start();
    FinalizeModuleLibrary();

    // Each module is four CR LF lines: name, file, manufacturer, gauge. Records follow the
    // catalogue's case-insensitive order (Alpha, beta, Gamma). Installation files are stored
    // relative to the installation folder, while user files keep their full path. The 8-bit
    // manufacturer byte is written unchanged.
    EXPECT_EQ(ReadBytes(UserSettings() + "MCache.ini"),
              "Alpha\r\nModules/alpha.arf\r\nM\r\n1:87 HO\r\n"
              "beta\r\n" +
                  UserModules() +
                  "beta.arf\r\nN\r\n1:160 N\r\n"
                  "Gamma\r\n" +
                  UserModules() + "gamma.arf\r\n\xD6\r\n1:120 TT\r\n");
    // Shutdown empties the catalogue and drops the train list.
    EXPECT_EQ(ModuleCatalogue.Count(), 0);
    EXPECT_EQ(TrainList, nullptr);
}

TEST_F(ModuleLibrary, StartUpDoesNotOpenModuleFilesTheCacheKnows) {
    WriteBytes(InstallModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO", {{"A1", "5"}}));
    WriteBytes(UserModules() + "beta.arf", ModuleText("Beta", "N", "1:160 N"));
    Start();
    // The first start reads both files because there is no cache yet.
    EXPECT_EQ(opened.size(), 2u);
    Restart();

    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(CatalogueNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Entry("Alpha")->filename, InstallModules() + "alpha.arf");
    EXPECT_EQ(Entry("Alpha")->manufacturer, "M");

    // Loaded on first use, once.
    EXPECT_EQ(PieceInfo1("Alpha", "A1"), "5");
    EXPECT_EQ(PieceInfo1("Alpha", "A1"), "5");
    EXPECT_EQ(opened, (std::vector<std::string>{InstallModules() + "alpha.arf"}));
}

// The cache stands for a file only while its size and date are unchanged.
TEST_F(ModuleLibrary, ACachedFileThatChangedIsReadAgainAtStartUp) {
    struct TChangeCase {
        const char* label;
        std::function<void(const fs::path&)> change;
        bool readAgain;
        const char* manufacturer;
    };
    const TChangeCase cases[] = {
        {"unchanged", [](const fs::path&) {}, false, "Old maker"},
        {"other size, same date",
         [](const fs::path& p) {
             // Restoring the old date leaves the size as the only difference from the cached file.
             const auto time = fs::last_write_time(p);
             WriteBytes(p, ModuleText("Alpha", "New maker!", "1:87 HO"));
             fs::last_write_time(p, time);
         },
         true, "New maker!"},
        {"same size, other date",
         [](const fs::path& p) {
             WriteBytes(p, ModuleText("Alpha", "Old mak2", "1:87 HO"));
             // Moving the date an hour back makes the date differ from the cached one.
             ShiftFileTime(p, -3600);
         },
         true, "Old mak2"},
    };
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing the library and deleting the cache makes each case start without the previous
        // case's cache.
        ClearModuleLibrary();
        fs::remove(UserSettings() + "MCache.ini");
        const fs::path file = UserModules() + "alpha.arf";
        WriteBytes(file, ModuleText("Alpha", "Old maker", "1:87 HO"));
        Start();
        c.change(file);
        Restart();

        // A changed file must be opened exactly once during the restart; an unchanged one not at
        // all.
        EXPECT_EQ(opened.size(), c.readAgain ? 1u : 0u);
        ASSERT_NE(Entry("Alpha"), nullptr);
        EXPECT_EQ(Entry("Alpha")->manufacturer, c.manufacturer);
    }
}

// A cache from a version that kept no stamps: only its own date tells which
// files changed after it was written. An older file is trusted, so a renamed
// module keeps its cached name until the cache is deleted.
TEST_F(ModuleLibrary, ACacheWithoutStampsTrustsFilesOlderThanItself) {
    struct TAgeCase {
        const char* label;
        int secondsAfterCache;
        const char* listedName;
    };
    // Deleting the stamps file after shutdown leaves the cache file's own date as the only guide.
    // The module file is then dated an hour before or after it. The older file keeps its cached
    // name "Alpha" although it now says "Alpha renamed"; the newer one is read again.
    for (const TAgeCase& c : {TAgeCase{"older", -3600, "Alpha"}, TAgeCase{"newer", 3600, "Alpha renamed"}}) {
        SCOPED_TRACE(c.label);
        ClearModuleLibrary();
        const fs::path file = UserModules() + "alpha.arf";
        WriteBytes(file, ModuleText("Alpha", "M", "1:87 HO"));
        Start();
        FinalizeModuleLibrary();
        fs::remove(UserSettings() + "MCache.stamps");
        WriteBytes(file, ModuleText("Alpha renamed", "M", "1:87 HO"));
        fs::last_write_time(file, fs::last_write_time(UserSettings() + "MCache.ini") +
                                      std::chrono::seconds(c.secondsAfterCache));
        opened.clear();
        Start();

        EXPECT_EQ(CatalogueNames(), std::vector<std::string>{c.listedName});
        // The cache is deleted so the next case begins with a fresh one.
        fs::remove(UserSettings() + "MCache.ini");
    }
}

TEST_F(ModuleLibrary, ADeletedModuleFileLeavesTheCatalogueAndTheCache) {
    WriteBytes(UserModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO"));
    WriteBytes(UserModules() + "beta.arf", ModuleText("Beta", "M", "1:87 HO"));
    Start();
    fs::remove(UserModules() + "beta.arf");
    Restart();

    // A file removed between starts leaves the catalogue and can no longer be loaded, and the next
    // cache no longer mentions it.
    EXPECT_EQ(CatalogueNames(), std::vector<std::string>{"Alpha"});
    TElement* tree = nullptr;
    EXPECT_FALSE(GetModule("Beta", tree));
    FinalizeModuleLibrary();
    EXPECT_EQ(ReadBytes(UserSettings() + "MCache.ini").find("Beta"), std::string::npos);
}

// ---- One module name, several files ----

struct TDuplicateCase {
    const char* label;
    // Files present at a first start whose catalogue is cached (folder, file).
    std::vector<std::pair<bool, std::string>> cachedFiles;
    // Files added before the start under test.
    std::vector<std::pair<bool, std::string>> newFiles;
    bool winnerInUserFolder;
    std::string winnerFile;
    // Chooses between the two expected wordings of the log's third line.
    bool winnerTakesPrecedence;  // "takes precedence over" rather than "ignoring"
    bool loserInUserFolder;
    std::string loserFile;
};

// gtest prints the label instead of the raw struct, so a failure names its case.
void PrintTo(const TDuplicateCase& c, std::ostream* os) {
    *os << c.label;
}

class DuplicateModules : public ModuleLibrary, public ::testing::WithParamInterface<TDuplicateCase> {
  protected:
    std::string PathOf(bool userFolder, const std::string& file) const {
        return (userFolder ? UserModules() : InstallModules()) + file;
    }
    // Every file defines "Gleis"; its piece tells which file was served.
    void WriteModuleFile(bool userFolder, const std::string& file) {
        // The piece's info1 value is the file name, so PieceInfo1 tells which file served the
        // module.
        WriteBytes(PathOf(userFolder, file), ModuleText("Gleis", "M", "1:87 HO", {{"P", file}}));
    }
};

TEST_P(DuplicateModules, OneFileWinsAndTheOtherIsLogged) {
    const TDuplicateCase& c = GetParam();
    // When cached files are given, a full start and shutdown writes a cache naming them before the
    // other files appear.
    for (const auto& [userFolder, file] : c.cachedFiles) WriteModuleFile(userFolder, file);
    if (!c.cachedFiles.empty()) {
        Start();
        FinalizeModuleLibrary();
    }
    for (const auto& [userFolder, file] : c.newFiles) WriteModuleFile(userFolder, file);
    // Clearing the log here means only the start under test can produce the three expected lines.
    log.clear();
    Start();

    const std::string winner = PathOf(c.winnerInUserFolder, c.winnerFile);
    const std::string loser = PathOf(c.loserInUserFolder, c.loserFile);
    ASSERT_NE(Entry("Gleis"), nullptr);
    EXPECT_EQ(Entry("Gleis")->filename, winner);
    EXPECT_EQ(PieceInfo1("Gleis", "P"), c.winnerFile);
    const std::vector<std::string> expected = {
        "Module \"Gleis\" defined more than once.", "\tusing\t\t" + winner,
        c.winnerTakesPrecedence ? "\ttakes precedence over " + loser : "\tignoring " + loser};
    EXPECT_EQ(LogFrom(expected[0], 3), expected);
}

// A user file beats an installation file. When the installation file is known from the cache, the
// log says the user file "takes precedence over" it instead of "ignoring" it. Within one folder
// a.arf wins although b.arf was written first, so writing order does not decide.
INSTANTIATE_TEST_SUITE_P(ModuleLibrary, DuplicateModules,
                         ::testing::Values(TDuplicateCase{"UserFileFoundFirst",
                                                          {},
                                                          {{true, "u.arf"}, {false, "i.arf"}},
                                                          true,
                                                          "u.arf",
                                                          false,
                                                          false,
                                                          "i.arf"},
                                           TDuplicateCase{"InstallationFileKnownFromTheCache",
                                                          {{false, "i.arf"}},
                                                          {{true, "u.arf"}},
                                                          true,
                                                          "u.arf",
                                                          true,
                                                          false,
                                                          "i.arf"},
                                           TDuplicateCase{"TwoFilesOfOneFolder",
                                                          {},
                                                          {{false, "b.arf"}, {false, "a.arf"}},
                                                          false,
                                                          "a.arf",
                                                          false,
                                                          false,
                                                          "b.arf"}),
                         [](const ::testing::TestParamInfo<TDuplicateCase>& param) {
                             return std::string(param.param.label);
                         });

// ---- Look-up outside the catalogue, replacing, lists ----

TEST_F(ModuleLibrary, AModuleOutsideTheCatalogueIsFoundInTheModulePathFolder) {
    // Only the library is initialised, so the catalogue is empty and look-up goes by file name:
    // "Late" finds Late.arf although the module inside is named "Whatever".
    InitModuleLibrary();
    const std::string other = (root / "elsewhere").string() + "/";
    WriteBytes(InstallModules() + "Late.arf", ModuleText("Whatever", "M", "1:87 HO", {{"L", "1"}}));
    WriteBytes(other + "Late.arf", ModuleText("Whatever", "M", "1:87 HO", {{"L", "2"}}));
    WriteBytes(Install() + "Outside.arf", ModuleText("Outside", "M", "1:87 HO", {{"O", "3"}}));

    // Without the setting the installation's folder serves, not the user's.
    EXPECT_EQ(PieceInfo1("Late", "L"), "1");
    EXPECT_EQ(LocalRegistry->IndexOfName("Main.ModulePath"), -1);
    // Clearing drops the loaded "Late" tree; otherwise the next look-up would return it instead of
    // reading the new folder.
    ClearModuleLibrary();

    LocalRegistry->SetStringValue("Main.ModulePath", (root / "elsewhere").string());
    EXPECT_EQ(PieceInfo1("Late", "L"), "2");
    // A name that would leave the folder is no file name.
    TElement* tree = nullptr;
    // "../install/Outside" would reach a real module above the folder; the look-up must fail and
    // leave the tree null.
    EXPECT_FALSE(GetModule("../install/Outside", tree));
    EXPECT_EQ(tree, nullptr);
}

TEST_F(ModuleLibrary, ReplaceModuleSwapsTheLoadedTreeButNotTheEntry) {
    WriteBytes(UserModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO", {{"A1", "1"}}));
    Start();
    TElement* edited = nullptr;
    ASSERT_TRUE(LoadElementBytes(ModuleText("Alpha", "Other", "1:87 HO", {{"A1", "9"}}), edited));
    // Names match without regard to case. The second call passes the tree that is already loaded.
    ReplaceModule("alpha", edited);
    ReplaceModule("Alpha", edited);  // the same tree again must not free it

    TElement* tree = nullptr;
    ASSERT_TRUE(GetModule("Alpha", tree));
    EXPECT_EQ(tree, edited);
    EXPECT_EQ(PieceInfo1("Alpha", "A1"), "9");
    // The catalogue entry keeps "M" although the new tree says "Other"; only the loaded tree is
    // swapped.
    EXPECT_EQ(Entry("Alpha")->manufacturer, "M");
    EXPECT_EQ(LoadedModules.Count(), 1);
}

// Placed pieces of open plans point into the loaded tree; replacing it (module
// administration saves a module) must not pull it away under them.
TEST_F(ModuleLibrary, PiecesOfAReplacedTreeStayValidUntilTheLibraryIsCleared) {
    WriteBytes(UserModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO", {{"A1", "1"}}));
    Start();
    TElement* placed = nullptr;
    ASSERT_TRUE(FindModuleElement("Alpha", "A1", placed));
    TElement* edited = nullptr;
    ASSERT_TRUE(LoadElementBytes(ModuleText("Alpha", "M", "1:87 HO", {{"A1", "9"}}), edited));
    ReplaceModule("Alpha", edited);
    // The pointer taken before the swap still reads the old value "1", while new look-ups see "9".
    EXPECT_EQ(placed->GetAttributeValue("info1"), "1");
    EXPECT_EQ(PieceInfo1("Alpha", "A1"), "9");
}

TEST_F(ModuleLibrary, InfoListsFilterAndDistinctValuesIgnoreCaseWhenSorting) {
    WriteBytes(UserModules() + "1.arf", ModuleText("zeta", "M\xE4rklin", "1:87 HO"));
    WriteBytes(UserModules() + "2.arf", ModuleText("Alpha", "M\xC4RKLIN", "1:160 N"));
    WriteBytes(UserModules() + "3.arf", ModuleText("beta", "Arnold", "1:160 N"));
    WriteBytes(UserModules() + "4.arf", ModuleText("Omega", "", ""));
    Start();

    // The list is sorted without regard to case, so "Alpha" comes before "beta". Its objects are
    // the catalogue's own entries.
    TModuleInfoList infos = GetModuleInfos();
    ASSERT_EQ(infos.Count(), 4);
    EXPECT_EQ(infos.Strings(0), "Alpha");
    EXPECT_EQ(infos.Strings(1), "beta");
    EXPECT_EQ(infos.Objects(0), Entry("Alpha"));
    // The list refuses a name differing only in case by throwing.
    EXPECT_THROW(infos.Add("ALPHA", nullptr), EStringListError);

    // The file bytes were written in the 8-bit code page, yet they match this UTF-8 literal, so
    // manufacturers are converted when read. Only the identically cased spelling stays; the
    // upper-case variant is filtered out.
    FilterByManufacturer("Märklin", infos);  // exact: "MÄRKLIN" goes
    ASSERT_EQ(infos.Count(), 1);
    EXPECT_EQ(infos.Strings(0), "zeta");

    // Filtering works on this copy; the catalogue still holds all four entries afterwards.
    TModuleInfoList byGauge = GetModuleInfos();
    FilterByGauge("1:160 N", byGauge);
    EXPECT_EQ(byGauge.Count(), 2);

    // Distinct without regard to case: which spelling stays is the first added.
    const std::vector<std::string> manufacturers = GetManufacturers();
    ASSERT_EQ(manufacturers.size(), 2u);
    EXPECT_EQ(manufacturers[0], "Arnold");
    EXPECT_TRUE(SameTextNoCase(manufacturers[1], "märklin"));
    EXPECT_EQ(GetGauges(), (std::vector<std::string>{"1:160 N", "1:87 HO"}));
    EXPECT_EQ(ModuleCatalogue.Count(), 4);
}

TEST(SortedStringList, OrdersWithoutRegardToCaseAndAppliesItsDuplicatePolicy) {
    // With the Ignore policy, ordering ignores case and puts the non-ASCII names after the ASCII
    // ones. The second "ärger" is dropped, leaving four entries.
    TSortedStringList<TObject> ignoring(TDuplicates::Ignore, false);
    for (const char* s : {"beta", "Ärger", "alpha", "Zulu", "ärger"}) ignoring.Add(s, nullptr);
    ASSERT_EQ(ignoring.Count(), 4);
    EXPECT_EQ(ignoring.Strings(0), "alpha");
    EXPECT_EQ(ignoring.Strings(1), "beta");
    EXPECT_EQ(ignoring.Strings(2), "Zulu");
    EXPECT_EQ(ignoring.Strings(3), "Ärger");
    EXPECT_EQ(ignoring.IndexOf("ÄRGER"), 3);
    EXPECT_EQ(ignoring.IndexOf("ärgerlich"), -1);
    // Adding a duplicate returns the index of the entry already present, here 2.
    EXPECT_EQ(ignoring.Add("ZULU", nullptr), 2);

    TSortedStringList<TObject> strict(TDuplicates::Error, true);
    strict.Add("Gleis", new TObject());
    // With the Error policy the duplicate throws and the list keeps its single entry.
    EXPECT_THROW(strict.Add("GLEIS", nullptr), EStringListError);
    EXPECT_EQ(strict.Count(), 1);
    // × has no lower-case partner; folding it would make it equal to ÷.
    EXPECT_FALSE(SameTextNoCase("a×b", "a÷b"));
}

// ---- Preferred modules, gauges, remarks ----

TEST_F(ModuleLibrary, PreferredModulesAreReadAtStartAndWrittenAtShutdown) {
    // The damaged line is counted and logged, while the empty line is skipped without being
    // counted, so the log reports 1.
    WriteBytes(UserSettings() + "preferred.ini", "Gleis B\r\n\x01\x02 junk\r\n\r\nGleis A\r\n");
    Start();
    EXPECT_EQ(PreferredModules, (std::vector<std::string>{"Gleis B", "Gleis A"}));
    EXPECT_TRUE(Logged("1 damaged lines ignored"));

    PreferredModules = {"Gleis C", "Gleis Ä"};
    FinalizeModuleLibrary();
    // Lines are written in the 8-bit code page with CR LF, and shutdown empties the list.
    EXPECT_EQ(ReadBytes(UserSettings() + "preferred.ini"), "Gleis C\r\nGleis \xC4\r\n");
    EXPECT_TRUE(PreferredModules.empty());
}

TEST_F(ModuleLibrary, AnUnreadablePreferredFileIsNeitherUsedNorOverwritten) {
    const fs::path file = UserSettings() + "preferred.ini";
    WriteBytes(file, "Gleis A\r\n");
    // Growing the file past kMaxTextFileBytes makes it unreadable as a whole. The unchanged size
    // after shutdown shows the file was not rewritten.
    fs::resize_file(file, kMaxTextFileBytes + 1);
    Start();
    EXPECT_TRUE(PreferredModules.empty());
    EXPECT_TRUE(Logged("preferred.ini is too large, ignored."));
    FinalizeModuleLibrary();
    EXPECT_EQ(fs::file_size(file), kMaxTextFileBytes + 1);
}

TEST_F(ModuleLibrary, StandardGaugesComeFromTheFileOrTheElevenDefaults) {
    // Eleven entries with "*" first; these are used when the file is missing or unusable.
    const std::vector<std::string> defaults = {"*",       "1:87 HO", "1:43.5 O", "1:22 II",
                                               "1:32 I",  "1:32 1",  "1:64 S",   "1:120 TT",
                                               "1:160 N", "1:220 Z", "1:32 G"};
    struct TGaugeCase {
        const char* label;
        std::optional<std::string> fileBytes;
        std::vector<std::string> expected;
    };
    const TGaugeCase cases[] = {
        {"no file", std::nullopt, defaults},
        {"file", std::string("*\r\n1:87 H0\r\n1:45 0\r\n"), {"*", "1:87 H0", "1:45 0"}},
        {"binary file",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\r\x01\x02",
                     13),
         defaults},
        {"some damage", std::string("1:87 HO\r\n\x03\x04\r\n"), {"1:87 HO"}},
    };
    for (const TGaugeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case removes the file first, so "no file" really runs without one.
        fs::remove(Install("Settings/Gauges.dat"));
        if (c.fileBytes)
            WriteBytes(Install("Settings/Gauges.dat"), *c.fileBytes);
        EXPECT_EQ(GetStandardGauges(), c.expected);
    }
}

TEST_F(ModuleLibrary, RemarksAreTranslatedByTheirFirstLineWithoutRegardToCase) {
    // The file starts with the UTF-8 byte-order mark. It defines "Kreuzung" twice, empty the first
    // time, and has one line with no '='.
    WriteBytes(InstallModules() + "remarks.fr",
               "\xEF\xBB\xBFWeiche links=aiguillage à gauche\r\nKreuzung=\r\nKreuzung=croisement\r\n"
               "Übergang=transition\r\nohne Gleichheitszeichen\r\n");
    struct TRemarkCase {
        const char* remark;
        const char* expected;
    };
    // Keys match without regard to case, including non-ASCII letters. The first line for a key
    // wins even when its translation is empty, and then the remark itself is returned. Unknown
    // remarks and the line without '=' return the remark unchanged.
    const TRemarkCase cases[] = {
        {"weiche LINKS", "aiguillage à gauche"},
        {"übergang", "transition"},  // Ü and ü are one letter
        {"Kreuzung", "Kreuzung"},    // the first line's translation is empty
        {"Prellbock", "Prellbock"},
        {"ohne Gleichheitszeichen", "ohne Gleichheitszeichen"},
        {"", ""},
    };
    for (const TRemarkCase& c : cases) {
        TElement* piece = CreateElement("Rail");
        piece->SetAttribute("remark", c.remark);
        // Starting from "stale" shows that GetRemark always overwrites the output.
        std::string text = "stale";
        GetRemark("fr", piece, text);
        EXPECT_EQ(text, c.expected) << c.remark;
        delete piece;
    }
    std::string none = "stale";
    // A null piece yields an empty text.
    GetRemark("fr", nullptr, none);
    EXPECT_EQ(none, "");
}

TEST_F(ModuleLibrary, RemarksAreReloadedWhenTheLanguageChanges) {
    const std::string file = InstallModules() + "remarks.fr";
    WriteBytes(file, "Weiche=aiguillage\r\n");
    TElement* piece = CreateElement("Rail");
    piece->SetAttribute("remark", "Weiche");
    std::string text;
    GetRemark("fr", piece, text);
    EXPECT_EQ(text, "aiguillage");

    // Older files in the 8-bit code page still read with their accents.
    WriteBytes(file, "Weiche=aiguillage \xE0 gauche\r\n");
    // Asking again in the same language returns the earlier translation, so the rewritten file is
    // not read yet.
    GetRemark("fr", piece, text);
    EXPECT_EQ(text, "aiguillage");
    // After a call in another language, the rewritten file's text is returned. It is not valid
    // UTF-8, is read as Windows-1252, and this is logged.
    GetRemark("en", piece, text);
    EXPECT_EQ(text, "aiguillage à gauche");
    EXPECT_TRUE(Logged("is not UTF-8 text, read as Windows-1252."));

    fs::remove(file);
    // With the file gone, the remark comes back untranslated.
    GetRemark("fr", piece, text);
    EXPECT_EQ(text, "Weiche");
    delete piece;
}

// ---- Trains ----

std::vector<std::string> TrainNames() {
    std::vector<std::string> names;
    for (int i = 0; i < TrainList->GetNofSubElements(); ++i)
        names.push_back(TrainList->GetSubElement(i)->name);
    return names;
}

TEST_F(ModuleLibrary, TrainListTakesTheFirstFileAndFolderButTheLastDefinitionWithinAFile) {
    // Only files named drive.*.arf are read, matched without regard to case, so other.arf is
    // ignored and DRIVE.x.ARF is read. Trains keep first-seen order across files (T1, T2, T4, then
    // T3 from the installation).
    WriteBytes(UserRoot() / "Objects" / "drive.a.arf",
               TrainFileText({{"T1", "1"}, {"T2", "2"}, {"T1", "3"}}));
    WriteBytes(UserRoot() / "Objects" / "drive.b.arf", TrainFileText({{"T2", "4"}, {"T4", "5"}}));
    WriteBytes(UserRoot() / "Objects" / "other.arf", TrainFileText({{"X", "0"}}));
    WriteBytes(Install("Objects/DRIVE.x.ARF"), TrainFileText({{"T3", "6"}, {"T1", "7"}}));
    InitModuleLibrary();

    ASSERT_NE(TrainList, nullptr);
    EXPECT_EQ(TrainList->className, "TrainList");
    EXPECT_EQ(TrainNames(), (std::vector<std::string>{"T1", "T2", "T4", "T3"}));
    TElement* t1 = nullptr;
    ASSERT_TRUE(TrainList->FindElement("T1", t1));
    // Within one file the later definition replaces the earlier one, so T1 has speed 3. The log
    // still reports the repeat.
    EXPECT_EQ(t1->GetAttributeValue("speed"), "3");
    EXPECT_EQ(t1->parent, TrainList);
    const std::string duplicate = "Duplicate train name... ignoring second instance of ";
    // T1 is reported twice, once for its repeat inside drive.a and once for the installation file.
    // T2 is reported once, for drive.b.
    EXPECT_EQ(std::count(log.begin(), log.end(), duplicate + "T1"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), duplicate + "T2"), 1);
}

// ---- The update program ----

TEST_F(ModuleLibrary, ADeliveredUpdateProgramReplacesTheInstalledOne) {
    WriteBytes(Install("updater"), "old program");
    WriteBytes(InstallModules() + "updater", "new program");
    // The delivered copy has no execute permission; the installed copy must get owner execute.
    fs::permissions(InstallModules() + "updater", fs::perms::owner_read | fs::perms::owner_write);
    InitModuleLibrary();

    EXPECT_EQ(ReadBytes(Install("updater")), "new program");
    EXPECT_NE(fs::status(Install("updater")).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(InstallModules() + "updater"));
    // No delivered copy or temporary ".new" file may remain.
    EXPECT_FALSE(fs::exists(Install("updater.new")));
    EXPECT_TRUE(Logged("Update program was replaced"));

    log.clear();
    // A second start has nothing to replace and logs nothing.
    InitModuleLibrary();
    EXPECT_FALSE(Logged("Update program was replaced"));
}

TEST_F(ModuleLibrary, AnUpdateProgramThatCannotBeReplacedRaisesAfterTheLibraryIsComplete) {
    // A folder with contents at the program's path makes the replacement fail.
    fs::create_directories(Install("updater/in-the-way"));
    WriteBytes(InstallModules() + "updater", "new program");
    WriteBytes(UserRoot() / "Objects" / "drive.a.arf", TrainFileText({{"T1", "1"}}));
    try {
        InitModuleLibrary();
        FAIL() << "no error raised";
    } catch (const EModuleLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find(Install("updater")), std::string::npos) << e.what();
    }
    // The error is raised only after the train list is built, and the delivered program is kept.
    ASSERT_NE(TrainList, nullptr);
    EXPECT_EQ(TrainNames(), std::vector<std::string>{"T1"});
    EXPECT_TRUE(fs::exists(InstallModules() + "updater"));
}

// ---- Damaged input ----

struct TBadModuleCase {
    const char* label;
    std::string bytes;
    // False means the file is refused before the reader hook sees it, so it never appears in
    // opened.
    bool readerRuns;  // false: refused before the file is opened
};

void PrintTo(const TBadModuleCase& c, std::ostream* os) {
    *os << c.label;
}

class BadModuleFile : public ModuleLibrary, public ::testing::WithParamInterface<TBadModuleCase> {};

TEST_P(BadModuleFile, IsLoggedAndSkippedWhileTheOthersServe) {
    const TBadModuleCase& c = GetParam();
    WriteBytes(UserModules() + "good.arf", ModuleText("Good", "M", "1:87 HO", {{"G1", "7"}}));
    const std::string bad = UserModules() + "bad.arf";
    WriteBytes(bad, c.bytes);
    // Only the "Huge" case is grown past kMaxModuleFileBytes after its bytes are written.
    if (std::string(c.label) == "Huge")
        fs::resize_file(bad, kMaxModuleFileBytes + 1);
    Start();

    EXPECT_EQ(CatalogueNames(), std::vector<std::string>{"Good"});
    EXPECT_EQ(PieceInfo1("Good", "G1"), "7");
    // Each bad file is opened at most once, and the huge one not at all. The log names its path,
    // and the next cache leaves it out.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), bad), c.readerRuns ? 1 : 0);
    EXPECT_TRUE(Logged(bad)) << "nothing logged about the file";
    FinalizeModuleLibrary();
    EXPECT_EQ(ReadBytes(UserSettings() + "MCache.ini").find("bad.arf"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ModuleLibrary, BadModuleFile,
    ::testing::Values(
        TBadModuleCase{"Unclosed", "<Module name=\"Bad\">\r\t<Rail name=\"a\">\r", true},
        TBadModuleCase{"Truncated", ModuleText("Bad", "M", "1:87 HO").substr(0, 60), true},
        TBadModuleCase{"Binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE<\0>", 20), true},
        TBadModuleCase{"Empty", "", true},
        TBadModuleCase{"WithoutName", "<Module manufacturer=\"M\">\r\t<Rail name=\"a\"/>\r</Module>\r", true},
        TBadModuleCase{"Huge", "<Module name=\"Bad\">", false}),
    [](const ::testing::TestParamInfo<TBadModuleCase>& param) { return std::string(param.param.label); });

TEST_F(ModuleLibrary, APieceNameDefinedTwiceIsLoggedAndTheFirstDefinitionServes) {
    const std::string file = UserModules() + "dup.arf";
    WriteBytes(file, ModuleText("Dup", "M", "1:87 HO", {{"A", "1"}, {"B", "2"}, {"A", "3"}}));
    Start();
    // The first "A" (info1 "1") serves; the later one is logged and dropped.
    EXPECT_TRUE(Logged("Piece \"A\" defined more than once in " + file + ", using the first definition."));
    EXPECT_EQ(PieceInfo1("Dup", "A"), "1");
    EXPECT_EQ(PieceInfo1("Dup", "B"), "2");
}

TEST_F(ModuleLibrary, ARouteToAMissingConnectorIsLoggedAndThePieceStillServes) {
    const std::string file = UserModules() + "route.arf";
    WriteBytes(
        file,
        "<Module name=\"Route\" manufacturer=\"M\" system=\"1:87 HO\">\r"
        "\t<Rail name=\"W\">\r\t\t<Connector name=\"a\"/>\r\t\t<Connector name=\"b\" pos=\"10,0,0\"/>\r"
        "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"10\"/>\r\t\t</Path>\r"
        "\t\t<Path name=\"p1\" a=\"a\" b=\"z\">\r\t\t\t<LSeg len=\"10\"/>\r\t\t</Path>\r"
        "\t\t<Path name=\"p2\" a=\"a\">\r\t\t\t<LSeg len=\"5\"/>\r\t\t</Path>\r"
        "\t</Rail>\r</Module>\r");
    Start();
    TElement* piece = nullptr;
    ASSERT_TRUE(FindModuleElement("Route", "W", piece));
    // Route p1 names connector "z", which the piece lacks, so it is logged. Route p0 joins two
    // existing connectors, and p2 has only end a, so neither is logged.
    EXPECT_TRUE(
        Logged("Piece \"W\" in " + file +
               ": route \"p1\" names connector \"z\", which does not exist; that end is not joined."));
    EXPECT_FALSE(Logged("route \"p0\""));
    EXPECT_FALSE(Logged("route \"p2\""));  // a buffer stop's route ends inside the piece
}

TEST_F(ModuleLibrary, AModuleThatFailsToLoadIsNotReadAgainUntilItChanges) {
    const std::string file = InstallModules() + "broken.arf";
    WriteBytes(file, "<Module name=\"Broken\">\r");
    // Start is not called, so each look-up goes by file name in the installation's Modules folder.
    // Three failures record a single open.
    for (int i = 0; i < 3; ++i) {
        TElement* tree = nullptr;
        EXPECT_FALSE(GetModule("broken", tree));
    }
    EXPECT_EQ(opened.size(), 1u);
    WriteBytes(file, ModuleText("Broken", "M", "1:87 HO"));
    // Shifting the date ten seconds gives the rewritten file a new date even when the write falls
    // in the same second, so it is read again.
    ShiftFileTime(file, 10);
    EXPECT_EQ(PieceInfo1("broken", "G1"), "188");
}

struct TBadCacheCase {
    const char* label;
    // Receives the intact bytes of the chosen file and returns what is written over it.
    std::function<std::string(const std::string& goodCache)> damage;
    const char* file;  // the file that gets the damaged bytes
};

void PrintTo(const TBadCacheCase& c, std::ostream* os) {
    *os << c.label;
}

class BadCacheFile : public ModuleLibrary, public ::testing::WithParamInterface<TBadCacheCase> {};

// Whatever the cache holds, the catalogue ends up listing exactly the module
// files there are, with their own attributes.
TEST_P(BadCacheFile, LeavesTheCatalogueCorrect) {
    const TBadCacheCase& c = GetParam();
    WriteBytes(UserModules() + "alpha.arf", ModuleText("Alpha", "MA", "1:87 HO"));
    WriteBytes(InstallModules() + "beta.arf", ModuleText("Beta", "MB", "1:160 N"));
    WriteBytes(InstallModules() + "gamma.arf", ModuleText("Gamma", "MC", "1:120 TT"));
    Start();
    FinalizeModuleLibrary();
    // A full start and shutdown writes intact cache files; then the chosen file is replaced with
    // damaged bytes before the second start.
    const fs::path damaged = UserSettings() + c.file;
    WriteBytes(damaged, c.damage(ReadBytes(damaged)));
    if (std::string(c.label) == "HugeCache")
        fs::resize_file(damaged, kMaxTextFileBytes + 10);
    Start();

    EXPECT_EQ(CatalogueNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    for (const auto& [name, maker] : {std::pair{"Alpha", "MA"}, {"Beta", "MB"}, {"Gamma", "MC"}}) {
        ASSERT_NE(Entry(name), nullptr) << name;
        EXPECT_EQ(Entry(name)->manufacturer, maker);
    }
    EXPECT_EQ(PieceInfo1("Beta", "G2"), "188");
}

// The damage covers a binary cache, a cut-off last record, a lost first line that shifts every
// record by one line, every record twice, a cache past the size limit, and a binary stamps file.
// In every case the catalogue must match the three files.
INSTANTIATE_TEST_SUITE_P(
    ModuleLibrary, BadCacheFile,
    ::testing::Values(
        TBadCacheCase{
            "BinaryCache",
            [](const std::string&) { return std::string("\0\x01\x02\r\n\xFF\xFE\r\n\x7F\r\n\r\n", 13); },
            "MCache.ini"},
        TBadCacheCase{"TruncatedRecord",
                      [](const std::string& good) { return good.substr(0, good.size() - 12); }, "MCache.ini"},
        TBadCacheCase{"LineLost", [](const std::string& good) { return good.substr(good.find("\r\n") + 2); },
                      "MCache.ini"},
        TBadCacheCase{"RecordTwice", [](const std::string& good) { return good + good; }, "MCache.ini"},
        TBadCacheCase{"HugeCache", [](const std::string& good) { return good; }, "MCache.ini"},
        TBadCacheCase{"BinaryStamps",
                      [](const std::string&) { return std::string("\0\t\0\t\0\r\n-1\tx\t\r\n", 14); },
                      "MCache.stamps"}),
    [](const ::testing::TestParamInfo<TBadCacheCase>& param) { return std::string(param.param.label); });

TEST_F(ModuleLibrary, AFailedCacheWriteRaisesAfterShutdownFinished) {
    WriteBytes(UserModules() + "alpha.arf", ModuleText("Alpha", "M", "1:87 HO"));
    Start();
    PreferredModules = {"Alpha"};
    // A folder in place of the cache file makes writing it fail.
    fs::create_directories(UserSettings() + "MCache.ini/in-the-way");
    // The error comes only after shutdown has finished: preferred.ini is written and both the
    // catalogue and the loaded modules are empty.
    EXPECT_THROW(FinalizeModuleLibrary(), EModuleLibraryError);
    EXPECT_EQ(ReadBytes(UserSettings() + "preferred.ini"), "Alpha\r\n");
    EXPECT_EQ(ModuleCatalogue.Count(), 0);
    EXPECT_EQ(LoadedModules.Count(), 0);
}

}  // namespace
