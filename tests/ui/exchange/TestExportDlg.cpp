/*
 * Checks the export dialog's choices and picture size fields, and the export of a plan selection
 * to the clipboard as pictures. The dialog tests swap in a fresh settings store for each test, so
 * every stored picture size starts from the defaults. Within one test, a size stored by one
 * dialog's accept is read back by the next dialog. The clipboard test loads a two-straight plan
 * from text and hands its sub-elements to the selection export functions.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

#include "UBasicElements.h"
#include "UClipboardExport.h"
#include "UElements.h"
#include "UExportDlg.h"
#include "USettings.h"
#include "UStandardElements.h"

// The export dialog's choices and picture size, and the selection on the
// clipboard as pictures.

namespace {

// Two straights along x: "1", 1000 long at the origin, and "2", 200 long at z 500. Each line ends
// with a carriage return.
const char* const kPlan =
    "<Plan>\r"
    "\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000\"/>\r"
    "\t<LSeg name=\"2\" pos=\"0,0,500\" dir=\"1,0,0\" len=\"200\"/>\r"
    "</Plan>\r";

}  // namespace

class TestExportDlg : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        previous = LocalRegistry;
        settings = std::make_unique<TLocalRegistry>();
        LocalRegistry = settings.get();
    }
    void cleanup() {
        LocalRegistry = previous;
        settings.reset();
    }
    void sizeFieldsOnlyForPicturesAndStoredOnOk();
    void selectionOnlyWhenThereIsOne();
    void selectionGoesToTheClipboardAsPictures();

  private:
    std::unique_ptr<TLocalRegistry> settings;
    TLocalRegistry* previous = nullptr;
};

void TestExportDlg::sizeFieldsOnlyForPicturesAndStoredOnOk() {
    {
        // The SVG dialog lives in its own block and has no visible size fields.
        TExportDlg svg(TExportKind::Svg, true);
        svg.show();
        QVERIFY(!svg.findChild<QSpinBox*>(QStringLiteral("WidthSpin"))->isVisible());
    }
    TExportDlg bitmap(TExportKind::Bitmap, true);
    bitmap.show();
    auto* width = bitmap.findChild<QSpinBox*>(QStringLiteral("WidthSpin"));
    auto* height = bitmap.findChild<QSpinBox*>(QStringLiteral("HeightSpin"));
    QVERIFY(width->isVisible());
    // With an empty store the bitmap size starts at 1024 by 768.
    QCOMPARE(width->value(), 1024);
    QCOMPARE(height->value(), 768);
    QVERIFY(!bitmap.findChild<QWidget*>(QStringLiteral("Only2dLabel"))->isVisible());
    // Typed past the range: the field keeps to 10..2048.
    width->setFocus();
    width->selectAll();
    // The typed digits go through the spin box's own range check, so the value ends up no larger
    // than kExportMaxSide. setValue(5) is clamped up to kExportMinSide.
    QTest::keyClicks(width, QStringLiteral("9999"));
    height->setValue(5);
    QVERIFY(width->value() <= kExportMaxSide);
    QCOMPARE(height->value(), kExportMinSide);
    width->setValue(640);
    // accept stores the final width and height under the Base.Export.LastBMP keys.
    bitmap.accept();
    QCOMPARE(bitmap.Options().bitmapWidth, 640);
    QCOMPARE(settings->GetIntValueDef("Base.Export.LastBMPWidth", 0), 640);
    QCOMPARE(settings->GetIntValueDef("Base.Export.LastBMPHeight", 0), kExportMinSide);

    TExportDlg metafile(TExportKind::Metafile, false);
    metafile.show();
    QVERIFY(metafile.findChild<QWidget*>(QStringLiteral("Only2dLabel"))->isVisible());
    // The metafile dialog starts from the 640 stored by the bitmap dialog, and it shows
    // Only2dLabel.
    QCOMPARE(metafile.findChild<QSpinBox*>(QStringLiteral("WidthSpin"))->value(), 640);
}

void TestExportDlg::selectionOnlyWhenThereIsOne() {
    TExportDlg without(TExportKind::Dxf, false);
    // Without a selection the radio is disabled and Options never reports selection only.
    QVERIFY(!without.findChild<QRadioButton*>(QStringLiteral("SelectionRadio"))->isEnabled());
    QVERIFY(!without.Options().selectionOnly);
    TExportDlg with(TExportKind::Dxf, true);
    auto* selection = with.findChild<QRadioButton*>(QStringLiteral("SelectionRadio"));
    QVERIFY(selection->isEnabled());
    selection->setChecked(true);
    QVERIFY(with.Options().selectionOnly);
}

void TestExportDlg::selectionGoesToTheClipboardAsPictures() {
    RegisterStandardElements();
    RegisterSegmentElements();
    TElement* root = nullptr;
    QVERIFY(LoadElementBytes(kPlan, root));
    const std::unique_ptr<TElement> plan(root);
    // An empty selection yields no data at all.
    QVERIFY(SelectionMimeData(plan.get(), {}, "plan.arf") == nullptr);

    const std::unique_ptr<QMimeData> data(
        SelectionMimeData(plan.get(), {plan->GetSubElement(1)}, "plan.arf"));
    QVERIFY(data != nullptr);
    // The EMF data must begin with the four little-endian bytes of record type 1, the header
    // record.
    QVERIFY(data->data(QStringLiteral("image/x-emf")).startsWith(QByteArray("\x01\0\0\0", 4)));
    const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
    QVERIFY(svg.contains("width=\"202.00mm\""));
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QVERIFY(!image.isNull());
    // The 200 mm straight fills the picture's width: 1000 pixels.
    QCOMPARE(image.width(), 1000);

    // SelectionToClipboard puts the same kind of data on the system clipboard.
    QVERIFY(SelectionToClipboard(plan.get(), {plan->GetSubElement(0)}, "plan.arf"));
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
}

QTEST_MAIN(TestExportDlg)
#include "TestExportDlg.moc"
