#pragma once

#include <QColor>
#include <QFont>

#include "UCanvas.h"

class QPainter;

// The scene's 2D canvas on a QPainter: the plan view's overlays, previews,
// the overview and printing all draw through it. The painter stays the
// caller's; the canvas only sets its pen, brush and font when the canvas
// state changes, so a scene of thousands of lines does not rebuild a pen per
// line.
class TQtCanvas : public TCanvas {
  public:
    explicit TQtCanvas(QPainter& aPainter);

    void Polygon(std::span<const TScreenPoint> points) override;
    void Polyline(std::span<const TScreenPoint> points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, std::string_view text) override;
    TCanvasSize TextExtent(std::string_view text) override;
    void DrawRaster(int x, int y, const TImage& image) override;

    // A scene colour 0x00RRGGBB as a Qt colour (Qt keeps red in the same
    // byte, so nothing is swapped; the top byte is ignored).
    static QColor ToQColor(int color);
    // The canvas font as a Qt font: "Arial" maps to the metric-compatible
    // Liberation Sans; the height is the character cell height in pixels.
    static QFont ToQFont(const TCanvasFont& f);

  protected:
    void DrawLine(TScreenPoint from, TScreenPoint to) override;
    void PenChanged() override;
    void BrushChanged() override;

  private:
    QPainter& painter;
};
