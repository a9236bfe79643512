/*
 * Checks the metafile writer by reading back the bytes it produces. Records splits a finished file
 * into records using each record's type and size words, and OfType filters them by type. U32, I32
 * and Utf16At read little-endian fields at byte offsets, and the tests compare those fields with
 * what was drawn. Finish must be called before the bytes are read. The last test builds its
 * metafile from a world through PlanMetafile rather than drawing on a canvas.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "UDefaultI3d.h"
#include "UEmfWriter.h"
#include "UPlanPrint.h"

// The metafile writer, checked record by record.

namespace {

// Reads four bytes as a little-endian number by shifting the highest byte in first, so bytes 01 02
// 03 04 give 0x04030201. b.at throws when the field runs past the end, so a truncated file fails
// the test.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
    }
    return v;
}

std::int32_t I32(const std::string& b, std::size_t at) {
    // Takes the same four bytes as signed, so a stored -30 comes back as -30.
    return static_cast<std::int32_t>(U32(b, at));
}

// One record as Records finds it: its type word, its byte offset, and its size word, which
// includes the 8-byte type and size header.
struct TRecord {
    std::uint32_t type;
    std::size_t at;  // offset of the record in the file
    std::uint32_t size;
};

// Walks the records by their sizes; fails the test when they do not add up.
std::vector<TRecord> Records(const std::string& file) {
    std::vector<TRecord> records;
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        const TRecord r{U32(file, at), at, U32(file, at + 4)};
        EXPECT_GE(r.size, 8u);
        EXPECT_EQ(r.size % 4, 0u);
        // A size below 8 would not move `at` past the header, so the walk stops here instead of
        // looping; the check after the loop then fails.
        if (r.size < 8) {
            break;
        }
        records.push_back(r);
        at += r.size;
    }
    // Every byte must belong to a record, so a size that overshoots or a trailing partial record
    // leaves `at` short of or beyond the file size.
    EXPECT_EQ(at, file.size());
    return records;
}

std::vector<TRecord> OfType(const std::vector<TRecord>& all, std::uint32_t type) {
    std::vector<TRecord> some;
    for (const TRecord& r : all) {
        if (r.type == type) {
            some.push_back(r);
        }
    }
    return some;
}

std::u16string Utf16At(const std::string& b, std::size_t at, std::size_t chars) {
    std::u16string s;
    for (std::size_t i = 0; i < chars; ++i) {
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[at + 2 * i]) |
                                          (static_cast<unsigned char>(b[at + 2 * i + 1]) << 8)));
    }
    return s;
}

TEST(EmfWriter, HeaderCountsTheFileAndNamesProgramAndPicture) {
    TEmfCanvas canvas(1000, 250, "LOXEL 4.0", "club.pla");
    canvas.MoveTo(0, 0);
    canvas.LineTo(10, 10);
    const std::string file = canvas.Finish();
    const std::vector<TRecord> records = Records(file);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().type, TEmfCanvas::kEmrHeader);
    EXPECT_EQ(U32(file, 40), 0x464D4520u);     // " EMF"
    EXPECT_EQ(U32(file, 48), file.size());     // bytes
    EXPECT_EQ(U32(file, 52), records.size());  // records
    // Bounds are inclusive, so a 1000 by 250 canvas spans 0..999 and 0..249. At 10 units per mm,
    // 1000 units are 100 mm, which is 10000 hundredths of a mm, and the inclusive frame ends at
    // 9999.
    EXPECT_EQ(I32(file, 16), 999);             // bounds right
    EXPECT_EQ(I32(file, 20), 249);             // bounds bottom
    EXPECT_EQ(I32(file, 32), 9999);            // frame right, 0.01 mm
    // The program name, a zero, the picture name and two zeros make 9 + 1 + 8 + 2 = 20 units; the
    // explicit length keeps the embedded zeros.
    const std::u16string expected(u"LOXEL 4.0\0club.pla\0\0", 20);
    ASSERT_EQ(U32(file, 60), expected.size());  // description characters
    EXPECT_EQ(Utf16At(file, U32(file, 64), expected.size()), expected);
    EXPECT_EQ(U32(file, 72), 1000u);  // reference device: 10 units per mm
    EXPECT_EQ(U32(file, 80), 100u);
    const TRecord& last = records.back();
    EXPECT_EQ(last.type, 14u);
    EXPECT_EQ(last.size, 20u);
}

TEST(EmfWriter, LinesPensAndBrushesBecomeTheirRecords) {
    TEmfCanvas canvas(100, 100, "LOXEL 4.0", "");
    canvas.SetPenColor(0x112233);
    canvas.SetPenWidth(3);
    canvas.MoveTo(5, 6);
    canvas.LineTo(50, 60);
    const TScreenPoint triangle[3] = {{1, 2}, {30, 4}, {5, 40}};
    canvas.SetBrushColor(0x00FF00);
    canvas.Polygon(triangle);
    canvas.Rectangle(1, 2, 3, 4);
    const std::string file = canvas.Finish();
    const std::vector<TRecord> all = Records(file);

    // More than one pen may be created, so the checks use the last pen record.
    const auto pens = OfType(all, TEmfCanvas::kEmrCreatePen);
    ASSERT_FALSE(pens.empty());
    const TRecord& pen = pens.back();
    EXPECT_EQ(pen.size, 28u);
    // The colour set as 0x112233 comes back with its first and last bytes swapped.
    EXPECT_EQ(I32(file, pen.at + 16), 3);          // width
    EXPECT_EQ(U32(file, pen.at + 24), 0x332211u);  // 0x00BBGGRR
    // A replaced pen is deleted only after a stock pen was selected.
    EXPECT_EQ(OfType(all, TEmfCanvas::kEmrDeleteObject).size() + 1,
              pens.size() + OfType(all, TEmfCanvas::kEmrCreateBrushIndirect).size() - 1);

    const auto moves = OfType(all, TEmfCanvas::kEmrMoveToEx);
    const auto lines = OfType(all, TEmfCanvas::kEmrLineTo);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    // Move and line records hold their point right after the 8-byte header, with x at +8 and y at
    // +12.
    EXPECT_EQ(I32(file, moves[0].at + 8), 5);
    EXPECT_EQ(I32(file, moves[0].at + 12), 6);
    EXPECT_EQ(I32(file, lines[0].at + 8), 50);
    EXPECT_EQ(I32(file, lines[0].at + 12), 60);

    const auto brushes = OfType(all, TEmfCanvas::kEmrCreateBrushIndirect);
    EXPECT_EQ(U32(file, brushes.back().at + 16), 0x00FF00u);
    const auto polygons = OfType(all, TEmfCanvas::kEmrPolygon);
    ASSERT_EQ(polygons.size(), 1u);
    // The record is 28 fixed bytes plus 8 per point, which is 52 for the triangle. Its bounds are
    // the smallest and largest x and y of the points, so left is 1 and bottom is 40.
    EXPECT_EQ(polygons[0].size, 28u + 3 * 8);
    EXPECT_EQ(I32(file, polygons[0].at + 8), 1);        // bounds left
    EXPECT_EQ(I32(file, polygons[0].at + 20), 40);      // bounds bottom
    EXPECT_EQ(U32(file, polygons[0].at + 24), 3u);      // count
    // Points start at +28 and take 8 bytes each, so the second point's x is at +36 and holds 30.
    EXPECT_EQ(I32(file, polygons[0].at + 28 + 8), 30);  // second point x
    const auto rectangles = OfType(all, TEmfCanvas::kEmrRectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(I32(file, rectangles[0].at + 20), 4);
}

TEST(EmfWriter, TextIsWrittenAsUtf16WithItsFont) {
    TEmfCanvas canvas(100, 100, "LOXEL 4.0", "");
    TCanvasFont font;
    font.height = 30;
    font.bold = true;
    canvas.SetFont(font);
    canvas.TextOut(7, 8, "Bäh");
    const std::string file = canvas.Finish();
    const std::vector<TRecord> all = Records(file);
    const auto fonts = OfType(all, TEmfCanvas::kEmrExtCreateFontIndirectW);
    ASSERT_FALSE(fonts.empty());
    // The height is stored negated, so 30 becomes -30, and bold becomes weight 700. The face name
    // follows at +40.
    EXPECT_EQ(I32(file, fonts.back().at + 12), -30);  // height
    EXPECT_EQ(I32(file, fonts.back().at + 28), 700);  // weight
    EXPECT_EQ(Utf16At(file, fonts.back().at + 12 + 28, 5), u"Arial");
    const auto texts = OfType(all, TEmfCanvas::kEmrExtTextOutW);
    ASSERT_EQ(texts.size(), 1u);
    const std::size_t at = texts[0].at;
    EXPECT_EQ(I32(file, at + 36), 7);  // reference point
    EXPECT_EQ(I32(file, at + 40), 8);
    // "ä" is one UTF-16 unit although it takes two bytes in the UTF-8 source, so the text is three
    // units long.
    ASSERT_EQ(U32(file, at + 44), 3u);  // characters
    EXPECT_EQ(Utf16At(file, at + U32(file, at + 48), 3), u"Bäh");
    // The advance table's offset plus three 4-byte advances (12 bytes) must stay inside the
    // record.
    EXPECT_LE(U32(file, at + 72) + 12, texts[0].size);  // the advances fit
}

// The world extent is fitted so its longer side is 1000 units. 2000 by 500 gives 1000 by 250, and
// 300 by 600 gives 500 by 1000. For 0 by 50 the zero counts as 1, so the ratio 1:50 gives 20 by
// 1000.
TEST(EmfWriter, PlanMetafileIsAThousandUnitsOnTheLongerSide) {
    struct TCase {
        double ex, ez;
        int width, height;
    };
    const TCase cases[] = {{2000, 500, 1000, 250}, {300, 600, 500, 1000}, {0, 50, 20, 1000}};
    for (const TCase& c : cases) {
        TDefaultWorld world;
        T3dObj* obj = world.CreateIntermediate();
        // A single line from the origin to (ex, 0, ez) makes the plan extent ex by ez.
        obj->AddLine(obj->AddVertex({0, 0, 0}), obj->AddVertex({c.ex, 0, c.ez}), 0);
        world.AddObject(obj);
        const std::string file = PlanMetafile(world, {}, TPlanPrintStyle{}, "p.pla");
        ASSERT_FALSE(file.empty());
        // Adding 1 turns the inclusive bounds back into width and height.
        EXPECT_EQ(I32(file, 16) + 1, c.width) << c.ex << " x " << c.ez;
        EXPECT_EQ(I32(file, 20) + 1, c.height) << c.ex << " x " << c.ez;
        // The diagonal is drawn centred at 0.98 of the fitting size.
        const std::vector<TRecord> all = Records(file);
        const auto moves = OfType(all, TEmfCanvas::kEmrMoveToEx);
        const auto lines = OfType(all, TEmfCanvas::kEmrLineTo);
        ASSERT_EQ(moves.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        const int x0 = I32(file, moves[0].at + 8);
        const int x1 = I32(file, lines[0].at + 8);
        const int y0 = I32(file, moves[0].at + 12);
        const int y1 = I32(file, lines[0].at + 12);
        // Centred means the endpoints sum to the size: for a width of 1000, x0 = 10 and x1 = 990
        // add up to 1000.
        EXPECT_NEAR(x0 + x1, c.width, 1);
        EXPECT_NEAR(y0 + y1, c.height, 1);
        // An extent of 0 counts as 1 mm, so the vertical line has no width.
        EXPECT_NEAR(std::abs(x1 - x0), c.ex > 0 ? 0.98 * c.width : 0, 1.5);
        EXPECT_NEAR(std::abs(y1 - y0), 0.98 * c.height, 1.5);
    }
    // A world without objects yields an empty string instead of a metafile.
    TDefaultWorld empty;
    EXPECT_TRUE(PlanMetafile(empty, {}, TPlanPrintStyle{}, "p.pla").empty());
}

}  // namespace
