#pragma once

#include <QWidget>
#include <functional>

class QMouseEvent;
class QPainter;

// A plain owner-drawn area of the main window (overview, piece preview,
// status panel): whoever owns it supplies the drawing and mouse handling.
class TPaintBox : public QWidget {
    Q_OBJECT

  public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter& painter)> onPaint;
    std::function<void(QMouseEvent* event)> onMousePress;
    std::function<void(QMouseEvent* event)> onMouseMove;
    std::function<void(QMouseEvent* event)> onMouseRelease;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
