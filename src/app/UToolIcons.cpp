/*
 * Draws each toolbar and program icon with QPainter into a transparent pixmap. Painted scales a
 * 24-unit grid to the requested pixel size and passes the painter to a drawing function. Small
 * helpers share the grey ink pen, the white sheets and the magnifier. PlannerIcon paints the same
 * picture once for each size in kPlannerIconSizes and collects the pixmaps into one icon.
 */
#include "UToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr int kIconSize = 24;
const QColor kInk(60, 60, 60);

// Paints one picture on a 24 × 24 grid; Qt scales it for other sizes.
QIcon Painted(const std::function<void(QPainter&)>& paint, int size = kIconSize) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: size 48 gives a scale of 2, so a line from (7,3) to (15.5,15) lands at (14,6) to
    // (31,30) in pixels, and pen widths double too.
    painter.scale(size / double(kIconSize), size / double(kIconSize));
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

QPen InkPen(double width = 1.6) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Sheet(QPainter& p, const QRectF& r) {
    p.setPen(InkPen(1.4));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(InkPen(2));
    p.setBrush(Qt::white);
    // The lens is centred at (10,10) with radius 6.5. The handle starts at (15,15), about 7.07
    // from the centre, which is just outside the rim to the lower right.
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(InkPen(1.8));
    // The horizontal bar alone is the minus; plus adds a vertical bar through the same lens
    // centre.
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (plus)
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

}  // namespace

QIcon CutIcon() {
    return Painted([](QPainter& p) {
        p.setPen(InkPen());
        p.drawLine(QPointF(7, 3), QPointF(15.5, 15));
        p.drawLine(QPointF(17, 3), QPointF(8.5, 15));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
        p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
    });
}

QIcon CopyIcon() {
    return Painted([](QPainter& p) {
        Sheet(p, QRectF(3.5, 3.5, 11, 13));
        Sheet(p, QRectF(9.5, 7.5, 11, 13));
    });
}

QIcon PasteIcon() {
    return Painted([](QPainter& p) {
        p.setPen(InkPen(1.4));
        p.setBrush(QColor(205, 170, 110));
        p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(8.5, 2.5, 7, 4));
        Sheet(p, QRectF(7, 9, 10, 10));
    });
}

QIcon DeleteIcon() {
    return Painted([](QPainter& p) {
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon ShowAllIcon() {
    return Painted([](QPainter& p) {
        p.setPen(InkPen(2));
        const double lo = 3.5;
        const double hi = 20.5;
        const double arm = 5;
        // Visits the four corners, and each corner gets two arms of length 5 pointing inward. For
        // example, the corner (20.5,3.5) gets arms to (15.5,3.5) and (20.5,8.5).
        for (double x : {lo, hi}) {
            for (double y : {lo, hi}) {
                const double dx = x == lo ? arm : -arm;
                const double dy = y == lo ? arm : -arm;
                p.drawLine(QPointF(x, y), QPointF(x + dx, y));
                p.drawLine(QPointF(x, y), QPointF(x, y + dy));
            }
        }
        p.setPen(InkPen(1.2));
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
    });
}

QIcon ZoomInIcon() {
    return Painted([](QPainter& p) { Magnifier(p, true); });
}

QIcon ZoomOutIcon() {
    return Painted([](QPainter& p) { Magnifier(p, false); });
}

QIcon PlannerIcon() {
    QIcon icon;
    for (int size : kPlannerIconSizes) {
        const QIcon one = Painted(
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(120, 170, 90));
                p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
                // A quarter circle of track around the lower left corner.
                const QPointF centre(2, 22);
                const double radius = 13;
                p.setPen(QPen(QColor(110, 75, 45), 2.2, Qt::SolidLine, Qt::FlatCap));
                for (int i = 0; i <= 6; ++i) {
                    // Places seven sleepers at the middles of seven equal slices of the quarter
                    // turn: i = 0 gives π/28 and i = 6 gives 13π/28, so none sits on an end.
                    const double a = (i + 0.5) / 7.0 * std::numbers::pi / 2;
                    // The sine is negated because y grows downward, so the sleepers fan up and to
                    // the right from the lower left corner.
                    const QPointF dir(std::cos(a), -std::sin(a));
                    p.drawLine(centre + dir * (radius - 5.5), centre + dir * (radius + 5.5));
                }
                p.setPen(QPen(QColor(70, 70, 80), 1.4));
                p.setBrush(Qt::NoBrush);
                for (double r : {radius - 3.2, radius + 3.2})
                    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, 90 * 16);
            },
            size);
        // Taking the pixmap at its own size keeps the drawing made for that size rather than a
        // scaled one.
        icon.addPixmap(one.pixmap(size, size));
    }
    return icon;
}
