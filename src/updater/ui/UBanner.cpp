/*
 * Draws a scrolling status line: a download arrow followed by the text, both placed at the x
 * position held in offset. While the banner runs, a timer lowers offset step by step. SetRunning
 * starts the scrolling from the right edge and, when it stops, parks the content at the left edge.
 */
#include "UBanner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kHeight = 25;
constexpr int kStepPixels = 2;
constexpr int kStepMs = 55;
constexpr int kPictureSize = 17;
constexpr int kGap = 8;

QFont BannerFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

}  // namespace

TBanner::TBanner(QWidget* parent) : QWidget(parent), timer(new QTimer(this)) {
    setFixedHeight(kHeight);
    timer->setInterval(kStepMs);
    connect(timer, &QTimer::timeout, this, &TBanner::Step);
}

QSize TBanner::sizeHint() const {
    return {400, kHeight};
}

void TBanner::SetText(const QString& newText) {
    text = newText;
    update();
}

void TBanner::SetRunning(bool running) {
    if (running && !timer->isActive()) {
        // Only a start from the stopped state resets the position, so repeated calls while running
        // do not make the text jump.
        offset = width();
        timer->start();
    } else if (!running) {
        timer->stop();
        offset = 0;
    }
    update();
}

bool TBanner::Running() const {
    return timer->isActive();
}

int TBanner::ContentWidth() const {
    return kPictureSize + kGap + QFontMetrics(BannerFont()).horizontalAdvance(text);
}

void TBanner::Step() {
    offset -= kStepPixels;
    // Wraps once the whole content has left on the left. With width 400 and content 225 pixels
    // wide, offset falls from 400 to -226 in 313 steps, about 17 seconds.
    if (offset < -ContentWidth()) {
        offset = width();
    }
    update();
}

void TBanner::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture: a downward arrow into a tray, the sign of a download.
    const int top = (kHeight - kPictureSize) / 2;
    const QRectF box(offset, top, kPictureSize, kPictureSize);
    painter.setPen(QPen(QColor(0x20, 0x60, 0xA0), 2));
    painter.drawLine(QPointF(box.center().x(), box.top() + 1), QPointF(box.center().x(), box.bottom() - 5));
    painter.drawLine(QPointF(box.center().x() - 4, box.bottom() - 9),
                     QPointF(box.center().x(), box.bottom() - 5));
    painter.drawLine(QPointF(box.center().x() + 4, box.bottom() - 9),
                     QPointF(box.center().x(), box.bottom() - 5));
    painter.drawLine(QPointF(box.left() + 1, box.bottom() - 1), QPointF(box.right() - 1, box.bottom() - 1));
    painter.setFont(BannerFont());
    painter.setPen(palette().text().color());
    painter.drawText(QRect(offset + kPictureSize + kGap, 0, width() + ContentWidth(), kHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
}
