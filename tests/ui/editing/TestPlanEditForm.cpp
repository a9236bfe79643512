// The plan window on a shipped sample plan: what the view shows, zooming and
// panning, picking and laying pieces with the mouse and keys, undo and redo,
// saving and reopening, the context menu, dropping a piece, the closing
// question and the tool windows it serves.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "PlanFormTestSupport.h"
#include "UElementListe.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UPieceDrag.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPositionInfo.h"
#include "UQtMessageBoxes.h"
#include "UQuickPickStrip.h"

namespace {

const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

// Counts only the root element's direct children. The tests compare counts taken before and after
// an action, for example before + 5 after five pieces are laid, to tell whether pieces were added
// or removed.
int ElementCount(TPlanEditForm& form) {
    return form.Editor().base->GetNofSubElements();
}

// Builds a vertical wheel event at a point local to the widget, with the global position mapped
// from it. sendEvent delivers it synchronously, so the zoom has already changed when the call
// returns. The delta is in eighths of a degree, so ±120 is one notch.
void SendWheel(QWidget* target, const QPoint& at, int delta) {
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// grab paints the widget into a pixmap, so two shots that differ show the drawn plan changed
// between them.
QImage Shot(QWidget* w) {
    return w->grab().toImage();
}

// The pieces whose connector "to" names another element: joined pieces.
int JoinedConnectors(const TElement* piece) {
    // Only direct children of class Con are looked at, and a connector whose to value is empty
    // counts as a free end. For example, a piece with two connectors, one of them naming a
    // neighbour, gives 1.
    int joined = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* con = piece->GetSubElement(i);
        if (con->className == "Con" && !con->GetAttributeValue("to").empty()) {
            ++joined;
        }
    }
    return joined;
}

}  // namespace

// QtTest runs the private slots in declaration order. initTestCase runs once before them, cleanup
// runs after each one, and cleanupTestCase runs at the end.
class TestPlanEditForm : public QObject {
    Q_OBJECT

  private:
    // Kept alive across all test functions. It is created in initTestCase and released in
    // cleanupTestCase, only after the message box handler has been unhooked.
    std::unique_ptr<TShippedCatalogues> catalogues;
    // Installed as the global message box handler. Tests queue answers on it before an action that
    // asks a question, then read back which questions were asked.
    TQtMessageBoxHandler messageBoxes;
    // One temporary directory is shared by all tests. Every file they write goes here: the loaded
    // plan, flex.arf and saved-oval.arf.
    QTemporaryDir dir;

    // Forms built with this have no piece list or position window to fill or listen to.
    TPlanEditShared NoShared() { return {}; }

    // The drawing surface is found by object name, and a renamed widget makes this return null.
    QWidget* View(TPlanEditForm& form) { return form.findChild<QWidget*>(QStringLiteral("PlanView")); }

    // The window is shown and exposed before the load, a fixed size of 900 by 700. More than 30
    // elements confirms that a real plan arrived and not an empty root.
    void OpenOval(TPlanEditForm& form) {
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        QVERIFY(ElementCount(form) > 30);
    }

  private slots:
    void initTestCase() {
        // Checked first, because every plan file the tests load or save lives in this directory.
        QVERIFY(dir.isValid());
        catalogues = std::make_unique<TShippedCatalogues>();
        SetMessageBoxHandler(&messageBoxes);
    }
    void cleanupTestCase() {
        SetMessageBoxHandler(nullptr);
        catalogues.reset();
    }
    // Drops any answers a test queued but did not use, so a leftover answer cannot be taken by a
    // question in the next test.
    void cleanup() { TQtMessageBoxHandler::ClearScript(); }

    void ShowsTheLoadedPlan() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        // The reported file name is the plan's path inside the temporary directory, not where the
        // sample is shipped.
        QCOMPARE(form.GetFileName(), dir.filePath(kOval));
        QVERIFY(!form.IsModified());
        // More than 2000 non-background pixels is taken as proof that the plan was drawn, not
        // merely loaded.
        QVERIFY(CountNonBackgroundPixels(Shot(View(form))) > 2000);
    }

    // The main window may open the file before it shows the window.
    void PlanLoadedBeforeTheWindowIsShownIsFittedToTheView() {
        TPlanEditForm form(NoShared());
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        form.resize(700, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QTRY_VERIFY polls, so fitting the plan to the view may happen after show, once the
        // widget sizes are known.
        QTRY_VERIFY(CountNonBackgroundPixels(Shot(View(form))) > 2000);
    }

    void WheelZoomsAndScrollBarsPan() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        QWidget* view = View(form);
        const TPlanEditor& logic = form.Logic();
        const QImage fitted = Shot(view);
        // The zoom after the initial fit. After one notch in and one notch out it must come back
        // within 2 percent, so a fitted factor of 0.5 must end between 0.49 and 0.51.
        const double fittedZoom = logic.factor;

        // A negative delta means the wheel turned towards the user, and the factor must grow.
        SendWheel(view, view->rect().center(), -120);  // towards the user: zoom in
        QVERIFY(logic.factor > fittedZoom);
        const QImage zoomed = Shot(view);
        QVERIFY(zoomed != fitted);
        SendWheel(view, view->rect().center(), 120);
        QVERIFY(qAbs(logic.factor - fittedZoom) < fittedZoom * 0.02);

        auto* hBar = form.findChild<QScrollBar*>(QStringLiteral("HorzScrollBar"));
        auto* vBar = form.findChild<QScrollBar*>(QStringLiteral("VertScrollBar"));
        QVERIFY(hBar != nullptr && vBar != nullptr);
        // In this window the horizontal bar is expected to run from 0 to 1000.
        QCOMPARE(hBar->maximum(), 1000);
        const double centreX = logic.CenterPos.x;
        const QImage before = Shot(view);
        // A page step to the right must move the view centre to a larger plan x and change what is
        // drawn.
        hBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(logic.CenterPos.x > centreX);
        QVERIFY(Shot(view) != before);
        const double centreZ = logic.CenterPos.z;
        vBar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // down the screen: smaller z
        QVERIFY(logic.CenterPos.z < centreZ);
    }

    void LaysPiecesWithStripAndKeysUndoesRedoesSavesAndReopens() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        QWidget* view = View(form);
        TPlanEditor& logic = form.Logic();
        auto* strip = form.findChild<TQuickPickStrip*>(QStringLiteral("QuickPickStrip"));
        QVERIFY(strip != nullptr);
        QVERIFY(!logic.QuickPickElements().empty());

        // The second cell of the strip becomes the current piece, drawn on red.
        const int cell = std::min<int>(1, static_cast<int>(logic.QuickPickElements().size()) - 1);
        // Cells are 50 pixels wide, so the click at x = 75, y = 25 hits the middle of cell 1. When
        // the strip has a single piece, cell is 0 and the click lands at x = 25.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(cell * 50 + 25, 25));
        QVERIFY(logic.CurrentPiece() != nullptr);
        // quickPickStartIndex is added because the strip's first cell shows the pick list from
        // that index, not from zero.
        QCOMPARE(logic.CurrentPiece(),
                 logic.QuickPickElements()[static_cast<std::size_t>(logic.quickPickStartIndex + cell)]);
        const QImage stripShot = Shot(strip);
        // Each cell's 44 pixel rendering starts 3 pixels into the cell.
        QCOMPARE(stripShot.pixelColor(cell * 50 + 5, 2), QColor(Qt::red));
        // ((cell + 1) % 2) picks the other one of the first two cells: 0 when cell is 1, and 1
        // when cell is 0. That cell's background must stay white.
        QCOMPARE(stripShot.pixelColor(((cell + 1) % 2) * 50 + 5, 2), QColor(Qt::white));

        // Five pieces, the first at the mouse and each next one at the free
        // end of the one before.
        const int before = ElementCount(form);
        // Only the pointer moves and no button is pressed, so nothing gets selected.
        QTest::mouseMove(view, QPoint(40, 40));
        for (int i = 0; i < 5; ++i) {
            // A starts inserting the current piece and Return lays it. The checks between the two
            // presses show that each press switches the inserting state.
            QTest::keyClick(view, Qt::Key_A);
            QVERIFY(logic.IsInserting());
            QTest::keyClick(view, Qt::Key_Return);
            QVERIFY(!logic.IsInserting());
        }
        QCOMPARE(ElementCount(form), before + 5);
        const TElement* root = form.Editor().base;
        // Checks the last four children, indices count−1 down to count−4, which are the second to
        // fifth laid pieces. The first laid piece is not required to join anything.
        for (int i = 1; i < 5; ++i) {
            QVERIFY2(JoinedConnectors(root->GetSubElement(root->GetNofSubElements() - i)) >= 1,
                     "each piece after the first joins the one before");
        }
        QVERIFY(form.IsModified());

        // Two Ctrl+Z presses leave before + 3, and one redo gives before + 4. So undo and redo
        // each move exactly one laid piece.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ElementCount(form), before + 3);
        QVERIFY(form.CanRedo());
        form.Redo();
        QCOMPARE(ElementCount(form), before + 4);

        const QString saved = dir.filePath(QStringLiteral("saved-oval.arf"));
        // Save(true) is expected to ask for a name. The queued path becomes the form's file name,
        // and the modified flag clears.
        AnswerNextFileDialog(saved);
        QVERIFY(form.Save(true));
        QCOMPARE(form.GetFileName(), saved);
        QVERIFY(!form.IsModified());

        // A fresh form reading the saved file must hold before + 4 elements, the state after the
        // redo.
        TPlanEditForm second(NoShared());
        QVERIFY(second.Load(saved));
        QCOMPARE(ElementCount(second), before + 4);
    }

    void ContextMenuOffersOnlyWhatWorks() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        QWidget* view = View(form);
        // A right click near the top-left corner with nothing selected.
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, 5));
        auto* menu = form.findChild<QMenu*>(QStringLiteral("PlanPopupMenu"));
        QVERIFY(menu != nullptr);
        QTRY_VERIFY(menu->isVisible());
        // Actions are found by object name inside the menu, and a name that is not there yields
        // null.
        const auto action = [&](const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name));
        };
        QVERIFY(action("PasteItem")->isEnabled());
        QVERIFY(!action("DeleteItem")->isEnabled());  // nothing selected
        // With no selection, each of these entries is disabled.
        for (const char* later : {"GroupItem", "LayerItem", "AutoFlexItem", "ScaleItem", "EditItem"}) {
            QVERIFY2(!action(later)->isEnabled(), later);
        }
        menu->hide();

        // After everything is selected, Delete becomes available. Triggering it must lower the
        // element count; only a decrease is checked, not an empty plan.
        form.SelectAll();
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(action("DeleteItem")->isEnabled());
        const int count = ElementCount(form);
        action("DeleteItem")->trigger();
        QVERIFY(ElementCount(form) < count);
        menu->hide();
    }

    // A flex piece made bendable through the context menu; its free end
    // dragged with the mouse follows the pointer, and one undo takes the
    // drag back.
    void DragsAFlexEndAndUndoesIt() {
        const QString planFile = dir.filePath(QStringLiteral("flex.arf"));
        {
            QFile f(planFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A hand-written plan holding one RefExt piece at the origin pointing along +x. Its
            // lines end in carriage returns and are indented with a tab.
            f.write(
                "<Plan>\r\t<RefExt name=\"1\" mod=\"Tillig Elite (HO, code 83)\" refname=\"85125\" "
                "pos=\"0,0,0\" dir=\"1,0,0\"/>\r</Plan>\r");
        }
        TPlanEditForm form(NoShared());
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Load(planFile));
        QWidget* view = View(form);
        TPlanEditor& logic = form.Logic();
        // Rounds the editor's screen coordinates to whole pixels, so clicks land where a plan
        // point is drawn at the current zoom and pan.
        const auto toPoint = [&](const TVector3d& p) {
            const TVector2d s = logic.PlanToScreen(p);
            return QPoint(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
        };

        // (445, 0, 0) is halfway between the piece's ends at the origin and at (890, 0, 0). The
        // click therefore hits the piece body rather than an end.
        QTest::mouseClick(view, Qt::LeftButton, {}, toPoint({445, 0, 0}));
        QCOMPARE(form.Editor().GetNofSelected(), 1);
        QTest::mouseClick(view, Qt::RightButton, {}, toPoint({445, 0, 0}));
        auto* menu = form.findChild<QMenu*>(QStringLiteral("PlanPopupMenu"));
        QTRY_VERIFY(menu->isVisible());
        QAction* toFlex = menu->findChild<QAction*>(QStringLiteral("ToFlexItem"));
        // With this single plain piece selected, conversion to a flex piece is offered but
        // AutoFlex is not.
        QVERIFY(toFlex->isEnabled());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("AutoFlexItem"))->isEnabled());
        toFlex->trigger();
        menu->hide();
        // The converted piece stays selected and carries modified="true".
        const TElement* flex = form.Editor().GetSelection().front();
        QCOMPARE(flex->GetAttributeValue("modified"), std::string("true"));
        // The window adds its bookkeeping elements to the plan as it goes;
        // the piece itself must come back exactly.
        const auto flexBytes = [&form] {
            // FindByClass is asked for the RefExt element through e. When it reports none, an
            // empty string stands in for the piece's bytes.
            TElement* e = nullptr;
            return form.Editor().base->FindByClass("RefExt", e)
                       ? QString::fromStdString(ElementFileBytes(e, false))
                       : QString();
        };
        const QString converted = flexBytes();

        // The free end at (890, 0, 0) is dragged 120 pixels left and 90 up.
        const QPoint end = toPoint({890, 0, 0});
        const QPoint target = end + QPoint(-120, -90);
        // Both points must lie inside the view, or the press and release would miss the widget.
        QVERIFY(view->rect().contains(end) && view->rect().contains(target));
        // A press on the free end, not on the body, must start a flex point drag.
        QTest::mousePress(view, Qt::LeftButton, {}, end);
        QVERIFY(logic.IsDraggingFlexPoint());
        // The log position before the move. Comparing it after the halfway move shows that
        // intermediate positions add no undo entry.
        const int logBefore = form.Editor().GetLogPosition();
        const QPoint halfway = end + QPoint(-60, -45);
        QTest::mouseMove(view, halfway);
        // The piece follows the pointer while it is dragged, unrecorded.
        const std::vector<TPosDir> following =
            form.Editor().GetConnectorPoints(true, nullptr, nullptr, true, false, false);
        QCOMPARE(following.size(), std::size_t(2));
        // Index 1 is the dragged end. Mid-drag it must sit exactly on the plan point under the
        // pointer.
        QVERIFY(Vec3Dist(following[1].pos, logic.ScreenToPlan(halfway.x(), halfway.y())) < 1e-6);
        QCOMPARE(form.Editor().GetLogPosition(), logBefore);
        QTest::mouseMove(view, target);
        QTest::mouseRelease(view, Qt::LeftButton, {}, target);
        QVERIFY(!logic.IsDraggingFlexPoint());

        // The plan point under the release position, 120 pixels left of and 90 pixels above where
        // (890, 0, 0) is drawn.
        const TVector3d expected = logic.ScreenToPlan(target.x(), target.y());
        std::vector<TPosDir> ends =
            form.Editor().GetConnectorPoints(true, nullptr, nullptr, true, false, false);
        QCOMPARE(ends.size(), std::size_t(2));
        // The fixed end stays at the origin. The moved end must be more than 10 units from (890,
        // 0, 0), which shows the drag really moved it.
        QVERIFY(Vec3Dist(ends[0].pos, {0, 0, 0}) < 1e-6);
        QVERIFY2(Vec3Dist(ends[1].pos, expected) < 1e-6, Vector3dToStr(ends[1].pos).c_str());
        QVERIFY(Vec3Dist(ends[1].pos, {890, 0, 0}) > 10);

        // One Ctrl+Z must restore the piece byte for byte to its state right after conversion, so
        // the whole drag forms a single undo step.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(flexBytes(), converted);
        ends = form.Editor().GetConnectorPoints(true, nullptr, nullptr, true, false, false);
        QVERIFY(Vec3Dist(ends[1].pos, {890, 0, 0}) < 1e-6);
        form.Editor().ResetModified();
    }

    void DroppedPieceHangsAtTheMouseUntilAClick() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        QWidget* view = View(form);
        TPlanEditor& logic = form.Logic();
        // The first quick-pick piece. Its module name and piece name are packed into the drag's
        // mime data.
        const TElement* piece = logic.QuickPickElements().front();
        std::unique_ptr<QMimeData> data = PieceMimeData(QString::fromStdString(ModuleNameOfPiece(piece)),
                                                        QString::fromStdString(piece->name));
        // Entering with piece data is accepted. It already makes the piece current and starts
        // inserting, before any drop.
        QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(logic.CurrentPiece(), piece);
        QVERIFY(logic.IsInserting());
        // The drop does not lay the piece; insertion goes on until the left click at the same
        // point adds exactly one element.
        QDropEvent drop(QPointF(35, 35), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        QVERIFY(logic.IsInserting());
        const int before = ElementCount(form);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(35, 35));
        QVERIFY(!logic.IsInserting());
        QCOMPARE(ElementCount(form), before + 1);

        // Data that is not a piece is refused.
        QMimeData text;
        // Plain text that carries no piece data must be refused at drag enter.
        text.setText(QStringLiteral("G231"));
        QDragEnterEvent other(QPoint(30, 30), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &other);
        QVERIFY(!other.isAccepted());
    }

    void ClosingAModifiedPlanAsks() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        // Deleting everything makes the plan modified without laying a piece.
        form.SelectAll();
        form.DeleteSelection();
        QVERIFY(form.IsModified());

        // Cancel keeps the window: close returns false and the form stays visible. Exactly one
        // question must have been asked, and its text is checked for the wording about an unsaved
        // plan.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Cancel);
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        auto asked = TQtMessageBoxHandler::TakeAnsweredRequests();
        QCOMPARE(asked.size(), std::size_t{1});
        QVERIFY(asked[0].text.find("ist nicht gespeichert; Jetzt speichern ?") != std::string::npos);

        // No discards the changes and lets close succeed.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::No);
        QVERIFY(form.close());
    }

    void YesThenCancelledSaveDialogKeepsTheWindowOpen() {
        TPlanEditForm form(NoShared());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // No plan is loaded here. Choosing a module gives a current piece, and FollowingElement
        // followed by Return lays it, which makes the form modified.
        form.Logic().SetActiveModules({"Piko A track"});
        QVERIFY(form.Logic().CurrentPiece() != nullptr);
        form.FollowingElement();
        QTest::keyClick(View(form), Qt::Key_Return);
        QVERIFY(form.IsModified());
        // Yes leads to saving, but the queued file dialog answer is an empty path. The save does
        // not happen, and close fails.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
        AnswerNextFileDialog(QString());
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        // The static switch lets close skip the question. It is switched back off so other forms
        // still ask.
        TPlanEditForm::SetClosingWithoutQuestions(true);
        QVERIFY(form.close());
        TPlanEditForm::SetClosingWithoutQuestions(false);
    }

    void ActivationFillsThePieceListAndTakesItsClicks() {
        // Tool windows owned by the test and handed to the form by pointer. The form fills them
        // after Activated.
        TElementlistDLG pieceList;
        TPositionInfoDlg positionInfo;
        TPlanEditShared shared;
        shared.pieceList = &pieceList;
        shared.positionInfo = &positionInfo;
        TPlanEditForm form(shared);
        OpenOval(form);
        form.Activated();
        TPlanEditor& logic = form.Logic();
        // The list must hold one row per piece of the current rail type, each row being the piece
        // name, a tab, then the module name. The last row is checked against the last piece.
        const auto pieces = logic.PiecesOfKind(logic.currentRailType);
        QVERIFY(!pieces.empty());
        QCOMPARE(pieceList.ListBox1->count(), static_cast<int>(pieces.size()));
        const QString expected = QString::fromStdString(pieces.back()->name) + QLatin1Char('\t') +
                                 QString::fromStdString(ModuleNameOfPiece(pieces.back()));
        QCOMPARE(pieceList.ListBox1->item(pieceList.ListBox1->count() - 1)->text(), expected);

        pieceList.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pieceList));
        const int last = pieceList.ListBox1->count() - 1;
        // Scrolled into view first, so the click at the row's centre hits the row.
        pieceList.ListBox1->scrollToItem(pieceList.ListBox1->item(last));
        QTest::mouseClick(pieceList.ListBox1->viewport(), Qt::LeftButton, {},
                          pieceList.ListBox1->visualItemRect(pieceList.ListBox1->item(last)).center());
        QCOMPARE(logic.CurrentPiece(), pieces.back());

        // A name that does not split back into a catalogue piece leaves the
        // current piece alone.
        pieceList.AddPiece(pieces.front()->name + "\tx", ModuleNameOfPiece(pieces.front()));
        const int added = pieceList.ListBox1->count() - 1;
        pieceList.ListBox1->scrollToItem(pieceList.ListBox1->item(added));
        QTest::mouseClick(pieceList.ListBox1->viewport(), Qt::LeftButton, {},
                          pieceList.ListBox1->visualItemRect(pieceList.ListBox1->item(added)).center());
        QCOMPARE(logic.CurrentPiece(), pieces.back());

        // The mouse over the plan shows its position in the position window.
        QTest::mouseMove(View(form), QPoint(100, 100));
        // Only checks that the mouse position label is no longer empty; its exact text is not
        // checked.
        QVERIFY(!positionInfo.MousePosLbl->text().isEmpty());
        // Matches the Activated call above.
        form.Deactivated();
    }

    void QuickPickHintShowsThePieceAndGoesInTheView() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        auto* strip = form.findChild<TQuickPickStrip*>(QStringLiteral("QuickPickStrip"));
        const TElement* first = form.Logic().QuickPickElements().front();
        // Hovering over the centre of cell 0 must show a hint naming the first piece, no wider
        // than kHintMaxWidth. Moving into the view must hide it again, and QTRY waits out the
        // hint's timing.
        QTest::mouseMove(strip, QPoint(25, 25));
        QTRY_VERIFY(strip->HintWindow()->isVisible());
        QVERIFY(strip->HintWindow()->text().contains(QString::fromStdString(first->name)));
        QVERIFY(strip->HintWindow()->width() <= TQuickPickStrip::kHintMaxWidth);
        QTest::mouseMove(View(form), QPoint(200, 200));
        QTRY_VERIFY(!strip->HintWindow()->isVisible());
    }

    void EqualRasterFieldsFollowEachOther() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        // Index 1 is the page holding the raster fields.
        pages->setCurrentIndex(1);
        auto* x = form.findChild<QSpinBox*>(QStringLiteral("RasterXSpin"));
        auto* z = form.findChild<QSpinBox*>(QStringLiteral("RasterZSpin"));
        auto* same = form.findChild<QCheckBox*>(QStringLiteral("XEqZCheck"));
        QVERIFY(x != nullptr && z != nullptr && same != nullptr);
        // Unchecked first, so the two fields can differ: 40 and 70 reach rasterDX and rasterDZ
        // separately.
        same->setChecked(false);
        x->setValue(40);
        z->setValue(70);
        QCOMPARE(form.Logic().rasterDX, 40);
        QCOMPARE(form.Logic().rasterDZ, 70);
        // Clicks the box 5 pixels from its left edge, at mid height.
        QTest::mouseClick(same, Qt::LeftButton, {}, QPoint(5, same->height() / 2));
        QCOMPARE(z->value(), 40);  // checking copies X into Z
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("125"));
        // Once checked, either field drives the other. Typing 125 into X sets Z to 125, setting Z
        // to 30 sets X to 30, and the editor then holds 30 for both.
        QCOMPARE(z->value(), 125);
        z->setValue(30);
        QCOMPARE(x->value(), 30);
        QCOMPARE(form.Logic().rasterDX, 30);
        QCOMPARE(form.Logic().rasterDZ, 30);
        // Back on the plan page the grid display is taken from the radios.
        form.findChild<QRadioButton*>(QStringLiteral("RasterLinesRadio"))->setChecked(true);
        pages->setCurrentIndex(0);
        // The lines radio is read as display mode 2 when the plan page becomes current again.
        QCOMPARE(form.Logic().showRaster, 2);
    }

    void InformationPageShowsThePlanFigures() {
        TPlanEditForm form(NoShared());
        OpenOval(form);
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        QVERIFY(pages != nullptr);
        // Four pages in all: index 2, the parts list, must be enabled, and index 3 holds the plan
        // figures.
        QCOMPARE(pages->count(), 4);
        QVERIFY(pages->isTabEnabled(2));  // the parts list
        pages->setCurrentIndex(3);
        auto* rails = form.findChild<QLabel*>(QStringLiteral("NofRailsLbl"));
        auto* file = form.findChild<QLabel*>(QStringLiteral("FileNameLbl"));
        QVERIFY(rails != nullptr && file != nullptr);
        // The sample oval is expected to count 37 rails, shown as plain text.
        QCOMPARE(rails->text(), QStringLiteral("37"));
        QCOMPARE(file->text(), dir.filePath(kOval));
        auto* author = form.findChild<QLineEdit*>(QStringLiteral("AuthorEdit"));
        QVERIFY(author != nullptr);
        author->clear();
        // The typed name reaches the editor on each keystroke; no Return or focus change is
        // needed.
        QTest::keyClicks(author, QStringLiteral("Erika"));
        QCOMPARE(form.Logic().GetAuthor(), std::string("Erika"));
        pages->setCurrentIndex(0);
    }
};

// QTEST_MAIN supplies main, which creates the application and runs the slots. The moc include is
// needed because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(TestPlanEditForm)
#include "TestPlanEditForm.moc"
