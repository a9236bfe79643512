/*
 * Builds the print preview dialog around its own copy of a TPrintLayout: TPreviewBox paints one
 * page of that copy through TQtCanvas, and TPreviewForm's tool row edits its scale, information
 * corner and page-number flag, then prints it or writes it as PDF. Each change to the layout ends
 * in Recount or box->update, so the spin box range, the enabled print buttons and the painted page
 * follow it. Before the first paint, the constructor reads the settings, restores the window's
 * place, takes the printer's page size and fits. Printing and PDF saving report through Progress,
 * which processes events so that the abort button can set aborted. The window's size and place are
 * written once, by whichever of closeEvent and done runs first.
 */
#include "PrintPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "UPdfPrint.h"
#include "UQtCanvas.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// Pixels left free around the page on each side of the box; PageRect subtracts it twice per axis.
constexpr int kBoxMargin = 10;
constexpr int kInfoIconSize = 20;

// A small page with the information field in one corner: the buttons that
// choose the corner show where it goes.
QIcon InfoCornerIcon(int corner) {
    QPixmap pixmap(kInfoIconSize, kInfoIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect page(3, 1, 14, 18);
    painter.fillRect(page, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(page);
    const bool right = corner == kInfoTopRight || corner == kInfoBottomRight;
    const bool bottom = corner == kInfoBottomLeft || corner == kInfoBottomRight;
    // The blue block is 6 by 4 pixels at x 10 or 4 and y 15 or 2, so it lies inside the 14 by 18
    // page at (3, 1), in the chosen corner.
    painter.fillRect(QRect(right ? 10 : 4, bottom ? 15 : 2, 6, 4), Qt::darkBlue);
    return QIcon(pixmap);
}

// A real printer: without one Qt's printer falls back to writing PDF files.
bool HasPrinter(const QPrinter& printer) {
    return printer.isValid() && printer.outputFormat() == QPrinter::NativeFormat;
}

}  // namespace

// Empty until the program assigns it. While it is empty, the constructor hides the options button
// and ShowOptions does nothing, so it has to be set before a form is built.
std::function<bool(QWidget*)> TPreviewForm::showPrintOptions;

TPreviewBox::TPreviewBox(const TPrintLayout& aLayout, const TPrintLayout::TPlanDrawer& aDrawer,
                         QWidget* parent)
    : QWidget(parent), layout(aLayout), drawer(aDrawer) {
    setObjectName(QStringLiteral("PreviewBox"));
    setMinimumSize(200, 200);
}

// The page keeps its aspect ratio inside the box, centred.
QRect TPreviewBox::PageRect() const {
    // Example: a 420 by 320 box leaves 400 by 300. With an aspect of 0.7, the height would be 571,
    // which is too tall, so h becomes 300 and w becomes 210, placed at (105, 10).
    const double aspect = layout.PixWidth / layout.PixHeight;
    const int availableW = width() - 2 * kBoxMargin;
    const int availableH = height() - 2 * kBoxMargin;
    int w = availableW;
    int h = static_cast<int>(w / aspect);
    if (h > availableH) {
        h = availableH;
        w = static_cast<int>(h * aspect);
    }
    // When the box is narrower than its margins, w or h go negative; the floor of 1 keeps the
    // scale in paintEvent above zero.
    return {(width() - w) / 2, (height() - h) / 2, std::max(w, 1), std::max(h, 1)};
}

void TPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect pageRect = PageRect();
    painter.fillRect(pageRect, Qt::white);
    painter.setPen(Qt::black);
    // Shrinking by one pixel keeps the border's right and bottom lines inside pageRect instead of
    // one pixel beyond it.
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
    // Drawing that runs past the page is cut off at its edge. The translate and scale below then
    // map the layout's pixel units onto the box, each axis by itself.
    painter.setClipRect(pageRect);
    painter.translate(pageRect.topLeft());
    painter.scale(pageRect.width() / layout.PixWidth, pageRect.height() / layout.PixHeight);
    TQtCanvas canvas(painter);
    // page is the member that ShowPage sets; the box never checks it against the page count.
    layout.DrawPage(canvas, page, drawer);
}

TPreviewForm::TPreviewForm(const TPrintLayout& aLayout, TPrintLayout::TPlanDrawer aDrawer, QWidget* parent)
    : QDialog(parent), layout(aLayout), drawer(std::move(aDrawer)) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    resize(800, 700);

    auto* scaleLabel = new QLabel(QStringLiteral("1:"), this);
    scaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    scaleEdit = new QLineEdit(this);
    scaleEdit->setObjectName(QStringLiteral("ScaleEdit"));
    scaleEdit->setMaximumWidth(100);
    fitBtn = new QPushButton(QStringLiteral("Alles auf eine Seite"), this);
    fitBtn->setObjectName(QStringLiteral("FitBtn"));
    pageSpin = new QSpinBox(this);
    pageSpin->setObjectName(QStringLiteral("PageSpin"));
    pageNumbersBtn = new QToolButton(this);
    pageNumbersBtn->setObjectName(QStringLiteral("PageNumbersBtn"));
    pageNumbersBtn->setText(QStringLiteral("Seitenzahlen"));
    pageNumbersBtn->setCheckable(true);
    pageNumbersBtn->setChecked(layout.pageNumbers);
    allPagesBtn = new QToolButton(this);
    allPagesBtn->setObjectName(QStringLiteral("AllPagesBtn"));
    allPagesBtn->setText(QStringLiteral("Alle Seiten"));
    allPagesBtn->setCheckable(true);
    allPagesBtn->setChecked(true);
    printBtn = new QPushButton(QStringLiteral("Drucken"), this);
    printBtn->setObjectName(QStringLiteral("PrintBtn"));
    printerBtn = new QPushButton(QStringLiteral("Drucker wählen..."), this);
    printerBtn->setObjectName(QStringLiteral("PrinterBtn"));
    pdfBtn = new QPushButton(QStringLiteral("Als PDF speichern..."), this);
    pdfBtn->setObjectName(QStringLiteral("PdfBtn"));
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("Progress"));
    progress->setRange(0, 100);
    abortBtn = new QPushButton(QStringLiteral("Drucken abbrechen"), this);
    abortBtn->setObjectName(QStringLiteral("AbortBtn"));
    optionsBtn = new QPushButton(QStringLiteral("Optionen"), this);
    optionsBtn->setObjectName(QStringLiteral("OptionsBtn"));
    // Same order as infoBtns, and corner number i + 1 throughout, which ChooseInfoCorner and the
    // check against InfoArrange both rely on.
    const char* const infoNames[4] = {"InfoTopLeftBtn", "InfoTopRightBtn", "InfoBottomLeftBtn",
                                      "InfoBottomRightBtn"};
    const char* const infoHints[4] = {"Informationsfeld oben links", "Informationsfeld oben rechts",
                                      "Informationsfeld unten links", "Informationsfeld unten rechts"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(infoNames[i]));
        button->setToolTip(QString::fromUtf8(infoHints[i]));
        button->setIcon(InfoCornerIcon(i + 1));
        button->setCheckable(true);
        // The checked states are set before the connects further down, so no toggled signal
        // reaches ChooseInfoCorner or the page-number handler during construction.
        button->setChecked(layout.InfoArrange == i + 1);
        infoBtns[static_cast<std::size_t>(i)] = button;
    }
    // The box keeps references to the members layout and drawer, not to the arguments, so it
    // always draws the form's current state.
    box = new TPreviewBox(layout, drawer, this);
    // Enter belongs to the scale field: no button may take it as its click.
    for (QPushButton* b :
         std::initializer_list<QPushButton*>{fitBtn, printBtn, printerBtn, pdfBtn, abortBtn, optionsBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{
             scaleLabel, scaleEdit, fitBtn, infoBtns[0], infoBtns[1], infoBtns[2], infoBtns[3], pageSpin,
             pageNumbersBtn, allPagesBtn, printBtn, printerBtn, pdfBtn, optionsBtn}) {
        tools->addWidget(w);
    }
    // The page mode lays out its pages itself: no scale, no information
    // field.
    for (QWidget* w : std::initializer_list<QWidget*>{scaleLabel, scaleEdit, fitBtn, infoBtns[0], infoBtns[1],
                                                      infoBtns[2], infoBtns[3]}) {
        w->setVisible(!layout.isPagePrinter);
    }
    optionsBtn->setVisible(static_cast<bool>(showPrintOptions));
    tools->addStretch();
    auto* printing = new QHBoxLayout;
    printing->addWidget(progress, 1);
    printing->addWidget(abortBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addLayout(printing);
    main->addWidget(box, 1);

    // Only text that FilterScaleInput changed is written back. setText does not emit textEdited,
    // so this handler does not run again on its own output.
    connect(scaleEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = QString::fromStdString(FilterScaleInput(text.toStdString()));
        if (kept != text) {
            scaleEdit->setText(kept);
        }
    });
    // The scale is applied only on Enter or when the field loses focus, not on each keystroke.
    connect(scaleEdit, &QLineEdit::editingFinished, this, &TPreviewForm::ApplyScaleField);
    connect(fitBtn, &QPushButton::clicked, this, &TPreviewForm::FitToPage);
    connect(pageSpin, &QSpinBox::valueChanged, this, &TPreviewForm::ShowPage);
    connect(pageNumbersBtn, &QToolButton::toggled, this, [this](bool on) {
        layout.pageNumbers = on;
        box->update();
    });
    connect(printBtn, &QPushButton::clicked, this, &TPreviewForm::PrintPages);
    connect(printerBtn, &QPushButton::clicked, this, &TPreviewForm::ChoosePrinter);
    connect(pdfBtn, &QPushButton::clicked, this, &TPreviewForm::ChoosePdfFile);
    // Only sets the flag; Progress reports it back to the running print after its next
    // processEvents.
    connect(abortBtn, &QPushButton::clicked, this, [this] { aborted = true; });
    connect(optionsBtn, &QPushButton::clicked, this, &TPreviewForm::ShowOptions);
    for (int i = 0; i < 4; ++i) {
        connect(infoBtns[static_cast<std::size_t>(i)], &QToolButton::toggled, this,
                [this, i](bool on) { ChooseInfoCorner(i + 1, on); });
    }

    // Translated before the page count is shown: the count is no text.
    TranslateWidget(this);
    // Order matters: the settings come first, the page size must be known before FitToPage, and
    // FitToPage ends in Recount, which sets the spin range and shows a page.
    layout.ReadSettings();
    RestorePlace();
    SetPrinting(false);
    TakePrinterPageSize();
    FitToPage();
}

// One corner at a time; pressing the chosen corner again takes the field
// off the page.
void TPreviewForm::ChooseInfoCorner(int corner, bool on) {
    // The other buttons are unchecked with their signals blocked, so their toggled(false) does not
    // run this method again and only this call sets InfoArrange.
    if (on) {
        for (int i = 0; i < 4; ++i) {
            if (i + 1 != corner) {
                const QSignalBlocker quiet(infoBtns[static_cast<std::size_t>(i)]);
                infoBtns[static_cast<std::size_t>(i)]->setChecked(false);
            }
        }
        layout.InfoArrange = corner;
    } else if (layout.InfoArrange == corner) {
        layout.InfoArrange = kInfoNone;
    }
    box->update();
}

void TPreviewForm::ShowOptions() {
    // Only a confirmed options dialog makes the layout re-read its settings and repaint.
    if (showPrintOptions && showPrintOptions(this)) {
        layout.ReadSettings();
        box->update();
    }
}

// Size and place of the last preview; the first preview opens where the
// window system puts it.
void TPreviewForm::RestorePlace() {
    // The stored width marks whether a size was saved at all. A size below the minimum size hint
    // or above 10000 pixels is ignored, and the window keeps 800 by 700.
    if (LocalRegistry->IndexOfName("PrintPreview.Width") >= 0) {
        const int w = LocalRegistry->GetIntValueDef("PrintPreview.Width", width());
        const int h = LocalRegistry->GetIntValueDef("PrintPreview.Height", height());
        if (w >= minimumSizeHint().width() && h >= minimumSizeHint().height() && w <= 10000 && h <= 10000) {
            resize(w, h);
        }
    }
    if (LocalRegistry->IndexOfName("PrintPreview.Left") >= 0) {
        move(LocalRegistry->GetIntValueDef("PrintPreview.Left", x()),
             LocalRegistry->GetIntValueDef("PrintPreview.Top", y()));
    }
}

void TPreviewForm::StorePlace() {
    // done and closeEvent can both run for one closing; the flag lets only the first of them
    // write.
    if (placeStored) {
        return;
    }
    placeStored = true;
    LocalRegistry->SetIntValue("PrintPreview.Width", width());
    LocalRegistry->SetIntValue("PrintPreview.Height", height());
    LocalRegistry->SetIntValue("PrintPreview.Left", x());
    LocalRegistry->SetIntValue("PrintPreview.Top", y());
}

void TPreviewForm::closeEvent(QCloseEvent* event) {
    StorePlace();
    QDialog::closeEvent(event);
}

void TPreviewForm::done(int result) {
    StorePlace();
    QDialog::done(result);
}

// The printer's printable area; A4 with the PDF margins when the printer
// cannot tell (no printer installed).
void TPreviewForm::TakePrinterPageSize() {
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // Without a native printer, or when SetPageSize refuses the printer's area, the page size
    // falls back to A4's PDF printable area.
    if (!HasPrinter(printer) || !layout.SetPageSize(area.width(), area.height())) {
        double w = 0;
        double h = 0;
        PdfPrintableAreaMm(QPageSize(QPageSize::A4), w, h);
        layout.SetPageSize(w, h);
    }
}

void TPreviewForm::FitToPage() {
    if (layout.isPagePrinter) {
        // Page mode takes no scale: the factors are reset to 1, and neither Fit nor the scale text
        // is used.
        layout.xf = layout.yf = 1;
        Recount();
        return;
    }
    layout.Fit();
    scaleEdit->setText(QString::fromStdString(layout.ScaleText()));
    Recount();
}

void TPreviewForm::ApplyScaleField() {
    // A rejected entry leaves both the layout and the text unchanged, with only the caret moved to
    // errorPos; an accepted one is shown again in the layout's own format.
    const TScaleEntry entry = layout.ApplyScaleText(scaleEdit->text().toStdString());
    if (!entry.accepted) {
        // The scale stays; the caret shows where the number stops.
        scaleEdit->setCursorPosition(static_cast<int>(entry.errorPos));
        return;
    }
    scaleEdit->setText(QString::fromStdString(layout.ScaleText()));
    Recount();
}

void TPreviewForm::Recount() {
    // The spin box never offers more than kMaxPages, while the print and PDF buttons follow
    // TooManyPages.
    const int count = std::min(layout.PageCount(), TPrintLayout::kMaxPages);
    const QSignalBlocker quiet(pageSpin);
    pageSpin->setRange(1, count);
    pageSpin->setEnabled(count > 1);
    pageSpin->setSuffix(QStringLiteral(" / %1").arg(count));
    printBtn->setEnabled(!layout.TooManyPages());
    pdfBtn->setEnabled(!layout.TooManyPages());
    // Keeps the current page when it still exists and otherwise moves to the last page. ShowPage
    // raises anything below 1 to 1.
    ShowPage(std::min(box->page, count));
}

void TPreviewForm::ShowPage(int page) {
    // Only the lower bound is enforced here; callers keep the page at most the page count.
    box->page = std::max(page, 1);
    if (pageSpin->value() != box->page) {
        const QSignalBlocker quiet(pageSpin);
        pageSpin->setValue(box->page);
    }
    box->update();
}

void TPreviewForm::keyPressEvent(QKeyEvent* event) {
    const int count = pageSpin->maximum();
    switch (event->key()) {
        case Qt::Key_Home:
            ShowPage(1);
            return;
        case Qt::Key_End:
            ShowPage(count);
            return;
        case Qt::Key_PageDown:
            // The spin box's maximum is never below its minimum of 1, so the modulo is defined.
            // Example with 5 pages: page 5 goes to 5 % 5 + 1 = 1 and page 2 goes to 3, while
            // PageUp from page 1 goes to 5.
            ShowPage(box->page % count + 1);
            return;
        case Qt::Key_PageUp:
            ShowPage(box->page == 1 ? count : box->page - 1);
            return;
        case Qt::Key_P:
        case Qt::Key_F1:
            // Toggling the button, not the layout, runs the toggled handler, so the layout and the
            // repaint follow.
            pageNumbersBtn->toggle();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void TPreviewForm::SetPrinting(bool on) {
    progress->setVisible(on);
    abortBtn->setVisible(on);
    for (QWidget* w : std::initializer_list<QWidget*>{scaleEdit, fitBtn, pageSpin, pageNumbersBtn,
                                                      allPagesBtn, printBtn, printerBtn, pdfBtn, optionsBtn,
                                                      infoBtns[0], infoBtns[1], infoBtns[2], infoBtns[3]}) {
        w->setEnabled(!on);
    }
    // After printing, the page spin box is enabled only for more than one page, as Recount does.
    if (!on) {
        pageSpin->setEnabled(pageSpin->maximum() > 1);
    }
}

// Messages are processed after every page so that "abort" is heard; the
// preview follows the printed page.
bool TPreviewForm::Progress(int page, int count) {
    // Example: page 3 of 12 gives 300 / 12 = 25 percent. A count of 0 is treated as 1.
    progress->setValue(page * 100 / std::max(count, 1));
    if (LocalRegistry->GetBooleanValueDef("Print.PrintPageNr", true)) {
        ShowPage(page);
    }
    // Lets a click on abort run its handler during the print; the result is false once aborted is
    // set.
    QApplication::processEvents();
    return !aborted;
}

void TPreviewForm::PrintPages() {
    if (!HasPrinter(printer)) {
        QMessageBox::warning(
            this, windowTitle(),
            QString::fromStdString(TranslateDef("[NoPrinter]", "Es ist kein Drucker eingerichtet.")));
        return;
    }
    printer.setDocName(QString::fromStdString(Title));
    QPainter painter;
    if (!painter.begin(&printer)) {
        QMessageBox::warning(
            this, windowTitle(),
            QString::fromStdString(TranslateDef("[PrinterFailed]", "Der Drucker kann nicht drucken.")));
        return;
    }
    aborted = false;
    SetPrinting(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A single page prints the one shown, without calling Progress, so abort has no effect there.
    if (allPagesBtn->isChecked()) {
        DrawLayoutPages(printer, painter, layout, drawer, [this](int p, int n) { return Progress(p, n); });
    } else {
        DrawLayoutPage(printer, painter, layout, box->page, drawer);
    }
    // The job is cancelled before the painter ends it.
    if (aborted) {
        printer.abort();
    }
    painter.end();
    QApplication::restoreOverrideCursor();
    SetPrinting(false);
}

void TPreviewForm::ChoosePrinter() {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    TakePrinterPageSize();
    // A new printer can change the page size and the page count, so the preview restarts at page
    // 1.
    box->page = 1;
    if (layout.isPagePrinter) {
        layout.xf = layout.yf = 1;
    }
    Recount();
}

void TPreviewForm::ChoosePdfFile() {
    // The dialog's title is the button's current, possibly translated, text without the dots.
    const QString file = QFileDialog::getSaveFileName(this, pdfBtn->text().remove(QStringLiteral("...")),
                                                      QString(), QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    std::string error;
    if (!SaveAsPdf(file.toStdString(), error)) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    }
}

bool TPreviewForm::SaveAsPdf(const std::string& fileName, std::string& error) {
    TPdfPrintJob job;
    job.fileName = fileName;
    job.title = Title;
    // The PDF takes the chosen printer's paper and margins, so that it holds
    // the pages the preview shows.
    if (HasPrinter(printer)) {
        const QPageLayout page = printer.pageLayout();
        job.paper = page.pageSize();
        job.orientation = page.orientation();
        job.marginsMm = page.margins(QPageLayout::Millimeter);
    }
    aborted = false;
    // PDF writing reports through the same Progress, so abort and the preview's page following
    // work here as well.
    job.progress = [this](int p, int n) { return Progress(p, n); };
    SetPrinting(true);
    const bool ok = PrintLayoutToPdf(layout, drawer, job, error);
    SetPrinting(false);
    return ok;
}
