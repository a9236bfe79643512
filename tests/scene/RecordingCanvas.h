#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UCanvas.h"
#include "URaster.h"

// A canvas that draws nothing and records every drawing call together with
// the pen, brush and font it was made with, so that tests can check what a
// printer or a window would have been asked to draw.

enum class TCanvasOp { Line, Polygon, Polyline, Rectangle, Ellipse, Text, Raster };

struct TCanvasCall {
    TCanvasOp op = TCanvasOp::Line;
    std::vector<TScreenPoint> points;  // lines: from, to; rectangles and ellipses: two corners
    std::string text;                  // texts only
    TCanvasPen pen;
    TCanvasBrush brush;
    TCanvasFont font;
    const TImage* image = nullptr;  // rasters only
};

class TRecordingCanvas : public TCanvas {
  public:
    void Polygon(std::span<const TScreenPoint> points) override { Record(TCanvasOp::Polygon, points); }
    void Polyline(std::span<const TScreenPoint> points) override { Record(TCanvasOp::Polyline, points); }
    void Rectangle(int x1, int y1, int x2, int y2) override {
        const TScreenPoint corners[2] = {{x1, y1}, {x2, y2}};
        Record(TCanvasOp::Rectangle, corners);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override {
        const TScreenPoint corners[2] = {{x1, y1}, {x2, y2}};
        Record(TCanvasOp::Ellipse, corners);
    }
    void TextOut(int x, int y, std::string_view text) override {
        const TScreenPoint at[1] = {{x, y}};
        Record(TCanvasOp::Text, at).text = std::string(text);
    }
    // A fixed-pitch estimate: half the font height per character.
    TCanvasSize TextExtent(std::string_view text) override {
        return {static_cast<int>(text.size()) * Font().height / 2, Font().height};
    }
    void DrawRaster(int x, int y, const TImage& image) override {
        const TScreenPoint at[1] = {{x, y}};
        Record(TCanvasOp::Raster, at).image = &image;
    }

    // The recorded calls of one kind, in order.
    std::vector<TCanvasCall> Calls(TCanvasOp op) const {
        std::vector<TCanvasCall> result;
        for (const TCanvasCall& c : calls) {
            if (c.op == op) {
                result.push_back(c);
            }
        }
        return result;
    }

    std::vector<TCanvasCall> calls;

  protected:
    void DrawLine(TScreenPoint from, TScreenPoint to) override {
        const TScreenPoint ends[2] = {from, to};
        Record(TCanvasOp::Line, ends);
    }

  private:
    TCanvasCall& Record(TCanvasOp op, std::span<const TScreenPoint> points) {
        calls.push_back({op, {points.begin(), points.end()}, {}, Pen(), Brush(), Font(), nullptr});
        return calls.back();
    }
};
