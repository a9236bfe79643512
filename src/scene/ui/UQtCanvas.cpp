#include "UQtCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "URaster.h"

namespace {

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
    switch (style) {
        case TPenStyle::Dash:
            return Qt::DashLine;
        case TPenStyle::Dot:
            return Qt::DotLine;
        case TPenStyle::DashDot:
            return Qt::DashDotLine;
        case TPenStyle::Clear:
            return Qt::NoPen;
        case TPenStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

QPolygon ToQPolygon(std::span<const TScreenPoint> points) {
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TScreenPoint& p : points) {
        polygon.append(QPoint(p.x, p.y));
    }
    return polygon;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TQtCanvas::TQtCanvas(QPainter& aPainter) : painter(aPainter) {
    PenChanged();
    BrushChanged();
}

QColor TQtCanvas::ToQColor(int color) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (static_cast<unsigned>(color) & 0xFFFFFFu)));
}

QFont TQtCanvas::ToQFont(const TCanvasFont& f) {
    QFont qfont(f.name == "Arial" || f.name.empty() ? QStringLiteral("Liberation Sans") : ToQString(f.name));
    qfont.setPixelSize(std::max(f.height, 1));
    qfont.setBold(f.bold);
    qfont.setItalic(f.italic);
    qfont.setUnderline(f.underline);
    qfont.setStrikeOut(f.strikeOut);
    return qfont;
}

void TQtCanvas::PenChanged() {
    QPen qpen(ToQColor(Pen().color));
    qpen.setWidth(std::max(Pen().width, 1));
    qpen.setStyle(ToQtPenStyle(Pen().style));
    painter.setPen(qpen);
}

void TQtCanvas::BrushChanged() {
    if (Brush().style == TBrushStyle::Clear) {
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setBrush(ToQColor(Brush().color));
    }
}

void TQtCanvas::Polygon(std::span<const TScreenPoint> points) {
    if (!points.empty()) {
        painter.drawPolygon(ToQPolygon(points));
    }
}

void TQtCanvas::Polyline(std::span<const TScreenPoint> points) {
    if (!points.empty()) {
        painter.drawPolyline(ToQPolygon(points));
    }
}

// The canvas excludes the right and bottom edges; a Qt rectangle of size
// (w - 1, h - 1) with a one pixel pen covers exactly the columns x1..x2-1.
void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    painter.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    painter.drawEllipse(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

// Qt draws both end pixels of a line; the canvas leaves the end pixel out, so
// a polyline made of LineTo calls does not draw its joints twice (which
// matters for dotted and xor-like overlays). The line is shortened by one
// step along its longer axis.
void TQtCanvas::DrawLine(TScreenPoint from, TScreenPoint to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
        return;
    }
    if (steps == 1) {
        painter.drawPoint(from.x, from.y);
        return;
    }
    const double back = 1.0 / steps;
    painter.drawLine(QPointF(from.x, from.y), QPointF(to.x - dx * back, to.y - dy * back));
}

void TQtCanvas::TextOut(int x, int y, std::string_view text) {
    const QString s = ToQString(text);
    const QFont qfont = ToQFont(Font());
    const QFontMetrics metrics(qfont);
    painter.save();
    painter.setFont(qfont);
    painter.translate(x, y);
    if (Font().angle != 0) {
        // The canvas turns counter-clockwise on a screen whose y grows
        // downwards, which is Qt's negative direction.
        painter.rotate(-Font().angle);
    }
    const QRect box(0, 0, metrics.horizontalAdvance(s), metrics.height());
    if (Brush().style != TBrushStyle::Clear) {
        painter.fillRect(box, ToQColor(Brush().color));
    }
    painter.setPen(ToQColor(Font().color));
    painter.drawText(0, metrics.ascent(), s);
    painter.restore();
}

TCanvasSize TQtCanvas::TextExtent(std::string_view text) {
    const QFontMetrics metrics(ToQFont(Font()));
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

// The raster's rows lie top row first in memory, exactly what a QImage over
// the same memory expects, so nothing is copied or flipped.
void TQtCanvas::DrawRaster(int x, int y, const TImage& image) {
    if (image.format != BGR555 || image.width <= 0 || image.height <= 0 || image.Bits() == nullptr) {
        return;
    }
    const QImage view(image.Bits(), image.width, image.height, image.scanWidth, QImage::Format_RGB555);
    painter.drawImage(x, y, view);
}
