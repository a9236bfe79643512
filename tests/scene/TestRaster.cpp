/*
 * Tests the BGR555 raster: its memory layout, colour conversion, the drawing calls (Clear,
 * SetPixel, SetPixelAlpha, Line, Triangle), Keep and Restore, the clip rectangle and writing
 * bitmap files. Most tests draw into a small image, then read it back as a list of changed pixels
 * or as a text picture and compare that with a table worked out by hand. FillCanaries must run
 * after Clear, since Clear also writes the row padding; CanariesIntact then shows whether any
 * drawing wrote beside the picture's pixels. One bitmap test reads the saved files back with
 * ImageMagick and skips itself when those tools are not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "ULoxelLog.h"
#include "URaster.h"

namespace {

// The word Clear(-1) writes: all three 5-bit channels at 31 and the top bit clear, as the colour
// table below confirms.
constexpr std::uint16_t kWhite = 0x7FFF;
// Marker word written where drawing must not reach; any other value found there afterwards means a
// write went astray.
constexpr std::uint16_t kCanary = 0xA5A5;
// Non-finite inputs, fed in as coordinates and alpha to check that such calls draw nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Counts the 16-bit words in all rows, padding included: scanWidth bytes over 2 per row, times the
// height. For a 7 x 5 image with scanWidth 16 that is 8 x 5 = 40 words.
std::size_t RowWords(const TImage& image) {
    return static_cast<std::size_t>(image.scanWidth / 2) * static_cast<std::size_t>(image.height);
}

// Marks the row padding and the slack behind the rows, so that a test can tell
// whether drawing ever wrote beside the picture's pixels.
void FillCanaries(TImage& image) {
    // Words from width up to rowWords are row padding; for width 7 and 8 words per row, only word
    // 7 is padding.
    const std::size_t rowWords = static_cast<std::size_t>(image.scanWidth / 2);
    for (int y = 0; y < image.height; ++y) {
        std::uint16_t* row = image.PixelRow(y);
        for (std::size_t x = static_cast<std::size_t>(image.width); x < rowWords; ++x) row[x] = kCanary;
    }
    // The slack is the next RowWords words after the last row. This assumes the buffer holds at
    // least twice that many words, as the Clear test below also assumes.
    std::fill_n(image.buffer.get() + RowWords(image), RowWords(image), kCanary);
}

// Reads back exactly the words FillCanaries wrote and fails on the first that changed.
bool CanariesIntact(const TImage& image) {
    const std::size_t rowWords = static_cast<std::size_t>(image.scanWidth / 2);
    for (int y = 0; y < image.height; ++y) {
        const std::uint16_t* row = image.PixelRow(y);
        for (std::size_t x = static_cast<std::size_t>(image.width); x < rowWords; ++x) {
            if (row[x] != kCanary)
                return false;
        }
    }
    const std::uint16_t* slack = image.buffer.get() + RowWords(image);
    return std::all_of(slack, slack + RowWords(image), [](std::uint16_t w) { return w == kCanary; });
}

// One changed pixel, in drawing coordinates with row 0 at the bottom. The defaulted == lets
// EXPECT_EQ compare whole vectors of them.
struct TPix {
    int x;
    int y;
    int level;  // 5-bit grey level
    bool operator==(const TPix&) const = default;
};

// Lets gtest print a mismatching TPix as (x,y)=level instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TPix& p) {
    return os << "(" << p.x << "," << p.y << ")=" << p.level;
}

// Every pixel that is no longer white, bottom row first. Lines in these tests
// are black, so the pixels they touch stay grey.
std::vector<TPix> ChangedPixels(const TImage& image) {
    // Scans y from 0, which is the bottom row, so the list comes out bottom row first, left to
    // right, the order the line tables use.
    std::vector<TPix> changed;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint16_t p = image.GetPixel(x, y);
            if (p == kWhite)
                continue;
            // BGR555 keeps red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
            const int red = (p >> 10) & 31, green = (p >> 5) & 31, blue = p & 31;
            // A pixel that is not grey, or has the top bit set, fails here but is still recorded
            // by its red level, so the comparison that follows also shows it.
            EXPECT_TRUE(red == green && green == blue && (p & 0x8000) == 0) << x << "," << y << ": " << p;
            changed.push_back({x, y, red});
        }
    }
    return changed;
}

// The picture as text, top row first: '#' where the pixel is not white.
std::vector<std::string> Picture(const TImage& image) {
    std::vector<std::string> rows;
    // Walks from the top row down so the first string is the top row, the same order the triangle
    // pictures are written in.
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) row += image.GetPixel(x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// Expected picture when nothing may be drawn: height rows of width dots.
std::vector<std::string> EmptyPicture(int width, int height) {
    return std::vector<std::string>(static_cast<std::size_t>(height),
                                    std::string(static_cast<std::size_t>(width), '.'));
}

// ---------------------------------------------------------------------------
// The image and its memory

TEST(Raster, RowsArePaddedToFourBytes) {
    // Each pair is a width and the row size in bytes it should get: 2 bytes per pixel rounded up
    // to a multiple of 4, so width 3 gives 6, rounded to 8, and 1919 gives 3838, rounded to 3840.
    const std::vector<std::pair<int, int>> cases = {{1, 4}, {2, 4}, {3, 8}, {4, 8}, {5, 12}, {1919, 3840}};
    for (const auto& [width, scanWidth] : cases) {
        TImage image(BGR555, width, 3);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.scanWidth, scanWidth) << width;
        EXPECT_NE(image.graphics, nullptr);
    }
}

// Drawing row 0 is the bottom row, yet memory begins with the top row.
TEST(Raster, DrawingRowZeroIsTheBottomRowAndTheLastInMemory) {
    TImage image(BGR555, 3, 2);
    image.graphics->Clear(0);
    image.graphics->SetPixel(0, 0, 0x00FF0000);  // bottom left
    image.graphics->SetPixel(2, 1, 0x000000FF);  // top right
    std::uint16_t bottomLeft = 0, topRight = 0;
    // In this 2-row image the bottom row starts one scanWidth into the buffer. The top-right
    // pixel, column 2, sits 2 x 2 = 4 bytes into the first memory row.
    std::memcpy(&bottomLeft, image.Bits() + image.scanWidth, 2);
    std::memcpy(&topRight, image.Bits() + 4, 2);
    EXPECT_EQ(bottomLeft, 0x7C00);
    EXPECT_EQ(topRight, 0x001F);
    EXPECT_EQ(image.PixelRow(0), reinterpret_cast<std::uint16_t*>(image.Bits() + image.scanWidth));
    EXPECT_EQ(TImage::rowOrder, TRowOrder::TopRowFirst);
}

// Any zero or negative side gives a 0 x 0 image. Every drawing call must then be a no-op and the
// bitmap must be empty.
TEST(Raster, EmptyAndNegativeSizesGiveAnImageThatDrawsNothing) {
    const std::vector<std::pair<int, int>> sizes = {{0, 0}, {0, 5}, {5, 0}, {-3, 4}, {4, -1}, {-7, -7}};
    for (const auto& [w, h] : sizes) {
        TImage image(BGR555, w, h);
        EXPECT_EQ(image.width, 0) << w << "x" << h;
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.scanWidth, 0);
        TGraphics& g = *image.graphics;
        g.Clear(-1);
        g.SetPixel(0, 0, 0);
        g.SetPixelAlpha(0, 0, 0.5, 0);
        g.Line(-5, -5, 10, 10, 0);
        g.Triangle({-5, -5}, {10, 0}, {0, 10}, 0);
        g.Keep();
        g.Restore();
        EXPECT_TRUE(ImageToBMPBytes(image, 16).empty());
    }
}

// 20000 is cut down to kMaxRasterSide, 16384 by the logged message. 2 bytes x 16384 is already a
// multiple of 4, so scanWidth needs no padding.
TEST(Raster, OversizedSidesAreLimitedAndLogged) {
    TImage image(BGR555, 20000, 2);
    EXPECT_EQ(image.width, kMaxRasterSide);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.scanWidth, 2 * kMaxRasterSide);
    ASSERT_GE(AppLog.Count(), 1);
    EXPECT_EQ(AppLog.Message(AppLog.Count() - 1), "Raster too large : 20000 x 2, limited to 16384 x 2");

    image.graphics->Clear(-1);
    image.graphics->Line(0, 0.5, 1e6, 0.5, 0);  // reaches the last column, and no further
    // y = 0.5 lies halfway between the centres of rows 0 and 1, so the last column gets half
    // weight: 248 x 0.5 = 124, over 8 gives 15 per channel, which is 0x3DEF.
    EXPECT_EQ(image.GetPixel(kMaxRasterSide - 1, 0), 0x3DEF);
}

// SetSize makes a new buffer. The graphics must draw into it, and clip to the new width rather
// than to scanWidth, which for width 7 is 16 bytes.
TEST(Raster, ResizingKeepsTheGraphicsOnTheNewBuffer) {
    TImage image(BGR555, 4, 4);
    image.SetSize(7, 5);
    EXPECT_EQ(image.scanWidth, 16);
    image.graphics->Clear(-1);
    FillCanaries(image);
    image.graphics->SetPixel(6, 4, 0);
    // Starts left of the raster and ends far right of it. Every column from 0 to 6 therefore gets
    // full weight, and the canaries show the line stopped at column 6.
    image.graphics->Line(-1, 0, 99, 0, 0);
    EXPECT_EQ(image.GetPixel(6, 4), 0);
    EXPECT_EQ(image.GetPixel(6, 0), 0);
    EXPECT_EQ(image.GetPixel(5, 4), kWhite);
    EXPECT_TRUE(CanariesIntact(image));
}

// ---------------------------------------------------------------------------
// Colours

TEST(Raster, ColoursKeepTheTopFiveBitsOfEachChannel) {
    // Each channel keeps its top five bits: 0x00102030 gives 0x10 >> 3 = 2, 0x20 >> 3 = 4 and 0x30
    // >> 3 = 6. 0x07 drops to 0, 0x08 to 1, 0xF8 to 31. The top byte is ignored, so 0xFF000000
    // gives 0.
    const std::vector<std::pair<int, std::uint16_t>> cases = {
        {-1, 0x7FFF},         {0x00102030, (2 << 10) | (4 << 5) | 6},
        {0x00000000, 0x0000}, {static_cast<int>(0xFF000000u), 0x0000},
        {0x00FF0000, 0x7C00}, {0x0000FF00, 0x03E0},
        {0x000000FF, 0x001F}, {0x00070707, 0x0000},
        {0x00080808, 0x0421}, {0x00F8F8F8, 0x7FFF},
    };
    for (const auto& [color, pixel] : cases) EXPECT_EQ(ColorToBGR555(color), pixel) << std::hex << color;
}

// Clear must write the padding words of each row as well, but must stop at the end of the last
// row.
TEST(Raster, ClearFillsEveryWordOfEveryRowButNotTheSlack) {
    const std::vector<std::pair<int, std::uint16_t>> cases = {{-1, 0x7FFF}, {0x00102030, 0x0886}, {0, 0}};
    for (const auto& [color, pixel] : cases) {
        TImage image(BGR555, 3, 2);
        // Marks twice the row words, so the first word after the rows can be checked.
        std::fill_n(image.buffer.get(), 2 * RowWords(image), kCanary);
        image.graphics->Clear(color);
        for (std::size_t i = 0; i < RowWords(image); ++i) EXPECT_EQ(image.buffer[i], pixel) << i;
        // The first word past the rows must still hold the marker.
        EXPECT_EQ(image.buffer[RowWords(image)], kCanary);
    }
}

TEST(Raster, SetPixelIgnoresPixelsOutsideTheRaster) {
    TImage image(BGR555, 7, 5);
    image.graphics->Clear(-1);
    FillCanaries(image);
    // One step outside each edge, plus a far point, for both SetPixel and SetPixelAlpha.
    const std::vector<std::pair<int, int>> outside = {{-1, 0}, {7, 0}, {0, -1}, {0, 5}, {1 << 30, 1 << 30}};
    for (const auto& [x, y] : outside) {
        image.graphics->SetPixel(x, y, 0);
        image.graphics->SetPixelAlpha(x, y, 1.0, 0);
    }
    EXPECT_TRUE(ChangedPixels(image).empty());
    EXPECT_TRUE(CanariesIntact(image));
}

// One blend: the stored word, the alpha, the colour mixed in, and the word expected after the mix.
struct TAlphaCase {
    std::uint16_t old;
    double alpha;
    int color;
    std::uint16_t expected;
};

TEST(Raster, SetPixelAlphaMixesEachChannelOnTheEightBitScale) {
    // Red 31, green 0, blue 16, so the three channels take three different paths through the mix.
    const std::uint16_t mixedOld = (31 << 10) | (0 << 5) | 16;
    // Each old 5-bit channel is scaled to eight bits (31 becomes 248, 16 becomes 128) and mixed
    // with the new 8-bit channel as old x (1 - alpha) + new x alpha. The result is rounded and
    // shifted down by 3. With alpha 0.25, green is 0 x 0.75 + 255 x 0.25 = 63.75, which rounds to
    // 64 and gives 8.
    const std::vector<TAlphaCase> cases = {
        {0x1234, 0.0, 0x00FFFFFF, 0x1234},                         // alpha 0 leaves the pixel
        {0x1234, 1.0, 0x00102030, 0x0886},                         // alpha 1 writes the colour
        {0x7FFF, 0.5, 0x00000000, (15 << 10) | (15 << 5) | 15},    // 124 / 8
        {mixedOld, 0.5, 0x0000FF80, (15 << 10) | (16 << 5) | 16},  // green 127.5 rounds to 128
        {mixedOld, 0.25, 0x0000FF80, (23 << 10) | (8 << 5) | 16},  // 186 / 8, 63.75 -> 64
        {0x7FFF, 0.75, 0x00000000, (7 << 10) | (7 << 5) | 7},      // 62 / 8
        {0x0000, 0.5, -1, (16 << 10) | (16 << 5) | 16},            // 127.5 rounds to 128
    };
    for (const TAlphaCase& c : cases) {
        TImage image(BGR555, 2, 2);
        // Stores the old word directly, with no colour conversion, so the case controls every bit
        // of it.
        image.PixelRow(1)[1] = c.old;
        image.graphics->SetPixelAlpha(1, 1, c.alpha, c.color);
        EXPECT_EQ(image.GetPixel(1, 1), c.expected) << std::hex << c.old << " " << c.alpha << " " << c.color;
    }
}

// NaN and both infinities must leave the pixel as it was, even though the colour differs from it.
TEST(Raster, SetPixelAlphaWithoutAFiniteAlphaChangesNothing) {
    for (double alpha : {kNaN, kInf, -kInf}) {
        TImage image(BGR555, 2, 2);
        image.graphics->Clear(-1);
        image.graphics->SetPixelAlpha(0, 0, alpha, 0);
        EXPECT_EQ(image.GetPixel(0, 0), kWhite) << alpha;
    }
}

// ---------------------------------------------------------------------------
// Lines

struct TLineCase {
    // The expected pixels of a black line on white, bottom row first and left to right, in the
    // form ChangedPixels gives.
    const char* name;
    double x0, y0, x1, y1;
    std::vector<TPix> expected;  // bottom row first, left to right
};

// Integer coordinates are pixel centres. In the gradient-one-half case, x = 1 falls at y = 0.5 and
// splits half and half between rows 0 and 1 (level 15 each). x = 2 falls exactly on row 1 (level
// 0). Each end gets half weight.
TEST(RasterLine, DrawsTheWeightedPixelsOfEachStepAndBothEnds) {
    // Black on white: a pixel of weight w gets the grey level 31 x (1 - w).
    // clang-format off
    const std::vector<TLineCase> cases = {
        {"horizontal, ends at pixel centres get half weight", 2, 5, 8, 5,
         {{2, 5, 15}, {3, 5, 0}, {4, 5, 0}, {5, 5, 0}, {6, 5, 0}, {7, 5, 0}, {8, 5, 15}}},
        {"the same line drawn backwards", 8, 5, 2, 5,
         {{2, 5, 15}, {3, 5, 0}, {4, 5, 0}, {5, 5, 0}, {6, 5, 0}, {7, 5, 0}, {8, 5, 15}}},
        {"vertical lines step along y", 4, 1, 4, 6,
         {{4, 1, 15}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {4, 5, 0}, {4, 6, 15}}},
        {"between two rows; an end on a pixel border adds nothing", 2.5, 5.25, 5.5, 5.25,
         {{3, 5, 7}, {4, 5, 7}, {5, 5, 7}, {3, 6, 23}, {4, 6, 23}, {5, 6, 23}}},
        {"45 degrees", 1, 1, 4, 4,
         {{1, 1, 15}, {2, 2, 0}, {3, 3, 0}, {4, 4, 15}}},
        {"gradient one half", 0, 0, 4, 2,
         {{0, 0, 15}, {1, 0, 15}, {1, 1, 15}, {2, 1, 0}, {3, 1, 15}, {3, 2, 15}, {4, 2, 15}}},
        {"steep, gradient one half", 0, 0, 2, 4,
         {{0, 0, 15}, {0, 1, 15}, {1, 1, 15}, {1, 2, 0}, {1, 3, 15}, {2, 3, 15}, {2, 4, 15}}},
        {"partly left of the raster", -5, 2, 3, 2,
         {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 15}}},
        {"partly above the raster", 11, 5, 11, 20,
         {{11, 5, 15}, {11, 6, 0}, {11, 7, 0}}},
        {"across the whole raster from far outside", -1e300, 2, 1e300, 2,
         {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {5, 2, 0},
          {6, 2, 0}, {7, 2, 0}, {8, 2, 0}, {9, 2, 0}, {10, 2, 0}, {11, 2, 0}}},
    };
    // clang-format on
    for (const TLineCase& c : cases) {
        // 12 x 8 leaves room for lines that cross every edge, and for ends outside the raster.
        TImage image(BGR555, 12, 8);
        image.graphics->Clear(-1);
        // Canaries go in after Clear, because Clear fills the padding too.
        FillCanaries(image);
        image.graphics->Line(c.x0, c.y0, c.x1, c.y1, 0);
        EXPECT_EQ(ChangedPixels(image), c.expected) << c.name;
        EXPECT_TRUE(CanariesIntact(image)) << c.name;
    }
}

// Each case must leave every pixel white and every canary intact.
TEST(RasterLine, DrawsNothingWhenBesideTheRasterTooShortOrNotANumber) {
    const std::vector<TLineCase> cases = {
        {"both ends left", -3, 1, -1, 6, {}},
        {"both ends below", 1, -2, 6, -0.5, {}},
        {"both ends right of the width", 13, 1, 20, 3, {}},
        {"both ends above the height", 1, 9, 5, 20, {}},
        {"shorter than 1e-5", 3, 3, 3.000009, 3.000009, {}},
        {"not a number", kNaN, 1, 5, 5, {}},
        {"infinite end", 1, 1, kInf, 5, {}},
        {"far off diagonally", -1e300, 1e300, 1e300, 2e300, {}},
    };
    for (const TLineCase& c : cases) {
        TImage image(BGR555, 12, 8);
        image.graphics->Clear(-1);
        FillCanaries(image);
        image.graphics->Line(c.x0, c.y0, c.x1, c.y1, 0);
        EXPECT_TRUE(ChangedPixels(image).empty()) << c.name;
        EXPECT_TRUE(CanariesIntact(image)) << c.name;
    }
}

// Lines with ends about 1e9 or 1e300 away must be clipped to the raster before they are stepped.
// 400 such lines must finish in under 5 seconds.
TEST(RasterLine, HugeLinesCostNoMoreThanTheRasterIsWide) {
    TImage image(BGR555, 1920, 1080);
    image.graphics->Clear(-1);
    FillCanaries(image);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        const double d = 1e9 + i;
        image.graphics->Line(-d, -d + 500, d, d + 500, 0);  // clipped per step, this would be 2e9 steps
        // With i = 0 this is the row y = 0. For other i it is a line through the origin with slope
        // i / 10.
        image.graphics->Line(-1e300, -1e299 * i, 1e300, 1e299 * i, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    // The first line passes exactly through (100, 600), a pixel centre, so it gives full black.
    // Every line drawn is black, so crossings leave it at 0.
    EXPECT_EQ(image.GetPixel(100, 600), 0);  // on the diagonal y = x + 500
    EXPECT_TRUE(CanariesIntact(image));
}

// ---------------------------------------------------------------------------
// Triangles

struct TTriangleCase {
    // The expected 10 x 8 picture, top row first, '#' wherever the triangle painted.
    const char* name;
    TVector2d a, b, c;
    std::vector<std::string> picture;  // 10 x 8, top row first
};

// Each picture fills the rows whose y lies in [lowest corner, highest corner), and in each such
// row the columns from the left crossing rounded up to the right crossing rounded down. Thus the
// integer triangle fills row 0 from x = 0 to 8, nine pixels, and row 7 from 0 to 1. The sliver,
// with crossings 2.2 to 2.8, fills none.
TEST(RasterTriangle, FillsRowsHalfOpenAndColumnsBetweenTheCrossings) {
    const std::vector<std::string> none = EmptyPicture(10, 8);
    // clang-format off
    const std::vector<TTriangleCase> cases = {
        {"integer corners", {0, 0}, {8, 0}, {0, 8},
         {"##........",
          "###.......",
          "####......",
          "#####.....",
          "######....",
          "#######...",
          "########..",
          "#########."}},
        {"the same corners in another order", {0, 0}, {0, 8}, {8, 0},
         {"##........",
          "###.......",
          "####......",
          "#####.....",
          "######....",
          "#######...",
          "########..",
          "#########."}},
        {"corners at pixel centres; x starts at the lower corner in the first row",
         {1.5, 1.5}, {5.5, 1.5}, {1.5, 5.5},
         {"..........",
          "..........",
          "..#.......",
          "..##......",
          "..###.....",
          "..####....",
          "..........",
          ".........."}},
        {"partly left of the raster: filled from column 0, rows wholly left stay empty",
         {-4, 0}, {4, 0}, {-4, 8},
         {"..........",
          "..........",
          "..........",
          "#.........",
          "##........",
          "###.......",
          "####......",
          "#####....."}},
        {"partly right of the raster", {6, 0}, {14, 0}, {14, 8},
         {"..........",
          "..........",
          "..........",
          "..........",
          ".........#",
          "........##",
          ".......###",
          "......####"}},
        {"corners on one line give its pixels", {0, 0}, {4, 4}, {8, 8},
         {".......#..",
          "......#...",
          ".....#....",
          "....#.....",
          "...#......",
          "..#.......",
          ".#........",
          "#........."}},
        {"huge corners cover everything", {-1e300, -1e300}, {1e300, -1e300}, {0, 1e300},
         std::vector<std::string>(8, "##########")},
        {"a sliver between two pixel columns", {2.2, 0}, {2.8, 0}, {2.5, 6}, none},
        {"corners on one row", {0, 3}, {9, 3}, {4, 3}, none},
        {"wholly left", {-9, 0}, {-1, 0}, {-5, 8}, none},
        {"wholly right", {11, 0}, {19, 0}, {15, 8}, none},
        {"wholly below", {0, -9}, {9, -9}, {5, -1}, none},
        {"wholly above", {0, 8}, {9, 8}, {5, 20}, none},
        {"a corner that is not a number", {0, 0}, {8, 0}, {kNaN, 8}, none},
        {"an infinite corner", {0, 0}, {8, 0}, {0, kInf}, none},
    };
    // clang-format on
    for (const TTriangleCase& c : cases) {
        // A 10-column raster whose 8 rows lie below the top corner of the integer triangle, so row
        // 8 is never visible.
        TImage image(BGR555, 10, 8);
        image.graphics->Clear(-1);
        FillCanaries(image);
        image.graphics->Triangle(c.a, c.b, c.c, 0);
        EXPECT_EQ(Picture(image), c.picture) << c.name;
        EXPECT_TRUE(CanariesIntact(image)) << c.name;
    }
}

// Two triangles share the diagonal of a 6 x 6 square. By the row rule, rows 0 to 5 are filled and
// row 6 is not.
TEST(RasterTriangle, TwoTrianglesOfASquareLeaveNoGap) {
    TImage image(BGR555, 10, 8);
    image.graphics->Clear(-1);
    image.graphics->Triangle({0, 0}, {6, 0}, {6, 6}, 0x00FF0000);
    image.graphics->Triangle({0, 0}, {6, 6}, {0, 6}, 0x000000FF);
    EXPECT_EQ(Picture(image),
              (std::vector<std::string>{"..........", "..........", "#######...", "#######...", "#######...",
                                        "#######...", "#######...", "#######..."}));
    EXPECT_EQ(image.GetPixel(5, 0), 0x7C00);  // only the first
    EXPECT_EQ(image.GetPixel(0, 5), 0x001F);  // only the second
    // The diagonal pixels are painted by both triangles, so they end up in the colour drawn last.
    EXPECT_EQ(image.GetPixel(3, 3), 0x001F);  // the shared diagonal belongs to both
}

// The triangle covers the whole raster, yet the tests expect rows from 2048 up to stay white,
// while rows up to 2047 are filled.
TEST(RasterTriangle, RowsFrom2048OnAreNeverFilled) {
    TImage image(BGR555, 3, 2100);
    image.graphics->Clear(-1);
    image.graphics->Triangle({-10, -10}, {20, -10}, {-10, 5000}, 0);
    for (int y : {0, 1000, 2047}) EXPECT_EQ(image.GetPixel(2, y), 0) << y;
    for (int y : {2048, 2099}) EXPECT_EQ(image.GetPixel(0, y), kWhite) << y;
}

// ---------------------------------------------------------------------------
// Keep and Restore

TEST(Raster, RestoreGivesBackTheKeptPictureExactly) {
    // The picture mixes a cleared colour, a blended line and a triangle, so Restore has to bring
    // back every kind of word exactly.
    TImage image(BGR555, 7, 5);
    TGraphics& g = *image.graphics;
    g.Clear(0x00336699);
    g.Line(0, 0, 6, 4, 0x00FF0000);
    g.Triangle({1, 1}, {5, 1}, {3, 4}, 0x0000FF00);
    const std::vector<std::uint16_t> kept(image.buffer.get(), image.buffer.get() + RowWords(image));
    g.Keep();
    g.Clear(-1);
    g.Line(0, 4, 6, 0, 0);
    g.Restore();
    EXPECT_EQ(std::vector<std::uint16_t>(image.buffer.get(), image.buffer.get() + RowWords(image)), kept);
    // Restore does not use up the kept copy; a second Restore after another Clear gives the same
    // picture again.
    g.Clear(-1);  // a second Restore needs no second Keep
    g.Restore();
    EXPECT_EQ(std::vector<std::uint16_t>(image.buffer.get(), image.buffer.get() + RowWords(image)), kept);
}

// Restore with nothing kept must change nothing; so must Restore after SetSize, which drops what
// was kept.
TEST(Raster, RestoreWithoutAKeptPictureOfThisSizeChangesNothing) {
    TImage image(BGR555, 7, 5);
    image.graphics->Clear(-1);
    image.graphics->Restore();
    EXPECT_TRUE(ChangedPixels(image).empty());

    image.graphics->Clear(0);
    image.graphics->Keep();
    image.SetSize(6, 5);  // drops the kept picture
    image.graphics->Clear(-1);
    image.graphics->Restore();
    EXPECT_TRUE(ChangedPixels(image).empty());
}

// ---------------------------------------------------------------------------
// Bitmap files

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    // Reads a little-endian word, as bitmap headers store it. It starts at the highest byte, so
    // the byte at offset ends up lowest.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}

std::uint16_t U16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

// A 3 x 2 picture: each row is 6 bytes, padded to 8. The pixel data is therefore 16 bytes and the
// file 54 + 16 = 70.
TEST(RasterBitmap, SixteenBitFileHoldsTheRasterPixelsBottomRowFirst) {
    TImage image(BGR555, 3, 2);
    TGraphics& g = *image.graphics;
    g.Clear(0x00102030);  // also fills the row padding, which the file must not copy
    g.SetPixel(0, 0, 0x00FF0000);
    g.SetPixel(2, 0, 0x000000FF);
    g.SetPixel(1, 1, 0x0000FF00);
    const std::string bytes = ImageToBMPBytes(image, 16);
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const std::vector<std::tuple<const char*, std::size_t, std::uint32_t>> fields = {
        {"file size", 2, 70},        {"reserved", 6, 0},     {"pixel offset", 10, 54},
        {"header size", 14, 40},     {"width", 18, 3},       {"height", 22, 2},
        {"compression", 30, 0},      {"image size", 34, 16}, {"colours used", 46, 0},
        {"important colours", 50, 0}};
    for (const auto& [name, offset, value] : fields) EXPECT_EQ(U32At(bytes, offset), value) << name;
    EXPECT_EQ(U16At(bytes, 26), 1) << "planes";
    EXPECT_EQ(U16At(bytes, 28), 16) << "bits per pixel";
    // The bottom row comes first: red, fill colour, blue, then a zero padding word. The 0x0886
    // that Clear left in the memory padding must not appear here. The top row is fill, green,
    // fill, zero.
    const std::vector<std::uint16_t> rows = {0x7C00, 0x0886, 0x001F, 0, 0x0886, 0x03E0, 0x0886, 0};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(U16At(bytes, 54 + 2 * i), rows[i]) << "word " << i;
}

// What a depth should produce for a 7 x 5 picture: bits per pixel in the header, pixel offset,
// file size, and palette entries used.
struct TDepthCase {
    int bits;
    std::uint16_t bitCount;
    std::uint32_t pixelOffset;
    std::uint32_t fileSize;  // of a 7 x 5 picture
    std::uint32_t coloursUsed;
};

TEST(RasterBitmap, DepthsChooseTheirRowSizeAndPalette) {
    // Rows of 7 pixels take 16, 24 and 28 bytes at 16, 24 and 32 bits. At 8 bits a row takes 8
    // bytes and 216 palette entries of 4 bytes sit before the pixels (54 + 864 = 918). At 4 bits a
    // row takes 4 bytes after a 64-byte palette. Depths 0, 15 and -1 give the 16-bit file.
    const std::vector<TDepthCase> cases = {
        {16, 16, 54, 54 + 5 * 16, 0},
        {24, 24, 54, 54 + 5 * 24, 0},
        {32, 32, 54, 54 + 5 * 28, 0},
        {8, 8, 54 + 4 * 216, 918 + 5 * 8, 216},
        {4, 4, 54 + 4 * 16, 118 + 5 * 4, 16},
        {0, 16, 54, 134, 0},
        {15, 16, 54, 134, 0},
        {-1, 16, 54, 134, 0},
    };
    TImage image(BGR555, 7, 5);
    image.graphics->Clear(-1);
    for (const TDepthCase& c : cases) {
        const std::string bytes = ImageToBMPBytes(image, c.bits);
        ASSERT_EQ(bytes.size(), c.fileSize) << c.bits;
        EXPECT_EQ(U32At(bytes, 2), c.fileSize) << c.bits;
        EXPECT_EQ(U32At(bytes, 10), c.pixelOffset) << c.bits;
        EXPECT_EQ(U16At(bytes, 28), c.bitCount) << c.bits;
        EXPECT_EQ(U32At(bytes, 46), c.coloursUsed) << c.bits;
    }
}

// Runs a shell command and returns all of its standard output, or an empty string when popen
// fails.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    ::pclose(pipe);
    return output;
}

// Both tools must exist at those paths, and convert must name itself ImageMagick.
bool ImageMagickAvailable() {
    return std::filesystem::exists("/usr/bin/convert") && std::filesystem::exists("/usr/bin/identify") &&
           CommandOutput("/usr/bin/convert -version 2>/dev/null").find("ImageMagick") != std::string::npos;
}

// A pixel's expected 8-bit channels, at drawing coordinates with y counting up from the bottom
// row.
struct TRGBAt {
    int x, y;  // drawing coordinates, y up
    int r, g, b;
};

// Colour regions: red left part, green right part, a blue bottom row, a white
// top-right and a black top-left pixel; grey only where the depth keeps it.
void PaintRegions(TImage& image) {
    // Red background; two triangles make columns 4 to 6 green in rows 0 to 5. The blue line runs
    // past both edges along row 0, so all of that row is blue. Then come a white pixel, a black
    // pixel and a grey one.
    TGraphics& g = *image.graphics;
    g.Clear(0x00FF0000);
    g.Triangle({4, 0}, {7, 0}, {7, 6}, 0x0000FF00);
    g.Triangle({4, 0}, {7, 6}, {4, 6}, 0x0000FF00);
    g.Line(-1, 0, 8, 0, 0x000000FF);
    g.SetPixel(6, 4, -1);
    g.SetPixel(0, 4, 0);
    g.SetPixel(2, 2, 0x00808080);
}

TEST(RasterBitmap, ImageToolsReadTheSizeAndColours) {
    if (!ImageMagickAvailable())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::vector<TRGBAt> pureColours = {{0, 2, 255, 0, 0},     {3, 3, 255, 0, 0}, {4, 2, 0, 255, 0},
                                             {6, 3, 0, 255, 0},     {0, 0, 0, 0, 255}, {6, 0, 0, 0, 255},
                                             {6, 4, 255, 255, 255}, {0, 4, 0, 0, 0}};
    // The grey each depth is expected to read back as. The pure colours must come back exact at
    // every depth.
    const std::vector<std::pair<int, int>> depths = {{16, 132}, {24, 132}, {32, 132}, {8, 153}, {4, 128}};
    for (const auto& [bits, grey] : depths) {
        TImage image(BGR555, 7, 5);
        PaintRegions(image);
        // The process id and the depth in the name keep the files of each depth and each test run
        // apart.
        const std::string file = ::testing::TempDir() + "raster-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(bits) + ".bmp";
        ASSERT_TRUE(SaveImageToBMP(image, file, bits));

        EXPECT_EQ(CommandOutput("/usr/bin/identify -format '%w %h' '" + file + "'"), "7 5") << bits;
        // convert writes a header line, then one line per pixel starting with x,y: (r,g,b. Lines
        // that do not match that form are skipped.
        std::istringstream text(CommandOutput("/usr/bin/convert '" + file + "' -depth 8 txt:-"));
        std::string line;
        std::getline(text, line);
        EXPECT_NE(line.find("pixel enumeration: 7,5,"), std::string::npos) << line;
        // ImageMagick counts rows from the top, so drawing row y of this 5-row picture is row 4 -
        // y.
        std::map<std::pair<int, int>, std::tuple<int, int, int>> pixels;  // by (column, row from the top)
        while (std::getline(text, line)) {
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) == 5)
                pixels[{x, y}] = {r, g, b};
        }
        // 35 = 7 x 5: every pixel must be listed once.
        EXPECT_EQ(pixels.size(), 35u) << bits;
        std::vector<TRGBAt> expected = pureColours;
        expected.push_back({2, 2, grey, grey, grey});
        for (const TRGBAt& e : expected) {
            EXPECT_EQ(pixels[std::make_pair(e.x, 4 - e.y)], std::make_tuple(e.r, e.g, e.b))
                << bits << " bits at " << e.x << "," << e.y;
        }
        std::filesystem::remove(file);
    }
}

// A failed write returns false, reports the system error text through the optional reason and logs
// the path together with that reason.
TEST(RasterBitmap, SavingReportsWhatCannotBeWritten) {
    TImage image(BGR555, 4, 4);
    EXPECT_FALSE(SaveImageToBMP(image, "/nonexistent-folder/x.bmp", 16));
    std::string reason;
    EXPECT_FALSE(SaveImageToBMP(image, "/nonexistent-folder/x.bmp", 16, &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    EXPECT_EQ(AppLog.Message(AppLog.Count() - 1),
              "Bitmap could not be written : /nonexistent-folder/x.bmp: " + reason);
    // An empty image is refused before any file is created, and only a log line records it.
    TImage empty(BGR555, 0, 0);
    EXPECT_FALSE(SaveImageToBMP(empty, ::testing::TempDir() + "empty.bmp", 16));
    EXPECT_EQ(AppLog.Message(AppLog.Count() - 1),
              "Bitmap not written (empty image) : " + ::testing::TempDir() + "empty.bmp");
    EXPECT_FALSE(std::filesystem::exists(::testing::TempDir() + "empty.bmp"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Clip rectangle: a part of a picture drawn anew comes out as the whole
// picture drawn at once, and nothing outside the part changes.

namespace {

// A picture of blended lines at many angles and lengths (some sub-pixel,
// some crossing the raster's edge), filled triangles and single pixels,
// drawn over a grey background so that every blend shows.
void DrawClipScene(TGraphics& g) {
    // FillClip stays inside the clip: pixels outside it must keep the part image's own background.
    g.FillClip(0x808080);
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.37;
        // Every seventh line is 0.6 long, shorter than a pixel; the rest grow by 2.3 per step. The
        // modulo keeps the start points spread over the raster.
        const double length = i % 7 == 0 ? 0.6 : 15 + i * 2.3;
        const double x = 20 + (i * 37) % 150;
        const double y = 10 + (i * 23) % 110;
        g.Line(x, y, x + length * std::cos(a), y + length * std::sin(a), 0x102030 * (i % 5 + 1));
    }
    for (int i = 0; i < 12; ++i) {
        // x starts at -10, so the first triangles cross the left edge.
        const double x = -10 + i * 17.3;
        const double y = 5 + (i * 31) % 100;
        g.Triangle({x, y}, {x + 25.5, y + 7.25}, {x + 9.75, y + 30.5}, 0x00A0FF - i * 0x0A0000);
        g.SetPixel(static_cast<int>(x + 12), static_cast<int>(y + 12), 0x00FF00);
        g.SetPixelAlpha(static_cast<int>(x + 13), static_cast<int>(y + 12), 0.4, 0xFF0000);
    }
}

}  // namespace

// Each case draws the scene into a cleared image under a clip. Pixels in [left, right) x [bottom,
// top) must then match the whole picture and all others must keep the background. The cases cover
// an inner rectangle, the whole raster, rectangles reaching past the edges, a single pixel and one
// of zero width.
TEST(RasterClip, APartDrawnAnewEqualsTheWholePictureAndLeavesTheRestAlone) {
    struct TCase {
        int left, bottom, right, top;
    };
    TImage whole(BGR555, 181, 127);
    DrawClipScene(*whole.graphics);
    for (const TCase& c : {TCase{40, 30, 90, 80}, TCase{0, 0, 181, 127}, TCase{-20, -5, 30, 200},
                           TCase{120, 100, 400, 400}, TCase{77, 50, 78, 51}, TCase{60, 60, 60, 90}}) {
        TImage part(BGR555, 181, 127);
        part.graphics->Clear(0x123456);
        part.graphics->SetClip(c.left, c.bottom, c.right, c.top);
        DrawClipScene(*part.graphics);
        part.graphics->ResetClip();
        const std::uint16_t untouched = ColorToBGR555(0x123456);
        int inside = 0;
        for (int y = 0; y < 127; ++y) {
            for (int x = 0; x < 181; ++x) {
                // The clip is half-open, like the triangle rows: right and top are the first
                // column and row outside it.
                const bool in = x >= c.left && x < c.right && y >= c.bottom && y < c.top;
                inside += in ? 1 : 0;
                ASSERT_EQ(part.GetPixel(x, y), in ? whole.GetPixel(x, y) : untouched)
                    << "clip " << c.left << "," << c.bottom << "," << c.right << "," << c.top << " pixel " << x
                    << "," << y;
            }
        }
        // Pixels land inside exactly when the rectangle has positive width and height and reaches
        // past 0 on both axes; the zero-width case must touch nothing.
        EXPECT_EQ(inside > 0, c.right > c.left && c.top > c.bottom && c.right > 0 && c.top > 0);
    }
    // After ResetClip everything is drawn again.
    TImage again(BGR555, 181, 127);
    again.graphics->SetClip(10, 10, 20, 20);
    again.graphics->ResetClip();
    DrawClipScene(*again.graphics);
    EXPECT_EQ(std::memcmp(again.Bits(), whole.Bits(), static_cast<std::size_t>(whole.scanWidth) * 127), 0);
}
