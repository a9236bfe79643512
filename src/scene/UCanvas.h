#pragma once

#include <span>
#include <string>
#include <string_view>

#include "UIntermediate.h"

// The 2D vector canvas the plan is printed, exported and shown on. The scene
// only ever talks to this interface; the window layer implements it over its
// painter, the metafile writer over EMF records, and the tests record the
// calls.
//
// Coordinates are integer pixels with (0, 0) at the top left and y growing
// downwards, as on every window and printer page. Colours are scene colours
// 0x00RRGGBB (blue in the lowest byte, the top byte ignored); an
// implementation that wants another byte order swaps them itself, so no
// caller ever has to know the platform's order.
//
// The canvas keeps the current pen, brush, font and pen position the way a
// device context does: drawing operations use whatever was set last.
// Implementations read the state through Pen(), Brush() and Font() when they
// draw, and may react to a change in the *Changed hooks (to update a painter
// once instead of on every primitive).

class TImage;

// Positions further than this from the canvas origin are not drawn by the
// scene: no page is that large, and platform painters compute in fixed point
// that would overflow near it.
inline constexpr int kCanvasCoordinateLimit = 1 << 24;

enum class TPenStyle { Solid, Dash, Dot, DashDot, Clear };
enum class TBrushStyle { Solid, Clear };

struct TCanvasPen {
    int color = 0;  // black
    int width = 1;  // pixels; below 1 counts as 1
    TPenStyle style = TPenStyle::Solid;
};

struct TCanvasBrush {
    int color = 0xFFFFFF;  // white
    TBrushStyle style = TBrushStyle::Solid;
};

struct TCanvasFont {
    std::string name = "Arial";
    int height = 12;  // character cell height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int color = 0;
    double angle = 0;  // degrees, counter-clockwise around the text's start point
};

struct TCanvasSize {
    int cx = 0;
    int cy = 0;
};

class TCanvas : public TObject {
  public:
    const TCanvasPen& Pen() const { return pen; }
    const TCanvasBrush& Brush() const { return brush; }
    const TCanvasFont& Font() const { return font; }
    TScreenPoint PenPos() const { return penPos; }

    void SetPenColor(int color);
    void SetPenWidth(int width);
    void SetPenStyle(TPenStyle style);
    void SetBrushColor(int color);
    void SetBrushStyle(TBrushStyle style);
    void SetFont(const TCanvasFont& f);
    void SetFontColor(int color);

    // Moves the pen without drawing.
    void MoveTo(int x, int y);
    // A line with the pen from the pen position to (x, y), which becomes the
    // new pen position. The end pixel itself is not drawn.
    void LineTo(int x, int y);

    // A closed polygon: filled with the brush and outlined with the pen.
    virtual void Polygon(std::span<const TScreenPoint> points) = 0;
    // Connected lines with the pen; nothing is closed or filled.
    virtual void Polyline(std::span<const TScreenPoint> points) = 0;
    // The rectangle from (x1, y1) to (x2, y2), the right and bottom edges
    // excluded: filled with the brush, outlined with the pen.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // The ellipse inside that rectangle, filled and outlined likewise.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Text in the current font with its top left corner at (x, y) (rotated
    // around that corner by the font's angle). The background is filled with
    // the brush unless the brush is clear.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // Width and height the text takes in the current font, unrotated.
    virtual TCanvasSize TextExtent(std::string_view text) = 0;
    // Copies a raster onto the canvas with its top left pixel at (x, y).
    virtual void DrawRaster(int x, int y, const TImage& image) = 0;

  protected:
    // The line of LineTo; the pen position has already been read.
    virtual void DrawLine(TScreenPoint from, TScreenPoint to) = 0;
    virtual void PenChanged() {}
    virtual void BrushChanged() {}
    virtual void FontChanged() {}

  private:
    TCanvasPen pen;
    TCanvasBrush brush;
    TCanvasFont font;
    TScreenPoint penPos;
};
