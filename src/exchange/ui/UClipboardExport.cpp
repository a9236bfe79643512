/*
 * Copies a plan selection to the clipboard in several formats at once: metafile bytes under two
 * EMF MIME types, SVG, and a bitmap that TQtCanvas renders. SelectionMimeData builds the data from
 * a print scene of the selection and gives null for no plan, an empty selection or an empty
 * bounding box. SelectionToClipboard hands the result to the clipboard, which then owns it.
 */
#include "UClipboardExport.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "UPlanExport.h"
#include "UQtCanvas.h"

namespace {

// The bitmap's longer side in pixels, as the metafile's in units.
constexpr int kPictureLongerSide = 1000;
// The drawing fills 98 percent of the bitmap, leaving a thin white border.
constexpr double kFitShare = 0.98;

QImage SelectionPicture(TDefaultWorld& world, const std::vector<TPlanText>& texts) {
    const TAABB box = world.GetAABB();
    // Each extent is floored at 1 so that a flat selection does not divide by zero. Example:
    // extents of 2000 by 500 give a 1000 by 250 bitmap and a scale of 0.98 × 0.5 = 0.49.
    const double ex = std::max(box.b.x - box.a.x, 1.0);
    const double ez = std::max(box.b.z - box.a.z, 1.0);
    const double longer = std::max(ex, ez);
    const int width = std::max(1, static_cast<int>(std::lround(ex * kPictureLongerSide / longer)));
    const int height = std::max(1, static_cast<int>(std::lround(ez * kPictureLongerSide / longer)));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TQtCanvas canvas(painter);
    TPlanPageView view;
    view.pageWidth = width;
    view.pageHeight = height;
    view.xf = view.yf = kFitShare * std::min(width / ex, height / ez);
    // The offsets move the centre of the bounding box onto the view's origin.
    view.offsetX = -(box.a.x + box.b.x) / 2;
    view.offsetZ = -(box.a.z + box.b.z) / 2;
    TPlanPrintSource(world, texts, TPlanPrintStyle{}).DrawPage(canvas, view);
    return image;
}

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QMimeData* SelectionMimeData(TElement* plan, const std::vector<TElement*>& selection,
                             const std::string& planName) {
    if (plan == nullptr || selection.empty()) {
        return nullptr;
    }
    const std::unique_ptr<TPlanPrintScene> scene = BuildPrintScene(plan, &selection);
    // A selection with nothing drawable yields null, so nothing is copied.
    if (scene->world.GetAABB().empty) {
        return nullptr;
    }
    TExportOptions options;
    options.selectionOnly = true;
    options.planName = planName;
    // Allocated with new because ownership passes to the caller, here the clipboard.
    auto* data = new QMimeData;
    const QByteArray emf = Bytes(ExportBytes(scene->world, scene->texts, TExportKind::Metafile, options));
    data->setData(QStringLiteral("image/emf"), emf);
    data->setData(QStringLiteral("image/x-emf"), emf);
    data->setData(QStringLiteral("image/svg+xml"),
                  Bytes(ExportBytes(scene->world, scene->texts, TExportKind::Svg, options)));
    data->setImageData(SelectionPicture(scene->world, scene->texts));
    return data;
}

bool SelectionToClipboard(TElement* plan, const std::vector<TElement*>& selection,
                          const std::string& planName) {
    QMimeData* data = SelectionMimeData(plan, selection, planName);
    if (data == nullptr) {
        return false;
    }
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}
