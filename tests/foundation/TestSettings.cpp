/*
 * Tests the settings store TLocalRegistry and the folder logic built on it. The store keeps
 * "name=value" lines in values and matches names without regard to case. Each typed getter writes
 * the value it returns back into the store. SaveToFile writes CR LF lines in Windows-1252, or in
 * UTF-8 with a byte order mark when that encoding cannot hold the text, and LoadFromFile accepts
 * any line end. LoadSettings and SaveSettings combine this with the user and program folders.
 * Their fixture points HOME and the XDG folders at a scratch folder and restores the global
 * LocalRegistry afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "UFileWriter.h"
#include "UMessageBoxes.h"
#include "USettings.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

// The stored text of a setting, or nullopt when it has no entry.
std::optional<std::string> StoredText(const TLocalRegistry& r, const std::string& name) {
    // IndexOfName gives a negative index for a missing name.
    const int i = r.IndexOfName(name);
    if (i < 0) {
        return std::nullopt;
    }
    const std::string& line = r.values[static_cast<std::size_t>(i)];
    // Only the first '=' splits the line, so a value may itself contain '='.
    return line.substr(line.find('=') + 1);
}

// ---- Getters write back their effective value ----

enum class TGetter { String, Int, Boolean, Double };

struct TGetterCase {
    const char* label;
    TGetter getter;
    std::optional<std::string> stored;  // nullopt: no entry
    std::string def;                    // the default, in stored-text form
    std::string expected;               // the result, in stored-text form
    std::optional<std::string> storedAfter;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TGetterCase& c, std::ostream* os) {
    *os << c.label;
}

// Turns each getter's result back into stored-text form, so one table of strings covers all four
// types.
std::string CallGetter(TLocalRegistry& r, TGetter getter, const std::string& name, const std::string& def) {
    switch (getter) {
        case TGetter::String:
            return r.GetStringValueDef(name, def);
        case TGetter::Int:
            return std::to_string(r.GetIntValueDef(name, std::stoi(def)));
        case TGetter::Boolean:
            return r.GetBooleanValueDef(name, def == "true") ? "true" : "false";
        case TGetter::Double:
            // FloatToStrG yields the same text the store holds, for example "1.25" and "2000".
            return FloatToStrG(r.GetDoubleValueDef(name, StrToFloatDefault(def, 0)));
    }
    return {};
}

// Only lower-case "true" and "false" count as booleans, so "True" gives the default, which is then
// stored. Int text may carry blanks but nothing else, so "12px" and out-of-range numbers fall
// back. Strings are trimmed, a blank string gives the default, and an empty default is not written
// because an empty value means no entry.
const TGetterCase kGetterCases[] = {
    {"BoolCapitalisedDefaultTrue", TGetter::Boolean, "True", "true", "true", "true"},
    {"BoolCapitalisedDefaultFalse", TGetter::Boolean, "True", "false", "false", "false"},
    {"BoolLowerCaseKept", TGetter::Boolean, "false", "true", "false", "false"},
    {"BoolMissing", TGetter::Boolean, std::nullopt, "true", "true", "true"},
    {"IntNotANumber", TGetter::Int, "abc", "5", "5", "5"},
    {"IntWithBlanks", TGetter::Int, " 42 ", "5", "42", "42"},
    {"IntNegative", TGetter::Int, "-17", "5", "-17", "-17"},
    {"IntTrailingGarbage", TGetter::Int, "12px", "5", "5", "5"},
    {"IntOutOfRange", TGetter::Int, "99999999999", "1", "1", "1"},
    {"DoubleMissingAddsDefault", TGetter::Double, std::nullopt, "2000", "2000", "2000"},
    {"DoubleDecimalPoint", TGetter::Double, "1.25", "0", "1.25", "1.25"},
    {"DoubleDecimalCommaIsInvalid", TGetter::Double, "1,5", "3", "3", "3"},
    {"StringTrimmed", TGetter::String, "  Hallo Welt \t", "x", "Hallo Welt", "Hallo Welt"},
    {"StringBlankGivesDefault", TGetter::String, "   ", "Vorgabe", "Vorgabe", "Vorgabe"},
    {"StringEmptyDefaultLeavesNoEntry", TGetter::String, std::nullopt, "", "", std::nullopt},
};

class GetterWriteBack : public testing::TestWithParam<TGetterCase> {};

TEST_P(GetterWriteBack, ReturnsAndStoresTheEffectiveValue) {
    const TGetterCase& c = GetParam();
    TLocalRegistry r;
    // An unrelated entry placed first shows that write-back touches only the named entry.
    r.values = {"Other.Before=1"};
    if (c.stored) {
        r.values.push_back("Test.Value=" + *c.stored);
    }
    EXPECT_EQ(CallGetter(r, c.getter, "Test.Value", c.def), c.expected);
    // Apart from the empty-default case, storedAfter equals expected: the store ends up holding
    // what the getter returned.
    EXPECT_EQ(StoredText(r, "Test.Value"), c.storedAfter);
    EXPECT_EQ(StoredText(r, "Other.Before"), "1");
}

INSTANTIATE_TEST_SUITE_P(Settings, GetterWriteBack, testing::ValuesIn(kGetterCases),
                         [](const testing::TestParamInfo<TGetterCase>& param) { return param.param.label; });

TEST(LocalRegistry, NamesIgnoreCaseAndKeepTheOrderOfFirstInsertion) {
    TLocalRegistry r;
    r.SetStringValue("Main.A", "1");
    r.SetIntValue("Main.B", 2);
    r.SetBooleanValue("Main.C", true);
    // "MAIN.a" matches "Main.A", so the value is replaced in place and the entry keeps position 0
    // instead of moving to the end.
    r.SetStringValue("MAIN.a", "3");

    ASSERT_EQ(r.values.size(), 3u);
    EXPECT_EQ(r.IndexOfName("main.a"), 0);
    EXPECT_EQ(r.GetStringValueDef("Main.A", "x"), "3");
    EXPECT_EQ(r.values[1], "Main.B=2");
    EXPECT_EQ(r.values[2], "Main.C=true");
}

TEST(LocalRegistry, EmptyValueRemovesTheEntrySoTheDefaultReturns) {
    TLocalRegistry r;
    r.SetIntValue("Print.PenWidth", 3);
    // Setting an empty value deletes the entry, whatever the case of the name.
    r.SetStringValue("print.penwidth", "");
    EXPECT_EQ(r.IndexOfName("Print.PenWidth"), -1);
    EXPECT_EQ(r.GetIntValueDef("Print.PenWidth", 7), 7);
}

TEST(LocalRegistry, CacheGuardRejectsRegisteredNamesWhileEnabled) {
    TScratchFolder scratch;
    TLocalRegistry r;
    r.SetIntValue("Cached.Size", 1);
    // AddCached registers a name that the guard blocks from the moment LoadFromFile runs until
    // SaveToFile runs.
    r.AddCached("Cached.Size");
    // A missing file still marks the store as loaded.
    r.LoadFromFile((scratch.Path() / "missing.ini").string());  // enables the guard
    ASSERT_TRUE(r.loaded);

    try {
        r.GetIntValueDef("cached.size", 0);
        FAIL() << "reading a cached name must raise";
    } catch (const ESettingsError& e) {
        // The message spells the name as it was passed in the call.
        EXPECT_STREQ(e.what(), "cached value cached.size must be read from cache!");
    }
    try {
        r.SetIntValue("Cached.Size", 2);
        FAIL() << "writing a cached name must raise";
    } catch (const ESettingsError& e) {
        EXPECT_STREQ(e.what(), "cached value Cached.Size must be written to cache!");
    }
    // Names that are not registered pass the guard as usual.
    EXPECT_EQ(r.GetIntValueDef("Other.Size", 4), 4);

    EXPECT_TRUE(r.SaveToFile((scratch.Path() / "saved.ini").string()));  // disables the guard
    // After saving, the guard is off and the registered name reads normally again.
    EXPECT_EQ(r.GetIntValueDef("Cached.Size", 0), 1);
}

// ---- The settings file ----

TEST(LocalRegistry, SavesWindows1252WithCrLfAndReadsItBack) {
    TScratchFolder scratch;
    const std::string file = (scratch.Path() / "loxel.ini").string();
    TLocalRegistry r;
    r.SetStringValue("Main.PlanPath", "C:\\Pläne\\Größe");
    r.SetDoubleValue("PlanEditor.DefaultVM", 0.5);

    ASSERT_TRUE(r.SaveToFile(file));
    // Characters that Windows-1252 can encode become single bytes, and every line ends in CR LF.
    EXPECT_EQ(ReadBytes(file),
              "Main.PlanPath=C:\\Pl\xE4ne\\Gr\xF6\xDF"
              "e\r\nPlanEditor.DefaultVM=0.5\r\n");
    // No ".tmp" file may remain beside the saved file.
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    TLocalRegistry back;
    back.LoadFromFile(file);
    // Reading the file back restores the same lines, so the encoding round-trips.
    EXPECT_EQ(back.values, r.values);
}

TEST(LocalRegistry, TextWindows1252CannotHoldIsKeptAsUtf8) {
    TScratchFolder scratch;
    const std::string file = (scratch.Path() / "loxel.ini").string();
    TLocalRegistry r;
    r.SetStringValue("Main.ModulePath", "/home/анна/Документы/");
    ASSERT_TRUE(r.SaveToFile(file));
    // One character outside Windows-1252 makes the whole file UTF-8, marked by the UTF-8 byte
    // order mark at its start.
    EXPECT_EQ(ReadBytes(file).substr(0, 3), "\xEF\xBB\xBF");

    TLocalRegistry back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.GetStringValueDef("Main.ModulePath", ""), "/home/анна/Документы/");
}

struct TLineEndCase {
    const char* label;
    std::string bytes;
};

void PrintTo(const TLineEndCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsLineEnds : public testing::TestWithParam<TLineEndCase> {};

TEST_P(SettingsLineEnds, AreAllRead) {
    TScratchFolder scratch;
    const fs::path file = scratch.Path() / "loxel.ini";
    WriteBytes(file, GetParam().bytes);
    TLocalRegistry r;
    r.LoadFromFile(file.string());
    // CR LF, LF alone and CR alone each end a line, and a missing final line end is accepted.
    // Empty and blank-only lines are dropped.
    EXPECT_EQ(r.values, (std::vector<std::string>{"A=1", "B=2"}));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsLineEnds,
                         testing::Values(TLineEndCase{"CrLf", "A=1\r\nB=2\r\n"},
                                         TLineEndCase{"Lf", "A=1\nB=2"}, TLineEndCase{"Cr", "A=1\rB=2\r"},
                                         TLineEndCase{"BlankLinesDropped",
                                                      "\r\nA=1\r\n   \r\n\r\nB=2\r\n\r\n"}),
                         [](const testing::TestParamInfo<TLineEndCase>& param) { return param.param.label; });

TEST(LocalRegistry, LinesWithoutEqualsSignAreKeptButNeverMatch) {
    TScratchFolder scratch;
    const fs::path file = scratch.Path() / "loxel.ini";
    WriteBytes(file, "[Section]\r\nMain.X=1\r\n");
    TLocalRegistry r;
    r.LoadFromFile(file.string());
    // A line without '=' has no name, so lookup misses it and the default is appended as a new
    // entry.
    EXPECT_EQ(r.GetStringValueDef("[Section]", "d"), "d");
    ASSERT_TRUE(r.SaveToFile(file.string()));
    // The unmatched line is written back exactly as it was read, ahead of the new entry.
    EXPECT_EQ(ReadBytes(file), "[Section]\r\nMain.X=1\r\n[Section]=d\r\n");
}

TEST(LocalRegistry, BinaryGarbageLoadsWithoutHarm) {
    TScratchFolder scratch;
    const fs::path file = scratch.Path() / "loxel.ini";
    std::string garbage;
    // Builds a long run of arbitrary bytes that comes ahead of one valid line.
    for (int i = 0; i < 70000; ++i) {
        garbage += static_cast<char>((i * 7919) % 256);
    }
    WriteBytes(file, garbage + "\nMain.Ok=yes\n");
    TLocalRegistry r;
    r.LoadFromFile(file.string());
    // The line after the garbage must still be found, and the loaded garbage must not stop the
    // save.
    EXPECT_EQ(r.GetStringValueDef("Main.Ok", ""), "yes");
    EXPECT_TRUE(r.SaveToFile(file.string()));
}

TEST(LocalRegistry, OversizedFileIsRefusedAndLogged) {
    TScratchFolder scratch;
    const fs::path file = scratch.Path() / "loxel.ini";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Main.X=2\r\n";
        // Seeking past kMaxTextFileBytes and writing there makes the file exceed the limit without
        // filling every byte.
        out.seekp(static_cast<std::streamoff>(kMaxTextFileBytes));
        out << "\r\n";
    }
    TLocalRegistry r;
    r.SetIntValue("Main.X", 1);
    TLogCapture log;
    r.LoadFromFile(file.string());
    // The oversized file is refused as a whole, so the value set before loading stays 1 rather
    // than the file's 2.
    EXPECT_EQ(r.GetIntValueDef("Main.X", 0), 1);
    // The store still counts as loaded, and the log names the refused file.
    EXPECT_TRUE(r.loaded);
    EXPECT_TRUE(log.Contains(file.string()));
}

TEST(LocalRegistry, FailedWriteKeepsThePreviousFile) {
    TScratchFolder scratch;
    const fs::path file = scratch.Path() / "loxel.ini";
    WriteBytes(file, "Main.X=old\r\n");
    // The disk is full: the write of the new content fails half way.
    SetFileWriteCallsForTests(
        [](int, const void*, std::size_t) -> ssize_t {
            // Every replaced write call fails the way a full disk does.
            errno = ENOSPC;
            return -1;
        },
        nullptr);

    TLocalRegistry r;
    r.SetStringValue("Main.X", "new");
    EXPECT_FALSE(r.SaveToFile(file.string()));
    // The hooks are reset before the checks so that later writes behave normally.
    SetFileWriteCallsForTests(nullptr, nullptr);
    EXPECT_EQ(ReadBytes(file), "Main.X=old\r\n");
    // The failed save leaves only the original file, with nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);
}

// ---- Folders ----

// A private home, documents and program folder for each test; LocalRegistry is
// restored afterwards.
class SettingsFolders : public testing::Test {
  protected:
    // Members are built in declaration order, so scratch_ must stay declared before the three
    // environment overrides that ask it for folder names.
    SettingsFolders()
        : home_("HOME", scratch_.Folder("home")),
          documents_("XDG_DOCUMENTS_DIR", scratch_.Folder("docs")),
          config_("XDG_CONFIG_HOME", scratch_.Folder("home") + ".config"),
          savedRegistry_(LocalRegistry) {
        // The program folder is forced to the scratch "prog" folder, so delivered settings come
        // from there.
        SetProgramFolderOverride(ProgramFolder());
    }
    ~SettingsFolders() override {
        SetProgramFolderOverride("");
        // Restoring the saved pointer undoes tests that aimed the global LocalRegistry at a local
        // store.
        LocalRegistry = savedRegistry_;
    }

    std::string ProgramFolder() const { return scratch_.Folder("prog"); }
    // Folder names from scratch_.Folder end in '/', so paths are joined by plain concatenation.
    std::string UserRoot() const { return scratch_.Folder("docs") + "Tarvik/Loxel4/"; }
    std::string UserSettingsFile() const { return UserRoot() + "Settings/loxel.ini"; }

    TScratchFolder scratch_;
    TScopedEnv home_;
    TScopedEnv documents_;
    TScopedEnv config_;
    // Only the pointer is kept, not the store's contents.
    TLocalRegistry* savedRegistry_;
};

TEST_F(SettingsFolders, DocumentsFolderFollowsTheUserDirectories) {
    EXPECT_EQ(GetDocumentsFolder(), scratch_.Folder("docs"));

    // Without the variable and without user-dirs.dirs, the documents folder is HOME/Documents/.
    TScopedEnv noDocuments("XDG_DOCUMENTS_DIR", std::nullopt);
    EXPECT_EQ(GetDocumentsFolder(), scratch_.Folder("home") + "Documents/");

    // XDG_DOCUMENTS_DIR is read from user-dirs.dirs with $HOME expanded; comment lines and other
    // entries are skipped.
    WriteBytes(scratch_.Path() / "home/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(GetDocumentsFolder(), scratch_.Folder("home") + "Dokumente/");

    WriteBytes(scratch_.Path() / "home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
    // An absolute path there is used as it stands, with a '/' appended.
    EXPECT_EQ(GetDocumentsFolder(), "/srv/papers/");
}

TEST_F(SettingsFolders, ProgramFolderIsTheFolderOfTheRunningProgram) {
    SetProgramFolderOverride("");
    // The folder of the running test program is compared with fs::equivalent, not as text.
    EXPECT_TRUE(fs::equivalent(GetProgramFolder(), LOXEL_BIN_DIR));
    EXPECT_EQ(GetProgramFolder().back(), '/');
}

// A build tree keeps its data beside the programs; an installation keeps
// the programs in <prefix>/bin and the data in <prefix>/share/loxel4.
TEST_F(SettingsFolders, InstallationFolderIsBesideTheProgramOrInShare) {
    // Worked through: bin/ alone gives bin/. Adding share/loxel4/Modules moves the answer there,
    // with or without the trailing '/' on the input. Adding bin/Modules brings the answer back to
    // bin/.
    const std::string prefix = scratch_.Folder("usr");
    fs::create_directories(prefix + "bin");
    EXPECT_EQ(InstallationFolderOf(prefix + "bin/"), prefix + "bin/")
        << "nothing installed: the program's folder";

    fs::create_directories(prefix + "share/loxel4/Modules");
    EXPECT_EQ(InstallationFolderOf(prefix + "bin/"), prefix + "share/loxel4/");
    EXPECT_EQ(InstallationFolderOf(prefix + "bin"), prefix + "share/loxel4/");

    // A complete installation beside the program wins (a build tree, a
    // portable copy), even when a shared one exists.
    fs::create_directories(prefix + "bin/Modules");
    EXPECT_EQ(InstallationFolderOf(prefix + "bin/"), prefix + "bin/");
}

struct TDataFolderCase {
    // A data folder kind such as dfPlans.
    int kind;
    const char* subFolder;  // below the root, "" for the root itself
    const char* redirect;   // setting name, nullptr when the kind has none
};

TEST_F(SettingsFolders, DataFoldersWithoutRedirect) {
    const TDataFolderCase cases[] = {
        {dfRoot, "", nullptr},
        {dfSettings, "Settings/", nullptr},
        {dfModules, "Modules/", "Main.ModulePath"},
        {dfPictures, "Pictures/", "Main.PicturePath"},
        {dfObjects, "Objects/", "Main.RepositoryPath"},
        {dfPlans, "Pl\xC3\xA4ne/", "Main.PlanPath"},
    };
    TLocalRegistry r;
    // Aims the global store at a local one; the fixture puts the old pointer back afterwards.
    LocalRegistry = &r;
    for (const TDataFolderCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Asking for the program's own copy neither reads nor stores a redirect setting.
        EXPECT_EQ(GetDataFolder(c.kind, true), ProgramFolder() + c.subFolder);
        EXPECT_TRUE(r.values.empty()) << "the program folder is never redirected";
        EXPECT_EQ(GetDataFolder(c.kind, false), UserRoot() + c.subFolder);
        if (c.redirect != nullptr) {
            // The default is stored on first use.
            EXPECT_EQ(StoredText(r, c.redirect), UserRoot() + c.subFolder);
            // Cleared so the next kind starts from an empty store and the emptiness check below
            // holds.
            r.values.clear();
        }
        EXPECT_TRUE(r.values.empty());
    }
}

TEST_F(SettingsFolders, RedirectedFolderGetsATrailingDelimiter) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Plans", "D:\\Plans/"},         {"D:\\Plans\\", "D:\\Plans\\"},
        {"/data/plans", "/data/plans/"},     {"/data/plans/", "/data/plans/"},
        {"  /data/plans  ", "/data/plans/"},
    };
    TLocalRegistry r;
    LocalRegistry = &r;
    for (const auto& [stored, expected] : cases) {
        // Each stored redirect replaces the previous one under the same name.
        r.SetStringValue("Main.PlanPath", stored);
        // The stored text is trimmed, and a '/' is added unless it already ends in '/' or a
        // backslash.
        EXPECT_EQ(GetDataFolder(dfPlans, false), expected) << stored;
    }
}

TEST_F(SettingsFolders, DeliveredSettingsAreUsedAndWrittenToTheUserFolder) {
    const std::string delivered = ProgramFolder() + "Settings/loxel.ini";
    WriteBytes(delivered, "Main.Delivered=ja\r\n");

    // With no user file present, LoadSettings reads the delivered file in the program folder and
    // creates the user folder tree.
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(LocalRegistry->GetStringValueDef("Main.Delivered", ""), "ja");
    EXPECT_EQ(UserColorsFile, UserRoot() + "Settings/usercolors.dat");
    for (const char* sub : {"", "Settings", "Modules", "Pictures", "Objects", "Pl\xC3\xA4ne"}) {
        EXPECT_TRUE(fs::is_directory(UserRoot() + sub)) << sub;
    }
    // LoadSettings creates folders but writes no settings file.
    EXPECT_FALSE(fs::exists(UserSettingsFile())) << "nothing is written before shutdown";

    // SaveSettings writes the user file and leaves the delivered one untouched.
    ASSERT_TRUE(SaveSettings());
    EXPECT_NE(ReadBytes(UserSettingsFile()).find("Main.Delivered=ja\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(delivered), "Main.Delivered=ja\r\n");
}

TEST_F(SettingsFolders, UserSettingsWinOverDeliveredOnes) {
    WriteBytes(ProgramFolder() + "Settings/loxel.ini", "Main.Who=program\r\n");
    WriteBytes(UserSettingsFile(), "Main.Who=user\r\n");
    ASSERT_TRUE(LoadSettings());
    // The user file is read instead of the delivered one.
    EXPECT_EQ(LocalRegistry->GetStringValueDef("Main.Who", ""), "user");
    // Ends the session that LoadSettings began, as happens at shutdown.
    SaveSettings();
}

TEST_F(SettingsFolders, WithoutAnySettingsFileDefaultsAreSavedAtShutdown) {
    ASSERT_TRUE(LoadSettings());
    EXPECT_TRUE(LocalRegistry->loaded);
    // Write-back stores this default, so it is what gets saved.
    EXPECT_EQ(LocalRegistry->GetIntValueDef("Print.PenWidth", 3), 3);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadBytes(UserSettingsFile()), "Print.PenWidth=3\r\n");

    // After shutdown the store still answers, but nothing more is written.
    ASSERT_NE(LocalRegistry, nullptr);
    // After SaveSettings the saved value is no longer held, so the new default comes back.
    EXPECT_EQ(LocalRegistry->GetIntValueDef("Print.PenWidth", 9), 9);
    // A second SaveSettings returns false and leaves the file as it was written.
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(ReadBytes(UserSettingsFile()), "Print.PenWidth=3\r\n");
}

class TRecordingHandler : public TMessageBoxHandler {
  public:
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        requests.push_back(request);
        return TMessageBoxAnswer::Ok;
    }
    std::vector<TMessageBoxRequest> requests;
};

TEST_F(SettingsFolders, SettingsFolderThatCannotBeCreatedShowsTheErrorAndFails) {
    // A file where the documents folder should be: no folder can be made below it.
    const std::string blocked = (scratch_.Path() / "blocked").string();
    // A regular file where a folder is needed makes every directory creation below it fail.
    WriteBytes(blocked, "");
    TScopedEnv documents("XDG_DOCUMENTS_DIR", blocked);
    TRecordingHandler handler;
    SetMessageBoxHandler(&handler);

    const bool loaded = LoadSettings();
    // The local handler is removed before it goes out of scope.
    SetMessageBoxHandler(nullptr);

    EXPECT_FALSE(loaded);
    // Exactly one box is shown: the error naming the settings folder that could not be created.
    ASSERT_EQ(handler.requests.size(), 1u);
    const std::string folder = blocked + "/Tarvik/Loxel4/Settings/";
    EXPECT_EQ(
        handler.requests[0].text,
        "Cannot create directory / Kann Verzeichnis nicht erstellen:\r\n\r\n\t" + folder +
            "\r\n\r\nPlease make sure you have write permissions in that folder and restart Loxel.\r\n"
            "Bitte stellen Sie sicher, dass Sie in diesem Verzeichnis Schreibrechte haben, und starten Sie "
            "Loxel neu.");
    EXPECT_EQ(handler.requests[0].icon, TMessageBoxIcon::Error);
    EXPECT_EQ(handler.requests[0].buttons, TMessageBoxButtons::Ok);
    // Ends the settings session like the other tests do, even after the failed load.
    SaveSettings();
}

}  // namespace
