#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

#include "UPreviewHelper.h"

class QCheckBox;
class QTimer;
class TTimerSpeedButton;

// The paint area of a preview: shows the preview's raster and hands the
// mouse to it.
class TPreviewPaintBox : public QWidget {
    Q_OBJECT

  public:
    TPreviewPaintBox(TPreviewHelper& helper, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TPreviewHelper& ph;
};

// The orbiting 3D preview every dialog uses that shows one element or a few:
// the picture (drag with the left button to orbit and raise the eye, with
// both buttons to come nearer), "Auto - Rotation" turning it by 5° every
// 55 ms, and two repeating buttons that move the camera away and nearer.
// Callers hand it the elements (PreviewOf in the element library) and may
// reach the controller for anything else.
class T3dPreviewPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRotateMs = 55;

    explicit T3dPreviewPanel(QWidget* parent = nullptr);
    ~T3dPreviewPanel() override;

    // Shows the list and aims the camera at it from a distance that takes
    // it all in.
    void ShowElements(const std::vector<TPreviewFiller>& list);
    void Clear();
    void ResetCamera();
    void SetAutoRotation(bool on);
    bool AutoRotation() const;

    TPreviewHelper& Helper() { return *ph; }

    TPreviewPaintBox* PaintBox = nullptr;
    QCheckBox* AutoRotationCBX = nullptr;
    TTimerSpeedButton* ZoomOutBtn = nullptr;
    TTimerSpeedButton* ZoomInBtn = nullptr;
    QTimer* Timer1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void UpdateTimer();

    std::unique_ptr<TPreviewHelper> ph;
};

// The free-standing preview window "Vorschau", always on top.
class TP3dDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TP3dDlg(QWidget* parent = nullptr);

    T3dPreviewPanel* Preview = nullptr;
};
