#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "UTimerSpeedButton.h"

namespace {

// The pixels in which two images of the same size differ.
QList<QPoint> DifferingPixels(const QImage& a, const QImage& b) {
    QList<QPoint> pixels;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                pixels.append(QPoint(x, y));
            }
        }
    }
    return pixels;
}

QRect BoundingBox(const QList<QPoint>& pixels) {
    QRect box;
    for (const QPoint& p : pixels) {
        box |= QRect(p, QSize(1, 1));
    }
    return box;
}

// A frame: nothing drawn well inside it.
bool HasHollowInside(const QList<QPoint>& pixels, const QRect& frame) {
    const QRect inside = frame.adjusted(3, 3, -3, -3);
    for (const QPoint& p : pixels) {
        if (inside.contains(p)) {
            return false;
        }
    }
    return true;
}

}  // namespace

class TestTimerSpeedButton : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        button = std::make_unique<TTimerSpeedButton>();
        button->setText("+");
        button->resize(40, 30);
        button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer);
        clicks = 0;
        connect(button.get(), &TTimerSpeedButton::clicked, this, [this] { ++clicks; });
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
    }
    void cleanup() { button.reset(); }

    void ShortPressClicksExactlyOnce() {
        QElapsedTimer pressed;
        QTest::mousePress(button.get(), Qt::LeftButton);
        pressed.start();
        QVERIFY(button->RepeatTimer()->isActive());
        QTest::qWait(200);
        QTest::mouseRelease(button.get(), Qt::LeftButton);
        // A machine so busy that the wait overran the first repeat proves
        // nothing about a short press.
        if (pressed.elapsed() >= TTimerSpeedButton::kFirstRepeatMs) {
            QSKIP("the 200 ms wait overran 400 ms on this busy machine");
        }
        QCOMPARE(clicks, 1);
        QVERIFY(!button->RepeatTimer()->isActive());
        QTest::qWait(500);  // nothing left over fires later
        QCOMPARE(clicks, 1);
    }

    void HeldButtonRepeatsAfter400ThenEvery100Ms() {
        QElapsedTimer held;
        QList<qint64> clickTimes;
        const QMetaObject::Connection timing = connect(button.get(), &TTimerSpeedButton::clicked, this,
                                                       [&] { clickTimes.append(held.elapsed()); });
        QTest::mousePress(button.get(), Qt::LeftButton);
        held.start();
        QTest::qWait(650);
        // A busy machine delivers ticks late (never early); hold on until two
        // have come rather than fail on a slow event loop.
        QTRY_VERIFY_WITH_TIMEOUT(clickTimes.size() >= 2, 5000);
        const qint64 heldMs = held.elapsed();
        const qsizetype whileHeld = clickTimes.size();
        QTest::mouseRelease(button.get(), Qt::LeftButton);
        disconnect(timing);

        // Expected: one tick at 400 ms and one every 100 ms after it (1 + 2..3
        // in 650 ms), then one for the release. A busy machine may deliver
        // ticks late, never early.
        QVERIFY2(whileHeld >= 2, qPrintable(QString::number(whileHeld)));
        const qint64 mostTicks =
            1 + (heldMs - TTimerSpeedButton::kFirstRepeatMs) / TTimerSpeedButton::kRepeatMs;
        QVERIFY2(whileHeld <= mostTicks, qPrintable(QString("%1 > %2").arg(whileHeld).arg(mostTicks)));
        QVERIFY2(clickTimes[0] >= TTimerSpeedButton::kFirstRepeatMs,
                 qPrintable(QString::number(clickTimes[0])));
        for (qsizetype i = 1; i < whileHeld; ++i) {
            QVERIFY2(clickTimes[i] - clickTimes[i - 1] >= TTimerSpeedButton::kRepeatMs - 2,
                     qPrintable(QString("gap %1").arg(clickTimes[i] - clickTimes[i - 1])));
        }
        QCOMPARE(button->RepeatTimer()->interval(), TTimerSpeedButton::kRepeatMs);
        QCOMPARE(clicks, whileHeld + 1);
        QVERIFY(!button->RepeatTimer()->isActive());
    }

    void WithoutTheTimerStateHoldingDoesNotRepeat() {
        button->SetTimeBtnState({});
        QTest::mousePress(button.get(), Qt::LeftButton);
        QVERIFY(!button->RepeatTimer()->isActive());
        QTest::qWait(550);
        QTest::mouseRelease(button.get(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void AThrowingClickStopsTheTimerAndPassesTheErrorOn() {
        connect(button.get(), &TTimerSpeedButton::clicked, this, [] { throw std::runtime_error("Fehler"); });
        QTest::mousePress(button.get(), Qt::LeftButton);
        QVERIFY(button->RepeatTimer()->isActive());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, button->TimerExpired());
        QVERIFY(!button->RepeatTimer()->isActive());
        QCOMPARE(clicks, 1);  // the handler before the throwing one ran
        button->setDown(false);
    }

    void TickAfterTheButtonWentUpDoesNotClick() {
        QTest::mousePress(button.get(), Qt::LeftButton);
        button->setDown(false);  // dragged off the button
        button->TimerExpired();
        QCOMPARE(clicks, 0);
        QVERIFY(!button->RepeatTimer()->isActive());
    }

    void FocusRectangleIsDrawn3PxInsideAndShiftedWhilePressed_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("up") << false << QRect(3, 3, 34, 24);
        QTest::newRow("down") << true << QRect(4, 4, 34, 24);
    }
    void FocusRectangleIsDrawn3PxInsideAndShiftedWhilePressed() {
        QFETCH(bool, down);
        QFETCH(QRect, expected);
        button->setDown(down);
        const QImage plain = button->grab().toImage();
        button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer | TTimerSpeedButton::tbFocusRect);
        const QImage framed = button->grab().toImage();
        button->setDown(false);

        QCOMPARE(button->FocusRectangle(), QRect(3, 3, 34, 24));  // back up
        // The style decides how a focus frame looks; where it goes is ours.
        const QList<QPoint> changed = DifferingPixels(plain, framed);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(BoundingBox(changed), expected);
        QVERIFY(HasHollowInside(changed, expected));
    }

  private:
    std::unique_ptr<TTimerSpeedButton> button;
    int clicks = 0;
};

QTEST_MAIN(TestTimerSpeedButton)
#include "TestTimerSpeedButton.moc"
