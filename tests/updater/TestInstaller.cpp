// Installing a downloaded update: names checked, archives verified, files
// moved into place only when the whole update is ready.

#include <gtest/gtest.h>

#include "UInstaller.h"
#include "UpdaterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The installer stages into temp/staging and the target folder exists from the start. Each log
// line is appended to log, which failure messages print and checks search.
struct TInstallerTest : ::testing::Test {
    TInstallerTest() : installer(temp / "staging") {
        fs::create_directories(target);
        installer.onLog = [this](const std::string& line) { log += line + "\n"; };
    }
    // Every file below a folder, as "relative path=content".
    static std::vector<std::string> Files(const fs::path& folder) {
        // Only regular files are listed, so empty folders never appear. The sort keeps the result
        // independent of the iteration order, for example "Häuser/a.arf=neu a".
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(fs::relative(entry.path(), folder).string() + "=" +
                                ReadFileBytes(entry.path()));
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Declared first because target and installer are both built from it.
    TTempFolder temp;
    fs::path target = temp / "install" / "Objects";
    TUpdateInstaller installer;
    std::string log;
};

// relative is the normalised path SafeRelativeName must produce, and it is empty for every refused
// name.
struct TNameCase {
    const char* name;
    bool safe;
    const char* relative;
};

// Lets gtest show the name in quotes when a case fails.
void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class SafeNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SafeNames, RefuseWhatLeavesTheFolder) {
    const TNameCase& c = GetParam();
    fs::path relative;
    EXPECT_EQ(SafeRelativeName(c.name, relative), c.safe) << c.name;
    EXPECT_EQ(relative.string(), c.relative) << c.name;
}

// Backslashes become slashes, and empty or "." segments are dropped. Dots inside a segment, as in
// "a..b.arf", are allowed. Refused are: empty names, absolute, UNC and drive paths, any name
// climbing out even after a step down, such as "a/../../x", and "./", which names the folder
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeNames,
    ::testing::Values(TNameCase{"a.arf", true, "a.arf"}, TNameCase{"Häuser/a.arf", true, "Häuser/a.arf"},
                      TNameCase{"Häuser\\a.arf", true, "Häuser/a.arf"},
                      TNameCase{"./a//b.arf", true, "a/b.arf"}, TNameCase{"a..b.arf", true, "a..b.arf"},
                      TNameCase{"", false, ""}, TNameCase{"/etc/passwd", false, ""},
                      TNameCase{"\\\\server\\share\\x", false, ""}, TNameCase{"C:\\Windows\\x", false, ""},
                      TNameCase{"../x", false, ""}, TNameCase{"a/../../x", false, ""},
                      TNameCase{"a\\..\\x", false, ""}, TNameCase{"./", false, ""}));

// The archive holds folder entries, a new file in a folder and a replacement for b.arf. The empty
// folder "leer" is created even though Files does not list it, and the staging folder is gone
// afterwards.
TEST_F(TInstallerTest, UnpacksAnArchiveWithItsFolders) {
    WriteFileBytes(target / "b.arf", "alt");
    const fs::path archive = temp / "paket.zip";
    WriteZip(archive, {{"Häuser/", ""}, {"Häuser/a.arf", "neu a"}, {"b.arf", "neu b"}, {"leer/", ""}});
    ASSERT_TRUE(installer.InstallZip(archive, target, true)) << log;
    EXPECT_EQ(Files(target), (std::vector<std::string>{"Häuser/a.arf=neu a", "b.arf=neu b"}));
    EXPECT_TRUE(fs::is_directory(target / "leer"));
    EXPECT_FALSE(fs::exists(temp / "staging"));
}

TEST_F(TInstallerTest, CopiesAFileUnderItsTargetName) {
    WriteFileBytes(temp / "download.arf", "inhalt");
    // Missing folders in the target name, here Neu, are created.
    ASSERT_TRUE(installer.InstallFile(temp / "download.arf", target, "Neu/Name.arf", false)) << log;
    EXPECT_EQ(ReadFileBytes(target / "Neu" / "Name.arf"), "inhalt");
}

struct THostileCase {
    const char* what;
    std::vector<TZipEntry> entries;
};

void PrintTo(const THostileCase& c, std::ostream* out) {
    *out << c.what;
}

class HostileArchive : public TInstallerTest, public ::testing::WithParamInterface<THostileCase> {};

// One bad entry refuses the whole update: nothing of it is written, inside the
// target folder or elsewhere, and the log names the entry.
TEST_P(HostileArchive, WritesNothing) {
    const THostileCase& c = GetParam();
    WriteFileBytes(target / "b.arf", "alt");
    std::vector<TZipEntry> entries = {{"b.arf", "neu"}};
    // Each entry is copied by value so that its name can be rewritten. For example, "ABS/evil.txt"
    // becomes temp/evil.txt.
    for (TZipEntry entry : c.entries) {
        // Absolute names point into this test's own folder.
        if (entry.name.rfind("ABS/", 0) == 0) {
            entry.name = (temp.path / entry.name.substr(4)).string();
        }
        entries.push_back(entry);
    }
    fs::create_directories(temp / "elsewhere");
    // target/verlinkt points to temp/elsewhere, so an entry written through it would land outside
    // the target.
    fs::create_directory_symlink(temp / "elsewhere", target / "verlinkt");
    const fs::path archive = temp / "boese.zip";
    WriteZip(archive, entries);

    EXPECT_FALSE(installer.InstallZip(archive, target, true));
    // The valid b.arf is not written either.
    EXPECT_EQ(ReadFileBytes(target / "b.arf"), "alt");
    EXPECT_EQ(Files(temp / "elsewhere"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(temp / "evil.txt"));
    EXPECT_FALSE(fs::exists(temp / "install" / "evil.txt"));
    // symlink_status also detects a link whose target is missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "link")));
    EXPECT_NE(log.find("abgelehnt"), std::string::npos) << log;
    EXPECT_NE(log.find("entpacken fehlgeschlagen"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchive,
                         ::testing::Values(THostileCase{"parent", {{"../evil.txt", "x"}}},
                                           THostileCase{"deeper parent", {{"a/../../../evil.txt", "x"}}},
                                           THostileCase{"backslash parent", {{"..\\evil.txt", "x"}}},
                                           THostileCase{"absolute", {{"ABS/evil.txt", "x"}}},
                                           THostileCase{"link", {{"link", "/etc/passwd", true}}},
                                           THostileCase{"through a linked folder",
                                                        {{"verlinkt/evil.txt", "x"}}}),
                         [](const auto& param) {
                             std::string name = param.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(TInstallerTest, ABadChecksumInstallsNothing) {
    WriteFileBytes(target / "a.arf", "alt");
    const fs::path archive = temp / "kaputt.zip";
    // Stored uncompressed, so the content can be changed in place and only
    // the checksum notices.
    const std::string content(2000, 'a');
    WriteZip(archive, {{"a.arf", content}, {"b.arf", "b"}});
    std::string bytes = ReadFileBytes(archive);
    // If the archive had compressed the entry, the content would not be found. Changing one byte
    // at offset 1000 keeps the size, so only the checksum differs.
    const std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos) << "the test archive must store the entry uncompressed";
    bytes[at + 1000] = 'b';
    WriteFileBytes(archive, bytes);

    EXPECT_FALSE(installer.InstallZip(archive, target, true));
    EXPECT_NE(log.find("a.arf  Prüfsumme falsch, nicht installiert"), std::string::npos) << log;
    // b.arf is valid but is not installed, and a.arf keeps its old content.
    EXPECT_EQ(Files(target), std::vector<std::string>{"a.arf=alt"});
}

TEST_F(TInstallerTest, ACutArchiveIsDamaged) {
    const fs::path archive = temp / "halb.zip";
    WriteZip(archive, {{"a.arf", std::string(5000, 'x')}});
    const std::string bytes = ReadFileBytes(archive);
    // Only the first half of the archive's bytes remain.
    WriteFileBytes(archive, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(installer.InstallZip(archive, target, true));
    EXPECT_EQ(Files(target), std::vector<std::string>{});
    EXPECT_NE(log.find("entpacken fehlgeschlagen"), std::string::npos) << log;
}

TEST_F(TInstallerTest, AFailedMoveBringsBackTheFilesAlreadyReplaced) {
    WriteFileBytes(target / "a.arf", "alt a");
    // A folder where the update has a file: that move fails after a.arf moved.
    fs::create_directories(target / "z.arf");
    const fs::path archive = temp / "paket.zip";
    // After the z.arf move fails, a.arf gets its old content back and neu.arf is removed again.
    // The folder z.arf stays.
    WriteZip(archive, {{"a.arf", "neu a"}, {"neu.arf", "neu"}, {"z.arf", "neu z"}});
    EXPECT_FALSE(installer.InstallZip(archive, target, true));
    EXPECT_EQ(ReadFileBytes(target / "a.arf"), "alt a");
    EXPECT_FALSE(fs::exists(target / "neu.arf"));
    EXPECT_TRUE(fs::is_directory(target / "z.arf"));
}

TEST_F(TInstallerTest, AsksBeforeReplacingAFileNotListed) {
    WriteFileBytes(target / "a.arf", "alt a");
    const fs::path archive = temp / "paket.zip";
    WriteZip(archive, {{"a.arf", "neu a"}, {"b.arf", "neu b"}});
    std::vector<std::string> asked;
    // With false as the last argument, only existing files are asked about, here a.arf. Answering
    // false keeps the old file while b.arf is still installed, and the call still succeeds.
    installer.confirmOverwrite = [&asked](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    ASSERT_TRUE(installer.InstallZip(archive, target, false)) << log;
    EXPECT_EQ(asked, std::vector<std::string>{(target / "a.arf").string()});
    EXPECT_EQ(Files(target), (std::vector<std::string>{"a.arf=alt a", "b.arf=neu b"}));

    // Listed in version.dat: replaced without a question.
    asked.clear();
    ASSERT_TRUE(installer.InstallZip(archive, target, true)) << log;
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadFileBytes(target / "a.arf"), "neu a");
}

TEST_F(TInstallerTest, AReplacedProgramStaysExecutable) {
    WriteFileBytes(target / "planner", "alt");
    // The installed program is owner_all, while the new download lacks the execute bit. The
    // replaced file must be executable afterwards.
    fs::permissions(target / "planner", fs::perms::owner_all, fs::perm_options::replace);
    WriteFileBytes(temp / "planner", "neu");
    fs::permissions(temp / "planner", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    ASSERT_TRUE(installer.InstallFile(temp / "planner", target, "planner", true)) << log;
    EXPECT_EQ(ReadFileBytes(target / "planner"), "neu");
    EXPECT_NE(fs::status(target / "planner").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(TInstallerTest, ATargetNameOutsideIsRefused) {
    WriteFileBytes(temp / "download.arf", "inhalt");
    // Both a name climbing out of the target and an absolute path outside it are refused, and
    // nothing is written.
    EXPECT_FALSE(installer.InstallFile(temp / "download.arf", target, "../../evil.arf", true));
    EXPECT_FALSE(fs::exists(temp / "evil.arf"));
    EXPECT_FALSE(installer.InstallFile(temp / "download.arf", target, (temp / "evil.arf").string(), true));
    EXPECT_FALSE(fs::exists(temp / "evil.arf"));
}

TEST_F(TInstallerTest, AnArchiveLargerThanTheLimitIsRefused) {
    // Each entry is 600 bytes, below the limit, but 1200 bytes together exceed 1000, so nothing is
    // installed.
    installer.maxUnpackedBytes = 1000;
    const fs::path archive = temp / "gross.zip";
    WriteZip(archive, {{"a.arf", std::string(600, 'a')}, {"b.arf", std::string(600, 'b')}});
    EXPECT_FALSE(installer.InstallZip(archive, target, true));
    EXPECT_EQ(Files(target), std::vector<std::string>{});
}

}  // namespace
