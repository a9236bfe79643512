// The element operations, edit points and the gradient dialog in the real
// plan window: context menu items and their dialogs, a handle dragged with
// the mouse, the position window's fields, and one undo for each.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "PlanFormTestSupport.h"
#include "U3dPreview.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UGradient.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPositionInfo.h"
#include "UQtMessageBoxes.h"
#include "URailNamesDlg.h"
#include "USteigungDLG.h"
#include "floatspin.h"

namespace {

const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

std::string PlanBytes(TPlanEditForm& form) {
    return ElementFileBytes(form.Editor().base, false);
}

QPoint ScreenPoint(TPlanEditForm& form, const TVector3d& p) {
    const TVector2d s = form.Logic().PlanToScreen(p);
    return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
}

// Runs answer on the next modal dialog of type T once it is shown.
template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            answer(*dialog);
        }
    });
}

// The placed piece of the plan whose "Con" links lead on to next pieces:
// a run of count joined pieces starting at a piece with a free end.
std::vector<TElement*> RunOfJoinedPieces(TModelEditor& editor, int count) {
    std::vector<TElement*> run;
    for (int i = 0; i < editor.base->GetNofSubElements() && run.empty(); ++i) {
        TElement* e = editor.base->GetSubElement(i);
        if (e->className != "RefExt") {
            continue;
        }
        std::vector<TElement*> candidate{e};
        while (static_cast<int>(candidate.size()) < count) {
            TElement* next = nullptr;
            for (int k = 0; k < candidate.back()->GetNofSubElements() && next == nullptr; ++k) {
                const TElement* con = candidate.back()->GetSubElement(k);
                TElement* n = nullptr;
                if (con->className == "Con" && editor.base->FindElement(con->GetAttributeValue("to"), n) &&
                    std::find(candidate.begin(), candidate.end(), n) == candidate.end()) {
                    next = n;
                }
            }
            if (next == nullptr) {
                break;
            }
            candidate.push_back(next);
        }
        editor.ClearSelection();
        for (TElement* c : candidate) editor.Select(c);
        std::vector<TElement*> ordered;
        if (static_cast<int>(candidate.size()) == count &&
            LinearSortElements(editor.GetSelection(), editor.base, ordered) == kChainOk) {
            run = ordered;
        }
    }
    return run;
}

}  // namespace

class TestPlanOperations : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TShippedCatalogues> catalogues;
    TQtMessageBoxHandler messageBoxes;
    QTemporaryDir dir;

    QWidget* View(TPlanEditForm& form) { return form.findChild<QWidget*>(QStringLiteral("PlanView")); }

    void Show(TPlanEditForm& form) {
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    QAction* PopUp(TPlanEditForm& form, const QPoint& at, const char* item) {
        QTest::mouseClick(View(form), Qt::RightButton, {}, at);
        auto* menu = form.findChild<QMenu*>(QStringLiteral("PlanPopupMenu"));
        if (menu == nullptr || !QTest::qWaitFor([menu] { return menu->isVisible(); })) {
            return nullptr;
        }
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        menu->hide();
        return action;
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

    // "Schienen Namen" from the context menu: long names for the clicked
    // piece, and one undo gives the plan back byte for byte.
    void RailNamesThroughTheContextMenu() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        TElement* piece = nullptr;
        QVERIFY(form.Editor().base->FindByClass("RefExt", piece));
        const QPoint at = ScreenPoint(form, dynamic_cast<TBasicElement*>(piece)->pos);
        form.Editor().ClearSelection();
        form.Editor().Select(piece);
        const std::string before = PlanBytes(form);
        QAction* names = PopUp(form, at, "RailNamesItem");
        QVERIFY(names != nullptr);
        QVERIFY(names->isEnabled());
        QVERIFY(form.Editor().IsSelected(piece));
        AnswerNextDialog<TRailNamesDlg>([](TRailNamesDlg& d) {
            d.LongNamesRadio->setChecked(true);
            d.HeightSpin->SetValue(45);
            d.accept();
        });
        names->trigger();
        const TElement* named = form.Editor().GetSelection().front();
        QCOMPARE(named->GetAttributeValue("rns"), std::string("2"));
        QCOMPARE(named->GetAttributeValue("rnh"), std::string("45"));
        QTest::keyClick(View(form), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(PlanBytes(form), before);
    }

    // The end of a straight dragged near a reference point lands exactly on
    // it; clicking elsewhere commits the change as one undo step. The
    // position window shows the straight's position and moves it by its
    // "Anwenden".
    void DragsAnEditPointAndUsesThePositionWindow() {
        const QString planFile = dir.filePath(QStringLiteral("straight.arf"));
        {
            QFile f(planFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                "<Plan>\r\t<LSeg name=\"1\" pos=\"0,0,0\" len=\"500\"/>\r"
                "\t<ReferencePoint name=\"2\" pos=\"600,0,150\"/>\r"
                "\t<Layers name=\"Layers\"/>\r\t<PlanProperties name=\"PlanProperties\"/>\r</Plan>\r");
        }
        TPositionInfoDlg position;
        TPlanEditShared shared;
        shared.positionInfo = &position;
        TPlanEditForm form(shared);
        Show(form);
        QVERIFY(form.Load(planFile));
        form.Activated();
        QWidget* view = View(form);
        TPlanEditor& logic = form.Logic();
        const std::string before = PlanBytes(form);

        QTest::mouseClick(view, Qt::LeftButton, {}, ScreenPoint(form, {250, 0, 0}));
        QCOMPARE(form.Editor().GetNofSelected(), 1);
        QVERIFY(logic.EditedElement() != nullptr);
        QCOMPARE(logic.EditPoints().nofPoints, 2);
        QVERIFY(position.XPosSpin->isEnabled());

        // Within 5 pixels of the handle in both directions.
        const QPoint end = ScreenPoint(form, {500, 0, 0}) + QPoint(4, -3);
        const QPoint nearPoint = ScreenPoint(form, {600, 0, 150}) + QPoint(6, 5);
        QTest::mousePress(view, Qt::LeftButton, {}, end);
        QCOMPARE(logic.editMode, 2);
        QTest::mouseMove(view, end + QPoint(20, -20));
        QTest::mouseMove(view, nearPoint);
        QTest::mouseRelease(view, Qt::LeftButton, {}, nearPoint);
        QVERIFY(logic.ElementChanged());
        TVector3d startPos, startOut, endDir, endPos;
        QVERIFY(GetSegmentEnds(logic.EditedElement(), startPos, startOut, endDir, endPos));
        QVERIFY2(Vec3Dist(endPos, {600, 0, 150}) < 1e-6, Vector3dToStr(endPos).c_str());
        QVERIFY(Vec3Dist(startPos, {0, 0, 0}) < 1e-6);

        // A click on empty ground ends the edit: one recorded step.
        const int logBefore = form.Editor().GetLogPosition();
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(logic.EditedElement() == nullptr);
        QVERIFY(form.Editor().GetLogPosition() > logBefore);
        const std::string dragged = PlanBytes(form);
        QVERIFY(dragged != before);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(PlanBytes(form), before);
        form.Redo();
        QCOMPARE(QString::fromStdString(PlanBytes(form)), QString::fromStdString(dragged));

        // The position window moves the selected straight.
        TElement* straight = nullptr;
        QVERIFY(form.Editor().base->FindByClass("LSeg", straight));
        QTest::mouseClick(view, Qt::LeftButton, {}, ScreenPoint(form, {100, 0, 25}));
        QCOMPARE(form.Editor().GetNofSelected(), 1);
        QVERIFY(position.ApplyDeltaBtn->isEnabled());
        position.dxSpin->SetValue(10);
        position.dzSpin->SetValue(-20);
        QTest::mouseClick(position.ApplyDeltaBtn, Qt::LeftButton);
        straight = form.Editor().GetSelection().front();
        QVERIFY(Vec3Dist(dynamic_cast<TBasicElement*>(straight)->pos, {10, 0, -20}) < 1e-6);
        QVERIFY(std::abs(position.XPosSpin->Value() - 10) < 1e-6);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(PlanBytes(form), dragged);
        form.Deactivated();
    }

    // "Wendel / Steigung" on three joined pieces: B raised by 30 through
    // the dialog's fields and "Anwenden"; OK puts the ramp into the plan as
    // one undo step.
    void GradientDialogRaisesAChain() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        const std::vector<TElement*> run = RunOfJoinedPieces(form.Editor(), 3);
        QCOMPARE(run.size(), std::size_t(3));
        const std::string before = PlanBytes(form);
        TGradientChain original(run);
        const double a = original.JointHeight(0);
        const QPoint at = ScreenPoint(form, dynamic_cast<TBasicElement*>(run[1])->pos);
        QAction* helix = PopUp(form, at, "HelixItem");
        QVERIFY(helix != nullptr);
        QVERIFY(helix->isVisible());
        bool shown = false;
        AnswerNextDialog<TSteigungDLG>([&shown, a](TSteigungDLG& d) {
            shown = true;
            d.OldHeightB->SetValue(a + 30);
            QTest::mouseClick(d.AnwendenBtn, Qt::LeftButton);
            d.accept();
        });
        helix->trigger();
        QVERIFY(shown);
        std::vector<TElement*> chain;
        QCOMPARE(form.Logic().ChainOfSelection(chain), kChainOk);
        TGradientChain ramped(chain);
        QVERIFY(std::abs(ramped.JointHeight(0) - a) < 1e-6);
        QVERIFY(std::abs(ramped.JointHeight(3) - (a + 30)) < 1e-6);
        QVERIFY(ramped.JointHeight(1) > a && ramped.JointHeight(2) > ramped.JointHeight(1));
        QTest::keyClick(View(form), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(PlanBytes(form), before);
    }

    // "Wendel / Steigung" on two joined straights with a free end: the
    // helix of a Roco curve laid on there in the dialog, shown in its 3D
    // preview while the plan view marks end A; OK puts chain and helix into
    // the plan as one undo step. Turns too close are refused in the dialog.
    void GradientDialogBuildsAHelix() {
        const QString planFile = dir.filePath(QStringLiteral("helix.arf"));
        {
            QFile f(planFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                "<Plan>\r\t<RefExt name=\"1\" mod=\"Roco geoLine\" refname=\"61110\" pos=\"0,0,0\">\r"
                "\t\t<Con name=\"b\" to=\"2\"/>\r\t</RefExt>\r"
                "\t<RefExt name=\"2\" mod=\"Roco geoLine\" refname=\"61110\" pos=\"200,0,0\">\r"
                "\t\t<Con name=\"a\" to=\"1\"/>\r\t</RefExt>\r"
                "\t<Layers name=\"Layers\"/>\r\t<PlanProperties name=\"PlanProperties\"/>\r</Plan>\r");
        }
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(planFile));
        const std::vector<TElement*> run = RunOfJoinedPieces(form.Editor(), 2);
        QCOMPARE(run.size(), std::size_t(2));
        const std::string before = PlanBytes(form);
        QAction* helix =
            PopUp(form, ScreenPoint(form, dynamic_cast<TBasicElement*>(run[1])->pos), "HelixItem");
        QVERIFY(helix != nullptr && helix->isVisible());
        bool shown = false;
        bool markedInPlan = false;
        bool refused = false;
        bool previewShown = false;
        double endA = 0;
        AnswerNextDialog<TSteigungDLG>([&](TSteigungDLG& d) {
            shown = true;
            markedInPlan = form.Logic().HasGradientMarker();
            endA = d.Chain().JointHeight(0);
            auto* preview = qobject_cast<T3dPreviewPanel*>(d.Preview);
            previewShown = preview != nullptr && preview->isVisible() && preview->AutoRotation();
            QTest::mouseClick(d.HelixCBX, Qt::LeftButton);
            const int curve = d.CurveCBX->findText(QStringLiteral("61122"), Qt::MatchStartsWith);
            if (curve < 0) {
                d.reject();
                return;
            }
            d.CurveCBX->setCurrentIndex(curve);
            d.TurnsSpin->SetValue(2);
            // 50 mm a turn leaves 38 mm under a 12 mm deck.
            d.HelixRiseSpin->SetValue(100);
            refused = !d.HelixBtn->isEnabled() && d.HelixInfo->text().contains(QStringLiteral("38"));
            d.HelixRiseSpin->SetValue(171.84);
            QTest::mouseClick(d.HelixBtn, Qt::LeftButton);
            d.accept();
        });
        helix->trigger();
        QVERIFY(shown);
        QVERIFY(markedInPlan);
        QVERIFY(previewShown);
        QVERIFY(refused);
        QVERIFY(!form.Logic().HasGradientMarker());
        // Two straights and 24 curves, selected, one open chain climbing
        // 171.84 from the straights' end.
        std::vector<TElement*> chain;
        QCOMPARE(form.Logic().ChainOfSelection(chain), kChainOk);
        QCOMPARE(chain.size(), std::size_t(26));
        TGradientChain laid(chain);
        const double top = std::max(laid.JointHeight(0), laid.JointHeight(26));
        // Within the rounding of the catalogue's connector positions.
        QVERIFY(std::abs(top - (endA + 171.84)) < 1e-3);
        QTest::keyClick(View(form), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(PlanBytes(form), before);
    }
};

QTEST_MAIN(TestPlanOperations)
#include "TestPlanOperations.moc"
