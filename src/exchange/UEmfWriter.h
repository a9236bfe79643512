#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "UCanvas.h"

// The scene's 2D canvas as an enhanced metafile (EMF): every drawing call
// becomes the record a Windows device context would have recorded, so that
// drawing programs and office suites open the plan as vector graphics.
//
// Canvas pixels are metafile logical units (the default text mapping mode);
// the reference device has ten units per millimetre, so a drawing of
// 1000 units is 100 mm wide when placed. Texts are measured by an estimate
// (half the font height per character): there is no font engine here, and
// the reader lays the text out with its own fonts anyway.
class TEmfCanvas : public TCanvas {
  public:
    // Record types written (the numbers of the metafile format).
    enum : std::uint32_t {
        kEmrHeader = 1,
        kEmrPolyline = 4,
        kEmrPolygon = 3,
        kEmrEof = 14,
        kEmrSetBkMode = 18,
        kEmrSetTextAlign = 22,
        kEmrSetTextColor = 24,
        kEmrMoveToEx = 27,
        kEmrSelectObject = 37,
        kEmrCreatePen = 38,
        kEmrCreateBrushIndirect = 39,
        kEmrDeleteObject = 40,
        kEmrEllipse = 42,
        kEmrRectangle = 43,
        kEmrLineTo = 54,
        kEmrStretchDIBits = 81,
        kEmrExtCreateFontIndirectW = 82,
        kEmrExtTextOutW = 84,
    };
    static constexpr int kUnitsPerMm = 10;

    // A metafile of width x height units; description names the program
    // and the picture (written as "program\0picture\0\0").
    TEmfCanvas(int width, int height, std::string_view program, std::string_view picture);

    void Polygon(std::span<const TScreenPoint> points) override;
    void Polyline(std::span<const TScreenPoint> points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, std::string_view text) override;
    TCanvasSize TextExtent(std::string_view text) override;
    void DrawRaster(int x, int y, const TImage& image) override;

    // The complete file: the header with the final size and record count,
    // the records and the end record. Call once, after drawing.
    std::string Finish();
    int RecordCount() const { return records; }

  protected:
    void DrawLine(TScreenPoint from, TScreenPoint to) override;
    void PenChanged() override;
    void BrushChanged() override;
    void FontChanged() override;

  private:
    void BeginRecord(std::uint32_t type, std::uint32_t size);
    void Put32(std::uint32_t v);
    void PutInt(int v) { Put32(static_cast<std::uint32_t>(v)); }
    void PutRect(int left, int top, int right, int bottom);
    void PutPoints(std::uint32_t type, std::span<const TScreenPoint> points);
    void Replace(std::uint32_t handle, std::uint32_t stock);
    void SelectFontNow();

    int width;
    int height;
    std::u16string description;
    std::string body;  // the records after the header
    int records = 0;
    bool penCreated = false;
    bool brushCreated = false;
    bool fontCreated = false;
};

// A scene colour 0x00RRGGBB as a metafile colour 0x00BBGGRR.
std::uint32_t EmfColor(int color);
