// The parts of the application shell that need no main window: the command
// line rules, dialog filters, the recent files and the single-instance
// machinery.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "AppTestSupport.h"
#include "RecentFiles.h"
#include "UCommandLine.h"
#include "UFileFilter.h"
#include "UInstanceChannel.h"
#include "USingleInstance.h"

// initTestCase points QSettings at a folder of its own before anything reads it. init runs before
// every test function and every data row. It removes the RecentFiles group, and the temporary
// QSettings writes that out when it is destroyed, so each recent-files test starts with an empty
// list.
class TestAppShell : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void init() {
        QSettings(QStringLiteral("Tarvik"), QStringLiteral("Loxel4SE")).remove(QStringLiteral("RecentFiles"));
    }

    void switchesAndFileNames_data();
    void switchesAndFileNames();
    void secondInstanceSendsOnlyFiles();
    void planNameWithoutExtensionGetsArf_data();
    void planNameWithoutExtensionGetsArf();
    void openKindByExtension_data();
    void openKindByExtension();
    void dialogFilterFromClassicForm_data();
    void dialogFilterFromClassicForm();

    void recentFilesKeepNine();
    void recentFilesSameFileOtherCaseIsOneEntryOnTop();
    void recentFilesRoundTripDropsMissingFiles();
    void recentFilesMenuClickMovesUpAndOpens();

    void secondLockHolderIsRefused();
    void lockInMissingFolderIsNotAvailable();
    void runningInstanceReceivesNamesInOrder();
    void sendingWithoutRunningInstanceGivesUp();

  private:
    QStringList MakeFiles(TAppTestEnvironment& env, int count);
};

// A switch begins with a slash, a dash or a double dash, is matched in any case and has
// surrounding blanks trimmed. "/" alone counts as a switch but not as the print switch. Longer
// absolute paths, even "/p/plan.arf" or "/devices.arf", are file names.
void TestAppShell::switchesAndFileNames_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("isSwitch");
    QTest::addColumn<bool>("isPrint");
    QTest::newRow("slash dev") << "/dev" << true << false;
    QTest::newRow("slash DEV any case") << "/DEV" << true << false;
    QTest::newRow("double dash dev") << "--dev" << true << false;
    QTest::newRow("slash p") << "/p" << true << true;
    QTest::newRow("dash P trimmed") << " -P " << true << true;
    QTest::newRow("double dash p") << "--p" << true << true;
    QTest::newRow("slash alone") << "/" << true << false;
    QTest::newRow("absolute plan") << "/home/anna/plan.arf" << false << false;
    QTest::newRow("absolute folder named p") << "/p/plan.arf" << false << false;
    QTest::newRow("absolute starting with dev") << "/devices.arf" << false << false;
    QTest::newRow("relative plan") << "Oval" << false << false;
}

void TestAppShell::switchesAndFileNames() {
    QFETCH(QString, argument);
    QFETCH(bool, isSwitch);
    QFETCH(bool, isPrint);
    QCOMPARE(IsSwitchArgument(argument.toStdString()), isSwitch);
    QCOMPARE(IsPrintSwitch(argument.toStdString()), isPrint);
}

// Switches are dropped and file names are kept in order. For example, {"/dev", a.arf, "-p", "b",
// "/"} becomes {a.arf, "b"}. When no file name remains, the single argument "/" is sent instead.
void TestAppShell::secondInstanceSendsOnlyFiles() {
    const std::vector<std::string> withFiles = {"/dev", "/home/anna/a.arf", "-p", "b", "/"};
    QCOMPARE(ArgumentsForRunningInstance(withFiles), (std::vector<std::string>{"/home/anna/a.arf", "b"}));
    // Without files the running instance is only brought to the front.
    QCOMPARE(ArgumentsForRunningInstance({}), (std::vector<std::string>{"/"}));
    QCOMPARE(ArgumentsForRunningInstance({"/dev", "--p"}), (std::vector<std::string>{"/"}));
}

// ".arf" is added only when the last path component has no dot. "/home/a.b/Oval" still gets it,
// while "alt.LXP" keeps its own extension.
void TestAppShell::planNameWithoutExtensionGetsArf_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare name") << "Oval"
                               << "Oval.arf";
    QTest::newRow("dot only in folder") << "/home/a.b/Oval"
                                        << "/home/a.b/Oval.arf";
    QTest::newRow("relative dot folder") << "./Oval"
                                         << "./Oval.arf";
    QTest::newRow("has extension") << "Oval.arf"
                                   << "Oval.arf";
    QTest::newRow("other extension stays") << "alt.LXP"
                                           << "alt.LXP";
}

void TestAppShell::planNameWithoutExtensionGetsArf() {
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(WithDefaultPlanExtension(argument.toStdString())), expected);
}

// Only the last component's extension decides the kind, in any case, so "/x.arf/Plan" is None.
// Kinds are compared as int because the data column holds int.
void TestAppShell::openKindByExtension_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("kind");
    QTest::newRow("arf") << "/x/Plan.arf" << int(TOpenKind::Plan);
    QTest::newRow("ARF upper") << "/x/PLAN.ARF" << int(TOpenKind::Plan);
    QTest::newRow("dxf") << "/x/room.DXF" << int(TOpenKind::Contour);
    QTest::newRow("3ds") << "/x/house.3ds" << int(TOpenKind::Contour);
    QTest::newRow("mib") << "/x/m.mib" << int(TOpenKind::Contour);
    QTest::newRow("lxp") << "/x/old.Lxp" << int(TOpenKind::Legacy);
    QTest::newRow("text") << "/x/notes.txt" << int(TOpenKind::None);
    QTest::newRow("no extension") << "/x/Plan" << int(TOpenKind::None);
    QTest::newRow("arf folder") << "/x.arf/Plan" << int(TOpenKind::None);
}

void TestAppShell::openKindByExtension() {
    QFETCH(QString, fileName);
    QFETCH(int, kind);
    QCOMPARE(int(OpenKindOf(fileName.toStdString())), kind);
}

// The classic form alternates description and pattern. Each pair becomes "description (patterns)",
// with "; " between patterns turned into a blank, and the pairs are joined by ";;". A leading
// blank before a pattern goes, and a description without a pattern is dropped.
void TestAppShell::dialogFilterFromClassicForm_data() {
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("plan filter")
        << "Alle LOXEL Pläne|*.arf; *.LXP|LOXEL 4 Plan|*.arf|LOXEL 2 oder 3 Plan|*.LXP"
        << "Alle LOXEL Pläne (*.arf *.LXP);;LOXEL 4 Plan (*.arf);;LOXEL 2 oder 3 Plan (*.LXP)";
    QTest::newRow("blank before pattern") << "HTML| *.html"
                                          << "HTML (*.html)";
    QTest::newRow("odd tail dropped") << "DXF|*.dxf|Rest"
                                      << "DXF (*.dxf)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAppShell::dialogFilterFromClassicForm() {
    QFETCH(QString, classic);
    QFETCH(QString, dialog);
    QCOMPARE(QString::fromStdString(FileDialogFilter(classic.toStdString())), dialog);
}

// Creates empty files plan0.arf, plan1.arf and so on in the test's folder, so recent-file checks
// that test for existence find them. Each QFile closes its file at the end of its iteration.
QStringList TestAppShell::MakeFiles(TAppTestEnvironment& env, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString name = env.File("plan" + std::to_string(i) + ".arf");
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        files << name;
    }
    return files;
}

// The newest file goes to index 0 and only nine are kept, so after plan0 to plan9 the list runs
// from plan9 down to plan1.
void TestAppShell::recentFilesKeepNine() {
    TAppTestEnvironment env;
    const QStringList files = MakeFiles(env, 10);
    TRecentFiles recent;
    for (const QString& file : files) {
        recent.AddFile(file);
    }
    QCOMPARE(recent.Count(), 9);
    QCOMPARE(recent.FileName(0), files[9]);
    QCOMPARE(recent.FileName(8), files[1]);
    QVERIFY(!recent.FileNames().contains(files[0]));
}

// After three adds the order is [2, 1, 0]. Adding file 0 again in upper case moves that entry to
// the top, giving [0, 2, 1].
void TestAppShell::recentFilesSameFileOtherCaseIsOneEntryOnTop() {
    TAppTestEnvironment env;
    const QStringList files = MakeFiles(env, 3);
    TRecentFiles recent;
    for (const QString& file : files) {
        recent.AddFile(file);
    }
    recent.AddFile(files[0].toUpper());
    QCOMPARE(recent.Count(), 3);
    // The entry moves up and keeps the name it was listed under.
    QCOMPARE(recent.FileNames(), (QStringList{files[0], files[2], files[1]}));
}

void TestAppShell::recentFilesRoundTripDropsMissingFiles() {
    TAppTestEnvironment env;
    QStringList files = MakeFiles(env, 3);
    const QString withAmpersand = env.File("Gleis & Bahnhof.arf");
    QFile(withAmpersand).open(QIODevice::WriteOnly);
    files << withAmpersand;
    {
        // recent is destroyed before the stored settings are read, so the reload below sees only
        // what Save wrote.
        TRecentFiles recent;
        for (const QString& file : files) {
            recent.AddFile(file);
        }
        recent.Save();
    }
    QSettings stored(QStringLiteral("Tarvik"), QStringLiteral("Loxel4SE"));
    QCOMPARE(stored.value(QStringLiteral("RecentFiles/File0")).toString(), withAmpersand);

    // With plan1 gone, Load leaves it out and keeps the others newest first.
    QFile::remove(files[1]);
    TRecentFiles reloaded;
    reloaded.Load();
    QCOMPARE(reloaded.FileNames(), (QStringList{withAmpersand, files[2], files[0]}));
}

void TestAppShell::recentFilesMenuClickMovesUpAndOpens() {
    TAppTestEnvironment env;
    const QStringList files = MakeFiles(env, 2);
    // This file is never created, yet it is still listed, as the count of three shows.
    const QString withAmpersand = env.File("A&B.arf");
    TRecentFiles recent;
    QMenu menu;
    recent.SetMenu(&menu);
    QStringList opened;
    recent.fOnItemClick = [&opened](const QString& name) { opened << name; };
    recent.AddFile(files[0]);
    recent.AddFile(withAmpersand);
    recent.AddFile(files[1]);

    const QList<QAction*> items = menu.actions();
    QCOMPARE(items.size(), 3);
    // A "&" of the file name is shown, not taken as a shortcut mark.
    QCOMPARE(items[1]->text(), env.File("A&&B.arf"));
    items[1]->trigger();
    // QTRY_COMPARE runs the event loop until the name arrives or the time runs out.
    QTRY_COMPARE(opened, QStringList{withAmpersand});
    QCOMPARE(recent.FileName(0), withAmpersand);
    // The menu is rebuilt with the clicked file on top and the same three entries.
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions()[0]->text(), env.File("A&&B.arf"));
}

// Two lock objects in one process compete for the same file. While the first holds it the second
// is refused, and after Release the second gets it.
void TestAppShell::secondLockHolderIsRefused() {
    TAppTestEnvironment env;
    const std::string lockFile = env.File("TARVIKLoxel2001a").toStdString();
    TSingleInstanceLock first;
    TSingleInstanceLock second;
    QCOMPARE(first.Acquire(lockFile), TSingleInstanceLock::TResult::Acquired);
    QCOMPARE(second.Acquire(lockFile), TSingleInstanceLock::TResult::HeldByOther);
    QVERIFY(!second.Held());
    first.Release();
    QCOMPARE(second.Acquire(lockFile), TSingleInstanceLock::TResult::Acquired);
}

// A lock file in a folder that does not exist gives NotAvailable, not HeldByOther.
void TestAppShell::lockInMissingFolderIsNotAvailable() {
    TAppTestEnvironment env;
    TSingleInstanceLock lock;
    QCOMPARE(lock.Acquire(env.File("missing/TARVIKLoxel2001a").toStdString()),
             TSingleInstanceLock::TResult::NotAvailable);
    QVERIFY(!lock.Held());
}

// The socket lies in the test's own folder. Each name sent raises one argumentReceived, in the
// order sent, with blanks and umlauts unchanged. QTRY waits until delivery through the event loop.
void TestAppShell::runningInstanceReceivesNamesInOrder() {
    TAppTestEnvironment env;
    const QString socketName = env.File("instance.socket");
    TInstanceServer server;
    QVERIFY(server.Listen(socketName));
    QSignalSpy received(&server, &TInstanceServer::argumentReceived);
    const QStringList sent = {QStringLiteral("/home/anna/Pläne/Oval mit Ausweiche.arf"),
                              QStringLiteral("b.arf")};
    QVERIFY(SendToRunningInstance(socketName, sent));
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received[0][0].toString(), sent[0]);
    QCOMPARE(received[1][0].toString(), sent[1]);
}

void TestAppShell::sendingWithoutRunningInstanceGivesUp() {
    TAppTestEnvironment env;
    QElapsedTimer clock;
    clock.start();
    // No server listens on this path, so sending must fail. The 5 s bound checks that the call
    // given 300 gives up instead of hanging.
    QVERIFY(!SendToRunningInstance(env.File("nobody.socket"), {QStringLiteral("a.arf")}, 300));
    QVERIFY(clock.elapsed() < 5000);
}

// QTEST_MAIN supplies main, which builds the application object and runs every private slot of
// TestAppShell.
QTEST_MAIN(TestAppShell)
#include "TestAppShell.moc"
