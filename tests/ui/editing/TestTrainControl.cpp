// The driving panel of the plan window on the shipped oval: a vehicle dragged
// from the depot onto a track, its speed from the bar and the arrow keys,
// the animation started and stopped, the switch ahead switched with the
// space bar, the 3D and cab views, and the vehicle saved and found again.

#include <QListWidget>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "PlanFormTestSupport.h"
#include "UElements.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPlanTrains.h"
#include "UQtMessageBoxes.h"
#include "UTrainControl.h"

namespace {

// The shipped plan is always copied into the temporary directory before loading, so saving never
// writes over the shipped file.
const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

// Only train i's position is returned; the direction and up vectors are discarded.
TVector3d Position(TPlanTrains& trains, int i) {
    TVector3d p, d, u;
    trains.Train(i).railTracker.GetPosDir(p, d, u);
    return p;
}

// Imitates dragging the vehicle's name, as UTF-8 bytes under kVehicleMimeType: enter 20 px left of
// the target, move onto it, then drop. The view must accept the enter. A failed QVERIFY in this
// void helper only returns from the helper, not from the test.
void DragVehicle(QWidget* view, const QString& name, const QPoint& at) {
    QMimeData data;
    data.setData(QString::fromLatin1(kVehicleMimeType), name.toUtf8());
    QDragEnterEvent enter(at - QPoint(20, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
}

}  // namespace

class TestTrainControl : public QObject {
    Q_OBJECT

  private:
    // The catalogues are loaded once for all tests and released after the last one.
    std::unique_ptr<TShippedCatalogues> catalogues;
    // Installed as the message box handler for the whole run, so boxes raised by the form go
    // through it.
    TQtMessageBoxHandler messageBoxes;
    QTemporaryDir dir;

    static QWidget* View(TPlanEditForm& form) { return form.findChild<QWidget*>(QStringLiteral("PlanView")); }

    // The form is sized and shown before loading, so the view's screen coordinates are final when
    // the plan arrives.
    void OpenOval(TPlanEditForm& form) {
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        catalogues = std::make_unique<TShippedCatalogues>();
        SetMessageBoxHandler(&messageBoxes);
    }
    void cleanupTestCase() {
        SetMessageBoxHandler(nullptr);
        catalogues.reset();
    }

    void AVehicleIsPlacedRunsStopsAndIsFoundAgainAfterSaving() {
        TPlanEditForm form({});
        OpenOval(form);
        QWidget* view = View(form);
        TPlanTrains& trains = form.Trains();
        auto* depot = form.findChild<QListWidget*>(QStringLiteral("DepotList"));
        QVERIFY(depot != nullptr);
        QCOMPARE(depot->item(0)->text(), QStringLiteral("Block"));

        // Straight 3 of the oval runs from x 470 to 709 along the x axis.
        const TVector2d onTrack = form.Logic().PlanToScreen({560, 0, 0});
        DragVehicle(view, QStringLiteral("Block"), QPoint(int(onTrack.x), int(onTrack.y)));
        QCOMPARE(trains.NofTrains(), 1);
        auto* running = form.findChild<QListWidget*>(QStringLiteral("RunningList"));
        QCOMPARE(running->count(), 1);
        QCOMPARE(running->item(0)->text(), QStringLiteral("0 : Block"));
        QCOMPARE(trains.Train(0).railTracker.CurrentRail()->name, std::string("3"));
        // The placed position is kept so the test can measure how far the train runs.
        const TVector3d placed = Position(trains, 0);

        // A drop beside the track places nothing.
        DragVehicle(view, QStringLiteral("Block"), QPoint(3, 3));
        QCOMPARE(trains.NofTrains(), 1);

        auto* speed = form.findChild<QSlider*>(QStringLiteral("SpeedTrack"));
        // Each bar step is worth 5: step 6 gives speed 30, and the Up key's step 7 gives 35.
        speed->setValue(6);
        QCOMPARE(trains.Train(0).railTracker.GetSpeed(), 30.0);
        // The arrow and space keys reach the view only when it has focus.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(speed->value(), 7);
        QCOMPARE(trains.Train(0).railTracker.GetSpeed(), 35.0);

        const QImage before = view->grab().toImage();
        trains.StartAnimation();
        // The animation runs on its own, so this polls for up to 5 s until the train is more than
        // 100 units from where it was placed.
        QTRY_VERIFY_WITH_TIMEOUT(Vec3Dist(Position(trains, 0), placed) > 100, 5000);
        trains.StopAnimation();
        QVERIFY(view->grab().toImage() != before);
        const TVector3d stopped = Position(trains, 0);
        // After StopAnimation, waiting 200 ms must not move the train.
        QTest::qWait(200);
        QCOMPARE(Position(trains, 0).x, stopped.x);

        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("StopCarBtn")), Qt::LeftButton);
        // The stop button sets the speed bar back to 0.
        QCOMPARE(speed->value(), 0);

        // The space bar switches the switch ahead.
        TElement* ahead = trains.NextSwitch();
        QVERIFY(ahead != nullptr);
        const std::string setting = ahead->GetAttributeValue("setting");
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(trains.NextSwitch() != nullptr);
        QVERIFY(trains.NextSwitch()->GetAttributeValue("setting") != setting);

        const QString saved = dir.filePath(QStringLiteral("oval-mit-zug.arf"));
        // The path is answered in advance so that Save(true) needs no real file dialog.
        AnswerNextFileDialog(saved);
        QVERIFY(form.Save(true));

        TPlanEditForm second({});
        second.resize(1000, 700);
        QVERIFY(second.Load(saved));
        QCOMPARE(second.Trains().NofTrains(), 1);
        // The reloaded train must lie within 0.01 of the position where it stopped.
        QVERIFY(Vec3Dist(Position(second.Trains(), 0), stopped) < 0.01);
        auto* secondRunning = second.findChild<QListWidget*>(QStringLiteral("RunningList"));
        QCOMPARE(secondRunning->count(), 1);
    }

    void TheOutsideAndCabViewsDrawThePlanInPerspective() {
        TPlanEditForm form({});
        OpenOval(form);
        QWidget* view = View(form);
        TPlanTrains& trains = form.Trains();
        // Placing with no piece fails. Placing on piece "3" at (500, 0, 0) succeeds.
        QVERIFY(trains.PlaceOnPiece("Block", nullptr, "a", "b", {}) == false);
        TElement* piece = nullptr;
        form.Logic().Editor().base->FindElement("3", piece);
        QVERIFY(trains.PlaceOnPiece("Block", piece, "a", "b", {500, 0, 0}));
        const QImage plan = view->grab().toImage();
        trains.Set3dMode(true);
        // visualMode is 1 in the outside view and 2 in the cab view, and it returns to 0 when cab
        // mode is switched off.
        QCOMPARE(form.Logic().visualMode, 1);
        const QImage outside = view->grab().toImage();
        QVERIFY(outside != plan);
        // The ground under the plan fills the lower part of the picture.
        QVERIFY(CountNonBackgroundPixels(outside.copy(0, outside.height() * 3 / 4, outside.width(),
                                                      outside.height() / 4)) > outside.width() * 10);
        trains.SetCockpitMode(true);
        QCOMPARE(form.Logic().visualMode, 2);
        QVERIFY(view->grab().toImage() != outside);
        trains.SetWireFrame(true);
        // Wire frame is carried to the logic's forceWireFrame and is switched off again at the
        // end.
        QVERIFY(form.Logic().forceWireFrame);
        trains.SetCockpitMode(false);
        QCOMPARE(form.Logic().visualMode, 0);
        trains.SetWireFrame(false);
    }
};

QTEST_MAIN(TestTrainControl)
#include "TestTrainControl.moc"
