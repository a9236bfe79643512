// The updater program without a window: --check and --install-all against a
// server folder built by scripts/make-update-server.py, and the refusals.

#include <gtest/gtest.h>

#include <cstdlib>

#include "USingleInstance.h"
#include "UpdaterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Quotes text for a POSIX shell: it wraps the text in single quotes and turns each embedded ' into
// '\'' (close, escaped quote, reopen), e.g. it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct TRun {
    // Stays -1 when the process did not end through a normal exit.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Creates the installation, runtime and server folders inside a fresh temporary folder for each
// test.
struct TUpdaterProgramTest : ::testing::Test {
    TUpdaterProgramTest() {
        fs::create_directories(Install());
        fs::create_directories(Runtime());
        fs::create_directories(Server());
    }
    fs::path Install() const { return temp / "install"; }
    fs::path Runtime() const { return temp / "run"; }
    fs::path Server() const { return temp / "server"; }
    // The settings file the updater writes, below the documents folder that Updater sets for it.
    fs::path Settings() const { return temp / "Documents" / "Tarvik" / "Loxel4" / "Settings" / "loxel.ini"; }

    // The updater in a home of this test: its own documents, runtime and
    // installation folders.
    TRun Updater(const std::string& arguments) const {
        // HOME, XDG_DOCUMENTS_DIR and XDG_RUNTIME_DIR point into the temporary folder, so settings
        // and lock files stay inside it. Output goes to files because std::system returns only a
        // status. `arguments` is passed unquoted, so callers write shell text.
        const std::string command = "env HOME=" + Quoted(temp.path.string()) +
                                    " XDG_DOCUMENTS_DIR=" + Quoted((temp / "Documents").string()) +
                                    " XDG_RUNTIME_DIR=" + Quoted(Runtime().string()) + " " +
                                    Quoted(LOXEL_UPDATER_EXE) + " " + arguments + " --program-folder " +
                                    Quoted(Install().string()) + " >" + Quoted((temp / "out.txt").string()) +
                                    " 2>" + Quoted((temp / "err.txt").string());
        TRun run;
        const int status = std::system(command.c_str());
        // On POSIX std::system returns a wait status; WEXITSTATUS is valid only after WIFEXITED,
        // and a signal ends in -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFileBytes(temp / "out.txt");
        run.err = ReadFileBytes(temp / "err.txt");
        return run;
    }
    void MakeServer(const std::string& arguments) const {
        // Runs the server-building script on the server folder; its standard output is discarded.
        const std::string command = "/usr/bin/python3 " +
                                    Quoted(std::string(LOXEL_SOURCE_DIR) + "/scripts/make-update-server.py") +
                                    " " + Quoted(Server().string()) + " " + arguments + " >/dev/null";
        // A failed ASSERT in this helper returns only from the helper; the calling test carries
        // on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TTempFolder temp;
};

TEST_F(TUpdaterProgramTest, ChecksInstallsAndThenOffersNothing) {
    fs::create_directories(temp / "club" / "Objekte" / "Häuser");
    WriteFileBytes(temp / "club" / "Club-Module.arf", "<Module name=\"Club\"/>");
    WriteFileBytes(temp / "club" / "Objekte" / "Häuser" / "Bahnhof.arf", "bahnhof");
    // Module syntax: kind, target, version, source file, description. The objects source is a
    // folder, and the check below shows it served as target-version.zip.
    MakeServer("--update module Club-Module.arf 1.2 " + Quoted((temp / "club" / "Club-Module.arf").string()) +
               " Vereinsmodule --update objects Vereinsobjekte 3 " +
               Quoted((temp / "club" / "Objekte").string()) +
               " 'Häuser des Vereins' --message 'Neu: Häuser'");
    TUpdateServer server(Server());
    const std::string url = " --url " + server.URL();

    // --check prints one tab-separated line per offer, in record field order.
    const TRun check = Updater("--check" + url);
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("module\tVereinsmodule\tClub-Module.arf\t1.2\tClub-Module.arf\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("objects\tHäuser des Vereins\tVereinsobjekte\t3\tVereinsobjekte-3.zip\n"),
              std::string::npos)
        << check.out;
    // Checking installs nothing.
    EXPECT_FALSE(fs::exists(Install() / "Modules" / "Club-Module.arf"));

    const TRun install = Updater("--install-all" + url);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    EXPECT_EQ(ReadFileBytes(Install() / "Modules" / "Club-Module.arf"), "<Module name=\"Club\"/>");
    EXPECT_EQ(ReadFileBytes(Install() / "Objects" / "Häuser" / "Bahnhof.arf"), "bahnhof");
    // The version file lives in Settings below the program folder given on the command line.
    EXPECT_EQ(ReadFileBytes(Install() / "Settings" / "version.dat"),
              "Club-Module.arf=1.2\r\nVereinsobjekte=3\r\n");
    EXPECT_NE(install.out.find("Update war erfolgreich"), std::string::npos) << install.out;
    // The settings are shared with the planner and written back at the end.
    EXPECT_NE(ReadFileBytes(Settings()).find("Update.StallTimeout=60\r\n"), std::string::npos);

    // A second check sees the version file written by the install and reports being up to date.
    const TRun again = Updater("--check" + url);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("Ihr LOXEL ist auf dem neusten Stand!"), std::string::npos) << again.out;
    // Installing with nothing offered still exits 0.
    EXPECT_EQ(Updater("--install-all" + url).exitCode, 0);
}

TEST_F(TUpdaterProgramTest, AFailedUpdateEndsWithExitCodeOne) {
    MakeServer("");
    // Overwrites the list of the base server with a record whose file was never written, so its
    // download gets a 404.
    WriteServerText(Server() / "german.rif",
                    UpdateListLines({Record("module", "Fehlt", "Fehlt.arf", "1", "Fehlt.arf")}));
    TUpdateServer server(Server());
    const TRun run = Updater("--install-all --url " + server.URL());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Get Fehlt.arf - failed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Es sind Fehler aufgetreten"), std::string::npos) << run.err;
    // Passes when version.dat is absent or does not mention the failed update.
    EXPECT_FALSE(fs::exists(Install() / "Settings" / "version.dat") &&
                 ReadFileBytes(Install() / "Settings" / "version.dat").find("Fehlt") != std::string::npos);
}

TEST_F(TUpdaterProgramTest, NoServerEndsWithExitCodeOne) {
    // Port 9 (discard) is closed on a test machine.
    const TRun run = Updater("--check --url http://127.0.0.1:9/");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Get config.dat - failed"), std::string::npos) << run.out;
}

TEST_F(TUpdaterProgramTest, RefusesToRunBesideThePlanner) {
    MakeServer("");
    TSingleInstanceLock planner;
    // The planner's lock name in the runtime folder, which Updater points XDG_RUNTIME_DIR at.
    ASSERT_EQ(planner.Acquire((Runtime() / TSingleInstanceLock::kName).string()),
              TSingleInstanceLock::TResult::Acquired);
    const TRun run = Updater("--install-all --url http://127.0.0.1:9/");
    // The exit codes seen in these tests: 0 success, 1 failure, 2 usage error, 3 refused start.
    // Here the URL is never contacted.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("Loxel läuft. Bitte beenden Sie Loxel und starten Sie Update erneut."),
              std::string::npos)
        << run.err;
    // The refusal is given in English as well as German.
    EXPECT_NE(run.err.find("Loxel is running."), std::string::npos);
    // It stopped before anything: no settings written, no download folder.
    EXPECT_FALSE(fs::exists(Settings()));
    EXPECT_FALSE(fs::exists(Install() / "Update"));
}

TEST_F(TUpdaterProgramTest, RefusesASecondUpdater) {
    TSingleInstanceLock other;
    // This name is the lock the updater itself takes, so holding it makes the updater refuse with
    // exit 3.
    ASSERT_EQ(other.Acquire((Runtime() / "TARVIKLoxelUpd2001").string()),
              TSingleInstanceLock::TResult::Acquired);
    const TRun run = Updater("--check --url http://127.0.0.1:9/");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("Der Update-Assisten läuft bereits!"), std::string::npos) << run.err;
}

TEST_F(TUpdaterProgramTest, TheScriptRefusesWhatTheUpdaterWouldRefuse) {
    WriteFileBytes(temp / "a.arf", "a");
    const std::string script = "/usr/bin/python3 " +
                               Quoted(std::string(LOXEL_SOURCE_DIR) + "/scripts/make-update-server.py") +
                               " " + Quoted(Server().string());
    const std::string source = " " + Quoted((temp / "a.arf").string()) + " Beschreibung 2>/dev/null";
    // A target that climbs up, an absolute target and a non-numeric version; each must exit
    // nonzero, and none may write a list.
    for (const char* update : {"module ../a.arf 1", "module /etc/a.arf 1", "module a.arf eins"}) {
        EXPECT_NE(std::system((script + " --update " + update + source).c_str()), 0) << update;
    }
    EXPECT_FALSE(fs::exists(Server() / "german.rif"));
    // The list is Windows-1252 with CR LF line ends, as the updater reads it.
    ASSERT_EQ(std::system((script + " --update module a.arf 1" + source).c_str()), 0);
    // One record as five CR LF lines, then an empty line.
    EXPECT_EQ(ReadFileBytes(Server() / "german.rif"),
              "[Updates]\r\nmodule\r\nBeschreibung\r\na.arf\r\n1\r\na.arf\r\n\r\n");
    // english.rif is written with the same bytes.
    EXPECT_EQ(ReadFileBytes(Server() / "english.rif"), ReadFileBytes(Server() / "german.rif"));
}

TEST_F(TUpdaterProgramTest, UnknownArgumentsAreAUsageError) {
    // An unknown option, two modes at once, and --url with no value in front of it; each must exit
    // 2 with the usage text.
    for (const char* arguments : {"--bogus", "--check --install-all", "--url"}) {
        const TRun run = Updater(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("usage: updater"), std::string::npos) << arguments;
    }
}

}  // namespace
