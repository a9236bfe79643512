// Recovery copies through the real program: a planner process with a changed
// plan is killed without warning, and the next start offers the copy, opens
// it byte for byte as it was on screen, under the plan's own name; the
// dialog's other answers; a clean close leaves no copy behind.

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "Main.h"
#include "UApplication.h"
#include "UAutosave.h"
#include "UAutosaveKeeper.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlannerStart.h"
#include "URecoveryDlg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildSwitch = "--crash-child";

fs::path UserRoot() {
    return fs::path(GetDocumentsFolder()) / "Tarvik" / "Loxel4";
}

// Settings of the next start: copies every 0.3 s, no start dialogs.
void WriteSettings(const std::string& minutes) {
    fs::create_directories(UserRoot() / "Settings");
    std::ofstream(UserRoot() / "Settings" / "loxel.ini", std::ios::binary)
        << "Autosave.Minutes=" << minutes << "\r\nBasic.WasRunBefore=true\r\nTipOfDay.ShowTips=false\r\n";
}

std::string PlanBytesOf(TPlanEditForm* form) {
    return ElementFileBytes(form->Editor().base, false);
}

// Deletes the first track piece of the plan: a change the user made.
void DeleteFirstPiece(TPlanEditForm* form) {
    TModelEditor& editor = form->Editor();
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        TElement* element = editor.base->GetSubElement(i);
        if (element->className == "RefExt") {
            editor.ClearSelection();
            editor.Select(element);
            form->DeleteSelection();
            return;
        }
    }
}

// Answers the recovery dialog with the named button once it is open, after
// letting check look at it.
void AnswerRecovery(const char* button, std::function<void(TRecoveryDlg*)> check = {}) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, check] {
        if (auto* dialog = qobject_cast<TRecoveryDlg*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            if (check) {
                check(dialog);
            }
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        }
    });
    poll->start();
}

struct TRun {
    TPlannerSession session;
    THauptfenster* window = nullptr;

    explicit TRun(const QStringList& arguments = {}) {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        if (session.Start(arguments, options) == -1) {
            window = session.MainWindow();
        }
    }
    // The first tick of the file timer offers the copies.
    bool PassedFirstTick() const { return window->FileTimer()->interval() != 500; }
};

// The planner that is killed: opens the plan, changes it, tells the test
// what the plan on screen is, and works on until it is killed.
int RunCrashChild(int argc, char** argv, const QString& plan, const QString& shownFile) {
    TLoxelApplication application(argc, argv);
    TPlannerSession session;
    TPlannerStartOptions options;
    options.showStartDialogs = false;
    if (session.Start({plan}, options) != -1) {
        return 10;
    }
    THauptfenster* main = session.MainWindow();
    auto* poll = new QTimer(main);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, main, [main, poll, plan, shownFile] {
        const QList<TPlanEditForm*> plans = main->PlanWindows();
        // The window stands before its plan is read (the progress window
        // lets timers run meanwhile); the user edits the plan once it shows.
        if (plans.isEmpty() || plans.first()->GetFileName() != plan) {
            return;
        }
        poll->stop();
        DeleteFirstPiece(plans.first());
        const std::string shown = PlanBytesOf(plans.first());
        const std::string temporary = shownFile.toStdString() + ".part";
        std::ofstream(temporary, std::ios::binary) << shown;
        fs::rename(temporary, shownFile.toStdString());
    });
    poll->start();
    return application.exec();
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class TestAutosaveRecovery : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void killedPlannerLeavesACopyThatIsOfferedAndOpened();
    void laterKeepsAndDiscardRemoves_data();
    void laterKeepsAndDiscardRemoves();
    void cleanCloseAndSaveRemoveTheCopy();
};

void TestAutosaveRecovery::killedPlannerLeavesACopyThatIsOfferedAndOpened() {
    TAppTestEnvironment env;
    WriteSettings("0.005");
    const fs::path plan = env.folder.path / "Oval.arf";
    fs::copy_file(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf").toStdString(), plan);
    const std::string original = ReadAll(plan);
    const fs::path shownFile = env.folder.path / "shown.arf";

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildSwitch), QString::fromStdString(plan.string()),
                 QString::fromStdString(shownFile.string())});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(shownFile), 60000);
    const std::string shown = ReadAll(shownFile);
    QVERIFY(!shown.empty());
    QVERIFY(shown != original);
    // The copy on disk is what the user saw before the crash, and it names
    // the plan's file.
    const std::string folder = GetRecoveryFolder();
    QTRY_VERIFY_WITH_TIMEOUT(FindRecoveryFiles(folder).size() == 1 &&
                                 ReadAll(FindRecoveryFiles(folder)[0].planFile) == shown &&
                                 FindRecoveryFiles(folder)[0].originalFile == plan.string(),
                             30000);
    QCOMPARE(child.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(ReadAll(plan), original);

    QString offeredName;
    QString offeredFile;
    AnswerRecovery("OpenButton", [&](TRecoveryDlg* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("RecoveryList"));
        offeredName = list->topLevelItem(0)->text(0);
        offeredFile = list->topLevelItem(0)->text(2);
    });
    TRun run;
    QVERIFY(run.window != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->PlanWindows().size(), 1, 20000);
    QCOMPARE(offeredName, QStringLiteral("Oval"));
    QCOMPARE(offeredFile, QString::fromStdString(plan.string()));

    TPlanEditForm* form = run.window->PlanWindows().first();
    QCOMPARE(PlanBytesOf(form), shown);
    QCOMPARE(form->GetFileName(), QString::fromStdString(plan.string()));
    QVERIFY(form->IsModified());
    QCOMPARE(ReadAll(plan), original);
    // The copy stays until the plan is saved: a second crash loses nothing.
    QCOMPARE(FindRecoveryFiles(folder).size(), std::size_t{1});
    QVERIFY(form->Save(false));
    QCOMPARE(FindRecoveryFiles(folder).size(), std::size_t{0});
    QVERIFY(ReadAll(plan) != original);
    run.session.Finish();
}

void TestAutosaveRecovery::laterKeepsAndDiscardRemoves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("copiesLeft");
    QTest::addColumn<int>("plansOpened");
    QTest::newRow("later") << QStringLiteral("LaterButton") << 2 << 0;
    QTest::newRow("discard") << QStringLiteral("DiscardButton") << 0 << 0;
    QTest::newRow("open") << QStringLiteral("OpenButton") << 2 << 2;
}

void TestAutosaveRecovery::laterKeepsAndDiscardRemoves() {
    QFETCH(QString, button);
    QFETCH(int, copiesLeft);
    QFETCH(int, plansOpened);
    TAppTestEnvironment env;
    WriteSettings("5");
    // Two copies a crash left: one of a saved plan, one never saved.
    TElement* plan = nullptr;
    QVERIFY(LoadElementFile(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf").toStdString(), plan));
    const std::unique_ptr<TElement> owned(plan);
    TAutosave saved(GetRecoveryFolder());
    TAutosave unsaved(GetRecoveryFolder());
    QVERIFY(saved.Write(plan, (env.folder.path / "Anlage.arf").string(), 1));
    QVERIFY(unsaved.Write(plan, "", 1));

    int rows = 0;
    QStringList names;
    const QByteArray buttonName = button.toLatin1();
    AnswerRecovery(buttonName.constData(), [&](TRecoveryDlg* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("RecoveryList"));
        rows = list->topLevelItemCount();
        for (int i = 0; i < rows; ++i) names << list->topLevelItem(i)->text(0);
    });
    TRun run;
    QVERIFY(run.window != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(run.PassedFirstTick(), 20000);
    QCOMPARE(rows, 2);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("(nie gespeichert)"), QStringLiteral("Anlage")}));
    QCOMPARE(static_cast<int>(FindRecoveryFiles(GetRecoveryFolder()).size()), copiesLeft);
    QCOMPARE(run.window->PlanWindows().size(), plansOpened);
    for (TPlanEditForm* form : run.window->PlanWindows()) {
        QVERIFY(form->IsModified());
    }
    TPlanEditForm::SetClosingWithoutQuestions(true);
    run.session.Finish();
    TPlanEditForm::SetClosingWithoutQuestions(false);
}

void TestAutosaveRecovery::cleanCloseAndSaveRemoveTheCopy() {
    TAppTestEnvironment env;
    WriteSettings("5");
    const fs::path plan = env.folder.path / "Oval.arf";
    fs::copy_file(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf").toStdString(), plan);
    TRun run({QString::fromStdString(plan.string())});
    QVERIFY(run.window != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->PlanWindows().size(), 1, 20000);
    TPlanEditForm* form = run.window->PlanWindows().first();
    TAutosaveKeeper& keeper = run.window->Autosave();
    QVERIFY(keeper.Timer()->isActive());
    QCOMPARE(keeper.Timer()->interval(), 5 * 60 * 1000);

    // Nothing changed: nothing copied.
    keeper.WriteDue();
    QVERIFY(FindRecoveryFiles(GetRecoveryFolder()).empty());
    DeleteFirstPiece(form);
    keeper.WriteDue();
    QCOMPARE(FindRecoveryFiles(GetRecoveryFolder()).size(), std::size_t{1});
    const std::string copy = FindRecoveryFiles(GetRecoveryFolder())[0].planFile;
    const auto writtenAt = fs::last_write_time(copy);
    // No change since: the copy is not written again.
    keeper.WriteDue();
    QCOMPARE(fs::last_write_time(copy), writtenAt);

    QVERIFY(form->Save(false));
    QVERIFY(FindRecoveryFiles(GetRecoveryFolder()).empty());

    DeleteFirstPiece(form);
    keeper.WriteDue();
    QCOMPARE(FindRecoveryFiles(GetRecoveryFolder()).size(), std::size_t{1});
    // Closed without saving after the user's answer: the copy has done its work.
    TPlanEditForm::SetClosingWithoutQuestions(true);
    QVERIFY(form->parentWidget()->close());
    TPlanEditForm::SetClosingWithoutQuestions(false);
    QTRY_VERIFY(FindRecoveryFiles(GetRecoveryFolder()).empty());
    run.session.Finish();
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], kChildSwitch) == 0) {
        int childArgc = 1;
        return RunCrashChild(childArgc, argv, QString::fromLocal8Bit(argv[2]),
                             QString::fromLocal8Bit(argv[3]));
    }
    TLoxelApplication application(argc, argv);
    TestAutosaveRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestAutosaveRecovery.moc"
