#pragma once

#include <functional>
#include <string>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include "UPrintLayout.h"

// Printing the pages of a layout into a PDF file, without a printer and
// without a window (QPdfWriter needs only a QGuiApplication, which the
// offscreen platform provides).

class QPagedPaintDevice;
class QPainter;

// Draws every page of the layout on a printer or PDF writer whose painter is
// open, page coordinates scaled by the device's resolution and clipped to the
// printable area. progress is called after each page with the page and the
// count; false from it stops printing. False when stopped.
void DrawLayoutPage(QPagedPaintDevice& device, QPainter& painter, const TPrintLayout& layout, int page,
                    const TPrintLayout::TPlanDrawer& drawPlan);
bool DrawLayoutPages(QPagedPaintDevice& device, QPainter& painter, TPrintLayout& layout,
                     const TPrintLayout::TPlanDrawer& drawPlan,
                     const std::function<bool(int, int)>& progress);

// The margin left free on every side of a PDF sheet, millimetres: what an
// office printer cannot reach, so that a PDF prints as the preview showed it.
inline constexpr double kPdfMarginMm = 10;

// The paper sizes offered by name ("A4", "A3", "letter", any case); false
// for an unknown name.
bool PaperByName(const std::string& name, QPageSize& paper);
// The printable width and height of a sheet in millimetres (portrait).
void PdfPrintableAreaMm(const QPageSize& paper, double& widthMm, double& heightMm);

struct TPdfPrintJob {
    std::string fileName;
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm);
    std::string title;  // the document's title
    // Called after each page with the page number and the count; printing
    // stops (and writes nothing) when it returns false.
    std::function<bool(int page, int count)> progress;
};

// Draws every page of the layout (its page count already worked out) into
// job.fileName. The file appears only when all pages were written: the pages
// go to a temporary file beside it that is renamed at the end. False with a
// message for the user when the file cannot be written or printing was
// aborted.
bool PrintLayoutToPdf(TPrintLayout& layout, const TPrintLayout::TPlanDrawer& drawPlan,
                      const TPdfPrintJob& job, std::string& error);
