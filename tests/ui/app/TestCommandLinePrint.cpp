// Printing from the planner: "/p" on the command line prints every plan
// named after it through the print preview, right after opening it (here
// into a PDF, as on a machine without a printer), and the trains stand still
// while the preview is open and run on afterwards.

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "AppTestSupport.h"
#include "Main.h"
#include "PrintPreview.h"
#include "UPlanEditForm.h"
#include "UPlanTrains.h"
#include "UPlannerStart.h"
#include "UQtMessageBoxes.h"

namespace {

// Starts a planner session without its start dialogs and keeps the main window. If Start returns
// anything other than -1, window stays null, and the tests check for that before going on.
struct TRun {
    TAppTestEnvironment env;
    TPlannerSession session;
    THauptfenster* window = nullptr;

    explicit TRun(const QStringList& arguments = {}) {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        if (session.Start(arguments, options) == -1) {
            window = session.MainWindow();
        }
    }
};

// Runs act on every print preview that opens while it lives.
class TPreviewWatch {
  public:
    // The poll runs inside whatever modal loop is open, including one started by a synchronous
    // trigger. Each time it fires, it looks at the active modal widget. Only a TPreviewForm gets
    // act, and it is then rejected so its loop returns. Since every preview is rejected, act runs
    // once per preview that opens.
    explicit TPreviewWatch(std::function<void(TPreviewForm*)> act) {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [act] {
            if (auto* preview = dynamic_cast<TPreviewForm*>(QApplication::activeModalWidget())) {
                act(preview);
                preview->reject();
            }
        });
        poll.start();
    }

  private:
    // A member of the watch, so polling stops when the watch is destroyed.
    QTimer poll;
};

// Waits at most 30 seconds and returns only standard output. A program that fails to start or to
// finish yields whatever output was read, possibly none.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class TestCommandLinePrint : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    // Drops any queued message box answers, so a test that left one unused does not answer a box
    // in the next test.
    void cleanup() { TQtMessageBoxHandler::ClearScript(); }
    void printSwitchPrintsTheNamedPlansThroughThePreview();
    void trainsStandStillWhilePrinting();
};

void TestCommandLinePrint::printSwitchPrintsTheNamedPlansThroughThePreview() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed (scripts/install-deps.sh --tests installs it)");
    TAppTestEnvironment files;
    QStringList printed;
    QStringList pdfs;
    // Each preview is saved as druck0.pdf, druck1.pdf and so on, numbered by how many were saved
    // before it, and its title is recorded in opening order.
    TPreviewWatch watch([&](TPreviewForm* preview) {
        printed << QString::fromStdString(preview->Title);
        const QString pdf = files.File("druck" + std::to_string(pdfs.size()) + ".pdf");
        std::string error;
        QVERIFY2(preview->SaveAsPdf(pdf.toStdString(), error), error.c_str());
        pdfs << pdf;
    });
    // The second plan is named without its extension, as the switch allows.
    QString second = TAppTestEnvironment::SamplePlan("Clubanlage.arf");
    // Removes the four characters ".arf".
    second.chop(4);
    TRun run({QStringLiteral("/p"), TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"), second});
    QVERIFY(run.window != nullptr);
    // The previews open after the session starts, so the test waits up to 20 seconds for both.
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 2, 20000);
    // The order of the titles must match the order of the plans on the command line.
    QCOMPARE(printed, (QStringList{QStringLiteral("LOXEL - Einsteiger-Oval.arf"),
                                   QStringLiteral("LOXEL - Clubanlage.arf")}));
    for (const QString& pdf : pdfs) {
        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        // Requires a page count whose first digit is 1 to 9, so a count of zero fails.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))), qPrintable(info));
        const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral(".arf")), qPrintable(text));
    }
    // Printing leaves both plans open as windows.
    QCOMPARE(run.window->PlanWindows().size(), 2);
}

void TestCommandLinePrint::trainsStandStillWhilePrinting() {
    TRun run;
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    form->Trains().StartAnimation();
    QVERIFY(form->Trains().IsRunning());
    // Starts as true so that a preview that never opens also fails the check below.
    bool runningWhilePrinting = true;
    {
        // The block scope destroys the watch after trigger returns, so no polling runs during the
        // later checks.
        TPreviewWatch watch([&](TPreviewForm*) { runningWhilePrinting = form->Trains().IsRunning(); });
        // The preview runs modally inside trigger; the watch samples the trains there and closes
        // it.
        run.window->findChild<QAction*>(QStringLiteral("PrintItem"))->trigger();
    }
    QVERIFY(!runningWhilePrinting);
    // After the preview closes, the animation is running again without being restarted.
    QVERIFY(form->Trains().IsRunning());
    form->Trains().StopAnimation();
}

QTEST_MAIN(TestCommandLinePrint)
#include "TestCommandLinePrint.moc"
