// Reading the update list and "version.dat", and which updates are newer.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "USettings.h"
#include "UUpdateList.h"
#include "UVersionFile.h"

namespace {

// Comments and blank lines before the first section are skipped, and so are lines starting with
// ";" inside [Commands] and between update records. [Message] takes every remaining line
// unchanged.
TEST(UpdateList, ReadsAllSectionsInOrder) {
    const std::vector<std::string> lines = {
        "; comment before everything",
        "",
        "[Commands]",
        "StartBrowser=http://example.org/news",
        ";",
        "Other=1",
        "[Links]",
        "Forum=http://example.org/forum",
        "",
        "[Updates]",
        "module",
        "Neue Gleise",
        "Extra.arf",
        "1.5",
        "Extra.arf",
        "",
        "; between records",
        "objects",
        "Objekte",
        "Objektpaket",
        "2",
        "objekte.zip",
        "[Message]",
        "Erste Zeile",
        "",
        "[not a section here]",
    };
    const TUpdateList list = ParseUpdateList(lines);
    EXPECT_EQ(list.commands, (std::vector<std::string>{"StartBrowser=http://example.org/news", "Other=1"}));
    EXPECT_EQ(list.links, (std::vector<std::string>{"Forum=http://example.org/forum"}));
    // Each record is five lines: kind, description, target name, version, download name.
    ASSERT_EQ(list.updates.size(), 2u);
    EXPECT_EQ(list.updates[0].kind, "module");
    EXPECT_EQ(list.updates[0].description, "Neue Gleise");
    EXPECT_EQ(list.updates[0].targetName, "Extra.arf");
    EXPECT_EQ(list.updates[0].version, "1.5");
    EXPECT_EQ(list.updates[0].downloadName, "Extra.arf");
    EXPECT_EQ(list.updates[1].downloadName, "objekte.zip");
    // The news are taken as they stand, blank lines and brackets included.
    EXPECT_EQ(list.message, (std::vector<std::string>{"Erste Zeile", "", "[not a section here]"}));
    // The lookup ignores case in the name and returns the text after "=".
    EXPECT_EQ(ValueOfName(list.commands, "startbrowser"), "http://example.org/news");
}

TEST(UpdateList, EverySectionIsOptional) {
    // Only [Updates] is present; the other sections stay empty without an error.
    const TUpdateList list = ParseUpdateList({"[Updates]", "plan", "Plan", "P.arf", "1", "P.arf"});
    EXPECT_TRUE(list.commands.empty());
    EXPECT_TRUE(list.links.empty());
    EXPECT_EQ(list.updates.size(), 1u);
    EXPECT_TRUE(list.message.empty());
}

TEST(UpdateList, AnIncompleteLastRecordIsIgnored) {
    // The second record stops after four of its five lines and is dropped, leaving the complete
    // one.
    const TUpdateList list =
        ParseUpdateList({"[Updates]", "plan", "Plan", "P.arf", "1", "P.arf", "module", "Halb", "H.arf", "1"});
    ASSERT_EQ(list.updates.size(), 1u);
    EXPECT_EQ(list.updates[0].targetName, "P.arf");
}

// Sections are read in the order Commands, Links, Updates, Message. A [Commands] header after
// [Links] stops the reading, so the later [Updates] is lost too.
TEST(UpdateList, ASectionOutOfOrderEndsTheReading) {
    const TUpdateList list = ParseUpdateList({"[Links]", "A=http://a", "[Commands]", "StartBrowser=http://b",
                                              "[Updates]", "plan", "Plan", "P.arf", "1", "P.arf"});
    EXPECT_EQ(list.links.size(), 1u);
    EXPECT_TRUE(list.commands.empty());
    EXPECT_TRUE(list.updates.empty());
}

// Empty input, text that is no section, and headers with no lines after them all yield empty
// results.
TEST(UpdateList, DamagedInputNeverCrashes) {
    EXPECT_TRUE(ParseUpdateList({}).updates.empty());
    EXPECT_TRUE(ParseUpdateList({"", ";", "garbage"}).updates.empty());
    EXPECT_TRUE(ParseUpdateList({"[Updates]"}).updates.empty());
    EXPECT_TRUE(ParseUpdateList({"[Message]"}).message.empty());
}

TEST(UpdateList, KindsChooseTheirFolder) {
    EXPECT_EQ(TargetFolderKindOf("program"), dfRoot);
    EXPECT_EQ(TargetFolderKindOf("module"), dfModules);
    EXPECT_EQ(TargetFolderKindOf("picture"), dfPictures);
    EXPECT_EQ(TargetFolderKindOf("objects"), dfObjects);
    EXPECT_EQ(TargetFolderKindOf("settings"), dfSettings);
    EXPECT_EQ(TargetFolderKindOf("plan"), dfPlans);
    // An unknown kind goes to the root, the same as "program".
    EXPECT_EQ(TargetFolderKindOf("something else"), dfRoot);
}

// One comparison case: the offered version, whether anything is installed, the installed text, and
// the expected result.
struct TVersionCase {
    const char* offered;
    bool installed;
    // Read only when installed is true; PrintTo shows "(none)" otherwise.
    const char* installedVersion;
    bool newer;
};

void PrintTo(const TVersionCase& c, std::ostream* out) {
    *out << c.offered << " against " << (c.installed ? c.installedVersion : "(none)");
}

class NewerVersion : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(NewerVersion, ComparesAsNumbers) {
    const TVersionCase& c = GetParam();
    EXPECT_EQ(IsNewerVersion(c.offered, c.installed, c.installedVersion), c.newer)
        << c.offered << " against " << (c.installed ? c.installedVersion : "(none)");
}

// Worked cases: "beta" against "0.5" counts as 1 > 0.5, so it is newer; against "1" it is 1 = 1,
// so it is not. "10" against "9" is newer because the comparison is numeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewerVersion,
    ::testing::Values(TVersionCase{"1.0", false, "", true},     // nothing installed
                      TVersionCase{"0.1", false, "", true},     // nothing installed, however old
                      TVersionCase{"2", true, "1.5", true},     // greater
                      TVersionCase{"1.5", true, "1.5", false},  // equal is not newer
                      TVersionCase{"1.4", true, "1.5", false},  // older
                      TVersionCase{"10", true, "9", true},      // numbers, not texts
                      TVersionCase{"beta", true, "0.5", true},  // an offer that is no number counts 1
                      TVersionCase{"beta", true, "1", false},
                      TVersionCase{"1", true, "kaputt",
                                   true},  // an installed text that is no number counts 0
                      TVersionCase{"0", true, "kaputt", false}));

TEST(VersionFile, WritesAndReadsNameValueLines) {
    TTempFolder temp;
    const auto file = temp / "Settings" / "version.dat";
    std::filesystem::create_directories(file.parent_path());
    TInstalledVersions versions;
    // A file that does not exist loads as success with an empty list.
    EXPECT_TRUE(versions.LoadFromFile(file.string()));  // a missing file lists nothing
    versions.SetVersion("Extra.arf", "1.5");
    versions.SetVersion("Objektpaket", "2");
    // This replaces the value of the first entry, whose spelling "Extra.arf" is kept when saving.
    versions.SetVersion("extra.arf", "1.6");  // names are compared without regard to case
    ASSERT_TRUE(versions.SaveToFile(file.string()));
    // One name=value line per entry with CR LF, in the order of first insertion.
    EXPECT_EQ(ReadFileBytes(file), "Extra.arf=1.6\r\nObjektpaket=2\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    TInstalledVersions read;
    ASSERT_TRUE(read.LoadFromFile(file.string()));
    // Contains ignores case as well.
    EXPECT_TRUE(read.Contains("EXTRA.ARF"));
    EXPECT_EQ(read.VersionOf("Extra.arf"), "1.6");
    EXPECT_FALSE(read.Contains("Fehlt"));
}

}  // namespace
