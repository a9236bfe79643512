#pragma once

#include <QPoint>
#include <QWidget>

#include "UPlanEditor.h"

class QLabel;
class QTimer;

// The quick pick strip below the plan view: one 50 pixel cell per piece of
// the active modules, the current piece on red. A press makes the cell's
// piece current; moving 5 pixels with the button held drags it onto the
// view. Hovering shows the piece's hint below the cell for 10 seconds.
class TQuickPickStrip : public QWidget {
    Q_OBJECT

  public:
    TQuickPickStrip(TPlanEditor& aLogic, QWidget* parent);
    ~TQuickPickStrip() override;

    int VisibleCells() const;
    void HideHint();
    // The hint window (for the window's tests and translation).
    QLabel* HintWindow() const { return hint; }

    static constexpr int kDragStartDistance = 5;
    static constexpr int kHintMaxWidth = 300;
    static constexpr int kHintMilliseconds = 10000;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int CellAt(int x) const;
    void ShowHint(int cell);
    void StartDrag();

    TPlanEditor& logic;
    QLabel* hint = nullptr;
    QTimer* hintTimer = nullptr;
    int hintCell = -1;
    QPoint pressPos;
    bool pressed = false;
};
