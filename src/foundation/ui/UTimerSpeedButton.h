#pragma once

#include <QToolButton>

class QTimer;

// A flat tool button that repeats its click while it is held (the zoom
// buttons, the quick pick arrows). With tbAllowTimer, pressing starts the
// repeat timer at 400 ms; every tick sets it to 100 ms and, while the button
// is still down, emits clicked() once more. Releasing stops it; the release
// itself clicks as with any button, so a short press gives exactly one click.
// With tbFocusRect a focus rectangle is drawn 3 px inside the border, shifted
// by 1 px while the button is down.
class TTimerSpeedButton : public QToolButton {
    Q_OBJECT

  public:
    enum TTimeBtnStateItem { tbFocusRect = 0x1, tbAllowTimer = 0x2 };
    Q_DECLARE_FLAGS(TTimeBtnState, TTimeBtnStateItem)

    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    explicit TTimerSpeedButton(QWidget* parent = nullptr);

    TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState state);

    const QTimer* RepeatTimer() const { return FRepeatTimer; }
    // Where the focus rectangle goes in the current state.
    QRect FocusRectangle() const;

    // One tick of the repeat timer. A click handler that throws stops the
    // timer and the exception travels on to the caller (from the timer: to
    // the application's event handler, which reports it).
    void TimerExpired();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void StopRepeat();

    TTimeBtnState FTimeBtnState;
    QTimer* FRepeatTimer = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TTimerSpeedButton::TTimeBtnState)
