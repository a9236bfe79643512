#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PrintPreview.h"
#include "UDefaultI3d.h"
#include "UPlanPrint.h"

// The print preview on a plan of a one metre straight: fitted on opening,
// tiled at 1:1, refusing letters in the scale field, paging by keys and
// printing into a PDF file with the pages it shows.

namespace {

// Runs pdfinfo on the file and keeps the number from its "Pages:" line; returns -1 when the pipe
// cannot be opened or no such line is read, so the comparison with the expected count then fails.
int PdfPageCount(const QString& file) {
    FILE* pipe = ::popen(("pdfinfo '" + file.toStdString() + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char line[256];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // sscanf writes pages only when the line matches "Pages: %d", so every other line leaves
        // the value already read.
        std::sscanf(line, "Pages: %d", &pages);
    }
    ::pclose(pipe);
    return pages;
}

}  // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void opensFittedOnOnePage();
    void scaleOneToOneTilesAndLettersAreRefused();
    void keysTurnThePages();
    void printsThePagesIntoAPdfFile();
    void cornerButtonsPlaceTheInformationField();
    void pageModeShowsAndPrintsTheCallersPages();
    void sizeIsKeptForTheNextPreview();

  private:
    void SetScale(const QString& text);
    // init rebuilds these three for every test; the form's callback reads source through this, so
    // source has to outlive form.
    std::unique_ptr<TDefaultWorld> world;
    std::unique_ptr<TPlanPrintSource> source;
    std::unique_ptr<TPreviewForm> form;
};

void TestPrintPreview::init() {
    world = std::make_unique<TDefaultWorld>();
    T3dObj* obj = world->CreateIntermediate();
    // The single straight runs from x 0 to x 1000; it is all there is to draw, so it alone sets
    // the bounds.
    obj->AddLine(obj->AddVertex({0, 0, 0}), obj->AddVertex({1000, 0, 0}), 0);
    world->AddObject(obj);
    source = std::make_unique<TPlanPrintSource>(*world, std::span<const TPlanText>(), TPlanPrintStyle{});
    TPrintLayout layout;
    TVector2d ul;
    TVector2d dr;
    // The layout is sized to what the source reports it would draw; on failure QVERIFY returns
    // from init before the form exists.
    QVERIFY(source->Bounds(ul, dr));
    layout.SetBounds(ul, dr);
    layout.InfoArrange = kInfoBottomRight;
    layout.Info = {"straight.arf", "Anna"};
    form = std::make_unique<TPreviewForm>(
        layout, [this](TCanvas& c, const TPlanPageView& v) { source->DrawPage(c, v); });
    form->Title = "LOXEL - straight.arf";
    form->show();
    // Key and mouse events sent by later tests need a window that is already exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestPrintPreview::cleanup() {
    // Reset in the reverse order of building, so the form and its callback go before the source
    // and the world it reads.
    form.reset();
    source.reset();
    world.reset();
}

void TestPrintPreview::SetScale(const QString& text) {
    // The field is found by its object name, so that name is part of what the form must keep.
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ScaleEdit"));
    QVERIFY(edit != nullptr);
    edit->setFocus();
    // Selecting all first makes the typed text replace the current scale rather than being
    // inserted into it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void TestPrintPreview::opensFittedOnOnePage() {
    auto* spin = form->findChild<QSpinBox*>(QStringLiteral("PageSpin"));
    QVERIFY(spin != nullptr);
    QCOMPARE(spin->suffix(), QStringLiteral(" / 1"));
    QVERIFY(!spin->isEnabled());
    // 95 % of the page width shows the metre.
    QVERIFY(qAbs(form->Layout().xf * 1000 - 0.95 * form->Layout().PixWidth) < 1e-6);
}

void TestPrintPreview::scaleOneToOneTilesAndLettersAreRefused() {
    SetScale(QStringLiteral("1"));
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ScaleEdit"));
    auto* spin = form->findChild<QSpinBox*>(QStringLiteral("PageSpin"));
    QCOMPARE(edit->text(), QStringLiteral("1.00"));
    // At 1:1 the metre no longer fits one page, so it is tiled and the spin box's maximum and
    // suffix follow XPages.
    QVERIFY(form->Layout().XPages > 1);
    QCOMPARE(spin->maximum(), form->Layout().XPages);
    QCOMPARE(spin->suffix(), QStringLiteral(" / %1").arg(form->Layout().XPages));
    QVERIFY(spin->isEnabled());
    // Letters are not kept while typing.
    SetScale(QStringLiteral("1x0"));
    // The x in "1x0" is dropped while typing, so the field holds "10", shown back as "10.00".
    QCOMPARE(edit->text(), QStringLiteral("10.00"));
    QCOMPARE(form->Layout().xf, 1.0);
    // A number that cannot be read leaves the scale; the caret shows where
    // the number stops.
    SetScale(QStringLiteral("1.2.3"));
    QCOMPARE(form->Layout().xf, 1.0);
    // "1.2.3" reads as a number only up to "1.2", so the caret is left at position 3.
    QCOMPARE(edit->cursorPosition(), 3);
    SetScale(QStringLiteral("0.05"));
    // 0.05 is raised to 0.10, the smallest scale the field accepts.
    QCOMPARE(edit->text(), QStringLiteral("0.10"));
}

void TestPrintPreview::keysTurnThePages() {
    SetScale(QStringLiteral("1"));
    const int count = form->findChild<QSpinBox*>(QStringLiteral("PageSpin"))->maximum();
    QVERIFY(count > 1);
    form->setFocus();
    // End goes to the last page; PageDown on the last wraps to page 1 and PageUp on page 1 wraps
    // back to the last.
    QTest::keyClick(form.get(), Qt::Key_End);
    QCOMPARE(form->CurrentPage(), count);
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QCOMPARE(form->CurrentPage(), 1);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    QCOMPARE(form->CurrentPage(), count);
    QTest::keyClick(form.get(), Qt::Key_Home);
    QCOMPARE(form->CurrentPage(), 1);
}

void TestPrintPreview::printsThePagesIntoAPdfFile() {
    SetScale(QStringLiteral("1"));
    const int count = form->findChild<QSpinBox*>(QStringLiteral("PageSpin"))->maximum();
    QVERIFY(count > 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plan.pdf"));
    std::string error;
    // QVERIFY2 shows the form's error text if the save fails.
    QVERIFY2(form->SaveAsPdf(file.toStdString(), error), error.c_str());
    if (std::system("command -v pdfinfo >/dev/null 2>&1") == 0) {
        QCOMPARE(PdfPageCount(file), count);
    }
    // An unwritable target: a message, no file.
    const QString missing = dir.filePath(QStringLiteral("no/plan.pdf"));
    // The error string is reused from the successful save, so only the presence of "cannot write"
    // is checked.
    QVERIFY(!form->SaveAsPdf(missing.toStdString(), error));
    QVERIFY(error.find("cannot write") != std::string::npos);
    QVERIFY(!QFile::exists(missing));
    // The preview is usable again after printing.
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("PdfBtn"))->isEnabled());
}

// One corner at a time; the chosen corner pressed again takes the field off.
void TestPrintPreview::cornerButtonsPlaceTheInformationField() {
    auto* topLeft = form->findChild<QToolButton*>(QStringLiteral("InfoTopLeftBtn"));
    auto* bottomRight = form->findChild<QToolButton*>(QStringLiteral("InfoBottomRightBtn"));
    QVERIFY(topLeft != nullptr && bottomRight != nullptr);
    QVERIFY(bottomRight->isChecked());
    QCOMPARE(form->Layout().InfoArrange, static_cast<int>(kInfoBottomRight));
    // Choosing another corner unchecks the previous one; clicking the checked corner again sets
    // kInfoNone.
    QTest::mouseClick(topLeft, Qt::LeftButton);
    QCOMPARE(form->Layout().InfoArrange, static_cast<int>(kInfoTopLeft));
    QVERIFY(!bottomRight->isChecked());
    QTest::mouseClick(topLeft, Qt::LeftButton);
    QCOMPARE(form->Layout().InfoArrange, static_cast<int>(kInfoNone));
    QVERIFY(!form->Layout().HasInfoField(1));
}

// The page mode shows the caller's pages: no scale, no information field,
// the count the caller gives, and the PDF holds exactly those pages.
void TestPrintPreview::pageModeShowsAndPrintsTheCallersPages() {
    std::vector<int> drawn;
    TPrintLayout layout;
    // The first callback gives 3 pages whatever it is passed; the second records the zero-based
    // page and writes its one-based number.
    layout.SetPageMode([](double, double) { return 3; },
                       [&drawn](TCanvas& canvas, double, int page, double) {
                           drawn.push_back(page);
                           canvas.TextOut(100, 100, "Seite " + std::to_string(page + 1));
                       });
    // No drawing callback is passed, since page mode draws through the layout's own callback.
    TPreviewForm pages(layout, nullptr);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    QVERIFY(!pages.findChild<QLineEdit*>(QStringLiteral("ScaleEdit"))->isVisible());
    QVERIFY(!pages.findChild<QToolButton*>(QStringLiteral("InfoTopLeftBtn"))->isVisible());
    auto* spin = pages.findChild<QSpinBox*>(QStringLiteral("PageSpin"));
    QCOMPARE(spin->suffix(), QStringLiteral(" / 3"));
    QTest::keyClick(&pages, Qt::Key_End);
    // CurrentPage counts from 1, so End gives 3 while the drawn pages are 0 to 2.
    QCOMPARE(pages.CurrentPage(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.pdf"));
    std::string error;
    // Emptied here so only the drawing done while saving is checked below.
    drawn.clear();
    QVERIFY2(pages.SaveAsPdf(file.toStdString(), error), error.c_str());
    // Every page was drawn (the preview redraws the page it follows, too).
    for (int page = 0; page < 3; ++page) {
        QVERIFY(std::find(drawn.begin(), drawn.end(), page) != drawn.end());
    }
    // No page index 3 is drawn, so the save stays within the count of 3.
    QVERIFY(std::find(drawn.begin(), drawn.end(), 3) == drawn.end());
    if (std::system("command -v pdfinfo >/dev/null 2>&1") == 0) {
        QCOMPARE(PdfPageCount(file), 3);
    }
}

void TestPrintPreview::sizeIsKeptForTheNextPreview() {
    form->resize(1010, 610);
    form->close();
    // A form built with an empty layout opens at the size the closed form had.
    const TPreviewForm next(TPrintLayout{}, nullptr);
    QCOMPARE(next.size(), QSize(1010, 610));
}

QTEST_MAIN(TestPrintPreview)
#include "TestPrintPreview.moc"
