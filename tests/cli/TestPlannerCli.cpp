/*
 * Tests planner-cli through RunCli in-process and, twice, through the built executable run by
 * std::system. It covers check, roundtrip, usage errors, help, and the catalogues and pieces
 * commands. PlannerCli gives each test a temporary folder named after the process id and the test
 * name. PlannerCliCatalogues extends it: TCliScopedEnv points HOME and XDG_DOCUMENTS_DIR inside
 * that folder, and a program folder override makes dir/install the installation. Both the user and
 * the installed module folders are therefore the test's own. Its TearDown undoes this in reverse
 * order before the base removes the folder. One test runs the module scanner in-process to leave
 * behind the cache the command then reads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "CliTestSupport.h"
#include "UModules.h"
#include "UPlannerCli.h"
#include "USettings.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r line ends. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlannerCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and consecutive tests from sharing a
        // folder.
        dir = fs::temp_directory_path() / ("loxel-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir;
};

// Six elements in all: Plan, two Rail, two Con and Layers, as CheckCountsElementsByTag expects.
const std::string kPlan =
    "<Plan name=\"Demo\">\r\t<Rail name=\"1\">\r\t\t<Con name=\"a\" to=\"2\"/>\r\t\t<Con name=\"b\"/>\r\t</Rail>\r"
    "\t<Rail name=\"2\"/>\r\t<Layers name=\"Layers\"/>\r</Plan>\r";

TEST_F(PlannerCli, CheckCountsElementsByTag) {
    const TCliRun r = RunCli({"check", Write("demo.arf", kPlan).string()});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("root Plan, 6 elements"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Con\t2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Rail\t2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(PlannerCli, CheckReportsReaderMessagesAndFails) {
    // The closing tag does not match, so the reader reports it on stderr and exits with 1. The
    // tree it built still has Plan as its root.
    const TCliRun r = RunCli({"check", Write("bad.arf", "<Plan>\r\t<Rail/>\r</Plane>\r").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Name = Plan expected"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("root Plan"), std::string::npos);
}

// The first run creates out, so no backup is made. The second finds out already there, so a ".bak"
// copy appears.
TEST_F(PlannerCli, RoundtripIsByteIdenticalAndMakesNoBackupOfANewFile) {
    const fs::path in = Write("in.arf", kPlan);
    const fs::path out = dir / "out.arf";
    EXPECT_EQ(RunCli({"roundtrip", in.string(), out.string()}).code, 0);
    EXPECT_EQ(ReadBytes(out), kPlan);
    EXPECT_FALSE(fs::exists(out.string() + ".bak"));
    EXPECT_EQ(RunCli({"roundtrip", in.string(), out.string()}).code, 0);
    EXPECT_TRUE(fs::exists(out.string() + ".bak"));
}

TEST_F(PlannerCli, UsageErrorsExitWithTwoAndOneLine) {
    // Includes a missing input file, which counts as a usage error here: exit 2 with exactly one
    // stderr line.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate"}, {"check"}, {"check", (dir / "missing.arf").string()}, {"roundtrip", "x"}};
    for (const auto& args : cases) {
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(PlannerCli, EveryCommandHasHelp) {
    for (const std::string command : {"check", "roundtrip"}) {
        const TCliRun r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("Usage: planner-cli " + command), std::string::npos);
    }
    const TCliRun overview = RunCli({"--help"});
    EXPECT_EQ(overview.code, 0);
    EXPECT_NE(overview.out.find("roundtrip IN OUT"), std::string::npos);
}

TEST_F(PlannerCli, TheInstalledProgramExitsWithTheCommandsCode) {
    const std::string exe = std::string(LOXEL_BIN_DIR) + "/planner-cli";
    ASSERT_TRUE(fs::exists(exe));
    const std::string plan = Write("demo.arf", kPlan).string();
    // WEXITSTATUS extracts the exit code from std::system's wait status. The plan path is
    // single-quoted for the shell, and output is discarded.
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " check '" + plan + "' >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " nonsense 2>/dev/null").c_str())), 2);
}

}  // namespace

// ---- Catalogue commands ----

namespace {

// Sets an environment variable for the lifetime of the object.
class TCliScopedEnv {
public:
    // Keeps only the name pointer, so the caller's string must outlive the object. The old value
    // goes into an optional so an unset variable can be told from an empty one.
    TCliScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the previous value, or removes the variable if it was unset before.
    ~TCliScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Copying is deleted so each variable is restored exactly once.
    TCliScopedEnv(const TCliScopedEnv&) = delete;
    TCliScopedEnv& operator=(const TCliScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Catalogue files are Windows-1252 element files.
std::string CatalogueText(const std::string& name, const std::string& manufacturer, const std::string& gauge,
                          const std::string& pieces) {
    // Arguments go in unescaped. The Module's name, manufacturer and system become the catalogue's
    // first three output columns.
    return "<Module name=\"" + name + "\" manufacturer=\"" + manufacturer + "\" system=\"" + gauge + "\">\r" +
           pieces + "</Module>\r";
}

// attributes must start with a space. Each piece gets connectors a and b, which pieces lists as
// "a,b".
std::string Piece(const std::string& name, const std::string& attributes = {}) {
    return "\t<Rail name=\"" + name + "\"" + attributes +
           ">\r\t\t<Connector name=\"a\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r\t</Rail>\r";
}

// An installation folder and a documents folder of the test's own.
class PlannerCliCatalogues : public PlannerCli {
protected:
    // The base must run first, because the environment values point into dir.
    void SetUp() override {
        PlannerCli::SetUp();
        home = std::make_unique<TCliScopedEnv>("HOME", (dir / "home").string());
        documents = std::make_unique<TCliScopedEnv>("XDG_DOCUMENTS_DIR", (dir / "documents").string());
        SetProgramFolderOverride((dir / "install").string());
    }
    // Undoes the base setup in reverse order, so the variables are restored before dir is removed.
    void TearDown() override {
        SetProgramFolderOverride("");
        documents.reset();
        home.reset();
        PlannerCli::TearDown();
    }
    // The test expects catalogues in the Modules folder under this path to be listed as user
    // catalogues.
    fs::path UserFolder() const { return dir / "documents" / "Tarvik" / "Loxel4"; }
    fs::path UserModules() const { return UserFolder() / "Modules"; }
    fs::path InstallModules() const { return dir / "install" / "Modules"; }
    void WriteFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    std::unique_ptr<TCliScopedEnv> home;
    std::unique_ptr<TCliScopedEnv> documents;
};

TEST_F(PlannerCliCatalogues, CataloguesListsBothModuleFoldersOneTabSeparatedLineEach) {
    // A is defined twice, so the listed piece count is 2 and stderr warns about the duplicate.
    WriteFile(UserModules() / "u.arf",
              CatalogueText("Gleis U", "Tarvik", "1:87 HO", Piece("A") + Piece("B") + Piece("A")));
    // The manufacturer contains one Windows-1252 byte. The expected output below has the same
    // character as two UTF-8 bytes.
    WriteFile(InstallModules() / "i.arf", CatalogueText("Gleis I", "R\xF6" "co", "1:160 N", Piece("C")));
    // An unclosed Module is left out of stdout, and its path goes to stderr; the exit code stays
    // 0.
    WriteFile(InstallModules() / "bad.arf", "<Module name=\"Bad\">\r");
    const TCliRun r = RunCli({"catalogues"});

    EXPECT_EQ(r.code, 0);
    // Columns are name, manufacturer, system, piece count and path. The installed catalogue comes
    // before the user's.
    EXPECT_EQ(r.out, "Gleis I\tR\xC3\xB6" "co\t1:160 N\t1\t" + (InstallModules() / "i.arf").string() +
                         "\nGleis U\tTarvik\t1:87 HO\t2\t" + (UserModules() / "u.arf").string() + "\n");
    EXPECT_NE(r.err.find("Piece \"A\" defined more than once"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((InstallModules() / "bad.arf").string()), std::string::npos) << r.err;
    // Inspecting the catalogue leaves the planner's cache alone.
    EXPECT_FALSE(fs::exists(UserFolder() / "Settings" / "MCache.ini"));
}

TEST_F(PlannerCliCatalogues, PiecesListsNameKindConnectorsInfoAndRemark) {
    // info1, info0 and info2 are printed as L, R and W in that order. The tab in the remark comes
    // out as a space, and the Ignore element gets empty connector and info columns.
    WriteFile(InstallModules() / "w.arf",
              CatalogueText("Weichen", "Tarvik", "1:87 HO",
                            Piece("W15", " info1=\"188\" info0=\"360\" info2=\"15\" remark=\"Weiche\ttief\"") +
                                Piece("G1", " info1=\"64\"") + "\t<Ignore name=\"Deko\"/>\r"));
    // The lower-case name still finds the catalogue, so lookup here ignores case.
    const TCliRun r = RunCli({"pieces", "weichen"});

    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "W15\tRail\ta,b\tL:188 R:360 W:15\tWeiche tief\n"
              "G1\tRail\ta,b\tL:64\t\n"
              "Deko\tIgnore\t\t\t\n");
    EXPECT_EQ(r.err, "");
}

// After the planner has left its catalogue cache behind, the tool takes a
// module whose file kept its size and date from the cache without opening the
// file, and reads a changed file again.
TEST_F(PlannerCliCatalogues, CataloguesComeFromThePlannersCacheWhileTheirFilesAreUnchanged) {
    struct TCase {
        const char* what;
        bool plannerRanBefore;
        std::string manufacturerNow;
        std::string listed;
    };
    // The first case swaps in a manufacturer of the same length, so size and restored date match
    // and the cached manufacturer is listed. The second lengthens it, so the size differs and the
    // file is read again.
    const std::vector<TCase> cases = {
        {"same size and date: the cache is trusted", true, "Xarvik", "Tarvik"},
        {"changed size: the file is read again", true, "Xarvik-Werke", "Xarvik-Werke"},
        {"no cache: the file is read", false, "Xarvik", "Xarvik"},
    };
    const fs::path file = UserModules() / "u.arf";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without cache or stamp files, so one case's cache cannot leak into the
        // next.
        fs::remove(ModuleCacheFileName());
        fs::remove(ModuleStampFileName());
        WriteFile(file, CatalogueText("Gleis U", "Tarvik", "1:87 HO", Piece("A")));
        if (c.plannerRanBefore) {
            // What the planner does at its start and at its end.
            fs::create_directories(UserFolder() / "Settings");
            // The scanned library is written out as the cache and then cleared, so the in-process
            // library left behind holds none of it.
            ScanModules();
            WriteModuleCache();
            ClearModuleLibrary();
        }
        // Restoring the old write time leaves size as the only sign that the file changed.
        const auto written = fs::last_write_time(file);
        WriteFile(file, CatalogueText("Gleis U", c.manufacturerNow, "1:87 HO", Piece("A")));
        fs::last_write_time(file, written);

        const TCliRun r = RunCli({"catalogues"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "Gleis U\t" + c.listed + "\t1:87 HO\t1\t" + file.string() + "\n");
    }
}

TEST_F(PlannerCliCatalogues, UnknownCatalogueAndMissingArgumentExitWithTwoAndOneLine) {
    WriteFile(UserModules() / "u.arf", CatalogueText("Gleis U", "Tarvik", "1:87 HO", Piece("A")));
    const TCliRun unknown = RunCli({"pieces", "Nope"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    // An unknown name gets exit 2, no stdout, and exactly this line.
    EXPECT_EQ(unknown.err, "planner-cli: unknown catalogue: Nope\n");

    for (const std::vector<std::string>& args : {std::vector<std::string>{"pieces"},
                                                 std::vector<std::string>{"catalogues", "extra"}}) {
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The loop variable is a std::string so it can be concatenated with the usage prefix.
    for (const std::string command : {"catalogues", "pieces"}) {
        const TCliRun r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("Usage: planner-cli " + command), std::string::npos);
    }
}

TEST_F(PlannerCliCatalogues, TheInstalledProgramReadsTheUsersModuleFolder) {
    WriteFile(UserModules() / "u.arf", CatalogueText("Gleis U", "Tarvik", "1:87 HO", Piece("A")));
    const std::string exe = std::string(LOXEL_BIN_DIR) + "/planner-cli";
    const fs::path out = dir / "out.txt";
    // stdout is redirected to a single-quoted file path so the listing can be read back, and the
    // exit code must be 0.
    ASSERT_EQ(WEXITSTATUS(std::system((exe + " catalogues >'" + out.string() + "'").c_str())), 0);
    EXPECT_NE(ReadBytes(out).find("Gleis U\tTarvik\t1:87 HO\t1\t" + (UserModules() / "u.arf").string() + "\n"),
              std::string::npos)
        << ReadBytes(out);
}

}  // namespace
