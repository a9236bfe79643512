/*
 * Tests check how program options move between a TLocalRegistry and TProgramOptions, and the free
 * helpers for folders and the preferred list. Load fills the fields from the registry and a
 * supplied list, and Store writes them back. A fresh object then loads them again to show what
 * survived. Each test builds its own registry, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UProgramOptions.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// An empty registry gives the defaults; the duplicate, unsorted list passed to Load must come out
// sorted with "b" only once.
TEST(ProgramOptions, DefaultsAreTheDocumentedOnes) {
    TLocalRegistry registry;
    TProgramOptions options;
    options.Load(registry, {"b", "a", "b"});
    EXPECT_EQ(options.preferredMods, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(options.showNewDlg);
    EXPECT_TRUE(options.showTips);
    EXPECT_EQ(options.language, "Deutsch");
    EXPECT_EQ(options.autosaveMinutes, 5);
    EXPECT_FALSE(options.linesBW);
    EXPECT_EQ(options.penWidth, 1);
    EXPECT_EQ(options.nrSize, 30);
    EXPECT_EQ(options.topMargin, 10);
    EXPECT_EQ(options.leftMargin, 10);
    EXPECT_EQ(options.bottomMargin, 5);
    EXPECT_EQ(options.rightMargin, 5);
    EXPECT_EQ(options.cellHeight, 30);
    EXPECT_EQ(options.fontHeight, 30);
    EXPECT_TRUE(options.showPictures);
    EXPECT_FALSE(options.printFileName);
    EXPECT_TRUE(options.exportHeader);
    EXPECT_EQ(options.folders.size(), 4u);
}

// Out-of-range fields are clamped on the round trip: pen width 1000 reads back as 300, nrSize 1 as
// 5, and rightMargin -3 as 0.
TEST(ProgramOptions, StoredValuesReadBackAndStayInRange) {
    TLocalRegistry registry;
    TProgramOptions options;
    options.Load(registry, {});
    options.penWidth = 1000;
    options.nrSize = 1;
    options.rightMargin = -3;
    options.language = "English";
    options.showTips = false;
    options.Store(registry);
    TProgramOptions again;
    again.Load(registry, {});
    EXPECT_EQ(again.penWidth, 300);
    EXPECT_EQ(again.nrSize, 5);
    EXPECT_EQ(again.rightMargin, 0);
    EXPECT_EQ(again.language, "English");
    EXPECT_FALSE(again.showTips);
    // A damaged number in the file is brought into range when read.
    registry.SetStringValue("Print.PenWidth", "-40");
    again.Load(registry, {});
    EXPECT_EQ(again.penWidth, 1);
}

// The recovery interval is whole minutes in the dialog; the setting may hold
// what a user wrote by hand. What the field shows, and what the setting holds
// after an "OK" that left the field alone and after one that set it to 7.
TEST(ProgramOptions, AutosaveIntervalShowsWholeMinutesAndKeepsWhatWasNotChanged) {
    // One row gives the raw stored string, the whole minutes the field should show, and the string
    // the setting should still hold after Store with the field unchanged.
    struct TCase {
        const char* stored;
        int shown;
        const char* afterUntouchedOk;
    };
    // Shown values round up and clamp: 0.25 shows 1, 2.6 shows 3, -4 shows 0, and 1e9 shows 1440.
    // An untouched Store keeps the stored value, though 1e9 comes back written out in full.
    const TCase cases[] = {
        {"5", 5, "5"},
        {"0", 0, "0"},
        {"0.25", 1, "0.25"},
        {"2.6", 3, "2.6"},
        {"-4", 0, "-4"},
        {"1e9", 1440, "1000000000"},
        // Not a number: the setting falls back to its default, as every getter does.
        {"nan", 5, "5"},
    };
    // A new registry per row keeps one case's stored value out of the next.
    for (const TCase& c : cases) {
        TLocalRegistry registry;
        registry.SetStringValue("Autosave.Minutes", c.stored);
        TProgramOptions options;
        options.Load(registry, {});
        EXPECT_EQ(options.autosaveMinutes, c.shown) << c.stored;
        options.Store(registry);
        EXPECT_EQ(registry.GetStringValueDef("Autosave.Minutes", ""), c.afterUntouchedOk) << c.stored;
        // Once the field differs from what was shown, Store writes the field's value instead of
        // the kept one.
        options.autosaveMinutes = 7;
        options.Store(registry);
        EXPECT_EQ(registry.GetStringValueDef("Autosave.Minutes", ""), "7") << c.stored;
    }
    // Out of range is brought into it.
    TLocalRegistry registry;
    TProgramOptions options;
    options.Load(registry, {});
    // A value above the range is stored as 1440, the cap the shown values also use.
    options.autosaveMinutes = 100000;
    options.Store(registry);
    EXPECT_EQ(registry.GetStringValueDef("Autosave.Minutes", ""), "1440");
}

TEST(ProgramOptions, FoldersAreCheckedBeforeTheyAreStored) {
    TTempFolder folder;
    fs::create_directories(folder.path / "ok");
    WriteFileBytes(folder.path / "file", "x");
    struct TCase {
        std::string typed;
        TFolderProblem problem;
    };
    // A trailing slash is accepted, and an empty or blank entry counts as no problem.
    const TCase cases[] = {{(folder.path / "ok").string(), TFolderProblem::None},
                           {(folder.path / "ok").string() + "/", TFolderProblem::None},
                           {"", TFolderProblem::None},
                           {"   ", TFolderProblem::None},
                           {(folder.path / "missing").string(), TFolderProblem::Missing},
                           {(folder.path / "file").string(), TFolderProblem::NotAFolder}};
    for (const TCase& c : cases) {
        EXPECT_EQ(CheckFolder(c.typed), c.problem) << c.typed;
    }
    // FirstUnusableFolder skips empty entries, returns the index of the first bad one (2 here) and
    // reports its problem through the out parameter. It returns -1 when every entry is usable.
    TFolderProblem problem = TFolderProblem::None;
    EXPECT_EQ(
        FirstUnusableFolder({"", (folder.path / "ok").string(), (folder.path / "missing").string()}, problem),
        2);
    EXPECT_EQ(problem, TFolderProblem::Missing);
    EXPECT_EQ(FirstUnusableFolder({"", (folder.path / "ok").string()}, problem), -1);
    // Nothing of the probe is left behind.
    EXPECT_TRUE(fs::is_empty(folder.path / "ok"));

    TLocalRegistry registry;
    registry.SetStringValue("Main.ModulePath", "/old/");
    // The first folder is stored as Main.PlanPath with a trailing slash added. Empty entries
    // remove keys already present, such as the old Main.ModulePath.
    StoreFolders(registry, {(folder.path / "ok").string(), "", "", ""});
    EXPECT_EQ(registry.GetStringValueDef("Main.PlanPath", "x"), (folder.path / "ok").string() + "/");
    EXPECT_EQ(registry.IndexOfName("Main.ModulePath"), -1);
}

TEST(ProgramOptions, FolderThatCannotBeWrittenIsRefused) {
    // Root ignores the permission bits, so the check could not fail.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes everywhere";
    }
    TTempFolder folder;
    fs::create_directories(folder.path / "locked");
    // Read and execute only, so nothing can be created inside.
    fs::permissions(folder.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(CheckFolder((folder.path / "locked").string()), TFolderProblem::NotWritable);
    // Write permission is restored so TTempFolder can delete the folder afterwards.
    fs::permissions(folder.path / "locked", fs::perms::owner_all);
}

TEST(ProgramOptions, PreferredListStaysSortedAndUnique) {
    std::vector<std::string> preferred;
    // Adding a name that is already present changes nothing, and neither does removing a name that
    // is absent.
    SetPreferred(preferred, "Roco", true);
    SetPreferred(preferred, "Piko", true);
    SetPreferred(preferred, "Roco", true);
    EXPECT_EQ(preferred, (std::vector<std::string>{"Piko", "Roco"}));
    SetPreferred(preferred, "Piko", false);
    SetPreferred(preferred, "Märklin", false);
    EXPECT_EQ(preferred, (std::vector<std::string>{"Roco"}));
}

}  // namespace
