// The planner driven as a user drives it: started through the real start-up
// with the real catalogues and sample plans, commands triggered through the
// menus and buttons, message boxes answered through the scripted handler.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "AppTestSupport.h"
#include "Main.h"
#include "RecentFiles.h"
#include "UApplication.h"
#include "UElementListe.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UModelEditor.h"
#include "UModuleSelectDLG.h"
#include "UNewPlanDlg.h"
#include "UPaintBox.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPlannerStart.h"
#include "UPositionInfo.h"
#include "UQtMessageBoxes.h"
#include "UTipOfDay.h"
#include "UTransAssi.h"
#include "UVectors.h"
#include "UWelcome.h"

namespace {

// One planner run inside the test process.
struct TRun {
    // Drives the planner as a user would: the real start-up, menu actions and buttons found by
    // their object names, and answers for message boxes queued in TQtMessageBoxHandler. Each test
    // builds its own TRun, which holds an environment and a started session; settings are read and
    // written through LocalRegistry. Modal dialogs block inside the trigger that opens them, so
    // WhenDialogOpens arms a polling timer before the trigger, and the check then runs inside the
    // dialog's own loop. cleanup() clears leftover answers and answered requests after each test,
    // so every test counts message boxes from zero.
    TAppTestEnvironment env;
    // Declared after env, so it is built after the environment and destroyed before it.
    TPlannerSession session;
    // Stays null when Start does not give -1; tests check it before use.
    THauptfenster* window = nullptr;

    explicit TRun(const QStringList& arguments = {}) {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        // -1 means the session is running; any other code leaves window null.
        if (session.Start(arguments, options) == -1) {
            window = session.MainWindow();
        }
    }

    template <typename T>
    T* Find(const char* name) const {
        // findChild gives nullptr when no child has this type and name.
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    // Calls through the found action directly, so the named action must exist.
    void Trigger(const char* actionName) const { Find<QAction>(actionName)->trigger(); }
};

int PlanElementCount(TPlanEditForm* form) {
    TElement* base = form->Editor().base;
    // Counts only the direct sub-elements of the plan's root; a plan without a root counts 0.
    return base == nullptr ? 0 : base->GetNofSubElements();
}

// Runs check on the modal dialog of type T once it is open.
template <typename T>
void WhenDialogOpens(std::function<void(T*)> check) {
    // A modal dialog runs its own event loop inside the call that opens it, so this timer polls
    // every 20 ms from within that loop. It stops at the first active modal widget of type T and
    // runs check once. The timer has no parent and is freed with deleteLater; if no such dialog
    // ever opens, it keeps polling. A check can arm another poll before it clicks the button that
    // opens the next dialog.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            check(dialog);
        }
    });
    poll->start();
}

// An object whose event handler fails, as a faulty command would.
class TFailingObject : public QObject {
  public:
    // Throws only for QEvent::User; every other event goes to the QObject handler.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("Kaputt im Ereignis");
        }
        return QObject::event(event);
    }
};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void cleanup() {
        // Drops answers a test queued but never used, so they cannot answer a box in the next
        // test.
        TQtMessageBoxHandler::ClearScript();
        // Empties the record of answered boxes, so the next test counts from zero.
        TQtMessageBoxHandler::TakeAnsweredRequests();
    }

    void startWithPlanNameOpensItWithArf();
    void unusableSettingsFolderEndsWithCodeOne();
    void commandStateFollowsPlanWindows();
    void pieceTypeButtonsReachThePlan();
    void overviewPressAndDragMoveTheView();
    void closingModifiedPlanAsksToSave();
    void badFilesGiveOneMessageAndOtherPlansStay();
    void secondInstanceHandsOverItsFiles();
    void recentEntryWithUnknownExtensionDoesNothing();
    void settingsResetKeepsCounters();
    void newPlanDialogCannotBeSuppressedInSimpleView();
    void modulesButtonChoosesTheActivePlansModules();
    void viewsShowAndHideBars_data();
    void viewsShowAndHideBars();
    void toolWindowsFirstOpenBesideThePlans();
    void unhandledErrorIsCountedAndLogged();
    void tipOfDayWalksAndRemembers();
    void tipOfDayWithoutFileSaysSo();
    void welcomePagesFollowTheButtons();
    void languageFileReachesMenusAndButtons();
    void aNewPlanTakesTheKeysAtOnce();
    void redoHasBothUsualShortcuts();
    void savingStartsInThePlansFolderAndListsThePlanAmongTheRecentFiles();
};

void TestMainWindow::startWithPlanNameOpensItWithArf() {
    // "Einsteiger-Oval" is given without an extension; the opened file and the first recent entry
    // must both carry ".arf".
    TRun run({QStringLiteral("/dev"), TAppTestEnvironment::SamplePlan("Einsteiger-Oval")});
    QVERIFY(run.window != nullptr);
    QCOMPARE(run.window->windowTitle(), QStringLiteral("LOXEL 4"));
    QTRY_COMPARE_WITH_TIMEOUT(run.window->PlanWindows().size(), 1, 10000);
    TPlanEditForm* form = run.window->PlanWindows().first();
    QCOMPARE(form->GetFileName(), TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(PlanElementCount(form) > 10);
    QCOMPARE(run.window->RecentFiles().FileName(0), TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    // "/dev" is a switch, not a file: it shows the translator's button.
    QVERIFY(run.Find<QAction>("TranslateButtonHolder")->isVisible());
}

void TestMainWindow::unusableSettingsFolderEndsWithCodeOne() {
    // Gives this test its own folder, with no TRun involved, because the start is expected to
    // fail.
    TAppTestEnvironment env;
    // A file where the documents folder should be: nothing can be created below it.
    const QString blocker = env.File("Documents-file");
    WriteFileBytes(blocker.toStdString(), "x");
    // The scoped variable points the documents folder at a plain file for the length of this test.
    TScopedEnv documents("XDG_DOCUMENTS_DIR", blocker.toStdString());
    // One Ok answers the error box that the failing start shows.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    TPlannerSession session;
    TPlannerStartOptions options;
    options.showStartDialogs = false;
    // Code 1 means the start was given up: no main window and exactly one message.
    QCOMPARE(session.Start({}, options), 1);
    QVERIFY(session.MainWindow() == nullptr);
    const std::vector<TMessageBoxRequest> shown = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(shown.size(), 1u);
    QVERIFY(QString::fromStdString(shown[0].text).startsWith(QStringLiteral("Cannot create directory")));
}

void TestMainWindow::commandStateFollowsPlanWindows() {
    TRun run;
    QVERIFY(run.window != nullptr);
    // Without a plan, plan commands, the edit menu, the piece-type buttons and zoom are all
    // disabled.
    QVERIFY(!run.Find<QAction>("SaveItem")->isEnabled());
    QVERIFY(!run.Find<QMenu>("EditMenu")->menuAction()->isEnabled());
    QVERIFY(!run.Find<QAbstractButton>("KindStraight")->isEnabled());
    QVERIFY(!run.Find<QAbstractButton>("ZoomInButton")->isEnabled());

    QVERIFY(run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf")) !=
            nullptr);
    QVERIFY(run.Find<QAction>("SaveItem")->isEnabled());
    QVERIFY(run.Find<QAction>("ClosePlanItem")->isEnabled());
    QVERIFY(run.Find<QMenu>("EditMenu")->menuAction()->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("KindStraight")->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("ZoomInButton")->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("PieceListButton")->isEnabled());
    // The module commands stay disabled even with a plan open.
    QVERIFY(!run.Find<QAction>("ManageModulesItem")->isEnabled());
    QVERIFY(!run.Find<QAction>("ConvertModulesItem")->isEnabled());
    // The 3D view comes with a plan.
    QVERIFY(run.Find<QAbstractButton>("View3dButton")->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("StartAnimationButton")->isEnabled());
    QVERIFY(run.Find<QAction>("ExportPlanItem")->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("ExportButton")->isEnabled());
    QVERIFY(run.Find<QAction>("SelectionToClipboardItem")->isEnabled());
    QVERIFY(run.Find<QAction>("PrintItem")->isEnabled());
    QVERIFY(run.Find<QAbstractButton>("PrintButton")->isEnabled());

    // Printing opens the preview of the whole plan, fitted on one page.
    bool previewSeen = false;
    // The print action blocks in the preview's modal loop, so this zero-delay timer fires inside
    // that loop. A page spin box with maximum 1 shows a fit on one page, and reject() closes the
    // preview so the trigger returns.
    QTimer::singleShot(0, [&previewSeen] {
        auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (preview != nullptr && preview->objectName() == QStringLiteral("PreviewForm")) {
            auto* spin = preview->findChild<QSpinBox*>(QStringLiteral("PageSpin"));
            previewSeen = spin != nullptr && spin->maximum() == 1;
            preview->reject();
        }
    });
    run.Trigger("PrintItem");
    QVERIFY(previewSeen);
    // The closed preview gives the activation back to the plan window and
    // leaves the plan unchanged.
    QVERIFY(run.window->ActivePlan() != nullptr);
    QVERIFY(!run.window->ActivePlan()->IsModified());
    QVERIFY(run.Find<QAction>("ClosePlanItem")->isEnabled());

    run.Trigger("ClosePlanItem");
    // Waits, since the plan window may leave the list only after later events.
    QTRY_COMPARE(run.window->PlanWindows().size(), 0);
    QVERIFY(!run.Find<QAction>("PrintItem")->isEnabled());
    QVERIFY(!run.Find<QAction>("SaveItem")->isEnabled());
    QVERIFY(!run.Find<QAbstractButton>("KindStraight")->isEnabled());
    QVERIFY(run.window->ActivePlan() == nullptr);
}

void TestMainWindow::pieceTypeButtonsReachThePlan() {
    TRun run;
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    auto* curve = run.Find<QAbstractButton>("KindCurve");
    QTest::mouseClick(curve, Qt::LeftButton);
    // The checked type button sets the plan's current rail type; the value is compared as it
    // stands.
    QCOMPARE(form->Logic().currentRailType, 1);
    QVERIFY(curve->isChecked());
    QTest::mouseClick(run.Find<QAbstractButton>("KindFlex"), Qt::LeftButton);
    QCOMPARE(form->Logic().currentRailType, 6);
    // Clicking another type button unchecks the previous one.
    QVERIFY(!curve->isChecked());
}

void TestMainWindow::overviewPressAndDragMoveTheView() {
    TRun run;
    // View setting 1 is applied before the plan opens, and the test then uses the overview box
    // that this view shows.
    LocalRegistry->SetIntValue("Views.Default", 1);
    run.window->ApplyView();
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    QWidget* overview = run.window->OverviewBox();
    // The overview's mapping comes from its last painting.
    QVERIFY(QTest::qWaitForWindowExposed(run.window));
    // Paints once more after the window is exposed, so the overview's mapping fits the opened
    // plan.
    overview->repaint();
    const TVector3d before = form->Logic().CenterPos;

    QTest::mousePress(overview, Qt::LeftButton, {}, QPoint(20, 20));
    const TVector3d afterPress = form->Logic().CenterPos;
    // A press alone moves the centre in x or z.
    QVERIFY(afterPress.x != before.x || afterPress.z != before.z);

    // Within two pixels of the press the view holds still; beyond, it follows.
    QMouseEvent nearMove(QEvent::MouseMove, QPointF(22, 22), overview->mapToGlobal(QPointF(22, 22)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Each move is built by hand with the left button listed as held, so the overview sees a drag;
    // (22,22) is 2 pixels from the press on each axis.
    QApplication::sendEvent(overview, &nearMove);
    QCOMPARE(form->Logic().CenterPos.x, afterPress.x);
    QMouseEvent farMove(QEvent::MouseMove, QPointF(120, 90), overview->mapToGlobal(QPointF(120, 90)),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overview, &farMove);
    // The move to (120,90) is past the two-pixel limit, so the centre follows it.
    QVERIFY(form->Logic().CenterPos.x > afterPress.x);
    QTest::mouseRelease(overview, Qt::LeftButton, {}, QPoint(120, 90));
}

void TestMainWindow::closingModifiedPlanAsksToSave() {
    TRun run;
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    // Marks the plan changed, so closing it must ask.
    form->Editor().SetModified();

    // Cancel keeps the plan open; exactly one question is asked, and it names the plan.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Cancel);
    run.Trigger("ClosePlanItem");
    std::vector<TMessageBoxRequest> asked = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(asked.size(), 1u);
    QVERIFY(QString::fromStdString(asked[0].text).contains(QStringLiteral("Einsteiger-Oval")));
    QCOMPARE(run.window->PlanWindows().size(), 1);
    QVERIFY(run.Find<QAction>("SaveItem")->isEnabled());

    // Ending the program asks the same; a kept plan keeps the program.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Cancel);
    // close() gives false because the kept plan stops the main window's close.
    QVERIFY(!run.window->close());
    QVERIFY(run.window->isVisible());
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);

    // No closes the plan without saving it.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::No);
    run.Trigger("ClosePlanItem");
    QTRY_COMPARE(run.window->PlanWindows().size(), 0);
    QVERIFY(!run.Find<QAction>("SaveItem")->isEnabled());

    // With every plan gone the program ends and remembers its size.
    run.window->resize(900, 640);
    // Waits until the resize has taken effect before closing stores the size.
    QTRY_COMPARE(run.window->width(), 900);
    QVERIFY(run.window->close());
    // With no plan left, close() succeeds and stores the 900 x 640 size under Main.Width and
    // Main.Height.
    QCOMPARE(LocalRegistry->GetIntValueDef("Main.Width", 0), 900);
    QCOMPARE(LocalRegistry->GetIntValueDef("Main.Height", 0), 640);
}

void TestMainWindow::badFilesGiveOneMessageAndOtherPlansStay() {
    TRun run;
    // QPointer turns null if the form is deleted, so a bad open that closed the good plan would
    // show below.
    QPointer<TPlanEditForm> good =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(good != nullptr);
    const int goodElements = PlanElementCount(good);

    const std::string garbage = run.env.File("Kaputt.arf").toStdString();
    // A plan cut off inside an attribute, a text file with the plan extension, and a module
    // catalogue file make the three bad inputs.
    WriteFileBytes(garbage, "<Plan name=\"1\">\r<Rail name=\"2\" pos=\"1,2");
    const std::string text = run.env.File("Notizen.arf").toStdString();
    WriteFileBytes(text, "Einkaufsliste: Gleise, Weichen\r\n");
    const QString catalogue = QString::fromStdString(std::string(LOXEL_BIN_DIR) + "/Modules/piko-a.arf");

    for (const QString& bad : {QString::fromStdString(garbage), QString::fromStdString(text), catalogue}) {
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
        // Two answers are queued so that a second box could not block the test; exactly one box
        // must have been shown.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
        run.window->OpenFileByExtension(bad);
        const std::vector<TMessageBoxRequest> told = TQtMessageBoxHandler::TakeAnsweredRequests();
        QVERIFY2(told.size() == 1u, qPrintable(bad));
        // Drops the unused answer so that it cannot answer a box for the next file.
        TQtMessageBoxHandler::ClearScript();
    }
    QVERIFY(good != nullptr);
    QCOMPARE(PlanElementCount(good), goodElements);
    QVERIFY(run.window->PlanWindows().contains(good.data()));
}

void TestMainWindow::secondInstanceHandsOverItsFiles() {
    TRun run;
    QVERIFY(run.window != nullptr);
    // Waits until the file timer is idle or runs at an interval above 500 ms before the second
    // process starts.
    QTRY_VERIFY(!run.window->FileTimer()->isActive() || run.window->FileTimer()->interval() > 500);

    QProcess second;
    // The second process runs in the samples folder, so a relative name resolves there and not in
    // the first instance's folder.
    second.setWorkingDirectory(TAppTestEnvironment::SamplePlan(""));
    // A relative name without extension: completed and made absolute by the
    // second start, which ran in another folder.
    second.start(QStringLiteral(LOXEL_PLANNER_EXE),
                 {TAppTestEnvironment::SamplePlan("Vorlage.arf"), QStringLiteral("Einsteiger-Oval"),
                  QStringLiteral("/dev")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // The second start hands its files over and ends normally with code 0 instead of opening a
    // window.
    QCOMPARE(second.exitCode(), 0);

    // One file per timer tick.
    QTRY_COMPARE_WITH_TIMEOUT(run.window->PlanWindows().size(), 1, 10000);
    // The second file is still waiting while the first is already open.
    QCOMPARE(run.window->PendingFiles().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->PlanWindows().size(), 2, 10000);
    QCOMPARE(run.window->PlanWindows()[0]->GetFileName(), TAppTestEnvironment::SamplePlan("Vorlage.arf"));
    // The plans open in the order given on the second command line.
    QCOMPARE(run.window->PlanWindows()[1]->GetFileName(),
             TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
}

void TestMainWindow::recentEntryWithUnknownExtensionDoesNothing() {
    TRun run;
    const QString notes = run.env.File("notes.txt");
    WriteFileBytes(notes.toStdString(), "x");
    // A recent entry for a .txt file opens no plan, shows no message and leaves plan commands
    // disabled.
    run.window->RecentFiles().AddFile(notes);
    run.window->RecentFiles().ClickEntry(0);
    QCOMPARE(run.window->PlanWindows().size(), 0);
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 0u);
    QVERIFY(!run.Find<QAction>("SaveItem")->isEnabled());
}

void TestMainWindow::settingsResetKeepsCounters() {
    TRun run;
    LocalRegistry->SetStringValue("Basic.InstallDate", "2026-03-01");
    LocalRegistry->SetIntValue("Basic.NofRun", 41);
    LocalRegistry->SetIntValue("Basic.NofException", 3);
    LocalRegistry->SetIntValue("Views.Default", 2);
    LocalRegistry->SetBooleanValue("Main.ShowNewDlg", false);

    // No leaves every setting as it was.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::No);
    run.Trigger("ResetSettingsItem");
    QCOMPARE(LocalRegistry->GetIntValueDef("Views.Default", 0), 2);

    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
    run.Trigger("ResetSettingsItem");
    // Yes removes the view and dialog settings and the Basic.LoxelExtra key, while install date,
    // run count and error count keep their values.
    QCOMPARE(LocalRegistry->IndexOfName("Views.Default"), -1);
    QCOMPARE(LocalRegistry->IndexOfName("Main.ShowNewDlg"), -1);
    QCOMPARE(LocalRegistry->IndexOfName("Basic.LoxelExtra"), -1);
    QCOMPARE(LocalRegistry->GetStringValueDef("Basic.InstallDate", ""), std::string("2026-03-01"));
    QCOMPARE(LocalRegistry->GetIntValueDef("Basic.NofRun", 0), 41);
    QCOMPARE(LocalRegistry->GetIntValueDef("Basic.NofException", 0), 3);
}

void TestMainWindow::newPlanDialogCannotBeSuppressedInSimpleView() {
    TRun run;
    // View setting 0 with the new-plan dialog switched off: the dialog must open all the same.
    LocalRegistry->SetIntValue("Views.Default", 0);
    LocalRegistry->SetBooleanValue("Main.ShowNewDlg", false);
    bool boxWasLocked = false;
    WhenDialogOpens<TNewPlanDlg>([&boxWasLocked](TNewPlanDlg* dialog) {
        // In this view the don't-show-again box and the module box are locked, the module box
        // stays checked, and the note about the view is shown.
        boxWasLocked = !dialog->dontShowAgainBox->isEnabled() && !dialog->simpleViewNote->isHidden() &&
                       !dialog->selectModulesBox->isEnabled() && dialog->selectModulesBox->isChecked();
        // The simple view chooses the new plan's modules through this dialog.
        WhenDialogOpens<TSelectModuleDLG>([](TSelectModuleDLG* modules) {
            // Checks one catalogue entry if the list offers it, then confirms.
            auto* item =
                modules->CheckListBox1->findItems(QStringLiteral("Roco geoLine"), Qt::MatchExactly).value(0);
            if (item != nullptr) {
                item->setCheckState(Qt::Checked);
            }
            QTest::mouseClick(modules->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CreateButton")), Qt::LeftButton);
    });
    run.Trigger("NewPlanItem");
    QVERIFY(boxWasLocked);
    QCOMPARE(run.window->PlanWindows().size(), 1);
    QCOMPARE(run.window->PlanWindows().first()->Logic().ActiveModuleNames(),
             std::vector<std::string>{"Roco geoLine"});
    // The new plan uses just the chosen module and offers quick-pick pieces from it; the dialog
    // setting is switched back on.
    QVERIFY(!run.window->PlanWindows().first()->Logic().QuickPickElements().empty());
    QVERIFY(LocalRegistry->GetBooleanValueDef("Main.ShowNewDlg", false));

    // In another view, a user who switched the dialog off gets the plan at once.
    LocalRegistry->SetIntValue("Views.Default", 1);
    WhenDialogOpens<TNewPlanDlg>([](TNewPlanDlg* dialog) {
        // Ticking this box stores Main.ShowNewDlg as false once the plan is created.
        dialog->dontShowAgainBox->setChecked(true);
        // Without "Module auswählen" the plan opens without asking.
        QTest::mouseClick(dialog->selectModulesBox, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CreateButton")), Qt::LeftButton);
    });
    run.Trigger("NewPlanItem");
    QCOMPARE(run.window->PlanWindows().size(), 2);
    QVERIFY(!LocalRegistry->GetBooleanValueDef("Main.ShowNewDlg", true));
    // No dialog is armed here: with the setting off, the plan must open without a dialog, and
    // three plans are now open.
    run.Trigger("NewPlanItem");
    QCOMPARE(run.window->PlanWindows().size(), 3);
}

void TestMainWindow::modulesButtonChoosesTheActivePlansModules() {
    TRun run;
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    const std::vector<std::string> inUse = form->Logic().ActiveModuleNames();
    QVERIFY(!inUse.empty());
    QStringList offered;
    WhenDialogOpens<TSelectModuleDLG>([&offered](TSelectModuleDLG* modules) {
        // Records the modules the dialog lists as active before anything changes.
        for (int i = 0; i < modules->ActivatedList->count(); ++i) {
            offered << modules->ActivatedList->item(i)->text();
        }
        auto* item =
            modules->CheckListBox1->findItems(QStringLiteral("Tillig Elite (HO, code 83)"), Qt::MatchExactly)
                .value(0);
        if (item != nullptr) {
            item->setCheckState(Qt::Checked);
        }
        QTest::mouseClick(modules->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(run.Find<QAbstractButton>("ModulesButton"), Qt::LeftButton);
    QStringList expectedOffer;
    for (const std::string& name : inUse) {
        expectedOffer << QString::fromStdString(name);
    }
    // The dialog lists exactly the plan's modules, in the plan's order.
    QCOMPARE(offered, expectedOffer);
    std::vector<std::string> expected = inUse;
    expected.push_back("Tillig Elite (HO, code 83)");
    // The newly checked module is added after the ones already in use.
    QCOMPARE(form->Logic().ActiveModuleNames(), expected);
}

void TestMainWindow::viewsShowAndHideBars_data() {
    QTest::addColumn<QString>("viewItem");
    QTest::addColumn<bool>("leftToolbarSetting");
    QTest::addColumn<bool>("sideToolbarShown");
    QTest::addColumn<bool>("toggleItemsShown");
    QTest::addColumn<bool>("moduleItemsShown");
    // Columns: view action, stored left-toolbar setting, whether the side toolbar shows, whether
    // the toolbar toggle item shows, whether the module items show.
    QTest::newRow("simple") << "ViewSimpleItem" << true << false << false << false;
    QTest::newRow("classic") << "ViewClassicItem" << true << true << false << false;
    QTest::newRow("professional") << "ViewProfessionalItem" << false << true << false << true;
    // The stored setting decides the side toolbar only in the user-defined view; the simple and
    // professional views override it.
    QTest::newRow("user defined, bar off") << "ViewUserDefinedItem" << false << false << true << true;
    QTest::newRow("user defined, bar on") << "ViewUserDefinedItem" << true << true << true << true;
}

void TestMainWindow::viewsShowAndHideBars() {
    QFETCH(QString, viewItem);
    QFETCH(bool, leftToolbarSetting);
    QFETCH(bool, sideToolbarShown);
    QFETCH(bool, toggleItemsShown);
    QFETCH(bool, moduleItemsShown);
    TRun run;
    // At 800 x 600 the status bar has room and shows.
    run.window->resize(800, 600);
    LocalRegistry->SetBooleanValue("Views.LeftToolbar", leftToolbarSetting);
    // The data row's action name picks the view to switch to.
    run.Trigger(viewItem.toUtf8().constData());
    QVERIFY(run.Find<QAction>(viewItem.toUtf8().constData())->isChecked());
    QCOMPARE(!run.window->SideToolbar()->isHidden(), sideToolbarShown);
    QCOMPARE(run.Find<QAction>("LeftToolbarItem")->isVisible(), toggleItemsShown);
    QCOMPARE(run.Find<QAction>("ManageModulesItem")->isVisible(), moduleItemsShown);
    QVERIFY(!run.window->statusBar()->isHidden());

    // Too low a window has no room for the status bar.
    run.window->resize(800, 400);
    QTRY_COMPARE(run.window->height(), 400);
    QVERIFY(run.window->statusBar()->isHidden());
}

void TestMainWindow::unhandledErrorIsCountedAndLogged() {
    TRun run;
    // The error count starts at 4 so that a single count shows as 5.
    LocalRegistry->SetIntValue("Basic.NofException", 4);
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    TFailingObject failing;
    QEvent event(QEvent::User);
    // The throw leaves the event handler while the test goes on, and the application reports the
    // error.
    QApplication::sendEvent(&failing, &event);

    QCOMPARE(LocalRegistry->GetIntValueDef("Basic.NofException", 0), 5);
    QStringList recentLines;
    // Looks only at the last five log lines, or fewer when the log is shorter.
    for (int i = std::max(0, AppLog.Count() - 5); i < AppLog.Count(); ++i) {
        recentLines << QString::fromStdString(AppLog.Message(i));
    }
    QVERIFY2(recentLines.contains(QStringLiteral("Exception : std::runtime_error (Kaputt im Ereignis) ")),
             qPrintable(recentLines.join(QLatin1Char('\n'))));
    const std::vector<TMessageBoxRequest> shown = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(shown.size(), 1u);
    QCOMPARE(shown[0].text, std::string("Kaputt im Ereignis"));
    // The error shows as a message box; the error picture stays hidden and the main window stays
    // open.
    QVERIFY(run.Find<QLabel>("ExceptionPicture")->isHidden());
    QVERIFY(run.window->isVisible());
}

void TestMainWindow::tipOfDayWalksAndRemembers() {
    TRun run;
    // Tip number 500 is out of range, so the dialog starts at its first tip.
    LocalRegistry->SetIntValue("TipOfDay.CurrentNumber", 500);
    LocalRegistry->SetBooleanValue("TipOfDay.ShowTips", true);
    QString firstTitle;
    bool previousLockedAtStart = false;
    int indexAfterNext = -1;
    WhenDialogOpens<TTipOfDayDLG>([&](TTipOfDayDLG* dialog) {
        firstTitle = dialog->findChild<QLabel*>(QStringLiteral("TipTitle"))->text();
        previousLockedAtStart =
            !dialog->findChild<QPushButton*>(QStringLiteral("PreviousButton"))->isEnabled();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("NextButton")), Qt::LeftButton);
        // Records the index after one Next, before the dialog closes.
        indexAfterNext = dialog->CurrentIndex();
        dialog->findChild<QCheckBox*>(QStringLiteral("ShowTipsBox"))->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    });
    run.Trigger("TipsItem");
    // Out of range starts again at the first tip of the real tips file.
    QCOMPARE(firstTitle, QStringLiteral("Beispielpläne"));
    QVERIFY(previousLockedAtStart);
    QCOMPARE(indexAfterNext, 1);
    // After the walk reached index 1, the stored tip number is 2, and the unticked box turns the
    // tips off.
    QCOMPARE(LocalRegistry->GetIntValueDef("TipOfDay.CurrentNumber", 0), 2);
    QVERIFY(!LocalRegistry->GetBooleanValueDef("TipOfDay.ShowTips", true));
}

void TestMainWindow::tipOfDayWithoutFileSaysSo() {
    TAppTestEnvironment env;
    TTipOfDayDLG dialog;
    // Loads from a file that does not exist.
    dialog.LoadTips(env.File("missing.dat").toStdString());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("TipTitle"))->text(),
             QStringLiteral("die Datei mit den Tipps ist nicht installiert."));
    // With no tips loaded, both walking buttons are disabled.
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("NextButton"))->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("PreviousButton"))->isEnabled());
}

void TestMainWindow::welcomePagesFollowTheButtons() {
    TAppTestEnvironment env;
    // Starts the welcome dialog with view setting 0.
    LocalRegistry->SetIntValue("Views.Default", 0);
    TWelcomeDLG dialog;
    dialog.show();
    QCOMPARE(dialog.CurrentPage(), int(TWelcomeDLG::pgWelcome));
    QTest::mouseClick(dialog.configureButton, Qt::LeftButton);
    QCOMPARE(dialog.CurrentPage(), int(TWelcomeDLG::pgModules));
    QTest::mouseClick(dialog.skipButton, Qt::LeftButton);
    QCOMPARE(dialog.CurrentPage(), int(TWelcomeDLG::pgView));
    // The fourth view button is hidden on this page.
    QVERIFY(dialog.viewButtons[3]->isHidden());
    // On the round button itself: a radio button takes clicks on its
    // indicator and text only.
    QTest::mouseClick(dialog.viewButtons[2], Qt::LeftButton, {},
                      QPoint(6, dialog.viewButtons[2]->height() / 2));
    // Choosing the third view button stores view setting 2 at once.
    QCOMPARE(LocalRegistry->GetIntValueDef("Views.Default", 0), 2);
    QTest::mouseClick(dialog.viewNextButton, Qt::LeftButton);
    QCOMPARE(dialog.CurrentPage(), int(TWelcomeDLG::pgFirstSteps));
    QTest::mouseClick(dialog.finishButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    TWelcomeDLG direct;
    // A fresh dialog's Next on the welcome page skips straight to the first steps page.
    QTest::mouseClick(direct.welcomeNextButton, Qt::LeftButton);
    QCOMPARE(direct.CurrentPage(), int(TWelcomeDLG::pgFirstSteps));
}

void TestMainWindow::languageFileReachesMenusAndButtons() {
    TAppTestEnvironment env;
    // A program folder of its own that holds just one language file.
    const std::filesystem::path programFolder = env.folder.path / "program";
    std::filesystem::create_directories(programFolder);
    // Each line keys a text: the language name, the reopen menu, the file menu title, and tooltips
    // of a menu item and a side-toolbar button.
    WriteFileBytes(programFolder / "Test.Linfo",
                   "LANGUAGE=Testsprache\r\n"
                   "![Reopen]=Reopen\r\n"
                   "?CHauptfenster.FileMenu=&File\r\n"
                   "?HHauptfenster.NewPlanItem=Create a plan\r\n"
                   "?HHauptfenster.SideToolbar.KindCurve=A curved piece\r\n");
    {
        TPlannerSession session;
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        // The override must be in place before Start, so that the start-up finds only this
        // folder's language file.
        SetProgramFolderOverride(programFolder.string() + "/");
        QCOMPARE(session.Start({}, options), -1);
        // Read on the first activation, which follows the first show.
        LocalRegistry->SetStringValue("Basic.Language", "Testsprache");
        THauptfenster* window = session.MainWindow();
        auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("FileMenu"));
        // Waits for the activation that applies the language.
        QTRY_COMPARE(fileMenu->title(), QStringLiteral("&File"));
        QCOMPARE(window->findChild<QAction*>(QStringLiteral("NewPlanItem"))->toolTip(),
                 QStringLiteral("Create a plan"));
        QCOMPARE(window->findChild<QAbstractButton*>(QStringLiteral("KindCurve"))->toolTip(),
                 QStringLiteral("A curved piece"));
        // The reopen menu takes its title from the "![Reopen]" entry.
        QCOMPARE(window->findChild<QMenu*>(QStringLiteral("ReopenMenu"))->title(), QStringLiteral("Reopen"));
    }
    // Later tests expect the built-in German texts.
    GlobalTranslator().InternalStrings.clear();
    GlobalTranslator().MDISpecialList.clear();
}

// The planner's own application object, so that errors escaping an event
// handler take the same way as in the program.
void TestMainWindow::toolWindowsFirstOpenBesideThePlans() {
    // The window is shown and exposed first, so the tool windows get real positions.
    TRun run;
    QVERIFY(run.window != nullptr);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window));
    QVERIFY(run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf")) !=
            nullptr);
    auto* area = run.Find<QMdiArea>("MdiArea");
    // The plan area's rectangle in screen coordinates, to compare with the tool windows'
    // positions.
    const QRect plans(area->mapToGlobal(QPoint(0, 0)), area->size());
    QWidget* list = run.window->PieceListWindow();
    QWidget* position = run.window->findChild<TPositionInfoDlg*>();
    QVERIFY(position != nullptr);

    run.Find<QAbstractButton>("PieceListButton")->click();
    run.Find<QAbstractButton>("PositionInfoButton")->click();
    QTRY_VERIFY(list->isVisible() && position->isVisible());
    QVERIFY2(plans.contains(list->pos()), "the piece list opens over the plans");
    QVERIFY2(plans.contains(position->pos()), "the position window opens over the plans");
    // The position window opens below the piece list.
    QVERIFY(position->pos().y() > list->pos().y());

    // Once placed, a window keeps its own place.
    list->move(list->pos() + QPoint(-40, 30));
    const QPoint moved = list->pos();
    run.Find<QAbstractButton>("PieceListButton")->click();
    QTRY_VERIFY(!list->isVisible());
    run.Find<QAbstractButton>("PieceListButton")->click();
    QTRY_VERIFY(list->isVisible());
    // After a move, hiding and showing the list keeps the moved position rather than placing it
    // beside the plans again.
    QCOMPARE(list->pos(), moved);
}

int main(int argc, char** argv) {
    // The application object is built before the test object and lives until qExec returns.
    TLoxelApplication application(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestMainWindow.moc"

void TestMainWindow::aNewPlanTakesTheKeysAtOnce() {
    TRun run;
    // View setting 1, where the new-plan dialog appears, so a poll is armed for it.
    LocalRegistry->SetIntValue("Views.Default", 1);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowActive(run.window));
    WhenDialogOpens<TNewPlanDlg>([](TNewPlanDlg* dialog) {
        // With the module box off, the plan opens without the module dialog.
        dialog->selectModulesBox->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CreateButton")), Qt::LeftButton);
    });
    run.Trigger("NewPlanItem");
    QCOMPARE(run.window->PlanWindows().size(), 1);
    TPlanEditForm* form = run.window->PlanWindows().first();
    // Gives the empty plan a catalogue, so there is a current piece to lay.
    form->Logic().SetActiveModules({"Piko A track"});
    QWidget* view = form->findChild<QWidget*>(QStringLiteral("PlanView"));
    QVERIFY(view != nullptr);
    // The new plan's view already holds the main window's focus.
    QCOMPARE(run.window->focusWidget(), view);
    // The dialog is gone; once the main window is active again the view has
    // the keys.
    run.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.window));
    // After the main window is active again, the view has the application's keyboard focus.
    QTRY_COMPARE(QApplication::focusWidget(), view);
    // "A" hangs the current piece, Enter lays it: no click needed first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QVERIFY(form->Logic().IsInserting());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The laid piece is in the plan and insertion has ended.
    QCOMPARE(PlanElementCount(form) > 0, true);
    QVERIFY(!form->Logic().IsInserting());
    // The view opens on the new plan's area, not on a tiny speck of it.
    QVERIFY(form->Logic().factor > 0.2);
}

void TestMainWindow::redoHasBothUsualShortcuts() {
    TRun run;
    auto* redo = run.Find<QAction>("RedoItem");
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        // Both Ctrl+Y and Ctrl+Shift+Z must be bound to redo.
        QVERIFY2(redo->shortcuts().contains(keys), qPrintable(keys.toString()));
    }
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        // The platform's own redo keys must be bound as well.
        QVERIFY(redo->shortcuts().contains(keys));
    }
    run.window->show();
    QVERIFY(QTest::qWaitForWindowActive(run.window));
    TPlanEditForm* form = run.window->CreatePlanWindow();
    form->Logic().SetActiveModules({"Piko A track"});
    form->FollowingElement();
    // Lays one piece without keys or clicks, so the plan holds exactly one piece.
    form->Logic().AcceptInsertion();
    run.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.window));
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    const auto pieces = [form] {
        int n = 0;
        for (int i = 0; i < form->Editor().base->GetNofSubElements(); ++i)
            n += form->Editor().base->GetSubElement(i)->className == "RefExt";
        return n;
    };
    QCOMPARE(pieces(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pieces(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(pieces(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // Undo brings the count to 0, and Ctrl+Shift+Z redoes it back to 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pieces(), 1);
}

void TestMainWindow::savingStartsInThePlansFolderAndListsThePlanAmongTheRecentFiles() {
    TRun run;
    // The plans folder as the dialog should show it, ending in a slash; the start folder read from
    // the dialog gets one added to match.
    const QString plans = QString::fromStdString(GetDataFolder(dfPlans, false));
    TPlanEditForm* form = run.window->CreatePlanWindow();
    form->Editor().SetModified();
    QString startFolder;
    const QString target = plans + QStringLiteral("Mein Plan.arf");
    WhenDialogOpens<QFileDialog>([&startFolder, target](QFileDialog* dialog) {
        startFolder = dialog->directory().absolutePath() + QLatin1Char('/');
        dialog->selectFile(target);
        // Accepts the dialog on the chosen file, so saving writes it.
        static_cast<QDialog*>(dialog)->accept();
    });
    run.Trigger("SaveItem");
    QCOMPARE(startFolder, plans);
    QVERIFY(QFile::exists(target));
    // The saved file becomes the first recent entry.
    QCOMPARE(run.window->RecentFiles().FileName(0), target);
}
