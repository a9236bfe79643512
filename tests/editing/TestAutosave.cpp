// Recovery copies of open plans: when one is due, that it holds exactly the
// bytes a save would write without touching the plan's own file, what a
// failed write keeps, and what the next start finds in the folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "EditingTestSupport.h"
#include "UAutosave.h"
#include "UFileWriter.h"

namespace fs = std::filesystem;

namespace {

// TearDown removes the write hooks, so a test that installs DiskFull and fails early does not
// leave it active for the next test.
class AutosaveTest : public ::testing::Test {
  protected:
    void SetUp() override { RegisterElementClasses(); }
    void TearDown() override { SetFileWriteCallsForTests(nullptr, nullptr); }

    // The folder lies inside the temporary one; the tests never create it themselves.
    std::string Folder() const { return (temp.path / "Recovery").string(); }

    TTempFolder temp;
};

// Stands in for the write call: it sets errno to ENOSPC and reports failure, whose system message
// contains "No space left".
ssize_t DiskFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

// Moves the modification time back by age from now, which sets the order FindRecoveryFiles reports
// copies in.
void SetFileAge(const std::string& file, std::chrono::seconds age) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

}  // namespace

struct DueCase {
    const char* name;
    bool modified;
    bool writtenBefore;
    // Added to the change count of the copy to give the count IsDue is asked about.
    unsigned long long changesSinceWrite;
    bool due;
};

class AutosaveDueTest : public AutosaveTest, public ::testing::WithParamInterface<DueCase> {};

// For "changedSinceCopy" the copy is written at count 7 and IsDue is asked about count 8 of a
// modified plan, so it is due. For "savedAfterChange" the plan is unmodified at count 10, so
// nothing is due although the copy is older.
TEST_P(AutosaveDueTest, DueOnlyForChangesNeitherFileNorCopyHolds) {
    const DueCase& c = GetParam();
    const TElementPtr plan = ParseElement(TrackPlanText(2));
    TAutosave autosave(Folder());
    const unsigned long long written = 7;
    if (c.writtenBefore) {
        ASSERT_TRUE(autosave.Write(plan.get(), "", written)) << autosave.lastError;
    }
    EXPECT_EQ(autosave.IsDue(c.modified, written + c.changesSinceWrite), c.due);
}

// The name lambda makes each case read as, for example,
// Cases/AutosaveDueTest.DueOnlyForChangesNeitherFileNorCopyHolds/unmodified.
INSTANTIATE_TEST_SUITE_P(Cases, AutosaveDueTest,
                         ::testing::Values(DueCase{"unmodified", false, false, 0, false},
                                           DueCase{"modifiedNeverCopied", true, false, 0, true},
                                           DueCase{"copiedNoChangeSince", true, true, 0, false},
                                           DueCase{"changedSinceCopy", true, true, 1, true},
                                           DueCase{"savedAfterChange", false, true, 3, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The plan's own file holds one piece while the editor holds three, so any write to it would show
// in the bytes.
TEST_F(AutosaveTest, CopyHoldsTheBytesOfASaveAndLeavesTheOwnFileAlone) {
    const fs::path own = temp / "Anlage.arf";
    WriteFileBytes(own, TrackPlanText(1));
    TModelEditor editor;
    AdoptText(editor, TrackPlanText(3));

    TAutosave autosave(Folder());
    ASSERT_TRUE(autosave.Write(editor.base, own.string(), 1)) << autosave.lastError;

    EXPECT_EQ(ReadFileBytes(autosave.PlanFile()), PlanBytes(editor));
    EXPECT_EQ(ReadFileBytes(own), TrackPlanText(1));
    EXPECT_FALSE(fs::exists(own.string() + ".bak"));

    // A second copy replaces the first and keeps no backup of it.
    ASSERT_TRUE(editor.AdoptPlan(ParseElement(TrackPlanText(5))));
    ASSERT_TRUE(autosave.Write(editor.base, own.string(), 2)) << autosave.lastError;
    EXPECT_EQ(ReadFileBytes(autosave.PlanFile()), PlanBytes(editor));
    // Counts every entry of the recovery folder, whatever its kind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder())) ++files;
    EXPECT_EQ(files, 2) << "the copy and its description only";

    const std::vector<TRecoveryEntry> found = FindRecoveryFiles(Folder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].planFile, autosave.PlanFile());
    EXPECT_EQ(found[0].originalFile, own.string());
    EXPECT_EQ(RecoveryPlanName(found[0]), "Anlage");
    // savedAt is compared as seconds since the epoch, allowing five seconds of slack.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    EXPECT_NEAR(static_cast<double>(found[0].savedAt),
                static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now).count()), 5.0);
}

TEST_F(AutosaveTest, RelativePlanNamesAreKeptAbsolute) {
    const TElementPtr plan = ParseElement(TrackPlanText(1));
    TAutosave autosave(Folder());
    // "plans/../Anlage.arf" is stored as the current folder joined with "Anlage.arf", with the
    // ".." step resolved.
    ASSERT_TRUE(autosave.Write(plan.get(), "plans/../Anlage.arf", 1));
    const std::vector<TRecoveryEntry> found = FindRecoveryFiles(Folder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].originalFile, (fs::current_path() / "Anlage.arf").string());
}

TEST_F(AutosaveTest, DiscardRemovesTheCopyAndItsDescription) {
    const TElementPtr plan = ParseElement(TrackPlanText(2));
    TAutosave autosave(Folder());
    ASSERT_TRUE(autosave.Write(plan.get(), "/plans/a.arf", 1));
    ASSERT_TRUE(autosave.HasCopy());
    EXPECT_TRUE(autosave.Discard()) << autosave.lastError;
    EXPECT_FALSE(autosave.HasCopy());
    EXPECT_FALSE(fs::exists(autosave.PlanFile()));
    EXPECT_FALSE(fs::exists(autosave.InfoFile()));
    EXPECT_TRUE(FindRecoveryFiles(Folder()).empty());
    // After a discard the next change is copied again.
    EXPECT_TRUE(autosave.IsDue(true, 1));
}

TEST_F(AutosaveTest, FailedWriteSaysWhyAndKeepsThePreviousCopy) {
    const TElementPtr first = ParseElement(TrackPlanText(2));
    const TElementPtr second = ParseElement(TrackPlanText(4));
    TAutosave autosave(Folder());
    ASSERT_TRUE(autosave.Write(first.get(), "", 1));
    const std::string before = ReadFileBytes(autosave.PlanFile());

    // The failing write is in force only for the second copy and is removed before the checks, so
    // reading the files back is unaffected.
    SetFileWriteCallsForTests(DiskFull, nullptr);
    EXPECT_FALSE(autosave.Write(second.get(), "", 2));
    SetFileWriteCallsForTests(nullptr, nullptr);
    EXPECT_NE(autosave.lastError.find("No space left"), std::string::npos) << autosave.lastError;
    EXPECT_EQ(ReadFileBytes(autosave.PlanFile()), before);
    // Still due: the change is in no file yet.
    EXPECT_TRUE(autosave.IsDue(true, 2));
}

TEST_F(AutosaveTest, FolderThatCannotBeMadeIsReported) {
    // A plain file named "blocked" makes the folder "blocked/Recovery" impossible to create.
    WriteFileBytes(temp / "blocked", "a file where the folder should be");
    const TElementPtr plan = ParseElement(TrackPlanText(1));
    TAutosave autosave((temp / "blocked" / "Recovery").string());
    EXPECT_FALSE(autosave.Write(plan.get(), "", 1));
    EXPECT_FALSE(autosave.lastError.empty());
    EXPECT_FALSE(autosave.HasCopy());
}

// The newer copy keeps the current time, the older is back-dated two hours and the copy without a
// description five hours, which gives the expected order. The description without a copy is
// deleted, the unrelated file is kept, and a folder that does not exist yields an empty list.
TEST_F(AutosaveTest, StartFindsCopiesNewestFirstAndClearsHalfWrittenOnes) {
    const TElementPtr plan = ParseElement(TrackPlanText(1));
    TAutosave older(Folder());
    TAutosave newer(Folder());
    ASSERT_TRUE(older.Write(plan.get(), "/p/old.arf", 1));
    ASSERT_TRUE(newer.Write(plan.get(), "", 1));
    SetFileAge(older.PlanFile(), std::chrono::hours(2));
    // A description whose copy never arrived, and a copy without description.
    WriteFileBytes(fs::path(Folder()) / "123-4-5.rcv", "File=/p/lost.arf\r\n");
    WriteFileBytes(fs::path(Folder()) / "678-9-1.arf", TrackPlanText(1));
    SetFileAge((fs::path(Folder()) / "678-9-1.arf").string(), std::chrono::hours(5));
    WriteFileBytes(fs::path(Folder()) / "notes.txt", "not ours");

    const std::vector<TRecoveryEntry> found = FindRecoveryFiles(Folder());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].planFile, newer.PlanFile());
    EXPECT_EQ(found[0].originalFile, "");
    EXPECT_EQ(found[1].originalFile, "/p/old.arf");
    // A copy without description is known only by its file name without extension.
    EXPECT_EQ(found[2].id, "678-9-1");
    EXPECT_EQ(found[2].originalFile, "");
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "123-4-5.rcv"));
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "notes.txt"));
    EXPECT_TRUE(FindRecoveryFiles((temp / "missing").string()).empty());
}

TEST_F(AutosaveTest, AdoptedCopyIsReplacedByTheNextWriteAndRemovedOnDiscard) {
    const TElementPtr plan = ParseElement(TrackPlanText(1));
    TAutosave crashed(Folder());
    ASSERT_TRUE(crashed.Write(plan.get(), "/p/club.arf", 1));
    const TRecoveryEntry entry = FindRecoveryFiles(Folder()).at(0);

    TAutosave reopened(Folder());
    // Adopting at count 10 treats that count as already copied; the next write goes to the adopted
    // file rather than a new one, so one entry remains.
    reopened.Adopt(entry, 10);
    EXPECT_FALSE(reopened.IsDue(true, 10));
    const TElementPtr changed = ParseElement(TrackPlanText(2));
    ASSERT_TRUE(reopened.Write(changed.get(), "/p/club.arf", 11));
    EXPECT_EQ(ReadFileBytes(entry.planFile), ElementFileBytes(changed.get(), false));
    EXPECT_EQ(FindRecoveryFiles(Folder()).size(), 1u);
    EXPECT_TRUE(reopened.Discard());
    EXPECT_TRUE(FindRecoveryFiles(Folder()).empty());
}

struct NameCase {
    const char* original;
    const char* name;
};

class RecoveryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecoveryNameTest, PlanIsNamedByItsFile) {
    TRecoveryEntry entry;
    entry.originalFile = GetParam().original;
    EXPECT_EQ(RecoveryPlanName(entry), GetParam().name);
}

// The name is the last part of the path, after "/" or "\", without its extension. ".hidden" keeps
// its dot, a name without extension stays as it is, and an empty path gives an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, RecoveryNameTest,
                         ::testing::Values(NameCase{"/home/ann/Pläne/Clubanlage.arf", "Clubanlage"},
                                           NameCase{"C:\\Pläne\\Oval.arf", "Oval"},
                                           NameCase{"/p/no-extension", "no-extension"},
                                           NameCase{"/p/.hidden", ".hidden"}, NameCase{"", ""}));
