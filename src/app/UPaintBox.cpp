/*
 * Hands the widget's paint and mouse events to the owner's callbacks. An empty callback makes its
 * event do nothing, except painting: that still fills the whole area with the palette's window
 * colour first.
 */
#include "UPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TPaintBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (onPaint) {
        onPaint(painter);
    }
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) {
        onMousePress(event);
    }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) {
        onMouseMove(event);
    }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseRelease) {
        onMouseRelease(event);
    }
}
