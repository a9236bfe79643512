#pragma once

#include <QDialog>
#include <QPrinter>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "UPrintLayout.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

// The page drawn in the preview window: the page's tenths of a millimetre
// mapped onto the box, each axis by itself, white with a black border; the
// drawing is the one printing sends to the printer.
class TPreviewBox : public QWidget {
  public:
    TPreviewBox(const TPrintLayout& aLayout, const TPrintLayout::TPlanDrawer& aDrawer, QWidget* parent);
    int page = 1;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect PageRect() const;
    const TPrintLayout& layout;
    const TPrintLayout::TPlanDrawer& drawer;
};

// The print preview. In plan mode: scale field, fit and the corner of the
// information field; in page mode (the layout's isPagePrinter) the caller's
// numbered pages. In both: page choice with the page count, page numbers,
// printing all pages (or the current one) on the chosen printer with
// progress and abort, and saving the pages as a PDF file, which needs no
// printer. The window shows and prints what the layout says; the layout's
// page size is the printer's printable area (A4 with 10 mm margins when no
// printer can be asked), and a PDF gets the chosen printer's paper.
class TPreviewForm : public QDialog {
  public:
    TPreviewForm(const TPrintLayout& aLayout, TPrintLayout::TPlanDrawer aDrawer, QWidget* parent = nullptr);

    // The job name of prints and the title of PDF files.
    std::string Title;
    const TPrintLayout& Layout() const { return layout; }
    int CurrentPage() const { return box->page; }

    // Writes every page into fileName; false with a message in error.
    bool SaveAsPdf(const std::string& fileName, std::string& error);

    // The program's options on their printing page; true when the user
    // confirmed them. Without it the "Optionen" button is not shown.
    static std::function<bool(QWidget* parent)> showPrintOptions;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    void ApplyScaleField();
    void FitToPage();
    void Recount();
    void ShowPage(int page);
    void PrintPages();
    void ChoosePrinter();
    void ChoosePdfFile();
    void TakePrinterPageSize();
    bool Progress(int page, int count);
    void SetPrinting(bool on);
    void ChooseInfoCorner(int corner, bool on);
    void ShowOptions();
    void RestorePlace();
    void StorePlace();

    TPrintLayout layout;
    TPrintLayout::TPlanDrawer drawer;
    QPrinter printer;
    bool aborted = false;
    TPreviewBox* box = nullptr;
    QLineEdit* scaleEdit = nullptr;
    QSpinBox* pageSpin = nullptr;
    QToolButton* pageNumbersBtn = nullptr;
    QToolButton* allPagesBtn = nullptr;
    QPushButton* fitBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* printerBtn = nullptr;
    QPushButton* pdfBtn = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* optionsBtn = nullptr;
    // The information field's corners: top left, top right, bottom left,
    // bottom right.
    std::array<QToolButton*, 4> infoBtns{};
    bool placeStored = false;
};
