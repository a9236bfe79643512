// The building and tree editors and the picture assignment dialog in the
// real windows: fields changed as a user changes them, the result placed in
// a plan by the plan window's insertion, a real PNG converted into a texture
// and a damaged picture refused.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "BuildingDlg.h"
#include "PlanFormTestSupport.h"
#include "UBuildingMaker.h"
#include "UConvertBitmaps.h"
#include "ULokEditor.h"
#include <QCheckBox>
#include <QToolButton>
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UTextures.h"
#include "UTreeEditor.h"
#include "floatspin.h"

namespace {

// Answers every question with yes and remembers what was shown.
class TYesMessageBoxes : public TMessageBoxHandler {
  public:
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        shown.push_back(request.text);
        return request.buttons == TMessageBoxButtons::Ok ? TMessageBoxAnswer::Ok : TMessageBoxAnswer::Yes;
    }
    std::vector<std::string> shown;
};

template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            answer(*dialog);
        }
    });
}

// Types text into a number field as a user does and leaves it.
void Type(TFloatSpinEdit* spin, const QString& text) {
    spin->Editor()->setFocus();
    spin->Editor()->selectAll();
    QTest::keyClicks(spin->Editor(), text);
}

const TElement* LastElementOfClass(const TElement* root, const std::string& className) {
    for (int i = root->GetNofSubElements() - 1; i >= 0; --i) {
        if (root->GetSubElement(i)->className == className) {
            return root->GetSubElement(i);
        }
    }
    return nullptr;
}

const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

}  // namespace

class TestSceneryEditors : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TShippedCatalogues> catalogues;
    TYesMessageBoxes messageBoxes;
    QTemporaryDir dir;
    QTemporaryDir pictures;

    void Show(TPlanEditForm& form) {
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // The element hanging at the pointer is laid with a click in the view.
    void Place(TPlanEditForm& form) {
        QVERIFY(form.Logic().IsInserting());
        auto* view = form.findChild<QWidget*>(QStringLiteral("PlanView"));
        QTest::mouseMove(view, QPoint(300, 300));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(300, 300));
        QVERIFY(!form.Logic().IsInserting());
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(pictures.isValid());
        catalogues = std::make_unique<TShippedCatalogues>();
        SetMessageBoxHandler(&messageBoxes);
        LocalRegistry->SetStringValue("Main.PicturePath", pictures.path().toStdString() + "/");
        LocalRegistry->SetIntValue("Views.Default", 2);
    }
    void cleanupTestCase() {
        SetMessageBoxHandler(nullptr);
        catalogues.reset();
        FreeTextureCache();
    }

    // Einfügen › Gebäude: a longer house with an overhang is built, hung at
    // the pointer and laid into the plan with its numbers.
    void BuildingEditorInsertsIntoThePlan() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        const int before = form.Editor().base->GetNofSubElements();
        bool shown = false;
        AnswerNextDialog<TBuildingEditor>([&shown](TBuildingEditor& d) {
            shown = true;
            Type(d.LengthSpin, QStringLiteral("300"));
            Type(d.VordachSeiteSpin, QStringLiteral("10"));
            const TElement* info = d.Shown()->GetSubElement(0);
            QCOMPARE(info->GetAttributeValue("l"), std::string("300"));
            // 8 walls, 4 roof faces, 4 overhang and 2 end triangles.
            QCOMPARE(d.Shown()->GetNofSubElements(), 1 + 18);
            const double s0 = RoofSlopeY(d.Parameters());
            QVERIFY(std::abs(d.VordachAbGiebelSpin->Value() - (100 - 10 * s0)) < 0.05);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        form.NewBuilding();
        QVERIFY(shown);
        Place(form);
        QCOMPARE(form.Editor().base->GetNofSubElements(), before + 1);
        const TElement* building = LastElementOfClass(form.Editor().base, "Building");
        QVERIFY(building != nullptr);
        QCOMPARE(building->GetSubElement(0)->GetAttributeValue("l"), std::string("300"));
        QCOMPARE(building->GetSubElement(0)->GetAttributeValue("vdl"), std::string("10"));
        QVERIFY(!building->GetAttributeValue("name").empty());
    }

    // Fields refuse values outside their ranges: a length of 0 builds a
    // house 1 mm long, an overhang height above the walls puts the overhang
    // back to none.
    void BuildingFieldsRefuseValuesOutOfRange() {
        TBuildingEditor d;
        d.show();
        Type(d.LengthSpin, QStringLiteral("0"));
        QCOMPARE(d.Parameters().l, kBuildingMinBody);
        QCOMPARE(d.Shown()->GetSubElement(0)->GetAttributeValue("l"), std::string("1"));
        Type(d.VordachSeiteSpin, QStringLiteral("10"));
        Type(d.VordachAbGiebelSpin, QStringLiteral("150"));
        QCOMPARE(d.VordachSeiteSpin->Value(), 0.0);
        QCOMPARE(d.VordachAbGiebelSpin->Value(), d.HeightSpin->Value());
        d.reject();
    }

    // Einfügen › Baum: a wider tree with more planes than allowed keeps 36.
    void TreeEditorInsertsIntoThePlan() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        bool shown = false;
        AnswerNextDialog<TTreeEditorDlg>([&shown](TTreeEditorDlg& d) {
            shown = true;
            Type(d.Radius, QStringLiteral("60"));
            d.segments->setFocus();
            d.segments->selectAll();
            QTest::keyClicks(d.segments, QStringLiteral("40"));
            QCOMPARE(d.Shown()->GetAttributeValue("r"), std::string("30"));
            QVERIFY(d.segments->value() <= 36);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        form.NewTree();
        QVERIFY(shown);
        Place(form);
        const TElement* tree = LastElementOfClass(form.Editor().base, "BillboardTree");
        QVERIFY(tree != nullptr);
        QCOMPARE(tree->GetAttributeValue("r"), std::string("30"));
        QCOMPARE(tree->GetAttributeValue("h"), std::string("100"));
    }

    // Cancelling the editor leaves the plan as it was.
    void CancelledEditorInsertsNothing() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        const std::string before = ElementFileBytes(form.Editor().base, false);
        AnswerNextDialog<TTreeEditorDlg>([](TTreeEditorDlg& d) { d.reject(); });
        form.NewTree();
        QVERIFY(!form.Logic().IsInserting());
        QCOMPARE(ElementFileBytes(form.Editor().base, false), before);
    }

    // A real PNG becomes a texture whose stored words carry its colours
    // (red in bits 0-4, green 5-9, blue 10-14), bottom row first; the list
    // shows it and picking it gives its name. Converting onto it again keeps
    // the first as ".bak".
    void ConvertsAPngIntoATexture() {
        QImage png(3, 2, QImage::Format_RGB32);
        png.setPixel(0, 0, qRgb(255, 0, 0));
        png.setPixel(1, 0, qRgb(0, 255, 0));
        png.setPixel(2, 0, qRgb(0, 0, 255));
        png.setPixel(0, 1, qRgb(8, 16, 248));
        png.setPixel(1, 1, qRgb(255, 255, 255));
        png.setPixel(2, 1, qRgb(0, 0, 0));
        const QString source = dir.filePath(QStringLiteral("ziegel.png"));
        QVERIFY(png.save(source, "PNG"));

        TConvertBitmapDLG d;
        QVERIFY(d.ConvertPictureAs(source, QStringLiteral("ziegel")));
        QFile texture(pictures.filePath(QStringLiteral("ziegel.r16")));
        QVERIFY(texture.open(QIODevice::ReadOnly));
        const QByteArray bytes = texture.readAll();
        QCOMPARE(bytes.size(), 16 + 2 * 8);
        auto word = [&bytes](int offset) {
            return static_cast<unsigned>(static_cast<unsigned char>(bytes[offset])) |
                   static_cast<unsigned>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
        };
        QCOMPARE(word(0) | word(2) << 16, 0xCAFEBEEFu);
        // Stored row 0 is the picture's bottom row.
        QCOMPARE(word(16), (1u) | (2u << 5) | (31u << 10));
        QCOMPARE(word(18), 0x7FFFu);
        QCOMPARE(word(20), 0u);
        QCOMPARE(word(24), 31u);
        QCOMPARE(word(26), 31u << 5);
        QCOMPARE(word(28), 31u << 10);

        QVERIFY(!d.PictureList->findItems(QStringLiteral("ziegel.r16"), Qt::MatchExactly).isEmpty());
        d.PickPicture(QStringLiteral("ziegel.r16"));
        QCOMPARE(d.PictureName, std::string("ziegel.r16"));
        QVERIFY(d.picture != nullptr);
        QCOMPARE(d.picture->width, 3);

        QVERIFY(d.ConvertPictureAs(source, QStringLiteral("ziegel.r16")));
        QVERIFY(QFile::exists(pictures.filePath(QStringLiteral("ziegel.r16.bak"))));
        QVERIFY(messageBoxes.shown.back().find("ziegel.r16") == 0);
    }

    // Einfügen › Spezial Objekt: a part added with the button, its bottom
    // covered by its check box, placed as a group of 12 triangles; a damaged
    // outline file is reported and leaves the parts as they were.
    void SpecialObjectEditorInsertsIntoThePlan() {
        TPlanEditForm form({});
        Show(form);
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        const QString damaged = dir.filePath(QStringLiteral("kaputt.hlo"));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<CreatorInfo>\r<HLObject>\r<HL>\r<P pos=\"0,0,0\"/>\r</HL>\r</HLObject>\r</CreatorInfo>\r");
        }
        bool shown = false;
        const std::size_t messages = messageBoxes.shown.size();
        AnswerNextDialog<THLEditor>([&](THLEditor& d) {
            shown = true;
            QTest::mouseClick(d.AddHLO, Qt::LeftButton);
            QCOMPARE(d.PartsList->count(), 1);
            QTest::mouseClick(d.FilledBottom, Qt::LeftButton);
            QVERIFY(d.State().objects[0].fillBottom);
            QVERIFY(!d.LoadFrom(damaged));
            QCOMPARE(d.State().objects.size(), std::size_t{1});
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        form.InsertHLObject();
        QVERIFY(shown);
        QCOMPARE(messageBoxes.shown.size(), messages + 1);
        Place(form);
        const TElement* group = LastElementOfClass(form.Editor().base, "Group");
        QVERIFY(group != nullptr);
        QCOMPARE(group->GetNofSubElements(), 12);
        QCOMPARE(group->GetSubElement(0)->className, std::string("Tri"));
    }

    // A damaged picture and a name with a folder are refused with a message;
    // nothing is written.
    void RefusesDamagedPicturesAndFolders() {
        const QString damaged = dir.filePath(QStringLiteral("kaputt.png"));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24);
        }
        const QString bmp = dir.filePath(QStringLiteral("kaputt.bmp"));
        {
            QFile f(bmp);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BM\x10\0\0\0", 6);
        }
        TConvertBitmapDLG d;
        const std::size_t messages = messageBoxes.shown.size();
        QVERIFY(!d.ConvertPictureAs(damaged, QStringLiteral("kaputt")));
        QVERIFY(!d.ConvertPictureAs(bmp, QStringLiteral("kaputt2")));
        QVERIFY(!d.ConvertPictureAs(damaged, QStringLiteral("../draussen")));
        QCOMPARE(messageBoxes.shown.size(), messages + 3);
        QVERIFY(!QFile::exists(pictures.filePath(QStringLiteral("kaputt.r16"))));
        QVERIFY(!QFile::exists(pictures.filePath(QStringLiteral("kaputt2.r16"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("draussen.r16"))));
    }
};

QTEST_MAIN(TestSceneryEditors)
#include "TestSceneryEditors.moc"
