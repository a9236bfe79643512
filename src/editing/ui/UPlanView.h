#pragma once

#include <QWidget>
#include <functional>

#include "UPlanEditor.h"

// The 2D view of a plan window. It shows the plan editor's 15-bit raster as
// it is (a QImage over the raster's own rows, no copy), paints the overlays
// through the canvas on top, and hands every pointer, wheel, key, size and
// drop event to the plan editor in view pixels.
class TPlanView : public QWidget {
    Q_OBJECT

  public:
    TPlanView(TPlanEditor& aLogic, QWidget* parent);

    // Shift, Ctrl, Alt and the buttons of a Qt event in the plan editor's terms.
    static TPlanShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    // The plan editor's code of a Qt key; 0 for keys it does not know.
    static int PlanKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

    // Called when the pointer enters the view (the quick pick hint closes).
    std::function<void()> onPointerEntered;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    TPlanEditor& logic;
};
