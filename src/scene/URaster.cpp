#include "URaster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "UFileWriter.h"
#include "ULoxelLog.h"

namespace {

// Rows start on 4-byte boundaries, as in a bitmap file.
int RowBytes(TFormat format, int width) {
    const int bytesPerPixel = format == BGR555 ? 2 : 3;
    return (width * bytesPerPixel + 3) / 4 * 4;
}

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double Frac(double v) {
    return v - std::floor(v);
}

// One 5-bit channel mixed with an 8-bit one: the mix is computed on the 8-bit
// scale, rounded (ties to even) and reduced to 5 bits again.
inline int BlendChannel(int old5, int new8, double alpha) {
    double value = std::rint((1.0 - alpha) * old5 * 8.0 + alpha * new8);
    // Only an alpha far outside 0..1 leaves this range; clamping here keeps the
    // conversion defined and changes no result (both ends saturate below).
    value = std::clamp(value, -4096.0, 4096.0);
    return std::clamp(static_cast<int>(value) / 8, 0, 255) & 31;
}

// rint(v) as an int for 0 <= v < 2^51. Adding 1.5 * 2^52 rounds v in the
// current rounding mode, exactly as rint does, and leaves the result in the
// low bits of the sum, which saves the conversion's latency on the hot path.
inline int RoundSmall(double v) {
    const double shifted = v + 6755399441055744.0;
    return static_cast<int>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted)));
}

// The blend of BlendChannel for 0 <= alpha <= 1 (all weights of a line),
// where the mix stays within 0..255 and needs no limits. beta8 is
// (1 - alpha) * 8 and new8 the colour's channel, both computed once per pixel
// or line. Gives the same value as BlendChannel, bit for bit: scaling by 8 is
// exact, so (1 - alpha) * old5 * 8 and beta8 * old5 round alike.
inline int BlendChannelInRange(int old5, double new8, double alpha, double beta8) {
    return RoundSmall(beta8 * old5 + alpha * new8) >> 3;
}

// Mixes each 5-bit channel of a pixel with the colour's 8-bit channel.
template <typename TChannelBlend>
inline std::uint16_t MixedPixel(int old, int r, int g, int b, double alpha, TChannelBlend blend) {
    return static_cast<std::uint16_t>((blend((old >> 10) & 31, r, alpha) << 10) |
                                      (blend((old >> 5) & 31, g, alpha) << 5) | blend(old & 31, b, alpha));
}

}  // namespace

// ---------------------------------------------------------------------------
// TBGR555Graphics

TBGR555Graphics::TBGR555Graphics() : edgeTable(kTriangleRows) {}

TBGR555Graphics::~TBGR555Graphics() = default;

void TBGR555Graphics::SetBuffer(int width, int height, int scanWidth, std::uint16_t* buffer) {
    const bool usable =
        width > 0 && height > 0 && buffer != nullptr && scanWidth >= 2 * width && scanWidth % 2 == 0;
    FPointerToBitmap = usable ? buffer : nullptr;
    FScanWidth = usable ? scanWidth : 0;
    FHeight = usable ? height : 0;
    FWidth = usable ? width : 0;
    backup.reset();  // a kept picture of another size is useless
    ResetClip();
}

void TBGR555Graphics::SetClip(int left, int bottom, int right, int top) {
    clipLeft = std::clamp(left, 0, FWidth);
    clipBottom = std::clamp(bottom, 0, FHeight);
    clipRight = std::clamp(right, clipLeft, FWidth);
    clipTop = std::clamp(top, clipBottom, FHeight);
    clipped = true;
}

void TBGR555Graphics::ResetClip() {
    clipped = false;
    clipLeft = 0;
    clipBottom = 0;
    clipRight = FWidth;
    clipTop = FHeight;
}

void TBGR555Graphics::FillClip(int color) {
    if (!clipped) {
        Clear(color);
        return;
    }
    const std::uint16_t pixel = ColorToBGR555(color);
    for (int y = clipBottom; y < clipTop; ++y) {
        std::fill(Row(y) + clipLeft, Row(y) + clipRight, pixel);
    }
}

template <bool alongY>
inline bool TBGR555Graphics::InClip(int s, int t) const {
    const int x = alongY ? t : s;
    const int y = alongY ? s : t;
    return x >= clipLeft && x < clipRight && y >= clipBottom && y < clipTop;
}

template <bool alongY>
inline void TBGR555Graphics::ClippedPair(int s, int t, double alpha0, double alpha1, const TChannels& colour) {
    if (!clipped) {
        BlendPair<alongY>(s, t, alpha0, alpha1, colour);
        return;
    }
    const bool in0 = InClip<alongY>(s, t);
    const bool in1 = InClip<alongY>(s, t + 1);
    // BlendPair gives the values of two BlendAt calls, so splitting it at
    // the clip's edge changes no pixel.
    if (in0 && in1) {
        BlendPair<alongY>(s, t, alpha0, alpha1, colour);
        return;
    }
    if (in0)
        BlendAt<alongY>(s, t, alpha0, colour);
    if (in1)
        BlendAt<alongY>(s, t + 1, alpha1, colour);
}

template <bool alongY>
inline void TBGR555Graphics::ClippedAt(int s, int t, double alpha, const TChannels& colour) {
    if (!clipped || InClip<alongY>(s, t))
        BlendAt<alongY>(s, t, alpha, colour);
}

TBGR555Graphics::TChannels TBGR555Graphics::ChannelsOf(int color) {
    const auto c = static_cast<std::uint32_t>(color);
    const int r = static_cast<int>((c >> 16) & 0xFFu);
    const int g = static_cast<int>((c >> 8) & 0xFFu);
    const int b = static_cast<int>(c & 0xFFu);
    return {r, g, b, static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)};
}

std::uint16_t* TBGR555Graphics::Row(int y) const {
    return FPointerToBitmap +
           static_cast<std::size_t>(FHeight - 1 - y) * static_cast<std::size_t>(FScanWidth / 2);
}

std::size_t TBGR555Graphics::PixelWords() const {
    return static_cast<std::size_t>(FScanWidth / 2) * static_cast<std::size_t>(FHeight);
}

void TBGR555Graphics::SetPixel(int x, int y, int color) {
    if (x < clipLeft || x >= clipRight || y < clipBottom || y >= clipTop)
        return;
    Row(y)[x] = ColorToBGR555(color);
}

void TBGR555Graphics::SetPixelAlpha(int x, int y, double alpha, int color) {
    if (x < clipLeft || x >= clipRight || y < clipBottom || y >= clipTop || !std::isfinite(alpha))
        return;
    const TChannels colour = ChannelsOf(color);
    std::uint16_t& pixel = Row(y)[x];
    pixel = MixedPixel(pixel, colour.r, colour.g, colour.b, alpha, BlendChannel);
}

// The blend of SetPixelAlpha for the weights of a line (0..1). s is the
// stepping coordinate of the line, t the other one; alongY tells which of them
// is x.
template <bool alongY>
inline void TBGR555Graphics::BlendAt(int s, int t, double alpha, const TChannels& colour) {
    std::uint16_t& pixel = alongY ? Row(s)[t] : Row(t)[s];
    const int old = pixel;
    const double beta8 = (1.0 - alpha) * 8.0;
    pixel =
        static_cast<std::uint16_t>((BlendChannelInRange((old >> 10) & 31, colour.rd, alpha, beta8) << 10) |
                                   (BlendChannelInRange((old >> 5) & 31, colour.gd, alpha, beta8) << 5) |
                                   BlendChannelInRange(old & 31, colour.bd, alpha, beta8));
}

namespace {

// Two lanes of doubles, and of 64-bit integers for their bits (a GCC and
// Clang extension): the compiler maps them onto SIMD registers where the
// machine has them, so that the two pixels of a line step blend together.
// Each lane does the same IEEE operations as the scalar code.
typedef double TDoublePair __attribute__((vector_size(16)));
typedef std::int64_t TBitsPair __attribute__((vector_size(16)));

// One channel of two pixels at once, lane by lane the arithmetic of
// BlendChannelInRange.
inline void BlendChannelPair(int shift, int old0, int old1, double new8, TDoublePair alpha, TDoublePair beta8,
                             int& out0, int& out1) {
    const TDoublePair old = {static_cast<double>((old0 >> shift) & 31),
                             static_cast<double>((old1 >> shift) & 31)};
    const TDoublePair shifted = (beta8 * old + alpha * new8) + 6755399441055744.0;
    const TBitsPair bits = std::bit_cast<TBitsPair>(shifted);
    out0 |= (static_cast<int>(static_cast<std::uint32_t>(bits[0])) >> 3) << shift;
    out1 |= (static_cast<int>(static_cast<std::uint32_t>(bits[1])) >> 3) << shift;
}

}  // namespace

// The two pixels of a step, (s, t) with weight alpha0 and (s, t + 1) with
// weight alpha1, both within 0..1; the same values as two BlendAt calls.
template <bool alongY>
inline void TBGR555Graphics::BlendPair(int s, int t, double alpha0, double alpha1, const TChannels& colour) {
    std::uint16_t& pixel0 = alongY ? Row(s)[t] : Row(t)[s];
    std::uint16_t& pixel1 = alongY ? Row(s)[t + 1] : Row(t + 1)[s];
    const int old0 = pixel0;
    const int old1 = pixel1;
    const TDoublePair alpha = {alpha0, alpha1};
    const TDoublePair beta8 = (1.0 - alpha) * 8.0;
    int new0 = 0;
    int new1 = 0;
    BlendChannelPair(10, old0, old1, colour.rd, alpha, beta8, new0, new1);
    BlendChannelPair(5, old0, old1, colour.gd, alpha, beta8, new0, new1);
    BlendChannelPair(0, old0, old1, colour.bd, alpha, beta8, new0, new1);
    pixel0 = static_cast<std::uint16_t>(new0);
    pixel1 = static_cast<std::uint16_t>(new1);
}

// ---------------------------------------------------------------------------
// Lines (Xiaolin Wu), clipped to the raster before the pixels are stepped

void TBGR555Graphics::Line(double x0, double y0, double x1, double y1, int color) {
    if (FWidth <= 0 || !AllFinite({x0, y0, x1, y1}))
        return;
    const bool beside = (x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 > FWidth && x1 > FWidth) ||
                        (y0 > FHeight && y1 > FHeight);
    if (beside)
        return;
    const TChannels colour = ChannelsOf(color);
    if (std::abs(x1 - x0) >= std::abs(y1 - y0)) {
        WuLine<false>(x0, y0, x1, y1, colour);
    } else {
        WuLine<true>(y0, x0, y1, x1, colour);
    }
}

template <bool alongY>
void TBGR555Graphics::WuLine(double s0, double t0, double s1, double t1, const TChannels& colour) {
    if (s1 < s0) {
        std::swap(s0, s1);
        std::swap(t0, t1);
    }
    if (!(s1 - s0 >= 1e-5))
        return;
    const double gradient = (t1 - t0) / (s1 - s0);
    if (!std::isfinite(gradient))
        return;  // extents beyond the range of double

    const double firstS = std::floor(s0 + 0.5);
    const double firstT = t0 + gradient * (firstS - s0);
    const double lastS = std::floor(s1 + 0.5);
    const double lastT = t1 + gradient * (lastS - s1);
    if (WellInside<alongY>(s0, t0, s1, t1)) {
        PlotInside<alongY>(firstS, firstT, 1.0 - Frac(s0 + 0.5), lastS, lastT, Frac(s1 + 0.5), gradient,
                           colour);
        return;
    }
    PlotEnd<alongY>(firstS, firstT, 1.0 - Frac(s0 + 0.5), colour);
    PlotEnd<alongY>(lastS, lastT, Frac(s1 + 0.5), colour);
    PlotInterior<alongY>(firstS, firstT, lastS, gradient, colour);
}

// Whether a line (s0 <= s1) keeps at least a pixel away from the edges of
// the raster, or of the clip rectangle. Then the end points move by at most
// half a pixel along s and t (the gradient is at most 1), every pixel the
// line plots lies inside, and none of the clipping of PlotEnd and
// PlotInterior changes anything.
template <bool alongY>
bool TBGR555Graphics::WellInside(double s0, double t0, double s1, double t1) const {
    const int sLow = alongY ? clipBottom : clipLeft;
    const int tLow = alongY ? clipLeft : clipBottom;
    const int sLimit = alongY ? clipTop : clipRight;
    const int tLimit = alongY ? clipRight : clipTop;
    return s0 >= sLow + 1 && s1 <= sLimit - 2 && std::min(t0, t1) >= tLow + 1 && std::max(t0, t1) <= tLimit - 2;
}

// PlotEnd, PlotEnd and PlotInterior for a line that is WellInside: the same
// pixels with the same weights in the same order, without their checks.
template <bool alongY>
void TBGR555Graphics::PlotInside(double firstS, double firstT, double firstWeight, double lastS, double lastT,
                                 double lastWeight, double gradient, const TChannels& colour) {
    // t stays above 0 here, where truncation is floor.
    const auto plotEnd = [&](double s, double t, double weight) {
        const int ti = static_cast<int>(t);
        const double share = t - ti;
        BlendPair<alongY>(static_cast<int>(s), ti, (1.0 - share) * weight, share * weight, colour);
    };
    plotEnd(firstS, firstT, firstWeight);
    plotEnd(lastS, lastT, lastWeight);
    double t = firstT + gradient * 1.0;
    const int last = static_cast<int>(lastS) - 1;
    for (int s = static_cast<int>(firstS) + 1; s <= last; ++s, t += gradient) {
        const int ti = static_cast<int>(t);
        const double share = t - ti;
        if (share > 0) {
            BlendPair<alongY>(s, ti, 1.0 - share, share, colour);
        } else {
            BlendAt<alongY>(s, ti, 1.0 - share, colour);
        }
    }
}

// The two pixels at an end of the line, each weighted by its share of t and by
// how far the end reaches into its column (weight).
template <bool alongY>
void TBGR555Graphics::PlotEnd(double s, double t, double weight, const TChannels& colour) {
    const int sLimit = alongY ? FHeight : FWidth;
    const int tLimit = alongY ? FWidth : FHeight;
    // floor(t) >= -1 and floor(t) < tLimit say the same as these, for an
    // integral tLimit; within them floor is truncation, one less below zero.
    if (!(s >= 0 && s < sLimit && t >= -1 && t < tLimit))
        return;
    const int si = static_cast<int>(s);
    int ti = static_cast<int>(t);
    ti -= t < ti ? 1 : 0;
    const double share = t - ti;
    if (ti >= 0 && ti + 1 < tLimit) {
        ClippedPair<alongY>(si, ti, (1.0 - share) * weight, share * weight, colour);
        return;
    }
    if (ti >= 0)
        ClippedAt<alongY>(si, ti, (1.0 - share) * weight, colour);
    if (ti + 1 < tLimit)
        ClippedAt<alongY>(si, ti + 1, share * weight, colour);
}

// The columns strictly between the end columns. Only the columns whose pixels
// can lie inside the raster are stepped, so a line of any length costs at most
// one pass over the raster's width or height.
template <bool alongY>
void TBGR555Graphics::PlotInterior(double firstS, double firstT, double lastS, double gradient,
                                   const TChannels& colour) {
    const int sLimit = alongY ? FHeight : FWidth;
    const int tLimit = alongY ? FWidth : FHeight;
    double from = std::max(firstS + 1.0, 0.0);
    double to = std::min(lastS - 1.0, sLimit - 1.0);
    if (gradient != 0) {
        // The pixels of a step touch the raster while -1 <= t < tLimit.
        double enter = firstS + (-1.0 - firstT) / gradient;
        double leave = firstS + (tLimit - firstT) / gradient;
        if (enter > leave)
            std::swap(enter, leave);
        from = std::max(from, std::floor(enter) - 1.0);
        to = std::min(to, std::ceil(leave) + 1.0);
    } else if (!(firstT >= -1.0 && firstT < tLimit)) {
        return;
    }
    if (!(from <= to))
        return;

    double t = firstT + gradient * (from - firstS);
    const int last = static_cast<int>(to);
    for (int s = static_cast<int>(from); s <= last; ++s, t += gradient) {
        if (!(t >= -1.0 && t < tLimit))
            continue;
        // floor(t) by truncation, one less below zero: t lies within -1..tLimit.
        int ti = static_cast<int>(t);
        ti -= t < ti ? 1 : 0;
        const double share = t - ti;
        const bool lower = ti >= 0;
        const bool upper = ti + 1 < tLimit && share > 0;
        if (lower && upper) {
            ClippedPair<alongY>(s, ti, 1.0 - share, share, colour);
            continue;
        }
        if (lower)
            ClippedAt<alongY>(s, ti, 1.0 - share, colour);
        if (upper)
            ClippedAt<alongY>(s, ti + 1, share, colour);
    }
}

// ---------------------------------------------------------------------------
// Triangles: an edge table of left and right crossings per row

void TBGR555Graphics::Triangle(const TVector2d& a, const TVector2d& b, const TVector2d& c, int color) {
    if (FWidth <= 0 || !AllFinite({a.x, a.y, b.x, b.y, c.x, c.y}))
        return;
    const int rowLimit = std::min(FHeight, kTriangleRows);
    const auto clampRow = [rowLimit](double row) {
        return row <= 0 ? 0 : (row >= rowLimit ? rowLimit : static_cast<int>(row));
    };
    const int firstRow = clampRow(std::floor(std::min({a.y, b.y, c.y}) + 0.5));
    const int endRow = clampRow(std::floor(std::max({a.y, b.y, c.y}) + 0.5));
    if (firstRow >= endRow)
        return;

    std::fill(edgeTable.begin() + firstRow, edgeTable.begin() + endRow, TEdgeRow{});
    EnterEdge(a, b, rowLimit);
    EnterEdge(b, c, rowLimit);
    EnterEdge(c, a, rowLimit);
    FillRows(firstRow, endRow, ColorToBGR555(color));
}

// The edge crosses the rows from floor(lower y + 0.5) to floor(upper y + 0.5)
// - 1; x starts at the lower end's x in the first of them (not at the row's
// own height) and advances by the slope per row.
void TBGR555Graphics::EnterEdge(const TVector2d& p, const TVector2d& q, int rowLimit) {
    if (p.y == q.y)
        return;
    const TVector2d& start = p.y < q.y ? p : q;
    const TVector2d& end = p.y < q.y ? q : p;
    const double firstRow = std::floor(start.y + 0.5);
    const double endRow = std::floor(end.y + 0.5);
    const double from = std::max(firstRow, 0.0);
    const double to = std::min(endRow, static_cast<double>(rowLimit));
    if (!(from < to))
        return;
    const double slope = (end.x - start.x) / (end.y - start.y);
    double x = from == firstRow ? start.x : start.x + slope * (from - firstRow);
    const int last = static_cast<int>(to);
    for (int row = static_cast<int>(from); row < last; ++row, x += slope) {
        AddCrossing(edgeTable[static_cast<std::size_t>(row)], x);
    }
}

// The first crossing of a row sets both limits, the second moves the one on its
// side; a third (only where two edges meet in a row) changes nothing. x is held
// a little beyond the raster's columns first, which keeps the integer limits
// defined and changes no filled pixel.
void TBGR555Graphics::AddCrossing(TEdgeRow& row, double x) const {
    const double maxX = FWidth + 1.0;
    x = !(x >= -2.0) ? -2.0 : (x > maxX ? maxX : x);
    // Within these limits ceiling and floor are the truncation moved by one
    // where it went the wrong way.
    const int truncated = static_cast<int>(x);
    const int ceiling = truncated + (x > truncated ? 1 : 0);
    const int floored = truncated - (x < truncated ? 1 : 0);
    if (row.count == 0) {
        row = {1, ceiling, floored};
    } else if (row.count == 1) {
        row.count = 2;
        if (x < row.left) {
            row.left = ceiling;
        } else {
            row.right = floored;
        }
    }
}

// Spans wholly beside the raster are skipped; the others are limited to its
// columns.
void TBGR555Graphics::FillRows(int firstRow, int endRow, std::uint16_t pixel) {
    for (int y = std::max(firstRow, clipBottom); y < std::min(endRow, clipTop); ++y) {
        const TEdgeRow& row = edgeTable[static_cast<std::size_t>(y)];
        if (row.count != 2 || row.right < row.left || row.right < clipLeft || row.left >= clipRight)
            continue;
        std::uint16_t* line = Row(y);
        std::fill(line + std::max(row.left, clipLeft), line + std::min(row.right, clipRight - 1) + 1, pixel);
    }
}

// ---------------------------------------------------------------------------
// Whole-raster operations

void TBGR555Graphics::Clear(int color) {
    std::fill_n(FPointerToBitmap, PixelWords(), ColorToBGR555(color));
}

void TBGR555Graphics::Keep() {
    const std::size_t words = PixelWords();
    if (words == 0)
        return;
    if (!backup)
        backup = std::make_unique_for_overwrite<std::uint16_t[]>(words);
    std::memcpy(backup.get(), FPointerToBitmap, words * sizeof(std::uint16_t));
}

void TBGR555Graphics::Restore() {
    if (!backup)
        return;
    std::memcpy(FPointerToBitmap, backup.get(), PixelWords() * sizeof(std::uint16_t));
}

// ---------------------------------------------------------------------------
// TImage

TImage::TImage(TFormat f, int aWidth, int aHeight) : format(f) {
    if (format == BGR555)
        graphics = std::make_unique<TBGR555Graphics>();
    SetSize(aWidth, aHeight);
}

TImage::~TImage() = default;

void TImage::SetSize(int w, int h) {
    const int limitedW = std::min(w, kMaxRasterSide);
    const int limitedH = std::min(h, kMaxRasterSide);
    if (limitedW < w || limitedH < h) {
        AppLog.Add("Raster too large : " + std::to_string(w) + " x " + std::to_string(h) + ", limited to " +
                   std::to_string(limitedW) + " x " + std::to_string(limitedH));
    }
    const bool empty = limitedW <= 0 || limitedH <= 0;
    buffer.reset();
    width = empty ? 0 : limitedW;
    height = empty ? 0 : limitedH;
    scanWidth = empty ? 0 : RowBytes(format, width);
    if (!empty) {
        // Twice the rows' size; the slack is never drawn into, so its pages are
        // never touched.
        const std::size_t rowWords =
            static_cast<std::size_t>(scanWidth / 2) * static_cast<std::size_t>(height);
        buffer = std::make_unique_for_overwrite<std::uint16_t[]>(2 * rowWords);
        std::fill_n(buffer.get(), rowWords, std::uint16_t{0});
    }
    if (graphics)
        graphics->SetBuffer(width, height, scanWidth, buffer.get());
}

std::uint16_t TImage::GetPixel(int x, int y) const {
    if (format != BGR555 || x < 0 || x >= width || y < 0 || y >= height)
        return 0;
    return PixelRow(y)[x];
}

// ---------------------------------------------------------------------------
// Windows bitmap files

namespace {

struct TRGB {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// 5-bit channels are spread over the full 8-bit range (31 gives 255).
std::uint8_t Expand5(int level) {
    return static_cast<std::uint8_t>((level << 3) | (level >> 2));
}

TRGB RGBOf(std::uint16_t pixel) {
    return {Expand5((pixel >> 10) & 31), Expand5((pixel >> 5) & 31), Expand5(pixel & 31)};
}

// The 16 standard colours of a 4-bit bitmap.
constexpr std::array<TRGB, 16> kStandardColours = {{{0, 0, 0},
                                                    {128, 0, 0},
                                                    {0, 128, 0},
                                                    {128, 128, 0},
                                                    {0, 0, 128},
                                                    {128, 0, 128},
                                                    {0, 128, 128},
                                                    {192, 192, 192},
                                                    {128, 128, 128},
                                                    {255, 0, 0},
                                                    {0, 255, 0},
                                                    {255, 255, 0},
                                                    {0, 0, 255},
                                                    {255, 0, 255},
                                                    {0, 255, 255},
                                                    {255, 255, 255}}};

constexpr int kCubeLevels = 6;  // 8-bit bitmaps: a 6 x 6 x 6 colour cube

std::uint8_t NearestStandardColour(const TRGB& c) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < static_cast<int>(kStandardColours.size()); ++i) {
        const TRGB& p = kStandardColours[static_cast<std::size_t>(i)];
        const int dr = c.r - p.r, dg = c.g - p.g, db = c.b - p.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::uint8_t CubeIndex(const TRGB& c) {
    const auto level = [](int v) { return (v * (kCubeLevels - 1) + 127) / 255; };
    return static_cast<std::uint8_t>((level(c.r) * kCubeLevels + level(c.g)) * kCubeLevels + level(c.b));
}

TRGB CubeColour(int index) {
    const auto value = [](int level) { return static_cast<std::uint8_t>(level * 255 / (kCubeLevels - 1)); };
    return {value(index / (kCubeLevels * kCubeLevels)), value(index / kCubeLevels % kCubeLevels),
            value(index % kCubeLevels)};
}

void PutU16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

struct TBitmapLayout {
    int bitCount = 16;
    std::size_t rowBytes = 0;
    int paletteEntries = 0;
};

TBitmapLayout BitmapLayout(int bits, int width) {
    TBitmapLayout layout;
    layout.bitCount = (bits == 4 || bits == 8 || bits == 24 || bits == 32) ? bits : 16;
    layout.rowBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.bitCount) + 31) / 32 * 4;
    layout.paletteEntries =
        layout.bitCount == 4 ? 16 : (layout.bitCount == 8 ? kCubeLevels * kCubeLevels * kCubeLevels : 0);
    return layout;
}

// File header and information header (40 bytes, no compression: 16-bit pixels
// are then 5-5-5, exactly the raster's pixels), then the palette.
void PutHeaders(std::string& out, const TImage& image, const TBitmapLayout& layout) {
    const std::uint32_t headerBytes = 14 + 40 + 4 * static_cast<std::uint32_t>(layout.paletteEntries);
    const auto pixelBytes =
        static_cast<std::uint32_t>(layout.rowBytes * static_cast<std::size_t>(image.height));
    out += "BM";
    PutU32(out, headerBytes + pixelBytes);
    PutU32(out, 0);  // two reserved words
    PutU32(out, headerBytes);
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(image.width));
    PutU32(out, static_cast<std::uint32_t>(image.height));  // positive: bottom row first
    PutU16(out, 1);                                         // planes
    PutU16(out, static_cast<std::uint32_t>(layout.bitCount));
    PutU32(out, 0);  // no compression
    PutU32(out, pixelBytes);
    PutU32(out, 0);  // no resolution
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(layout.paletteEntries));
    PutU32(out, 0);  // all colours important
    for (int i = 0; i < layout.paletteEntries; ++i) {
        const TRGB c = layout.bitCount == 4 ? kStandardColours[static_cast<std::size_t>(i)] : CubeColour(i);
        out.push_back(static_cast<char>(c.b));
        out.push_back(static_cast<char>(c.g));
        out.push_back(static_cast<char>(c.r));
        out.push_back(0);
    }
}

// Writes one row's pixels into row, which is zero-filled and rowBytes long.
void EncodeRow(const std::uint16_t* pixels, int width, int bitCount, std::uint8_t* row) {
    if (bitCount == 16 && std::endian::native == std::endian::little) {
        std::memcpy(row, pixels, static_cast<std::size_t>(width) * 2);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint16_t pixel = pixels[x];
        const TRGB c = RGBOf(pixel);
        const auto i = static_cast<std::size_t>(x);
        switch (bitCount) {
            case 4:
                row[i / 2] |= static_cast<std::uint8_t>(NearestStandardColour(c) << (i % 2 == 0 ? 4 : 0));
                break;
            case 8:
                row[i] = CubeIndex(c);
                break;
            case 24:
            case 32: {
                std::uint8_t* p = row + i * static_cast<std::size_t>(bitCount / 8);
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                break;
            }
            default:
                row[2 * i] = static_cast<std::uint8_t>(pixel & 0xFFu);
                row[2 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
                break;
        }
    }
}

}  // namespace

std::string ImageToBMPBytes(const TImage& image, int bits) {
    if (image.format != BGR555 || image.width <= 0 || image.height <= 0)
        return {};
    const TBitmapLayout layout = BitmapLayout(bits, image.width);
    std::string out;
    out.reserve(54 + 4 * static_cast<std::size_t>(layout.paletteEntries) +
                layout.rowBytes * static_cast<std::size_t>(image.height));
    PutHeaders(out, image, layout);
    std::vector<std::uint8_t> row(layout.rowBytes);
    for (int y = 0; y < image.height; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        EncodeRow(image.PixelRow(y), image.width, layout.bitCount, row.data());
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return out;
}

bool SaveImageToBMP(const TImage& image, const std::string& fileName, int bits, std::string* reason) {
    const std::string bytes = ImageToBMPBytes(image, bits);
    if (bytes.empty()) {
        AppLog.Add("Bitmap not written (empty image) : " + fileName);
        if (reason != nullptr)
            *reason = "empty image";
        return false;
    }
    const TFileWriteResult written = WriteFileReplacing(fileName, bytes);
    if (!written.ok) {
        AppLog.Add("Bitmap could not be written : " + fileName + ": " + written.reason);
        if (reason != nullptr)
            *reason = written.reason;
        return false;
    }
    return true;
}
