// The update assistant's window driven with QTest against a real update
// server on the loopback interface: searching, choosing, installing, the
// up-to-date panel, the error dialog with the proxy settings, cancelling, and
// the window in another language.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UBanner.h"
#include "UErrorDlg.h"
#include "UFTerminateQTP.h"
#include "UInternetOptionsDlg.h"
#include "UPlannerKnock.h"
#include "UQtMessageBoxes.h"
#include "UTransAssi.h"
#include "UUpdateAssistMain.h"
#include "UpdaterTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The upper bound for every wait on the loopback server, the window's state and the planner
// process.
constexpr int kServerWaitMs = 20000;

// Looks a widget up by its objectName. A missing name ends the whole run through qFatal, instead
// of leaving a null pointer for the test to dereference.
template <typename T>
T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QLatin1String(name));
    if (child == nullptr) {
        qFatal("no child %s", name);
    }
    return child;
}

// Runs action on the modal dialog of type T as soon as it is open; the call
// that opens it blocks in the dialog's own event loop.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    // Re-arms itself every 50 ms until the active modal widget is a T, then runs action once. If
    // no such dialog ever opens, it keeps polling.
    QTimer::singleShot(50, [action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dialog);
        } else {
            WhenModal<T>(action);
        }
    });
}

struct TWindowFixture {
    // The update URL and an empty config.dat are in place before Start, so the first search uses
    // them.
    TWindowFixture() : server(env.ServerFolder()) {
        env.settings.SetStringValue("Update.URL", server.URL());
        WriteServerText(env.ServerFolder() / "config.dat", {});
        window.Start();
        window.show();
    }
    // german.rif is the list name the German interface requests; speaksTheChosenLanguage expects
    // english.rif for English.
    void Serve(const std::vector<std::string>& lines) {
        WriteServerText(env.ServerFolder() / "german.rif", lines);
    }
    TUpdateAssistant& Assistant() { return window.Assistant(); }
    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(&window, button), Qt::LeftButton); }
    QString Text(const char* label) { return Child<QLabel>(&window, label)->text(); }

    // The declaration order matters. server is built from env's folder and window comes last, so
    // destruction runs window, server, env.
    TUpdaterTestEnvironment env;
    TUpdateServer server;
    TUpdateAssistMain window;
};

// The list has a [Links] section, two update records and a two-line [Message] section. The window
// joins the message lines with a newline in NewsLabel.
std::vector<std::string> TwoUpdates() {
    std::vector<std::string> lines = {"[Links]", "Forum=http://example.org/forum"};
    for (const std::string& line :
         UpdateListLines({Record("module", "Neue Gleise", "Extra.arf", "1.5", "Extra.arf"),
                          Record("plan", "Ein Plan", "Plan.arf", "1", "Plan.arf")})) {
        lines.push_back(line);
    }
    lines.insert(lines.end(), {"[Message]", "Neue Gleise sind da.", "Viel Spaß!"});
    return lines;
}

}  // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT

  private slots:
    // All message boxes go to the scripted handler for the whole case, and the handler is detached
    // at the end.
    void initTestCase() { SetMessageBoxHandler(&messageBoxes); }
    void cleanupTestCase() { SetMessageBoxHandler(nullptr); }
    // Clears queued answers and the translator's tables after each test, so the English strings
    // loaded in speaksTheChosenLanguage do not reach later tests.
    void cleanup() {
        TQtMessageBoxHandler::ClearScript();
        GlobalTranslator().InternalStrings.clear();
        GlobalTranslator().MDISpecialList.clear();
    }

    void searchesChoosesAndInstalls();
    void showsTheUpToDatePanel();
    void errorDialogLeadsToTheProxySettings();
    void cancelStopsTheDownload();
    void speaksTheChosenLanguage();
    void aPlannerStartedMeanwhileEndsWithoutAWindow();

  private:
    TQtMessageBoxHandler messageBoxes;
};

void TestUpdaterWindow::searchesChoosesAndInstalls() {
    TWindowFixture f;
    f.Serve(TwoUpdates());
    WriteFileBytes(f.env.ServerFolder() / "Extra.arf", "neu");
    WriteFileBytes(f.env.ServerFolder() / "Plan.arf", "plan");
    QCOMPARE(f.Text("StateLbl"), QStringLiteral("<Im Leerlauf>"));
    QVERIFY(Child<QPushButton>(&f.window, "SearchButton")->isEnabled());
    QVERIFY(!Child<QPushButton>(&f.window, "InstallButton")->isEnabled());

    // The search button is disabled and the wait panel shown synchronously on the click, before
    // the server has answered.
    f.Click("SearchButton");
    QVERIFY(!Child<QPushButton>(&f.window, "SearchButton")->isEnabled());
    QVERIFY(Child<QLabel>(&f.window, "WaitPanel")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(f.Assistant().State(), int(stAwaitSelection), kServerWaitMs);
    QCOMPARE(f.Text("StateLbl"), QStringLiteral("<Warten auf Abschluss der Auswahl>"));
    QVERIFY(!Child<QLabel>(&f.window, "WaitPanel")->isVisible());
    QVERIFY(!Child<TBanner>(&f.window, "Banner")->Running());
    QVERIFY(!Child<QCheckBox>(&f.window, "ProgramCheck")->isVisible());
    QVERIFY(!Child<QLabel>(&f.window, "UpToDatePanel")->isVisible());
    auto* data = Child<QListWidget>(&f.window, "DataList");
    QCOMPARE(data->count(), 2);
    QCOMPARE(data->item(0)->text(), QStringLiteral("Neue Gleise"));
    // Every listed update starts checked, so unchecking the plan below is what leaves it out.
    QCOMPARE(data->item(1)->checkState(), Qt::Checked);
    QCOMPARE(Child<QListWidget>(&f.window, "LinkList")->item(0)->text(), QStringLiteral("Forum"));
    QCOMPARE(f.Text("NewsLabel"), QStringLiteral("Neue Gleise sind da.\nViel Spaß!"));
    QVERIFY(Child<QPushButton>(&f.window, "InstallButton")->isEnabled());

    // The plan is left out.
    data->item(1)->setCheckState(Qt::Unchecked);
    // Queues the single Ok answer for the success message. Exactly one box is expected afterwards.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    f.Click("InstallButton");
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), kServerWaitMs);
    const auto shown = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text), QStringLiteral("Update war erfolgreich"));
    QCOMPARE(QString::fromStdString(ReadFileBytes(f.env.Install() / "Modules" / "Extra.arf")),
             QStringLiteral("neu"));
    QVERIFY(!fs::exists(f.env.Install() / "Pläne" / "Plan.arf"));
    QVERIFY(!Child<QListWidget>(&f.window, "LogList")
                 ->findItems(QStringLiteral("Get Extra.arf - ok"), Qt::MatchExactly)
                 .isEmpty());
    // The installed entry leaves the list, while the unchecked plan stays.
    QCOMPARE(data->count(), 1);
}

void TestUpdaterWindow::showsTheUpToDatePanel() {
    TWindowFixture f;
    // The only update is older than the one installed.
    f.Serve(UpdateListLines({Record("module", "Alt", "Extra.arf", "1", "Extra.arf")}));
    // Start is called again after the version file is written, because the fixture's constructor
    // already started the window before that file existed.
    fs::create_directories(f.env.VersionFile().parent_path());
    WriteFileBytes(f.env.VersionFile(), "Extra.arf=2\r\n");
    f.window.Start();
    f.Click("SearchButton");
    QTRY_COMPARE_WITH_TIMEOUT(f.Assistant().State(), int(stAwaitSelection), kServerWaitMs);
    QVERIFY(Child<QLabel>(&f.window, "UpToDatePanel")->isVisible());
    // With nothing to install, the cancel button reads "Beenden" and closes the window.
    QCOMPARE(Child<QPushButton>(&f.window, "CancelButton")->text(), QStringLiteral("Beenden"));
    QVERIFY(!Child<QPushButton>(&f.window, "InstallButton")->isEnabled());
    f.Click("CancelButton");
    QTRY_VERIFY(!f.window.isVisible());
}

void TestUpdaterWindow::errorDialogLeadsToTheProxySettings() {
    TWindowFixture f;
    // With these proxy settings the search ends in the error dialog.
    f.env.settings.SetBooleanValue("Update.UseProxy", true);
    f.env.settings.SetStringValue("Update.Proxy", "127.0.0.1");
    f.env.settings.SetIntValue("Update.ProxyPort", 9);
    bool fieldsFollowedTheBox = false;
    // Each dialog blocks in its own event loop, so the handler for the next dialog is armed before
    // the click that opens it. The error dialog is closed by a zero-delay call once control is
    // back in its loop. That call uses error as its context, so it is dropped if the dialog is
    // already gone.
    WhenModal<TErrorDlg>([&fieldsFollowedTheBox](TErrorDlg* error) {
        QCOMPARE(error->windowTitle(), QStringLiteral("Es sind Fehler aufgetreten"));
        WhenModal<TInternetOptionsDlg>([&fieldsFollowedTheBox, error](TInternetOptionsDlg* options) {
            auto* useProxy = Child<QCheckBox>(options, "UseProxyCheck");
            auto* port = Child<QLineEdit>(options, "PortEdit");
            const bool enabledWhileChecked = useProxy->isChecked() && port->isEnabled() &&
                                             Child<QLabel>(options, "ServerLabel")->isEnabled();
            QTest::mouseClick(useProxy, Qt::LeftButton);
            // The outcome is kept in a flag and checked in the test body, because a failing check
            // inside the lambda only returns from the lambda.
            fieldsFollowedTheBox = enabledWhileChecked && !port->isEnabled() &&
                                   !Child<QLineEdit>(options, "ServerEdit")->isEnabled();
            port->setText(QStringLiteral("kein Port"));
            QTest::mouseClick(Child<QPushButton>(options, "OkButton"), Qt::LeftButton);
            QTimer::singleShot(0, error, [error] {
                QTest::mouseClick(Child<QPushButton>(error, "OkButton"), Qt::LeftButton);
            });
        });
        QTest::mouseClick(Child<QPushButton>(error, "SettingsButton"), Qt::LeftButton);
    });
    f.Click("SearchButton");
    // Both conditions are waited for together, so that no dialog is still open when the stored
    // settings are read.
    QTRY_VERIFY_WITH_TIMEOUT(f.Assistant().State() == stIdle && QApplication::activeModalWidget() == nullptr,
                             kServerWaitMs);
    QVERIFY(fieldsFollowedTheBox);
    // Stored when the error dialog closed; a port that is no number is 8080.
    QCOMPARE(f.env.settings.GetBooleanValueDef("Update.UseProxy", true), false);
    QCOMPARE(f.env.settings.GetIntValueDef("Update.ProxyPort", 0), 8080);
    // The proxy host is kept even though the proxy was switched off.
    QCOMPARE(f.env.settings.GetStringValueDef("Update.Proxy", ""), std::string("127.0.0.1"));
    QCOMPARE(f.Text("StateLbl"), QStringLiteral("<Im Leerlauf>"));
    QVERIFY(Child<QPushButton>(&f.window, "SearchButton")->isEnabled());
}

void TestUpdaterWindow::cancelStopsTheDownload() {
    TWindowFixture f;
    // A stall timeout of 60 keeps the hanging download from being aborted before the cancel click.
    f.env.settings.SetIntValue("Update.StallTimeout", 60);
    // The record's download path is stall/Extra.arf. The test waits for the progress label to
    // start with "10 / " and then cancels.
    f.Serve(UpdateListLines({Record("module", "Hängt", "Extra.arf", "1", "stall/Extra.arf")}));
    f.Click("SearchButton");
    QTRY_COMPARE_WITH_TIMEOUT(f.Assistant().State(), int(stAwaitSelection), kServerWaitMs);
    f.Click("InstallButton");
    // The click switches the state to downloading synchronously, so no wait is needed here.
    QCOMPARE(f.Assistant().State(), int(stDownloading));
    QCOMPARE(f.Text("StateLbl"), QStringLiteral("<Herunterladen : stall/Extra.arf>"));
    auto* banner = Child<TBanner>(&f.window, "Banner");
    QVERIFY(banner->Running());
    // A running banner scrolls, and its offset must fall by at least 4 from where it started.
    const int start = banner->Offset();
    QTRY_VERIFY(banner->Offset() <= start - 4);
    QTRY_VERIFY_WITH_TIMEOUT(f.Text("ProgressLbl").startsWith(QStringLiteral("10 / ")), kServerWaitMs);
    f.Click("CancelButton");
    // Cancelling returns synchronously to the selection. The window stays open with no dialog, the
    // entry is still listed, and nothing is installed.
    QCOMPARE(f.Assistant().State(), int(stAwaitSelection));
    QVERIFY(f.window.isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(Child<QListWidget>(&f.window, "DataList")->count(), 1);
    QVERIFY(!fs::exists(f.env.Install() / "Modules" / "Extra.arf"));
}

// There is no fixture and no server here. The language is loaded before the window and the error
// dialog are built, so both pick up the English strings.
void TestUpdaterWindow::speaksTheChosenLanguage() {
    TUpdaterTestEnvironment env;
    GlobalTranslator().LoadLanguage(std::string(LOXEL_BIN_DIR) + "/English.Linfo");
    TUpdateAssistMain window;
    window.Start();
    QCOMPARE(window.windowTitle(), QStringLiteral("Internet Update Assistant"));
    QCOMPARE(Child<QPushButton>(&window, "SearchButton")->text(), QStringLiteral("Search for news"));
    QCOMPARE(Child<QLabel>(&window, "StateLbl")->text(), QStringLiteral("<Idle>"));
    QCOMPARE(Child<QPushButton>(&window, "CancelButton")->text(), QStringLiteral("Cancel"));
    // The English interface asks the server for the English list.
    QCOMPARE(window.Assistant().UpdateListName(), std::string("english.rif"));
    TErrorDlg error;
    QCOMPARE(Child<QPushButton>(&error, "SettingsButton")->text(), QStringLiteral("Internet settings..."));
}

void TestUpdaterWindow::aPlannerStartedMeanwhileEndsWithoutAWindow() {
    TTempFolder runtime;
    TUpdaterLocks locks;
    // The test takes the updater lock and listens on the socket in a temporary runtime folder. The
    // planner is pointed at that folder through XDG_RUNTIME_DIR, so it finds the lock taken and
    // knocks on this socket.
    QCOMPARE(locks.Acquire(runtime.path.string() + "/"), TUpdaterLocks::TResult::Acquired);
    TPlannerKnock knock;
    QVERIFY(knock.Listen(QString::fromStdString((runtime.path / "TARVIKLoxel2001a.socket").string())));
    QSignalSpy knocked(&knock, &TPlannerKnock::knocked);

    QProcess planner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path.string()));
    planner.setProcessEnvironment(environment);
    planner.start(QStringLiteral(LOXEL_PLANNER_EXE), {});
    QVERIFY(planner.waitForStarted());
    // The planner finds its lock taken, knocks, and ends at once instead of
    // waiting for a planner that is not there.
    QTRY_COMPARE_WITH_TIMEOUT(knocked.count(), 1, kServerWaitMs);
    // It may have ended while the knock was awaited; waiting for a process
    // that has ended already reports false.
    QVERIFY(planner.state() == QProcess::NotRunning || planner.waitForFinished(kServerWaitMs));
    // A normal exit with code 0 means the planner ended on its own after knocking.
    QCOMPARE(planner.exitStatus(), QProcess::NormalExit);
    QCOMPARE(planner.exitCode(), 0);
}

QTEST_MAIN(TestUpdaterWindow)
#include "TestUpdaterWindow.moc"
