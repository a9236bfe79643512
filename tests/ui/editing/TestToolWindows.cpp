// The floating piece list and position windows: picking a piece by click and
// keys, the edge cases of the split item text, hiding and showing again at
// the same place, and the position window's panels and callbacks.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <optional>
#include <utility>

#include "UElementListe.h"
#include "UPositionInfo.h"
#include "UQtCanvas.h"
#include "USettings.h"
#include "UToolWindowPlace.h"
#include "floatspin.h"

namespace {

using TPick = std::pair<std::string, std::string>;  // module, piece

// Centre of a row's rectangle, in the coordinates of the list's viewport, which is where the tests
// send their mouse clicks.
QPoint ItemCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

}  // namespace

class TestToolWindows : public QObject {
    Q_OBJECT

  private:
    // A fresh store is installed as the global LocalRegistry for each test, so window places
    // stored by one test never reach the next.
    TLocalRegistry settings;
    // The global store that was in place before init; cleanup puts it back.
    TLocalRegistry* previousSettings = nullptr;

    // Rows 0..2 are A of modA, B of modB and C of modC; the click and key tests depend on this
    // order.
    void FillABC(TElementlistDLG& list) {
        list.AddPiece("A", "modA");
        list.AddPiece("B", "modB");
        list.AddPiece("C", "modC");
    }

  private slots:
    // The store is reset before the global pointer is swapped, and the old pointer is saved first
    // so that cleanup can restore it.
    void init() {
        settings = TLocalRegistry();
        previousSettings = LocalRegistry;
        LocalRegistry = &settings;
    }
    void cleanup() { LocalRegistry = previousSettings; }

    // Clicking row 1 must call SelectCurrentElement with the module first and the piece name
    // second: modB, B.
    void ClickPicksPieceAndModule() {
        TElementlistDLG list;
        FillABC(list);
        std::optional<TPick> picked;
        // The callback writes into picked by reference, so picked stays empty unless the list
        // calls it.
        list.SelectCurrentElement = [&](const std::string& m, const std::string& e) { picked = TPick{m, e}; };
        list.show();
        // The click is delivered to the viewport at the item's rectangle, so the window is shown
        // and exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.ListBox1->viewport(), Qt::LeftButton, {}, ItemCentre(list.ListBox1, 1));
        QVERIFY(picked.has_value());
        QCOMPARE(picked->first, std::string("modB"));
        QCOMPARE(picked->second, std::string("B"));
    }

    // Each row gives the starting current row (-1 for none), the key, the modifiers as an int, and
    // the row expected afterwards. With three items, W steps up and wraps from 0 to 2, Q steps
    // down and wraps from 2 to 0, and keypad plus and minus step down and up.
    void KeysStepThroughTheListAndWrap_data() {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("W without current item selects the last") << -1 << int(Qt::Key_W) << 0 << 2;
        QTest::newRow("W from the first goes to the last") << 0 << int(Qt::Key_W) << 0 << 2;
        QTest::newRow("W moves up") << 2 << int(Qt::Key_W) << 0 << 1;
        QTest::newRow("Q from the last goes to the first") << 2 << int(Qt::Key_Q) << 0 << 0;
        QTest::newRow("Q moves down") << 0 << int(Qt::Key_Q) << 0 << 1;
        QTest::newRow("numeric plus") << 1 << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 2;
        QTest::newRow("numeric minus") << 1 << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 0;
    }
    // The keys go straight to the list widget, so this test never shows the window.
    void KeysStepThroughTheListAndWrap() {
        QFETCH(int, startRow);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expectedRow);
        TElementlistDLG list;
        FillABC(list);
        list.ListBox1->setCurrentRow(startRow);
        std::optional<TPick> picked;
        list.SelectCurrentElement = [&](const std::string& m, const std::string& e) { picked = TPick{m, e}; };
        // The data table stores plain ints, so they are cast back to Qt::Key and
        // Qt::KeyboardModifiers here.
        QTest::keyClick(list.ListBox1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(list.ListBox1->currentRow(), expectedRow);
        QVERIFY(picked.has_value());
        // The expected name is the item text up to its first tab, so this check does not depend on
        // what follows the tab.
        QCOMPARE(picked->second,
                 list.ListBox1->item(expectedRow)->text().section(QLatin1Char('\t'), 0, 0).toStdString());
    }

    // With no items, neither a click at an arbitrary point nor either stepping key may call the
    // callback.
    void ClickOnAnEmptyListDoesNothing() {
        TElementlistDLG list;
        int calls = 0;
        list.SelectCurrentElement = [&](const std::string&, const std::string&) { ++calls; };
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::keyClick(list.ListBox1, Qt::Key_Q);
        QTest::keyClick(list.ListBox1, Qt::Key_W);
        QCOMPARE(calls, 0);
    }

    // The item text is split at its first tab, so a piece whose own name
    // holds one reaches the plan window under a wrong name and module.
    void APieceNameWithATabSplitsAtItsFirstTab() {
        TElementlistDLG list;
        list.AddPiece("Weiche\tlinks", "modX");
        std::optional<TPick> picked;
        list.SelectCurrentElement = [&](const std::string& m, const std::string& e) { picked = TPick{m, e}; };
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.ListBox1->viewport(), Qt::LeftButton, {}, ItemCentre(list.ListBox1, 0));
        QVERIFY(picked.has_value());
        // For the item built from "Weiche\tlinks" and "modX", the piece is "Weiche" and everything
        // after that first tab becomes the module, second tab included.
        QCOMPARE(picked->second, std::string("Weiche"));
        QCOMPARE(picked->first, std::string("links\tmodX"));
    }

    // SelectElement must match both the module and the name. "C" with "modA" matches no item, so
    // the current row stays at 2 and is not cleared.
    void SelectElementSelectsOnlyAListedPiece() {
        TElementlistDLG list;
        FillABC(list);
        list.SelectElement("modC", "C");
        QCOMPARE(list.ListBox1->currentRow(), 2);
        list.SelectElement("modA", "C");  // no such item: nothing changes
        QCOMPARE(list.ListBox1->currentRow(), 2);
    }

    // Windows that are created and destroyed without ever being shown must write none of their
    // place keys. The inner block ends their lifetime before the checks run.
    void AWindowNeverShownStoresNoPlace() {
        {
            TElementlistDLG list;
            TPositionInfoDlg position;
        }
        // IndexOfName returns -1 when the key is absent.
        QCOMPARE(settings.IndexOfName("ElementListDLG.Left"), -1);
        QCOMPARE(settings.IndexOfName("ElementListDLG.Width"), -1);
        QCOMPARE(settings.IndexOfName("PositionInfoDLG.Left"), -1);
    }

    // close hides the list without destroying it, so isVisible can still be checked, and
    // PopButtonUp must run exactly once.
    void PieceListHidesKeepsPlaceAndSizeAndReleasesTheButton() {
        int popped = 0;
        {
            TElementlistDLG list;
            list.PopButtonUp = [&] { ++popped; };
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            list.move(123, 77);
            list.resize(250, 333);
            list.close();
            QVERIFY(!list.isVisible());
            QCOMPARE(popped, 1);
        }
        // The place has been written by the time the window is destroyed; -1 is the default that
        // marks a missing key.
        QCOMPARE(settings.GetIntValueDef("ElementListDLG.Left", -1), 123);
        QCOMPARE(settings.GetIntValueDef("ElementListDLG.Width", -1), 250);
        // A new list window takes its stored place and size at construction, without being shown.
        TElementlistDLG again;
        QCOMPARE(again.pos(), QPoint(123, 77));
        QCOMPARE(again.size(), QSize(250, 333));
    }

    // Here the stored place is checked right after close while the window still lives, so the
    // position window writes its place when it is hidden.
    void PositionWindowHidesKeepsPlaceAndReleasesTheButton() {
        TPositionInfoDlg window;
        int popped = 0;
        window.PopButtonUp = [&] { ++popped; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(210, 95);
        // The place is read back after the move rather than assumed to be (210, 95), because the
        // window system may adjust a requested position.
        const QPoint place = window.pos();
        window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(popped, 1);
        QCOMPARE(settings.GetIntValueDef("PositionInfoDLG.Left", -1), place.x());
        QCOMPARE(settings.GetIntValueDef("PositionInfoDLG.Top", -1), place.y());
        // Showing the same window again must keep its place, and a newly constructed window must
        // start there too.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), place);
        TPositionInfoDlg fresh;
        QCOMPARE(fresh.pos(), place);
    }

    void ToolWindowsStayOnTopAndFadeWhileInactive() {
        TPositionInfoDlg window;
        // The stay-on-top flag is already set at construction, before any show.
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Whether a newly shown window takes activation depends on the platform, so the faded
        // opacity is only checked when it did not.
        if (!window.isActiveWindow()) {
            QCOMPARE(window.windowOpacity(), kInactiveToolWindowOpacity);
        }
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowOpacity(), 1.0);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Deactivation arrives asynchronously, so QTRY_COMPARE polls until the opacity drops back.
        QTRY_COMPARE(window.windowOpacity(), kInactiveToolWindowOpacity);
    }

    void CheckBoxesShowAndHideTheirPanels() {
        TPositionInfoDlg window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // After show, the properties and position panels are visible, while the reference-point
        // panel is hidden and reference lines are reported off.
        QVERIFY(window.PropPanel->isVisible());
        QVERIFY(window.PosInfoPanel->isVisible());
        QVERIFY(!window.RefPointPanel->isVisible());
        QVERIFY(!window.ReferenceLinesShown());
        const int heightBefore = window.height();
        // The click lands 5 px from the left edge at mid height, so it falls on the check box
        // itself.
        QTest::mouseClick(window.RefPointCheck, Qt::LeftButton, {},
                          QPoint(5, window.RefPointCheck->height() / 2));
        QVERIFY(window.RefPointPanel->isVisible());
        QVERIFY(window.ReferenceLinesShown());
        // The window grows to fit the newly shown panel only after relayout, hence the polling.
        QTRY_VERIFY(window.height() > heightBefore);
        QTest::mouseClick(window.PropCheck, Qt::LeftButton, {}, QPoint(5, window.PropCheck->height() / 2));
        QVERIFY(!window.PropPanel->isVisible());
    }

    void ReferenceLinesShowTheirColourBesideTheText() {
        TPositionInfoDlg window;
        window.RefPointCheck->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each entry pairs the text shown with an RGB colour value.
        window.SetReferenceLines({{"12.5(10.0,7.5)", 0xC03010}, {"3.0(3.0,0.0)", 0x2050A0}});
        QCOMPARE(window.ListBox1->count(), 2);
        // Layout is forced so that visualItemRect gives the drawn positions before the viewport is
        // grabbed.
        window.ListBox1->doItemsLayout();
        const QImage shot = window.ListBox1->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect r = window.ListBox1->visualItemRect(window.ListBox1->item(row));
            const QColor expected = TQtCanvas::ToQColor(row == 0 ? 0xC03010 : 0x2050A0);
            // The pixel 10 px right of the item's left edge, at mid height, must be exactly the
            // line's colour as converted by TQtCanvas::ToQColor; this shows a swatch is drawn
            // beside the text.
            QCOMPARE(shot.pixelColor(r.left() + 10, r.center().y()), expected);
        }
    }

    void ApplyButtonsCallTheInstalledCallbacks() {
        TPositionInfoDlg window;
        std::optional<TVector3d> moved;
        std::optional<TVector3d> placed;
        window.deltaMove = [&](const TVector3d& d) { moved = d; };
        window.reposition = [&](const TVector3d& p) { placed = p; };
        // The absolute button passes on the fields set here, (100, 5, -40), while the delta button
        // passes the dx and dz spin values, 12 and -3.
        window.SetPosition({100, 5, -40});
        window.dxSpin->SetValue(12);
        window.dzSpin->SetValue(-3);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.ApplyDeltaBtn, Qt::LeftButton);
        QVERIFY(moved.has_value());
        QCOMPARE(moved->x, 12.0);
        QCOMPARE(moved->z, -3.0);
        QTest::mouseClick(window.ApplyAbsolute, Qt::LeftButton);
        QVERIFY(placed.has_value());
        QCOMPARE(placed->x, 100.0);
        QCOMPARE(placed->y, 5.0);
        QCOMPARE(placed->z, -40.0);
        // While the plan window writes the fields the button does nothing.
        placed.reset();
        // Once locked is set, ApplyAbsolute must not call reposition.
        window.locked = true;
        QTest::mouseClick(window.ApplyAbsolute, Qt::LeftButton);
        QVERIFY(!placed.has_value());
    }

    void ApplyButtonsWithoutCallbacksAreDisabled() {
        TPositionInfoDlg window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no callbacks both buttons start disabled. SetPositionEnabled(true) enables
        // ApplyAbsolute only once reposition has been installed.
        QVERIFY(!window.ApplyDeltaBtn->isEnabled());
        QVERIFY(!window.ApplyAbsolute->isEnabled());
        window.SetPositionEnabled(true);
        QVERIFY(!window.ApplyAbsolute->isEnabled());
        window.reposition = [](const TVector3d&) {};
        window.SetPositionEnabled(true);
        QVERIFY(window.ApplyAbsolute->isEnabled());
    }

    void PlanTextsReachTheLabels() {
        TPositionInfoDlg window;
        window.SetElementTexts("[12] G231 (Test H0)", "Gerade 231 mm (231 mm)");
        window.SetMousePosText("120, -45");
        // Each setter puts its string into its label unchanged.
        QCOMPARE(window.ElementNameLbl->text(), QStringLiteral("[12] G231 (Test H0)"));
        QCOMPARE(window.ElementInfoLbl->text(), QStringLiteral("Gerade 231 mm (231 mm)"));
        QCOMPARE(window.MousePosLbl->text(), QStringLiteral("120, -45"));
    }
};

// QTEST_MAIN supplies main with an application object and runs the private slots. The moc include
// is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestToolWindows)
#include "TestToolWindows.moc"
