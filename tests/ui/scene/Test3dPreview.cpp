// The preview panel as a dialog shows it: the picture on screen is the
// rendered element, the buttons move the camera, and auto-rotation turns it
// only while it is checked and visible.

#include <QCheckBox>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <numbers>

#include "U3dPreview.h"
#include "URaster.h"
#include "UTimerSpeedButton.h"

namespace {

// The colour of both triangles. ExpectGreenCentre accepts a centre pixel whose green channel
// exceeds red and blue by more than 40 each.
constexpr int kGreen = 0x20A040;

// A square of 200 mm facing +x (the start camera), around the origin.
TPreviewFiller FacingSquare() {
    // Each corner lies in the plane x = 0 and passes through the matrix the preview supplies. The
    // triangles a-b-c and a-c-d share the diagonal a-c and together cover the square.
    return [](const TMatrix4x4& mat, TIntermediate* target) {
        TVertex* a = target->AddVertex(TransformPoint(mat, {0, -100, -100}));
        TVertex* b = target->AddVertex(TransformPoint(mat, {0, -100, 100}));
        TVertex* c = target->AddVertex(TransformPoint(mat, {0, 100, 100}));
        TVertex* d = target->AddVertex(TransformPoint(mat, {0, 100, -100}));
        target->AddTriangle(a, b, c, kGreen, false, nullptr, false);
        target->AddTriangle(a, c, d, kGreen, false, nullptr, false);
    };
}

// Green dominates at the centre of what the widget painted; the corner is white.
void ExpectGreenCentre(QWidget* box) {
    // grab() renders the widget as it is currently painted, so the test sees what is on screen
    // rather than the internal raster.
    const QImage shot = box->grab().toImage();
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    QVERIFY2(centre.green() > centre.red() + 40 && centre.green() > centre.blue() + 40,
             qPrintable(centre.name()));
    // The corner lies outside the square, so it must show the white background.
    QCOMPARE(shot.pixelColor(1, 1), QColor(Qt::white));
}

}  // namespace

class Test3dPreview : public QObject {
    Q_OBJECT

  private slots:
    void ShowsTheElementOnScreen() {
        T3dPreviewPanel panel;
        panel.resize(240, 260);
        panel.SetAutoRotation(false);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The panel needs to be exposed before this call, so the rendered picture lands in a
        // visible paint box.
        panel.ShowElements({FacingSquare()});
        ExpectGreenCentre(panel.PaintBox);
        // The raster follows the paint box's size.
        QCOMPARE(panel.Helper().Image().width, panel.PaintBox->width());
        // After Clear the centre is white again, so the square is no longer drawn.
        panel.Clear();
        const QImage empty = panel.PaintBox->grab().toImage();
        QCOMPARE(empty.pixelColor(empty.width() / 2, empty.height() / 2), QColor(Qt::white));
    }

    void ZoomButtonsMoveTheCamera() {
        T3dPreviewPanel panel;
        panel.SetAutoRotation(false);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.ShowElements({FacingSquare()});
        // Zoom in multiplies the radius by 0.95 and zoom out by 1.05, so they do not cancel. For
        // example, 1000 becomes 950 and then 997.5. The exact comparisons need the same products
        // in the same order.
        const double start = panel.Helper().radius;
        QTest::mouseClick(panel.ZoomInBtn, Qt::LeftButton);
        QCOMPARE(panel.Helper().radius, start * 0.95);
        QTest::mouseClick(panel.ZoomOutBtn, Qt::LeftButton);
        QCOMPARE(panel.Helper().radius, start * 0.95 * 1.05);
    }

    void DraggingOrbits() {
        T3dPreviewPanel panel;
        panel.SetAutoRotation(false);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.ShowElements({FacingSquare()});
        QWidget* box = panel.PaintBox;
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
        // The move event is built by hand so that its buttons report the left button as held
        // during the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(10 + box->width() / 4, 10),
                         box->mapToGlobal(QPointF(10, 10)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(10 + box->width() / 4, 10));
        // A horizontal drag of dx turns yAngle by -dx / (width / 2) * pi, with integer division of
        // the width. With a width of 240, dx is 60 and half is 120, giving -pi/2.
        const double expected =
            -(box->width() / 4) / static_cast<double>(box->width() / 2) * std::numbers::pi;
        QVERIFY(std::abs(panel.Helper().yAngle - expected) < 1e-9);
    }

    // Auto-rotation starts checked, but its timer runs only while the panel is shown. The timer
    // fires every 55 ms until yAngle reaches at least 2π/36.
    void AutoRotationTurnsOnlyWhileCheckedAndShown() {
        T3dPreviewPanel panel;
        QVERIFY(panel.AutoRotation());
        QVERIFY(!panel.Timer1->isActive());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.Timer1->isActive());
        QCOMPARE(panel.Timer1->interval(), 55);
        QTRY_VERIFY(panel.Helper().yAngle >= 2 * std::numbers::pi / 36 - 1e-9);
        // Unchecking stops the timer. After checking it again, hiding the panel stops the timer
        // too.
        panel.AutoRotationCBX->click();
        QVERIFY(!panel.Timer1->isActive());
        panel.AutoRotationCBX->click();
        panel.hide();
        QVERIFY(!panel.Timer1->isActive());
    }

    void PreviewWindowStaysOnTop() {
        TP3dDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vorschau"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(dialog.Preview != nullptr);
    }
};

QTEST_MAIN(Test3dPreview)
#include "Test3dPreview.moc"
