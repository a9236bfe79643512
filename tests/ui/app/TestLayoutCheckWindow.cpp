// The layout check beside the plan: the menu item lists the findings of the
// active plan, a click on one selects its piece, and a repaired plan checks
// clean.

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "Main.h"
#include "UApplication.h"
#include "ULayoutCheckDlg.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPlannerStart.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

// Two straights of the shipped Piko A catalogue (230.93 mm) laid 2 mm apart.
const char* const kGapPlan =
    "<Plan>\r"
    "\t<RefExt name=\"1\" mod=\"Piko A track\" refname=\"55201\" pos=\"0,0,0\"/>\r"
    "\t<RefExt name=\"2\" mod=\"Piko A track\" refname=\"55201\" pos=\"232.93,0,0\"/>\r"
    "</Plan>\r";

}  // namespace

// Opens a plan of two straight pieces with a 2 mm gap through the real start-up and runs the
// layout check on it. The single test then checks the findings list and the rings drawn on the
// plan view, selection of a piece by a click on a finding, and how the list and rings follow a
// deleted piece, an undo and the closing of the dialog. The steps share one plan window and one
// dialog, and each step starts from the state the step before left.
class TestLayoutCheckWindow : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the test, so the session below starts on the config folder that
    // TAppTestEnvironment sets up.
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void findingsListedAndAClickSelectsThePiece();
};

void TestLayoutCheckWindow::findingsListedAndAClickSelectsThePiece() {
    TAppTestEnvironment env;
    const fs::path plan = env.folder.path / "Gap.arf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Start reads it; binary mode keeps the \r line ends as written.
    std::ofstream(plan, std::ios::binary) << kGapPlan;
    TPlannerSession session;
    TPlannerStartOptions options;
    options.showStartDialogs = false;
    // Start gives -1 when the session is running with a main window.
    QCOMPARE(session.Start({QString::fromStdString(plan.string())}, options), -1);
    THauptfenster* main = session.MainWindow();
    // The plan window may appear only after later events, so this waits up to 20 s for it.
    QTRY_COMPARE_WITH_TIMEOUT(main->PlanWindows().size(), 1, 20000);
    TPlanEditForm* form = main->PlanWindows().first();

    main->findChild<QAction*>(QStringLiteral("LayoutCheckItem"))->trigger();
    // trigger() has returned with the dialog already visible, so the dialog is found by its object
    // name among the main window's children.
    auto* dialog = main->findChild<TLayoutCheckDlg*>(QStringLiteral("TLayoutCheckDlg"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("FindingList"));
    // Piece 2 starts at 232.93 and piece 1 ends at 230.93, so there is a 2 mm gap with one open
    // end on each side, which gives two findings.
    QCOMPARE(list->count(), 2);
    QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("Gleis 1 (")),
             qPrintable(list->item(0)->text()));
    QVERIFY(list->item(0)->text().contains(QStringLiteral("offenes Ende 2 mm neben Gleis 2")));

    // The open ends are ringed in the plan view while the list is open.
    const std::vector<TVector3d>& marked = form->Logic().MarkedOpenEnds();
    QCOMPARE(marked.size(), 2u);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        // Each ring sits on its finding's position, in the same order as the list, to within 1e-9.
        QVERIFY(Vec3Dist(marked[i], dialog->Findings()[i].pos) < 1e-9);
    }
    auto* view = form->findChild<QWidget*>(QStringLiteral("PlanView"));
    QVERIFY(view != nullptr);
    const QImage shown = view->grab().toImage();
    const TVector2d ring = form->Logic().PlanToScreen(marked[0]);
    int ringPixels = 0;
    // Scans a 25 x 25 pixel square (625 pixels) around the first ring's screen point; points
    // outside the grabbed image are skipped, and more than 20 pixels must have the ring colour.
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            const QPoint p(static_cast<int>(std::lround(ring.x)) + dx,
                           static_cast<int>(std::lround(ring.y)) + dy);
            if (shown.rect().contains(p) && shown.pixelColor(p) == QColor(0xFF, 0x80, 0x00)) {
                ++ringPixels;
            }
        }
    }
    QVERIFY2(ringPixels > 20, qPrintable(QString::number(ringPixels)));

    // Clicks the centre of the second finding's row, which must select only piece "2".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(form->Editor().GetNofSelected(), 1);
    QCOMPARE(form->Editor().GetSelection().front()->name, std::string("2"));

    // The second piece taken away: the check finds nothing any more.
    form->DeleteSelection();
    // The list does not refresh by itself after the deletion; this button runs the check again.
    dialog->findChild<QPushButton*>(QStringLiteral("CheckAgainButton"))->click();
    QCOMPARE(list->count(), 0);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LayoutCheckSummary"))->text(),
             QStringLiteral("Keine Fehler gefunden."));
    QVERIFY(form->Logic().MarkedOpenEnds().empty());

    // Closing the list takes the rings off the plan.
    form->Undo();
    dialog->findChild<QPushButton*>(QStringLiteral("CheckAgainButton"))->click();
    QCOMPARE(form->Logic().MarkedOpenEnds().size(), 2u);
    dialog->close();
    QVERIFY(form->Logic().MarkedOpenEnds().empty());

    // Lets ending the session close the edited plan without a save question, and switches this
    // class-wide setting back afterwards.
    TPlanEditForm::SetClosingWithoutQuestions(true);
    session.Finish();
    TPlanEditForm::SetClosingWithoutQuestions(false);
}

int main(int argc, char** argv) {
    TLoxelApplication application(argc, argv);
    TestLayoutCheckWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestLayoutCheckWindow.moc"
