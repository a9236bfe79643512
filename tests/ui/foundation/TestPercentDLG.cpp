/*
 * Tests TPercentDLG, a progress dialog that stays hidden until the tolerance given to Start has
 * passed, with time read from an injected tick source so it moves only when a test changes now.
 * TShowCounter counts Show events on the dialog, which lets a test tell "never shown" from "hidden
 * now". Each test calls Start, advances now, then passes fractions to Step or to the callback from
 * AsUpcall and reads the bar's percent.
 */
#include <QProgressBar>
#include <QtTest>
#include <type_traits>

#include "UElements.h"
#include "UPercentDLG.h"
#include "UTransAssi.h"

using namespace std::chrono_literals;

// Counts how often a window was shown, so "never visible" can be checked
// rather than only "not visible now".
class TShowCounter : public QObject {
  public:
    // The counter lives as long as the test object, so init sets it back to 0.
    int shows = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        // Passes every event on, so the filter only observes.
        return QObject::eventFilter(watched, event);
    }
};

class TestPercentDLG : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        now = 10000ms;
        dialog = std::make_unique<TPercentDLG>();
        // The lambda reads now on every call, so a test moves time by assigning to now.
        dialog->SetTickSource([this] { return now; });
        dialog->installEventFilter(&counter);
        counter.shows = 0;
    }
    void cleanup() { dialog.reset(); }

    void StoppedBeforeTheToleranceNeverShows() {
        dialog->Start(500);
        for (int elapsed : {0, 100, 300, 500}) {  // 500: not yet *more* than the tolerance
            now = 10000ms + std::chrono::milliseconds(elapsed);
            dialog->Step(elapsed / 1000.0);
        }
        dialog->Stop();
        QCOMPARE(counter.shows, 0);
        QVERIFY(!dialog->isVisible());
    }

    void ShowsOnceTheToleranceHasPassedAndHidesOnStop() {
        dialog->Start(500);
        // 501 ms is more than the 500 ms tolerance, so this Step shows the dialog.
        now += 501ms;
        dialog->Step(0.42);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->ProgressBar()->value(), 42);
        now += 100ms;
        dialog->Step(0.9);
        QCOMPARE(dialog->ProgressBar()->value(), 90);
        QCOMPARE(counter.shows, 1);
        dialog->Stop();
        QVERIFY(!dialog->isVisible());
    }

    void AClockThatWentBackCountsAsElapsed() {
        dialog->Start(60000);
        // now is 1 ms before Start; the backward clock counts as elapsed although the tolerance is
        // 60000 ms.
        now -= 1ms;
        dialog->Step(0.5);
        QVERIFY(dialog->isVisible());
    }

    void FractionsOutsideTheRangeAreClamped_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        QTest::newRow("below") << -0.5 << 0;
        QTest::newRow("above") << 1.7 << 100;
        QTest::newRow("not a number") << std::nan("") << 0;
        QTest::newRow("rounded") << 0.996 << 100;
    }
    void FractionsOutsideTheRangeAreClamped() {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        // With no tolerance and 1 ms passed, the first Step shows the bar at 30, so each row
        // checks a clamped value replacing a non-zero one.
        dialog->Start(0);
        now += 1ms;
        dialog->Step(0.3);
        dialog->Step(fraction);
        QCOMPARE(dialog->ProgressBar()->value(), percent);
    }

    void ServesAsTheLoadersProgressCallback() {
        // A compile-time check that the callback can be stored as a TPercentUpcall.
        static_assert(std::is_convertible_v<decltype(dialog->AsUpcall()), TPercentUpcall>);
        const TPercentUpcall progress = dialog->AsUpcall();
        dialog->Start(100);
        now += 200ms;
        progress(0.25);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->ProgressBar()->value(), 25);
    }

    void CaptionIsTheWindowTitle() {
        dialog->SetCaption("Module werden gelesen");
        QCOMPARE(dialog->windowTitle(), QString("Module werden gelesen"));
        QCOMPARE(dialog->objectName(), QString("PercentDLG"));
        dialog->Start(100);
        now += 200ms;
        dialog->Step(0.5);
        QCOMPARE(dialog->windowTitle(), QString("Module werden gelesen"));  // kept when it shows
    }

    void WithoutACaptionTheLanguagesWordShows() {
        // Maps the key "[Progress]" to "Progress"; cleared afterwards so later tests run with no
        // language.
        GlobalTranslator().InternalStrings = {"[Progress]=Progress"};
        dialog->Start(100);
        now += 200ms;
        dialog->Step(0.5);
        QCOMPARE(dialog->windowTitle(), QString("Progress"));
        GlobalTranslator().InternalStrings.clear();
    }

  private:
    std::chrono::milliseconds now{0};
    std::unique_ptr<TPercentDLG> dialog;
    TShowCounter counter;
};

QTEST_MAIN(TestPercentDLG)
#include "TestPercentDLG.moc"
