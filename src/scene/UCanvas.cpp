/*
 * Stores the pen, brush and font the canvas draws with, calling the matching *Changed hook after
 * each store. MoveTo and LineTo track the pen position, and LineTo hands each segment to DrawLine.
 */
#include "UCanvas.h"

#include <algorithm>

void TCanvas::SetPenColor(int color) {
    pen.color = color;
    PenChanged();
}

// SetPenWidth(0) or a negative width stores 1.
void TCanvas::SetPenWidth(int width) {
    pen.width = std::max(width, 1);
    PenChanged();
}

void TCanvas::SetPenStyle(TPenStyle style) {
    pen.style = style;
    PenChanged();
}

void TCanvas::SetBrushColor(int color) {
    brush.color = color;
    BrushChanged();
}

void TCanvas::SetBrushStyle(TBrushStyle style) {
    brush.style = style;
    BrushChanged();
}

void TCanvas::SetFont(const TCanvasFont& f) {
    font = f;
    FontChanged();
}

void TCanvas::SetFontColor(int color) {
    font.color = color;
    FontChanged();
}

void TCanvas::MoveTo(int x, int y) {
    penPos = {x, y};
}

// The pen position is updated before DrawLine runs, so a PenPos() call inside DrawLine already
// returns (x, y).
void TCanvas::LineTo(int x, int y) {
    const TScreenPoint from = penPos;
    penPos = {x, y};
    DrawLine(from, penPos);
}
