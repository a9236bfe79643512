#include "UTimerSpeedButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    FRepeatTimer = new QTimer(this);
    FRepeatTimer->setObjectName(QStringLiteral("FRepeatTimer"));
    // Coarse timers may fire 5 % early or late; a held zoom button should
    // repeat evenly.
    FRepeatTimer->setTimerType(Qt::PreciseTimer);
    connect(FRepeatTimer, &QTimer::timeout, this, &TTimerSpeedButton::TimerExpired);
}

void TTimerSpeedButton::SetTimeBtnState(TTimeBtnState state) {
    FTimeBtnState = state;
    if (!FTimeBtnState.testFlag(tbAllowTimer)) {
        StopRepeat();
    }
    update();
}

QRect TTimerSpeedButton::FocusRectangle() const {
    QRect focus = rect().adjusted(3, 3, -3, -3);
    if (isDown()) {
        focus.translate(1, 1);
    }
    return focus;
}

void TTimerSpeedButton::TimerExpired() {
    // Setting the interval restarts the timer; do it once, so the repeats
    // do not drift by the time each click takes.
    if (FRepeatTimer->interval() != kRepeatMs) {
        FRepeatTimer->setInterval(kRepeatMs);
    }
    // The button may have lost the mouse meanwhile (dragged off, disabled,
    // hidden); then there is nothing to repeat.
    if (!isDown() || !isEnabled()) {
        StopRepeat();
        return;
    }
    try {
        emit clicked(isChecked());
    } catch (...) {
        StopRepeat();
        throw;
    }
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    if (FTimeBtnState.testFlag(tbAllowTimer) && event->button() == Qt::LeftButton && isDown()) {
        FRepeatTimer->start(kFirstRepeatMs);
    }
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    StopRepeat();
    QToolButton::mouseReleaseEvent(event);
}

void TTimerSpeedButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!FTimeBtnState.testFlag(tbFocusRect)) {
        return;
    }
    // A dotted frame as the classic focus rectangle, not the style's focus
    // primitive: styles fill it or draw it only for keyboard focus, and this
    // frame is part of the button's look.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText), 0, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(FocusRectangle().adjusted(0, 0, -1, -1));
}

void TTimerSpeedButton::hideEvent(QHideEvent* event) {
    StopRepeat();
    QToolButton::hideEvent(event);
}

void TTimerSpeedButton::StopRepeat() {
    FRepeatTimer->stop();
}
