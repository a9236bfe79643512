/*
 * Renders the pages of a TPrintLayout into a PDF, or draws them on any open paged device.
 * DrawLayoutPage scales the layout's tenth-of-a-millimetre coordinates to device dots, clips to
 * the printable area and hands a canvas over the painter to the layout. DrawLayoutPages loops over
 * the pages and reports progress. PrintLayoutToPdf writes into a temporary file beside the target
 * and renames it only after every page was drawn and the file is not empty.
 */
#include "UPdfPrint.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "UQtCanvas.h"

namespace {

namespace fs = std::filesystem;

// Fine enough that a line lands within 0.03 mm of where it belongs.
constexpr int kPdfResolution = 1200;
// Tenths of a millimetre per inch.
constexpr double kTenthsPerInch = 254.0;

// Case folding byte by byte, which is enough for the plain ASCII paper names.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

fs::path TemporaryNameBeside(const fs::path& target) {
    // The temporary name is hidden, in the target's own folder so the final rename stays on one
    // file system, and carries the process id. For example, "/tmp/plan.pdf" becomes
    // "/tmp/.plan.pdf.part-1234".
    return target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(::getpid()));
}

// The error code is only there to swallow a failure.
void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

void DrawLayoutPage(QPagedPaintDevice& device, QPainter& painter, const TPrintLayout& layout, int page,
                    const TPrintLayout::TPlanDrawer& drawPlan) {
    // Device dots per tenth of a millimetre. At 1200 dpi this is 1200 / 254 ≈ 4.72.
    const double scaleX = device.logicalDpiX() / kTenthsPerInch;
    const double scaleY = device.logicalDpiY() / kTenthsPerInch;
    // save/restore around the clip and the scale lets every page start from an unscaled painter.
    painter.save();
    // Tiles must end at the printable area, or the sheets taped together
    // would show the drawing twice in their margins.
    painter.setClipRect(QRectF(0, 0, layout.PixWidth * scaleX, layout.PixHeight * scaleY));
    painter.scale(scaleX, scaleY);
    // The PDF engine takes a pen equal to the painter's first one as
    // unchanged and keeps drawing it one device dot wide: a different pen
    // first makes the canvas's pen reach it with the page's scale.
    painter.setPen(Qt::NoPen);
    TQtCanvas canvas(painter);
    layout.DrawPage(canvas, page, drawPlan);
    painter.restore();
}

bool DrawLayoutPages(QPagedPaintDevice& device, QPainter& painter, TPrintLayout& layout,
                     const TPrintLayout::TPlanDrawer& drawPlan,
                     const std::function<bool(int, int)>& progress) {
    const int count = layout.PageCount();
    // Pages are numbered from 1. A layout of zero pages draws nothing and returns true.
    for (int page = 1; page <= count; ++page) {
        if (page > 1) {
            // The device already holds an open first page, so a new page is started only from the
            // second one on.
            device.newPage();
        }
        DrawLayoutPage(device, painter, layout, page, drawPlan);
        // Progress comes after the page is drawn. A false from it leaves the drawn pages on the
        // device and returns false.
        if (progress && !progress(page, count)) {
            return false;
        }
    }
    return true;
}

bool PaperByName(const std::string& name, QPageSize& paper) {
    const std::string n = Lower(name);
    if (n == "a4") {
        paper = QPageSize(QPageSize::A4);
    } else if (n == "a3") {
        paper = QPageSize(QPageSize::A3);
    } else if (n == "letter") {
        paper = QPageSize(QPageSize::Letter);
    } else {
        return false;
    }
    return true;
}

// For A4 (210 × 297 mm) with the 10 mm margin this gives 190 × 277 mm.
void PdfPrintableAreaMm(const QPageSize& paper, double& widthMm, double& heightMm) {
    const QSizeF size = paper.size(QPageSize::Millimeter);
    widthMm = size.width() - 2 * kPdfMarginMm;
    heightMm = size.height() - 2 * kPdfMarginMm;
}

bool PrintLayoutToPdf(TPrintLayout& layout, const TPrintLayout::TPlanDrawer& drawPlan,
                      const TPdfPrintJob& job, std::string& error) {
    // Checked before any file is created, so a layout with too many pages leaves nothing on disk.
    if (layout.TooManyPages()) {
        error = "too many pages (more than " + std::to_string(TPrintLayout::kMaxPages) +
                "); choose a smaller scale";
        return false;
    }
    const fs::path target(job.fileName);
    const fs::path temporary = TemporaryNameBeside(target);
    bool completed = false;
    {
        // The writer lives only in this block. Its destruction finishes and closes the temporary
        // file before the size check and the rename below.
        QPdfWriter writer(QString::fromStdString(temporary.string()));
        writer.setPageSize(job.paper);
        writer.setPageOrientation(job.orientation);
        writer.setPageMargins(job.marginsMm, QPageLayout::Millimeter);
        writer.setResolution(kPdfResolution);
        writer.setTitle(QString::fromStdString(job.title));
        writer.setCreator(QStringLiteral("LOXEL 4.0"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            // A painter that cannot open the writer may already have left a file, so it is
            // removed.
            RemoveQuietly(temporary);
            error = "cannot write " + job.fileName;
            return false;
        }
        completed = DrawLayoutPages(writer, painter, layout, drawPlan, job.progress);
        painter.end();
    }
    if (!completed) {
        RemoveQuietly(temporary);
        error = "printing aborted";
        return false;
    }
    std::error_code ec;
    // An empty or unreadable temporary file counts as a failed write even when every page was
    // drawn.
    if (fs::file_size(temporary, ec) == 0 || ec) {
        RemoveQuietly(temporary);
        error = "cannot write " + job.fileName;
        return false;
    }
    // The rename replaces an existing file of that name in one step, so readers see either the old
    // PDF or the complete new one.
    fs::rename(temporary, target, ec);
    if (ec) {
        RemoveQuietly(temporary);
        error = "cannot write " + job.fileName + ": " + ec.message();
        return false;
    }
    return true;
}
