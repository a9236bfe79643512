// The drawing toolbar in the real plan window: a polygon drawn and placed
// with the mouse, its corners deleted down to nothing, a text written, a mast
// set beside the track, and the drawing order; each one undo step.

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include "PlanFormTestSupport.h"
#include "UBasicElements.h"
#include "UDrawToolForm.h"
#include "UElements.h"
#include "UMastEditor.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPolygon.h"
#include "UQtMessageBoxes.h"
#include "USettings.h"
#include "floatspin.h"

namespace {

const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

QPoint ScreenPoint(TPlanEditForm& form, const TVector3d& p) {
    const TVector2d s = form.Logic().PlanToScreen(p);
    return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
}

std::vector<TElement*> ElementsOf(TModelEditor& editor, const std::string& className) {
    std::vector<TElement*> found;
    for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
        if (editor.base->GetSubElement(i)->className == className)
            found.push_back(editor.base->GetSubElement(i));
    }
    return found;
}

// Answers the next text question with text.
void AnswerNextTextQuestion(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            dialog->setTextValue(text);
            dialog->accept();
        }
    });
}

}  // namespace

class TestDrawTools : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TShippedCatalogues> catalogues;
    TQtMessageBoxHandler messageBoxes;
    QTemporaryDir dir;

    QWidget* View(TPlanEditForm& form) { return form.findChild<QWidget*>(QStringLiteral("PlanView")); }

    // A plan window served by the toolbar, showing a copy of the oval.
    std::unique_ptr<TPlanEditForm> OpenOval(TDrawToolForm& tools) {
        TPlanEditShared shared;
        shared.drawTools = &tools;
        auto form = std::make_unique<TPlanEditForm>(shared);
        form->resize(900, 700);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()) || !form->Load(CopyOfShippedPlan(dir, kOval)))
            return nullptr;
        form->Activated();
        tools.show();
        if (!QTest::qWaitForWindowExposed(&tools))
            return nullptr;
        return form;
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

    // "Neues Polygon" hangs a triangle at the pointer with its hint; a click
    // lays it there, the hint goes, and one undo takes it away again.
    void PolygonDrawnWithTheToolbar() {
        TDrawToolForm tools;
        std::unique_ptr<TPlanEditForm> form = OpenOval(tools);
        QVERIFY(form != nullptr);
        const std::string before = ElementFileBytes(form->Editor().base, false);
        const std::size_t boards = ElementsOf(form->Editor(), "Polygon").size();
        QWidget* view = View(*form);
        const QPoint at = ScreenPoint(*form, {-300, 0, 600});
        QTest::mouseMove(view, at);
        QTest::mouseClick(tools.NewPolygonBtn, Qt::LeftButton);
        QVERIFY(tools.Hint().contains(QStringLiteral("Polygon")));
        QTest::mouseMove(view, at + QPoint(1, 1));
        QTest::mouseMove(view, at);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        const std::vector<TElement*> polygons = ElementsOf(form->Editor(), "Polygon");
        QCOMPARE(polygons.size(), boards + 1);
        auto* polygon = dynamic_cast<TPolygon*>(polygons.back());
        QVERIFY(polygon != nullptr);
        QCOMPARE(static_cast<int>(polygon->Corners().size()), 3);
        const TVector3d corner = polygon->GetEditPointPos(0);
        const TVector3d expected = form->Logic().ScreenToPlan(at.x(), at.y());
        QVERIFY2(std::hypot(corner.x - expected.x, corner.z - expected.z) < 5 / form->Logic().factor,
                 "the polygon was not laid where the pointer was");
        QVERIFY(tools.Hint().isEmpty());
        form->Undo();
        const std::string after = ElementFileBytes(form->Editor().base, false);
        QCOMPARE(after, before);
    }

    // Deleting corners through the toolbar: three corners become two, and
    // deleting one of two deletes the polygon; both are undone in turn.
    void DeletingCornersDownToTwoDeletesThePolygon() {
        TDrawToolForm tools;
        std::unique_ptr<TPlanEditForm> form = OpenOval(tools);
        QVERIFY(form != nullptr);
        TModelEditor& editor = form->Editor();
        // The plan's baseboard is a polygon too.
        const std::size_t boards = ElementsOf(editor, "Polygon").size();
        std::unique_ptr<TElement> container(CreateElementWith("Base", {}));
        container->AddSubElement(NewRegularPolygon(200, 360, 3));
        editor.InsertElements(TranslationMatrix(-300, 0, 600), container.get(), false);
        form->ToLines();
        TElement* polygon = ElementsOf(editor, "Polygon").back();
        editor.ClearSelection();
        editor.Select(polygon);
        form->Logic().BeginElementEdit(polygon, false);
        QWidget* view = View(*form);

        QTest::mouseClick(tools.DeletePointBtn, Qt::LeftButton);
        QVERIFY(form->Logic().IsCollectingPoints());
        const QPoint firstCorner = ScreenPoint(*form, polygon->GetEditPointPos(0));
        QTest::mouseClick(view, Qt::LeftButton, {}, firstCorner + QPoint(3, 3));
        QCOMPARE(polygon->GetNofEditPoints(), 2);
        form->Logic().EndElementEdit(false);
        QCOMPARE(ElementsOf(editor, "Polygon").size(), boards + 1);
        polygon = ElementsOf(editor, "Polygon").back();
        QCOMPARE(polygon->GetNofEditPoints(), 2);

        editor.ClearSelection();
        editor.Select(polygon);
        form->Logic().BeginElementEdit(polygon, false);
        QTest::mouseClick(tools.DeletePointBtn, Qt::LeftButton);
        QTest::mouseClick(view, Qt::LeftButton, {}, ScreenPoint(*form, polygon->GetEditPointPos(1)));
        QCOMPARE(ElementsOf(editor, "Polygon").size(), boards);
        form->Undo();
        QCOMPARE(ElementsOf(editor, "Polygon").size(), boards + 1);
        QCOMPARE(ElementsOf(editor, "Polygon").back()->GetNofEditPoints(), 2);
    }

    // "Neuer Text" asks for the text and lays it where the user clicks; the
    // plan view draws it.
    void TextWrittenWithTheToolbar() {
        TDrawToolForm tools;
        std::unique_ptr<TPlanEditForm> form = OpenOval(tools);
        QVERIFY(form != nullptr);
        tools.ShowPage(2);
        QWidget* view = View(*form);
        const QPoint at = ScreenPoint(*form, {-500, 0, 200});
        const QImage without = view->grab().toImage();
        AnswerNextTextQuestion(QStringLiteral("Bahnhof Süd"));
        QTest::mouseClick(tools.NewTextBtn, Qt::LeftButton);
        QVERIFY(form->Logic().IsCollectingPoints());
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        const std::vector<TElement*> texts = ElementsOf(form->Editor(), "Text");
        TElement* written = nullptr;
        for (TElement* t : texts) {
            if (t->GetAttributeValue("text") == "Bahnhof Süd")
                written = t;
        }
        QVERIFY(written != nullptr);
        const TVector3d pos = dynamic_cast<TBasicElement*>(written)->pos;
        const TVector3d expected = form->Logic().ScreenToPlan(at.x(), at.y());
        QVERIFY(std::hypot(pos.x - expected.x, pos.z - expected.z) < 1e-6);
        QCOMPARE(written->GetAttributeValue("size"), std::string("30"));
        view->repaint();
        // The baseboard fills the background, so the text shows as changed pixels.
        const QImage with = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage before = without.convertToFormat(QImage::Format_RGB32);
        int changed = 0;
        for (int y = 0; y < with.height() && y < before.height(); ++y) {
            for (int x = 0; x < with.width() && x < before.width(); ++x) {
                changed += with.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(changed > 20, "the text is not drawn");
    }

    // "Mast setzen": a click beside a straight puts the mast on that side at
    // the plan's distance from the track centre, facing the track.
    void MastSetBesideTheTrack() {
        TDrawToolForm tools;
        std::unique_ptr<TPlanEditForm> form = OpenOval(tools);
        QVERIFY(form != nullptr);
        TModelEditor& editor = form->Editor();
        // A straight piece of the oval and a point 28 mm to its left (nearer
        // to it than to any track beside it).
        TRefExt* straight = nullptr;
        for (TElement* e : ElementsOf(editor, "RefExt")) {
            auto* r = dynamic_cast<TRefExt*>(e);
            if (r != nullptr && r->ref != nullptr && r->ref->GetAttributeValue("kind") == "straight")
                straight = r;
        }
        QVERIFY(straight != nullptr);
        TVector3d centre, along, up;
        std::string a, b;
        QVERIFY(FindNearestPathPoint(straight, straight->pos, centre, along, up, a, b));
        const TVector3d left = Vec3Normalize(Vec3Cross(up, along));
        const TVector3d click = Vec3Add(centre, Vec3Scale(left, 28));
        tools.ShowPage(1);
        QTest::mouseClick(tools.NewPoleBtn, Qt::LeftButton);
        QWidget* view = View(*form);
        QTest::mouseMove(view, ScreenPoint(*form, click));
        QTest::mouseClick(view, Qt::LeftButton, {}, ScreenPoint(*form, click));
        const std::vector<TElement*> masts = ElementsOf(editor, "Pole");
        QCOMPARE(masts.size(), std::size_t{1});
        const auto* mast = dynamic_cast<TBasicElement*>(masts.front());
        TVector3d foot, footDir, footUp;
        QVERIFY(FindNearestPathPoint(straight, mast->pos, foot, footDir, footUp, a, b));
        QVERIFY2(std::fabs(Vec3Dist(foot, mast->pos) - form->Logic().poleTrackDist) < 0.5,
                 "the mast does not stand at the set distance");
        QVERIFY2(Vec3Dot(Vec3Sub(mast->pos, foot), left) > 0, "the mast stands on the other side");
        QVERIFY2(Vec3Dot(mast->dir, Vec3Sub(foot, mast->pos)) > 0, "the mast does not face the track");
    }

    // "Nach oben" on the last element keeps it last; "Nach unten" with Ctrl
    // puts it first; one undo puts it back.
    void DrawingOrderAtTheEnds() {
        TDrawToolForm tools;
        std::unique_ptr<TPlanEditForm> form = OpenOval(tools);
        QVERIFY(form != nullptr);
        TModelEditor& editor = form->Editor();
        std::unique_ptr<TElement> container(CreateElementWith("Base", {}));
        container->AddSubElement(NewRegularPolygon(100, 360, 5));
        editor.InsertElements(IdentityMatrix, container.get(), false);
        form->ToLines();
        const int last = editor.base->GetNofSubElements() - 1;
        QCOMPARE(editor.base->GetSubElement(last)->className, std::string("Polygon"));
        editor.ClearSelection();
        editor.Select(editor.base->GetSubElement(last));
        QTest::mouseClick(tools.LevelUpBtn, Qt::LeftButton);
        QCOMPARE(editor.base->GetSubElement(editor.base->GetNofSubElements() - 1)->className,
                 std::string("Polygon"));
        QTest::mouseClick(tools.LevelDownBtn, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(editor.base->GetSubElement(0)->className, std::string("Polygon"));
        QVERIFY(editor.IsSelected(editor.base->GetSubElement(0)));
        form->Undo();
        QCOMPARE(editor.base->GetSubElement(editor.base->GetNofSubElements() - 1)->className,
                 std::string("Polygon"));
    }

    // The mast editor: pictures and the library only in the advanced
    // views; measures below a field's range are refused; a preset saved
    // under an existing name replaces it, and the library reaches its file
    // when the editor closes, also by cancel.
    void MastEditorFieldsAndLibrary() {
        const std::string presets = dir.filePath(QStringLiteral("Maste.dat")).toStdString();
        LocalRegistry->SetIntValue("Views.Default", 0);
        {
            TPoleEditDlg simple(nullptr, presets);
            QVERIFY(!simple.BitmapPanel->isVisibleTo(&simple));
            QVERIFY(!simple.SavePresetBtn->isVisibleTo(&simple));
        }
        LocalRegistry->SetIntValue("Views.Default", 2);
        TPoleEditDlg editor(nullptr, presets);
        QVERIFY(editor.BitmapPanel->isVisibleTo(&editor));
        editor.HeightSpin->SetValue(5);
        QCOMPARE(editor.Values().height, 10.0);
        editor.HeightSpin->SetValue(150);
        editor.PresetCombo->setEditText(QStringLiteral("Streckenmast"));
        QTest::mouseClick(editor.SavePresetBtn, Qt::LeftButton);
        editor.HeightSpin->SetValue(170);
        QTest::mouseClick(editor.SavePresetBtn, Qt::LeftButton);
        QCOMPARE(editor.PresetCombo->count(), 1);
        editor.reject();
        TPoleEditDlg reopened(nullptr, presets);
        QCOMPARE(reopened.PresetCombo->count(), 1);
        reopened.PresetCombo->setCurrentIndex(0);
        reopened.PresetCombo->setEditText(QStringLiteral("Streckenmast"));
        QCOMPARE(reopened.Values().height, 170.0);
        LocalRegistry->SetIntValue("Views.Default", 0);
    }
};

QTEST_MAIN(TestDrawTools)
#include "TestDrawTools.moc"
