/*
 * Runs planner-cli's roundtrip and export commands against every kind of output target in the
 * Cases table and checks what is left on disk. Each case's prepare lambda builds a target inside
 * an empty work folder. It returns both the path given on the command line and the file that path
 * resolves to. The test snapshots that file's folder and, for one case, swaps the write call for
 * one that fails with ENOSPC. A successful run must leave the new content, the previous 0640 mode,
 * a backup only for roundtrip and no extra entries. A refused run must leave the folder as it was
 * and print one stderr line. CliMessages covers input files that cannot be read or parsed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "TestFiles.h"
#include "UFileWriter.h"

// Where planner-cli writes: every kind of target a user may name, for a plan
// (roundtrip, which keeps a ".bak") and for an export (no ".bak").

namespace {

namespace fs = std::filesystem;

// Something to draw: an empty plan is refused by the export.
const std::string kPlan = "<Plan name=\"Targets\">\r\t<Box name=\"1\" a=\"100\" b=\"50\" c=\"20\"/>\r</Plan>\r";
// Bytes of every previous file; the backup and any untouched target are compared against them.
const std::string kPrevious = "previous content\n";

// Matches the signature of write(2) and is installed through SetFileWriteCallsForTests for the
// FullDisk case. Every write fails with ENOSPC, so the refusal message ends in strerror(ENOSPC).
ssize_t DiskFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

// Masks with 07777 to keep the permission, setuid, setgid and sticky bits. A failed stat returns
// 0, so a missing file never passes a 0640 comparison.
mode_t ModeOf(const fs::path& p) {
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A previous file with an unusual mode, so that losing the mode shows.
void WritePrevious(const fs::path& p) {
    WriteFileBytes(p, kPrevious);
    ::chmod(p.c_str(), 0640);
}

// argument and real differ only in the two link cases; the test uses that inequality to decide
// whether a symlink must still be there.
struct TTarget {
    fs::path argument;  // what the user names
    fs::path real;      // where the file really is
};

// One row of the target table: written selects which half of the test's checks applies, and
// message must match the tail of the stderr line exactly.
struct TTargetCase {
    const char* label;
    // Makes the target for a file name; d is an empty folder.
    std::function<TTarget(const fs::path& d, const std::string& name)> prepare;
    bool written;
    std::string message;  // the reason on stderr when not written
    bool asRoot = true;   // false: root may write anyway
    // When true, DiskFull replaces the write call for the single CLI run only.
    bool fullDisk = false;
};

// Rows are addressed by index from INSTANTIATE_TEST_SUITE_P's Range(0, 7), so a new row also needs
// that bound raised. The static is built on first use and shared by all instances.
const std::vector<TTargetCase>& Cases() {
    static const std::vector<TTargetCase> cases = {
        {"RegularFile",
         [](const fs::path& d, const std::string& name) {
             WritePrevious(d / name);
             return TTarget{d / name, d / name};
         },
         true, ""},
        {"Link",
         [](const fs::path& d, const std::string& name) {
             fs::create_directories(d / "real");
             WritePrevious(d / "real" / name);
             // The relative link target is resolved against the link's own folder, so it reaches
             // d/real/name whatever the current directory is.
             fs::create_symlink("real/" + name, d / ("link-" + name));
             return TTarget{d / ("link-" + name), d / "real" / name};
         },
         true, ""},
        {"LinkToAMissingFile",
         [](const fs::path& d, const std::string& name) {
             // A dangling link: real does not exist, so existed is false and the new file must
             // appear at d/missing-name while the argument stays a link.
             fs::create_symlink("missing-" + name, d / name);
             return TTarget{d / name, d / ("missing-" + name)};
         },
         true, ""},
        {"Folder",
         [](const fs::path& d, const std::string& name) {
             // The file inside keeps the folder non-empty, so removing or replacing it would show
             // in the entry snapshot.
             fs::create_directories(d / name);
             WriteFileBytes(d / name / "inside", kPrevious);
             return TTarget{d / name, d / name};
         },
         false, "is a folder"},
        {"ReadOnlyFolder",
         [](const fs::path& d, const std::string& name) {
             fs::create_directories(d / "ro");
             WritePrevious(d / "ro" / name);
             ::chmod((d / "ro").c_str(), 0500);
             return TTarget{d / "ro" / name, d / "ro" / name};
         },
         false, std::strerror(EACCES), false},
        {"FullDisk",
         [](const fs::path& d, const std::string& name) {
             // Prepared like RegularFile; only the fullDisk flag in the row makes the write fail.
             WritePrevious(d / name);
             return TTarget{d / name, d / name};
         },
         false, std::strerror(ENOSPC), true, true},
        {"LongName",
         [](const fs::path& d, const std::string& name) {
             // 253 bytes: the name itself fits, name + ".bak" would not.
             const fs::path p = d / (std::string(253 - name.size(), 'n') + name);
             // With "out.arf" (7 bytes) the prefix is 246 'n's, giving 253 bytes; "out.svg" gives
             // the same. Adding ".bak" would make 257. The expected backup name therefore comes
             // from BackupFileName, not from appending ".bak".
             WritePrevious(p);
             return TTarget{p, p};
         },
         true, ""},
    };
    return cases;
}

// keepsBackup also picks the content check: roundtrip must reproduce kPlan byte for byte, while
// export need only contain "<svg".
struct TCommand {
    const char* label;
    const char* command;
    const char* fileName;
    bool keepsBackup;
};

// The file names given to each prepare lambda. The labels prefix the generated test names.
const TCommand kRoundtrip{"Plan", "roundtrip", "out.arf", true};
const TCommand kExport{"Export", "export", "out.svg", false};

// The parameter pairs a command with an index into Cases().
class CliFileTargets : public ::testing::TestWithParam<std::tuple<TCommand, std::size_t>> {
  protected:
    // Resets the write calls even when a fatal assertion ended the test before the reset in the
    // body.
    void TearDown() override { SetFileWriteCallsForTests(nullptr, nullptr); }
    TTempFolder dir;
};

// Returns sorted names so two snapshots compare equal whatever order directory iteration yields.
// Only names are compared, not contents.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(CliFileTargets, KeepThePreviousFileOrReplaceItWholeWithItsMode) {
    const auto& [command, index] = GetParam();
    const TTargetCase& c = Cases()[index];
    if (!c.asRoot && ::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    // The input sits outside work, so it never appears in the snapshots taken of work or
    // work/real.
    const fs::path input = dir / "input.arf";
    WriteFileBytes(input, kPlan);
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const TTarget target = c.prepare(work, command.fileName);
    // Taken before the run. It is false for LinkToAMissingFile and Folder, which turns off the
    // mode and backup expectations.
    const bool existed = fs::is_regular_file(target.real);
    // Snapshot of the real file's folder; for Link that is work/real, not the folder holding the
    // link.
    const std::vector<std::string> before = Entries(target.real.parent_path());
    if (c.fullDisk)
        SetFileWriteCallsForTests(DiskFull, nullptr);
    const TCliRun r = RunCli({command.command, input.string(), target.argument.string()});
    SetFileWriteCallsForTests(nullptr, nullptr);
    std::error_code ignored;
    // Gives back write permission on work/ro so the checks can list it and the temporary folder
    // can be removed. The error_code overload keeps the other cases, where work/ro does not exist,
    // from throwing.
    fs::permissions(work / "ro", fs::perms::owner_all, ignored);

    if (c.written) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string bytes = ReadFileBytes(target.real);
        EXPECT_TRUE(command.keepsBackup ? bytes == kPlan : bytes.find("<svg") != std::string::npos)
            << bytes.substr(0, 60);
        if (existed) {
            // A new file's mode depends on the umask, so the mode is checked only when a previous
            // file was replaced.
            EXPECT_EQ(ModeOf(target.real), 0640u);
        }
        // A link stays a link to the same file.
        EXPECT_EQ(fs::is_symlink(target.argument), target.argument != target.real);
        // A backup must exist only for roundtrip over an existing file: present for RegularFile,
        // Link and LongName under Plan, never under Export.
        const fs::path backup = BackupFileName(target.real.string());
        EXPECT_EQ(fs::exists(backup), command.keepsBackup && existed);
        if (command.keepsBackup && existed) {
            EXPECT_EQ(ReadFileBytes(backup), kPrevious);
        }
        if (target.argument != target.real) {
            // The backup belongs beside the real file, never beside the link.
            EXPECT_FALSE(fs::exists(target.argument.string() + ".bak"));
        }
        // No temporary file is left.
        EXPECT_EQ(Entries(target.real.parent_path()).size(),
                  before.size() + (existed ? 0 : 1) + (command.keepsBackup && existed ? 1 : 0));
    } else {
        EXPECT_EQ(r.code, 1);
        // The message names the path as typed, for Link and ReadOnlyFolder that is the argument,
        // not the resolved file.
        EXPECT_EQ(r.err, "planner-cli: cannot write " + target.argument.string() + ": " + c.message + "\n");
        // Skipped for Folder, where real is a folder, and for targets that do not exist.
        if (fs::is_regular_file(target.real)) {
            EXPECT_EQ(ReadFileBytes(target.real), kPrevious);
            EXPECT_EQ(ModeOf(target.real), 0640u);
        }
        // Nothing moved, nothing left behind.
        EXPECT_EQ(Entries(target.real.parent_path()), before);
    }
}

// Two commands times seven cases give 14 instances, named for example PlanFullDisk or
// ExportLongName.
INSTANTIATE_TEST_SUITE_P(Table, CliFileTargets,
                         ::testing::Combine(::testing::Values(kRoundtrip, kExport),
                                            ::testing::Range<std::size_t>(0, 7)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).label) +
                                    Cases()[std::get<1>(param.param)].label;
                         });

class CliMessages : public ::testing::Test {
  protected:
    TTempFolder dir;
};

TEST_F(CliMessages, FilesWithoutAnElementAreNamedOnStderr) {
    const fs::path empty = dir / "empty.arf";
    const fs::path binary = dir / "binary.arf";
    WriteFileBytes(empty, "");
    // The explicit length of 16 keeps the embedded NUL bytes; without it the string would stop at
    // the first NUL.
    WriteFileBytes(binary, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // Each reason is only the start of the parenthesised text, so the check uses starts_with and
    // allows more after it.
    for (const auto& [file, reason] : {std::pair{empty, std::string("the file is empty")},
                                       std::pair{binary, std::string("no element found")}}) {
        const TCliRun r = RunCli({"check", file.string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("planner-cli: " + file.string() + ": no element (" + reason)) << r.err;
    }
}

TEST_F(CliMessages, AnInputThatCannotBeReadIsNamedWithTheReason) {
    const TCliRun missing = RunCli({"check", (dir / "missing.arf").string()});
    // An input that cannot be read exits with 2, unlike an unparsable one, which exits with 1.
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, "planner-cli: cannot read " + (dir / "missing.arf").string() + ": " +
                               std::strerror(ENOENT) + "\n");
    const TCliRun folder = RunCli({"check", dir.path.string()});
    EXPECT_EQ(folder.code, 2);
    EXPECT_EQ(folder.err, "planner-cli: cannot read " + dir.path.string() + ": is a folder\n");
}

// Faults the reader reads over keep the tree as before, but check fails.
TEST_F(CliMessages, CheckFailsOnFaultsTheReaderReadsOver) {
    // Each input still yields a root Plan, so check prints its summary while exiting with 1 and
    // writing to stderr. The loop variable is a std::string built from each literal.
    for (const std::string bytes : {"<Plan/>\r<Plan/>\r", "<Plan a=\"1\" a=\"2\"/>\r", "<Plan/>\rtail\r",
                                    "<Plan/>\r</Plan>\r", "<Plan a=1/>\r"}) {
        const fs::path file = dir / "faulty.arf";
        WriteFileBytes(file, bytes);
        const TCliRun r = RunCli({"check", file.string()});
        EXPECT_EQ(r.code, 1) << bytes;
        EXPECT_FALSE(r.err.empty()) << bytes;
        EXPECT_NE(r.out.find("root Plan"), std::string::npos) << bytes;
    }
}

}  // namespace
