// The assistant against a real update server on the loopback interface: the
// whole way from config.dat over the update list to installed files, and the
// ways a server or a network fails.

#include <gtest/gtest.h>

#include "UFTerminateQTP.h"
#include "UpdaterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the assistant tests: each test gets its own environment and a loopback server that
// serves the environment's server folder. The constructor points "Update.URL" at that server, so
// every assistant built later fetches from it unless a config.dat moves it elsewhere.
struct TAssistantTest : ::testing::Test {
    // server is built from env's folder, which works only because env is declared before server
    // and so is initialised first.
    TAssistantTest() : server(env.ServerFolder()) { env.settings.SetStringValue("Update.URL", server.URL()); }

    // A fresh assistant as the program starts one, driven up to the offers.
    std::unique_ptr<TUpdateAssistant> Search(TRecordingView& view) {
        // The calls follow the program's order: construct with the view, then Start, then Search.
        auto assistant = std::make_unique<TUpdateAssistant>(view);
        assistant->Start();
        assistant->Search();
        // EXPECT rather than ASSERT, so the assistant is still returned when the run fails and
        // each test can check the state it stopped in.
        EXPECT_TRUE(RunWhileIn(*assistant, {stFetchConfig, stFetchList}));
        return assistant;
    }
    void Install(TUpdateAssistant& assistant) {
        // Afterwards the tests find the assistant back in stAwaitSelection, with DataOffers
        // trimmed to what did not install.
        assistant.InstallSelection();
        EXPECT_TRUE(RunWhileIn(assistant, {stDownloading}));
    }
    // A list of these records served as "german.rif", with an empty config.dat.
    void Serve(const std::vector<std::vector<std::string>>& records) {
        // config.dat holds only a comment line, so the update URL stays at the server root and
        // german.rif is fetched from there.
        WriteServerText(env.ServerFolder() / "config.dat", {"; nothing to change"});
        WriteServerText(env.ServerFolder() / "german.rif", UpdateListLines(records));
    }

    // Must stay above server; see the constructor.
    TUpdaterTestEnvironment env;
    TUpdateServer server;
};

// The whole path in one run. config.dat moves the server to "se/", the list has all four sections,
// and version.dat already records Alt.arf=1, so of the three records the plan at 0.5 is not
// offered.
TEST_F(TAssistantTest, InstallsAFileAndAnArchiveThenOffersNothing) {
    // After this redirect every later file, the list included, must be written under "se/".
    WriteServerText(env.ServerFolder() / "config.dat", {"UpdateURL=" + server.URL() + "se/"});
    std::vector<std::string> list = {"[Commands]", "StartBrowser=http://example.org/neu", "[Links]",
                                     "Forum=http://example.org/forum"};
    // The records go between [Links] and [Message] because the sections are read only in that
    // order; see ASectionOutOfOrderEndsTheReading.
    for (const std::string& line :
         UpdateListLines({Record("module", "Neue Gleise", "Extra.arf", "1.5", "Extra.arf"),
                          Record("objects", "Häuser und Bäume", "Objektpaket", "2", "objekte.zip"),
                          Record("plan", "Alter Plan", "Alt.arf", "0.5", "Alt.arf")})) {
        list.push_back(line);
    }
    list.insert(list.end(), {"[Message]", "Neue Gleise sind da."});
    WriteServerText(env.ServerFolder() / "se" / "german.rif", list);
    WriteFileBytes(env.ServerFolder() / "se" / "Extra.arf", "<Module/>");
    WriteZip(env.ServerFolder() / "se" / "objekte.zip",
             {{"Häuser/Bahnhof.arf", "bahnhof"}, {"Bäume.arf", "bäume"}});
    fs::create_directories(env.VersionFile().parent_path());
    // CR LF line ends, the format the version file writes itself.
    WriteFileBytes(env.VersionFile(), "Alt.arf=1\r\n");

    TRecordingView view;
    auto assistant = Search(view);
    ASSERT_EQ(assistant->State(), stAwaitSelection) << view.LogText();
    // config.dat moved the server to its "se/" folder.
    EXPECT_EQ(assistant->UpdateURL(), server.URL() + "se/");
    EXPECT_EQ(view.banners.front(), "Server:" + server.URL() + "se/");
    // The exact order of states the view was told about during the search.
    EXPECT_EQ(view.states, (std::vector<int>{stIdle, stFetchConfig, stFetchList, stAwaitSelection}));
    EXPECT_EQ(view.statusTexts.back(), "<Warten auf Abschluss der Auswahl>");
    EXPECT_FALSE(assistant->ProgramOffered());
    ASSERT_EQ(assistant->DataOffers().size(), 2u);  // the plan is older than the installed one
    // Offers hold an index into List().updates. Index 1 is the objects record: the module is offer
    // 0, and the plan was never offered.
    EXPECT_EQ(assistant->List().updates[assistant->DataOffers()[1].update].description, "Häuser und Bäume");
    EXPECT_EQ(assistant->List().message, std::vector<std::string>{"Neue Gleise sind da."});
    // The StartBrowser command is acted on during the search, before any selection.
    EXPECT_EQ(view.opened, std::vector<std::string>{"http://example.org/neu"});
    EXPECT_TRUE(assistant->InstallEnabled());
    EXPECT_EQ(assistant->CancelCaption(), "Abbrechen");

    Install(*assistant);
    EXPECT_EQ(assistant->FailedCount(), 0) << view.LogText();
    // The record kind picks the folder: module goes to Modules and objects to Objects. An
    // archive's inner paths, subfolders included, are kept below that folder.
    EXPECT_EQ(ReadFileBytes(env.Install() / "Modules" / "Extra.arf"), "<Module/>");
    EXPECT_EQ(ReadFileBytes(env.Install() / "Objects" / "Häuser" / "Bahnhof.arf"), "bahnhof");
    EXPECT_EQ(ReadFileBytes(env.Install() / "Objects" / "Bäume.arf"), "bäume");
    // New entries follow the existing one in install order. For the archive, the name stored is
    // the record's target name "Objektpaket", not "objekte.zip".
    EXPECT_EQ(ReadFileBytes(env.VersionFile()), "Alt.arf=1\r\nExtra.arf=1.5\r\nObjektpaket=2\r\n");
    EXPECT_TRUE(view.LogHas("Get Extra.arf - ok"));
    EXPECT_TRUE(view.LogHas("Entpacken von :objekte.zip"));
    EXPECT_EQ(view.successes, std::vector<std::string>{"Update war erfolgreich"});
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(view.errorDialogs, 0);
    // Installed versions now equal the offered ones, so the offers empty out without a new search.
    EXPECT_TRUE(assistant->DataOffers().empty());
    // The program says who it is and nothing else about the user.
    const std::string requests = ReadFileBytes(env.Requests());
    // Each line of the request log holds the path, a tab, then the client's identifier; only its
    // fixed prefix is checked.
    EXPECT_NE(requests.find("/se/objekte.zip\tQTP4AutoUpdateV1 for "), std::string::npos) << requests;

    // A second assistant reads the version.dat just written. With nothing newer, install is
    // disabled, the cancel button reads "Beenden", and Cancel closes the view.
    TRecordingView second;
    auto again = Search(second);
    ASSERT_EQ(again->State(), stAwaitSelection);
    EXPECT_TRUE(again->UpToDate());
    EXPECT_FALSE(again->InstallEnabled());
    EXPECT_EQ(again->CancelCaption(), "Beenden");
    again->Cancel();
    EXPECT_EQ(second.closed, 1);
}

TEST_F(TAssistantTest, AProgramUpdateIsOfferedOnItsOwnLine) {
    // Kind "program" targets the installation root and is reported through ProgramOffered rather
    // than DataOffers.
    Serve({Record("program", "Programm", "updater-neu", "4.1", "updater-neu")});
    WriteFileBytes(env.ServerFolder() / "updater-neu", "programm");
    TRecordingView view;
    auto assistant = Search(view);
    EXPECT_TRUE(assistant->ProgramOffered());
    EXPECT_TRUE(assistant->ProgramChecked());
    EXPECT_TRUE(assistant->DataOffers().empty());
    // Unchecked, it is not installed.
    assistant->SetProgramChecked(false);
    // With the program unchecked this install run fetches nothing, and the offer survives for the
    // checked run that follows.
    Install(*assistant);
    EXPECT_FALSE(fs::exists(env.Install() / "updater-neu"));
    assistant->SetProgramChecked(true);
    Install(*assistant);
    EXPECT_EQ(ReadFileBytes(env.Install() / "updater-neu"), "programm");
    EXPECT_FALSE(assistant->ProgramOffered());
}

// Each way a download fails: the update is not installed, the files it would
// replace stay, the error dialog follows, and the update is offered again.
struct TBrokenDownload {
    // The case name, used both for printing and as the test name suffix.
    const char* what;
    // Download name of the objects record. damaged.zip, escape.zip and the absent fehlt.arf are
    // files this test writes or leaves out; the other names carry a folder that matches the
    // failure the case expects.
    const char* downloadName;
    // A fragment that must appear in the view's log.
    const char* logged;
};

// Found by gtest through argument-dependent lookup, so a failing case prints its name instead of
// the raw bytes of the struct.
void PrintTo(const TBrokenDownload& c, std::ostream* out) {
    *out << c.what;
}

class BrokenDownload : public TAssistantTest, public ::testing::WithParamInterface<TBrokenDownload> {};

TEST_P(BrokenDownload, LeavesTheInstallationAsItWas) {
    const TBrokenDownload& c = GetParam();
    // A low size limit, so the endless case ends with "zu groß".
    env.settings.SetIntValue("Update.MaxMegabytes", 1);
    // The module record is good in every case; only the objects record uses the case's download
    // name.
    Serve({Record("module", "Neue Gleise", "Extra.arf", "2", "Extra.arf"),
           Record("objects", "Paket", "Paket", "2", c.downloadName)});
    WriteFileBytes(env.ServerFolder() / "Extra.arf", "neu");
    WriteFileBytes(env.ServerFolder() / "paket.arf", "paket");
    // The entry data appears verbatim in the archive, so find locates it. Changing the byte at
    // offset 100, well inside the 4000-byte run, keeps sizes and headers intact, so only the
    // checksum disagrees.
    const std::string stored(4000, 's');
    WriteZip(env.ServerFolder() / "damaged.zip", {{"a.arf", stored}});
    std::string bytes = ReadFileBytes(env.ServerFolder() / "damaged.zip");
    bytes[bytes.find(stored) + 100] = 't';
    WriteFileBytes(env.ServerFolder() / "damaged.zip", bytes);
    // One entry climbs out through "..", the other is an absolute path into the outside folder;
    // both must end up nowhere.
    WriteZip(env.ServerFolder() / "escape.zip",
             {{"../../evil.arf", "x"}, {(env.Outside() / "abs.arf").string(), "y"}});
    fs::create_directories(env.Install() / "Objects");
    // a.arf has the same name as the damaged archive's entry, so a partial extraction would show
    // up as changed content.
    WriteFileBytes(env.Install() / "Objects" / "a.arf", "alt");

    TRecordingView view;
    auto assistant = Search(view);
    ASSERT_EQ(assistant->DataOffers().size(), 2u) << view.LogText();
    const auto started = std::chrono::steady_clock::now();
    Install(*assistant);
    // The stall time-out of one second ends a silent server quickly.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(assistant->FailedCount(), 1);
    EXPECT_TRUE(view.LogHas(c.logged)) << view.LogText();
    EXPECT_EQ(view.errorDialogs, 1);
    // A failed update keeps the window open, and the assistant stays in selection.
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(assistant->State(), stAwaitSelection);
    // The good update went in; the broken one is offered again.
    EXPECT_EQ(ReadFileBytes(env.Install() / "Modules" / "Extra.arf"), "neu");
    // Only the module is recorded; the failed objects update leaves no version entry.
    EXPECT_EQ(ReadFileBytes(env.VersionFile()), "Extra.arf=2\r\n");
    ASSERT_EQ(assistant->DataOffers().size(), 1u);
    EXPECT_EQ(ReadFileBytes(env.Install() / "Objects" / "a.arf"), "alt");
    EXPECT_FALSE(fs::exists(env.Outside() / "evil.arf"));
    EXPECT_FALSE(fs::exists(env.Outside() / "abs.arf"));
    // Nothing half-written is left in the download folder.
    for (const auto& entry : fs::directory_iterator(env.Install() / "Update")) {
        // The expected side equals the actual extension except when that is ".part", so this fails
        // exactly on a leftover ".part" file.
        EXPECT_EQ(entry.path().extension(),
                  entry.path().extension() == ".part" ? "" : entry.path().extension())
            << entry.path();
        EXPECT_NE(entry.path().filename(), "staging");
    }
}

// The name generator uses `what`, so each case name must be a valid gtest name, which is why they
// use underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDownload,
    ::testing::Values(TBrokenDownload{"damaged_zip", "damaged.zip", "Prüfsumme falsch"},
                      TBrokenDownload{"escaping_zip", "escape.zip", "abgelehnt"},
                      TBrokenDownload{"truncated", "truncated/paket.arf", "unvollständig"},
                      TBrokenDownload{"stalling", "stall/paket.arf", "Zeitüberschreitung"},
                      TBrokenDownload{"missing", "fehlt.arf", "HTTP 404"},
                      TBrokenDownload{"ftp_redirect", "redirect-ftp/paket.arf", "Protokoll"},
                      TBrokenDownload{"too_large", "endless/paket.arf", "zu groß"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(TAssistantTest, ARedirectWithinHttpIsFollowed) {
    // The download name lies under "redirect/" while the file sits at the root, so the install
    // succeeds only if the client follows the server's redirect.
    Serve({Record("module", "Umgeleitet", "Extra.arf", "1", "redirect/Extra.arf")});
    WriteFileBytes(env.ServerFolder() / "Extra.arf", "neu");
    TRecordingView view;
    auto assistant = Search(view);
    Install(*assistant);
    EXPECT_EQ(assistant->FailedCount(), 0) << view.LogText();
    EXPECT_EQ(ReadFileBytes(env.Install() / "Modules" / "Extra.arf"), "neu");
}

TEST_F(TAssistantTest, AProxyThatIsNotThereShowsTheErrorDialog) {
    // The search fails at the proxy, before the list would be read, so an empty list is enough.
    Serve({});
    env.settings.SetBooleanValue("Update.UseProxy", true);
    env.settings.SetStringValue("Update.Proxy", "127.0.0.1");
    // A port nobody listens on: the server's own port after it stopped is not
    // certain to stay free, port 9 (discard) is closed on a test machine.
    env.settings.SetIntValue("Update.ProxyPort", 9);
    TRecordingView view;
    auto assistant = Search(view);
    // A failed config fetch takes the assistant back to idle, with Search enabled again.
    EXPECT_EQ(assistant->State(), stIdle);
    EXPECT_EQ(view.errorDialogs, 1);
    EXPECT_TRUE(view.LogHas("Get config.dat - failed")) << view.LogText();
    EXPECT_TRUE(view.LogHas("Keine Verbindung")) << view.LogText();
    EXPECT_TRUE(assistant->SearchEnabled());
    // Nothing of the server was asked.
    EXPECT_FALSE(fs::exists(env.Requests()));
}

TEST_F(TAssistantTest, AMissingListShowsTheErrorDialogAndReturnsToIdle) {
    // config.dat exists but german.rif is never written, so the config fetch succeeds and the list
    // fetch fails.
    WriteServerText(env.ServerFolder() / "config.dat", {});
    TRecordingView view;
    auto assistant = Search(view);
    EXPECT_EQ(assistant->State(), stIdle);
    EXPECT_EQ(view.errorDialogs, 1);
    EXPECT_TRUE(view.LogHas("Get german.rif - failed"));
}

TEST_F(TAssistantTest, CancelEndsARequestAtOnce) {
    // A long stall time-out, so the hanging request cannot end by itself while the test runs; only
    // Cancel ends it.
    env.settings.SetIntValue("Update.StallTimeout", 60);
    Serve({Record("module", "Hängt", "Extra.arf", "1", "stall/Extra.arf")});
    TRecordingView view;
    auto assistant = Search(view);
    // No RunWhileIn here: the test ticks by hand so it can cancel in the middle of the download.
    assistant->InstallSelection();
    ASSERT_EQ(assistant->State(), stDownloading);
    for (int i = 0; i < 5; ++i) {
        assistant->Tick(50);
    }
    assistant->Cancel();
    // Cancelling a download returns to selection rather than idle, keeps the offer, and shows no
    // error dialog.
    EXPECT_EQ(assistant->State(), stAwaitSelection);
    EXPECT_FALSE(assistant->RequestRunning());
    EXPECT_EQ(view.errorDialogs, 0);
    EXPECT_TRUE(view.LogHas("abgebrochen"));
    EXPECT_EQ(assistant->DataOffers().size(), 1u);
    EXPECT_FALSE(fs::exists(env.Install() / "Modules" / "Extra.arf"));

    // Cancelled while searching: back to idle without an error.
    WriteServerText(env.ServerFolder() / "config.dat", {"UpdateURL=" + server.URL() + "stall/"});
    TRecordingView searching;
    // A plain stack object, started and searched exactly like the fixture's Search, but without
    // running it to the offers.
    TUpdateAssistant second(searching);
    second.Start();
    second.Search();
    second.Tick(50);
    second.Cancel();
    EXPECT_EQ(second.State(), stIdle);
    EXPECT_EQ(searching.errorDialogs, 0);
}

TEST_F(TAssistantTest, AnUpdateListedInVersionDatReplacesWithoutAsking) {
    // version.dat lists Paket=1 but not Plan.arf, so only the plan's existing file leads to a
    // question.
    Serve({Record("objects", "Paket", "Paket", "2", "paket.zip"),
           Record("plan", "Plan", "Plan.arf", "1", "Plan.arf")});
    WriteZip(env.ServerFolder() / "paket.zip", {{"a.arf", "neu"}});
    WriteFileBytes(env.ServerFolder() / "Plan.arf", "neuer Plan");
    fs::create_directories(env.Install() / "Objects");
    fs::create_directories(env.Install() / "Pläne");
    WriteFileBytes(env.Install() / "Objects" / "a.arf", "alt");
    WriteFileBytes(env.Install() / "Pläne" / "Plan.arf", "mein Plan");
    fs::create_directories(env.VersionFile().parent_path());
    WriteFileBytes(env.VersionFile(), "Paket=1\r\n");
    TRecordingView view;
    // The view answers no to every overwrite question.
    view.overwrite = false;
    auto assistant = Search(view);
    Install(*assistant);
    // The listed update replaced a.arf even though the view would have refused.
    EXPECT_EQ(ReadFileBytes(env.Install() / "Objects" / "a.arf"), "neu");
    // The user's own plan of the same name was asked about and kept.
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], (env.Install() / "Pläne" / "Plan.arf").string() +
                                     " --> Soll diese Datei überschrieben werden ?");
    EXPECT_EQ(ReadFileBytes(env.Install() / "Pläne" / "Plan.arf"), "mein Plan");
}

TEST(UpdaterLocks, TheUpdaterRunsOnlyAlone) {
    TTempFolder temp;
    const std::string folder = temp.path.string() + "/";
    {
        // The planner's lock is held only in this scope; the Acquired result below shows it was
        // given up at the closing brace.
        TSingleInstanceLock planner;
        ASSERT_EQ(planner.Acquire(folder + TSingleInstanceLock::kName),
                  TSingleInstanceLock::TResult::Acquired);
        TUpdaterLocks updater;
        EXPECT_EQ(updater.Acquire(folder), TUpdaterLocks::TResult::PlannerRunning);
    }
    TUpdaterLocks first;
    ASSERT_EQ(first.Acquire(folder), TUpdaterLocks::TResult::Acquired);
    TUpdaterLocks second;
    // A second updater is refused while the first holds its locks.
    EXPECT_EQ(second.Acquire(folder), TUpdaterLocks::TResult::UpdaterRunning);
    // A planner started meanwhile finds its lock taken.
    TSingleInstanceLock planner;
    // The updater also holds the planner's lock name, so a planner finds it taken.
    EXPECT_EQ(planner.Acquire(folder + TSingleInstanceLock::kName),
              TSingleInstanceLock::TResult::HeldByOther);
    first.Release();
    EXPECT_EQ(planner.Acquire(folder + TSingleInstanceLock::kName), TSingleInstanceLock::TResult::Acquired);
    // A folder that does not exist gives NotAvailable rather than a refusal.
    EXPECT_EQ(TUpdaterLocks().Acquire(temp.path.string() + "/fehlt/"), TUpdaterLocks::TResult::NotAvailable);
    // The refusal text for a running planner contains the planner's sentence.
    EXPECT_NE(RefusedStartMessage(TUpdaterLocks::TResult::PlannerRunning).find("Loxel läuft."),
              std::string::npos);
}

}  // namespace
