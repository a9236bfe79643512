/*
 * Exercises WriteFileReplacing, which replaces a file's content, and BackupFileName, which names
 * the optional backup kept when keepBackup is set. The tests cover names at the byte limit, the
 * mode, owner and group carried over from the replaced file, and refusal of link loops and
 * non-regular files. Most tests count the folder's entries to show that no stray file is left
 * behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "UFileWriter.h"

// The program's one way of writing files.

namespace {

namespace fs = std::filesystem;

// Counts the entries directly inside the folder, without descending into subfolders.
int CountEntries(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(FileWriter, ANameOfTheFullLengthCanBeWrittenAndReplaced) {
    TTempFolder dir;
    // A name of exactly kMaxFileNameBytes leaves no room for ".bak", so the backup name has to be
    // cut.
    const fs::path file = dir / std::string(kMaxFileNameBytes, 'x');
    ASSERT_TRUE(WriteFileReplacing(file.string(), "one").ok);
    const TFileWriteResult second =
        WriteFileReplacing(file.string(), "two", TFileWriteOptions{.keepBackup = true});
    ASSERT_TRUE(second.ok) << second.reason;
    EXPECT_EQ(ReadFileBytes(file), "two");
    // The backup's name is shortened before its ending so that it fits too.
    const std::string backup = BackupFileName(file.string());
    EXPECT_EQ(fs::path(backup).filename().string().size(), kMaxFileNameBytes);
    EXPECT_TRUE(backup.ends_with(".bak"));
    EXPECT_EQ(ReadFileBytes(backup), "one");
    // The two entries are the file and its backup, so no temporary file remains.
    EXPECT_EQ(CountEntries(dir.path), 2);
}

TEST(FileWriter, ShortNamesKeepTheirBackupNameAndMultiByteNamesAreNotCutInACharacter) {
    EXPECT_EQ(BackupFileName("/a/plan.arf"), "/a/plan.arf.bak");
    std::string name;
    while (name.size() < kMaxFileNameBytes - 1) name += "\xC3\xA4";  // 254 bytes of "ä"
    const std::string backup = fs::path(BackupFileName("/a/" + name)).filename().string();
    // Cutting at 250 bytes keeps an even byte count of two-byte characters, so ".bak" follows a
    // whole character and none is split.
    EXPECT_EQ(backup, name.substr(0, 250) + ".bak");
}

TEST(FileWriter, ANewFileGetsTheUsualModeAndAReplacedOneKeepsItsMode) {
    TTempFolder dir;
    const fs::path file = dir / "settings.ini";
    // With mask 022 a new file gets 0644. The old mask is restored at once so later tests see
    // their own.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileReplacing(file.string(), "a").ok);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileReplacing(file.string(), "b").ok);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Root may give the file back to its owner; anyone else keeps at least the
// group, where a member of it.
TEST(FileWriter, AReplacedFileKeepsItsOwnerAndGroupWhereAllowed) {
    TTempFolder dir;
    const fs::path file = dir / "shared.arf";
    WriteFileBytes(file, "old");
    // Root can hand the file ids other than its own. Anyone else chowns to its own ids, which an
    // owner may always do.
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 4321 : ::geteuid();
    const gid_t group = root ? 4322 : ::getegid();
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_TRUE(WriteFileReplacing(file.string(), "new").ok);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(ReadFileBytes(file), "new");
}

TEST(FileWriter, ALinkLoopIsRefused) {
    TTempFolder dir;
    // a and b point at each other, so resolving either never ends.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    const TFileWriteResult result = WriteFileReplacing((dir / "a").string(), "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    // Both links are left as they were, and nothing was added beside them.
    EXPECT_EQ(CountEntries(dir.path), 2);
}

TEST(FileWriter, AnotherKindOfFileIsRefusedAndLeftAlone) {
    TTempFolder dir;
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const TFileWriteResult result =
        WriteFileReplacing(pipe.string(), "x", TFileWriteOptions{.keepBackup = true});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "is not a regular file");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(CountEntries(dir.path), 1);
}

}  // namespace
