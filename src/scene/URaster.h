#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UObject.h"
#include "UVectors.h"

// The 15-bit raster every view draws into: plan views, the overview, 3D and cab
// views, previews and textures.
//
// Usage:
//   TImage image(BGR555, 1920, 1080);
//   TGraphics& g = *image.graphics;
//   g.Clear(-1);                             // white
//   g.Line(10.5, 20, 300, 40.25, 0x0000FF);  // anti-aliased, blue
//   g.Triangle(a, b, c, 0x808080);           // flat fill, TVector2d corners
//   g.Keep();  /* draw moving things */  g.Restore();
//   SaveImageToBMP(image, "plan.bmp", 16);
//
// Coordinates: x grows to the right, y grows upwards, (0, 0) is the bottom-left
// pixel. Line, Triangle, SetPixel and SetPixelAlpha clip to the raster, so any
// coordinates are safe (NaN and infinities draw nothing).
//
// Memory layout. A pixel is a 16-bit word in host order (little-endian on every
// supported machine): bits 10-14 red, 5-9 green, 0-4 blue; bit 15 is unused
// and 0 in everything drawn.
// Every row takes scanWidth bytes (2 x width rounded up to a multiple of 4, as
// in a bitmap file). Rows are kept top-down in memory: the first row of
// `buffer` is the TOP row of the picture, i.e. drawing row y lies at memory row
// height - 1 - y (use PixelRow(y), never buffer + y * scanWidth). That way a
// window shows the raster without copying a single pixel:
//   QImage view(image.Bits(), image.width, image.height, image.scanWidth,
//               QImage::Format_RGB555);
// The QImage only refers to the buffer: rebuild it after every SetSize, which
// moves the buffer. The bitmap writer reverses the rows itself, since bitmap
// files want the bottom row first.

enum TFormat : int { BGR555, RGB888 };

enum class TRowOrder { TopRowFirst, BottomRowFirst };

// Larger sizes are limited to this many pixels per side (the buffer of a
// 16384 x 16384 raster is already 512 MB).
inline constexpr int kMaxRasterSide = 16384;
// The triangle fill keeps one edge-table entry per row; rows from here on are
// never filled.
inline constexpr int kTriangleRows = 2048;

// Converts a scene colour 0x00RRGGBB into a pixel by keeping the top 5 bits of
// every channel. The top byte is ignored, so -1 gives white (0x7FFF) and
// 0xFF000000 black.
constexpr std::uint16_t ColorToBGR555(int color) {
    const auto c = static_cast<std::uint32_t>(color);
    return static_cast<std::uint16_t>(((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
}

// The drawing target of a raster. Colours are scene colours (0x00RRGGBB).
class TGraphics : public TObject {
  public:
    // buffer: the top row of the picture; height rows of scanWidth bytes follow.
    virtual void SetBuffer(int width, int height, int scanWidth, std::uint16_t* buffer) = 0;
    virtual void SetPixel(int x, int y, int color) = 0;
    // Mixes the colour into the pixel with weight alpha (0: unchanged, 1: the colour).
    virtual void SetPixelAlpha(int x, int y, double alpha, int color) = 0;
    // Anti-aliased line; both end pixels are drawn, weighted by how far the
    // end point reaches into them.
    virtual void Line(double x0, double y0, double x1, double y1, int color) = 0;
    // Flat fill. Rows from floor(lowest y + 0.5) to floor(highest y + 0.5) - 1,
    // none from kTriangleRows on; in each row the columns from ceil(left
    // crossing) to floor(right crossing).
    virtual void Triangle(const TVector2d& a, const TVector2d& b, const TVector2d& c, int color) = 0;
    // Every pixel, row padding included.
    virtual void Clear(int color) = 0;
    // Keep copies the picture aside; Restore brings the copy back (used to draw
    // only the moving objects over a kept background).
    virtual void Keep() = 0;
    virtual void Restore() = 0;
    // Limits every drawing operation to the columns left..right-1 and the
    // rows bottom..top-1 (cut to the raster) until ResetClip, so that a part
    // of a picture can be drawn anew: the pixels inside come out exactly as
    // a drawing of the whole raster makes them.
    virtual void SetClip(int left, int bottom, int right, int top) = 0;
    virtual void ResetClip() = 0;
    // Fills the clip rectangle (without one, the whole raster).
    virtual void FillClip(int color) = 0;
};

class TBGR555Graphics : public TGraphics {
  public:
    TBGR555Graphics();
    ~TBGR555Graphics() override;
    TBGR555Graphics(const TBGR555Graphics&) = delete;
    TBGR555Graphics& operator=(const TBGR555Graphics&) = delete;

    // Invalid arguments (sizes below 1, rows shorter than the width, no buffer)
    // make an empty target that draws nothing. Drops the kept picture.
    void SetBuffer(int width, int height, int scanWidth, std::uint16_t* buffer) override;
    // Pixels outside the raster are ignored.
    void SetPixel(int x, int y, int color) override;
    void SetPixelAlpha(int x, int y, double alpha, int color) override;
    void Line(double x0, double y0, double x1, double y1, int color) override;
    void Triangle(const TVector2d& a, const TVector2d& b, const TVector2d& c, int color) override;
    void Clear(int color) override;
    void Keep() override;
    // Does nothing unless Keep ran since the last SetBuffer.
    void Restore() override;
    void SetClip(int left, int bottom, int right, int top) override;
    void ResetClip() override;
    void FillClip(int color) override;

  private:
    struct TChannels {
        int r = 0;
        int g = 0;
        int b = 0;
        // The same as doubles, for the lines' blend.
        double rd = 0;
        double gd = 0;
        double bd = 0;
    };
    // One row of the triangle's edge table.
    struct TEdgeRow {
        int count = 0;
        int left = 0;
        int right = 0;
    };

    static TChannels ChannelsOf(int color);
    std::uint16_t* Row(int y) const;
    std::size_t PixelWords() const;
    template <bool alongY>
    void WuLine(double s0, double t0, double s1, double t1, const TChannels& colour);
    template <bool alongY>
    bool WellInside(double s0, double t0, double s1, double t1) const;
    template <bool alongY>
    void PlotInside(double firstS, double firstT, double firstWeight, double lastS, double lastT,
                    double lastWeight, double gradient, const TChannels& colour);
    template <bool alongY>
    void PlotEnd(double s, double t, double weight, const TChannels& colour);
    template <bool alongY>
    void PlotInterior(double firstS, double firstT, double lastS, double gradient, const TChannels& colour);
    template <bool alongY>
    void BlendAt(int s, int t, double alpha, const TChannels& colour);
    template <bool alongY>
    void BlendPair(int s, int t, double alpha0, double alpha1, const TChannels& colour);
    void EnterEdge(const TVector2d& p, const TVector2d& q, int rowLimit);
    void AddCrossing(TEdgeRow& row, double x) const;
    void FillRows(int firstRow, int endRow, std::uint16_t pixel);
    // Inside the clip rectangle (s, t as for BlendAt).
    template <bool alongY>
    bool InClip(int s, int t) const;
    // BlendPair and BlendAt for the checked paths of a line: with a clip
    // rectangle only the pixels inside it are blended.
    template <bool alongY>
    void ClippedPair(int s, int t, double alpha0, double alpha1, const TChannels& colour);
    template <bool alongY>
    void ClippedAt(int s, int t, double alpha, const TChannels& colour);

    std::uint16_t* FPointerToBitmap = nullptr;
    std::unique_ptr<std::uint16_t[]> backup;
    int FScanWidth = 0;
    int FHeight = 0;
    int FWidth = 0;
    // Allocated once, so that no triangle allocates.
    std::vector<TEdgeRow> edgeTable;
    // The clip rectangle, half open; the whole raster when clipped is false.
    bool clipped = false;
    int clipLeft = 0;
    int clipBottom = 0;
    int clipRight = 0;
    int clipTop = 0;
};

// A raster image. The fields are for reading; change the size with SetSize.
class TImage : public TObject {
  public:
    // Sizes below 1 give an empty image (0 x 0) that draws nothing.
    TImage(TFormat f, int aWidth, int aHeight);
    ~TImage() override;
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // Replaces the buffer (contents black) and hands it to graphics. Sides above
    // kMaxRasterSide are limited to it and logged.
    void SetSize(int w, int h);

    // The pixel memory for a platform image; see the memory layout above.
    std::uint8_t* Bits() { return reinterpret_cast<std::uint8_t*>(buffer.get()); }
    const std::uint8_t* Bits() const { return reinterpret_cast<const std::uint8_t*>(buffer.get()); }
    static constexpr TRowOrder rowOrder = TRowOrder::TopRowFirst;

    // The width pixels of drawing row y (0 = bottom) of a BGR555 image;
    // 0 <= y < height.
    std::uint16_t* PixelRow(int y) { return buffer.get() + RowOffset(y); }
    const std::uint16_t* PixelRow(int y) const { return buffer.get() + RowOffset(y); }
    // The pixel at (x, y), or 0 outside the image.
    std::uint16_t GetPixel(int x, int y) const;

    // Pixel memory: scanWidth x height bytes of rows, followed by as many bytes
    // of slack that nothing draws into.
    std::unique_ptr<std::uint16_t[]> buffer;
    TFormat format;
    // Null for RGB888, which nothing draws on.
    std::unique_ptr<TGraphics> graphics;
    int width = 0;
    int height = 0;
    int scanWidth = 0;

  private:
    std::size_t RowOffset(int y) const {
        return static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(scanWidth / 2);
    }
};

// The bytes of a Windows bitmap file of a BGR555 image (rows bottom first, as
// the format wants). bits 4 and 8 use fixed palettes (the 16 standard colours,
// a 6 x 6 x 6 colour cube), 24 and 32 true colour; any other value writes the
// raster's own 16-bit 5-5-5 pixels. Empty for an empty or RGB888 image.
std::string ImageToBMPBytes(const TImage& image, int bits);
// Writes ImageToBMPBytes to fileName; false (and a log line) when there is
// nothing to write or the file cannot be written (reason, when given, then
// receives why).
bool SaveImageToBMP(const TImage& image, const std::string& fileName, int bits,
                    std::string* reason = nullptr);
