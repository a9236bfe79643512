/*
 * Checks TPrintLayout, which turns a plan's bounds, a page size in millimetres and a scale 1 : n
 * into a grid of pages measured in tenths of a millimetre. Each case sets the page size, then the
 * bounds, then a scale or Fit, and reads PageCount, XPages/YPages and the factors xf/yf.
 * PageView(p) gives the mapping from plan x/z to page p, with pages numbered row by row from 1.
 * The scale text field, command-line scale arguments, refused page sizes, page coordinates and the
 * corner page that carries the information field are checked too. DrawPage output is recorded on a
 * TRecordingCanvas and compared call by call.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "UPrintLayout.h"

// The page layout of printing: scale, fit, tiling and what a page carries.

namespace {

// One tiling case: a plan extent, a scale, a printable page, and the pages across and down it must
// give. The expected counts match round(extent / scale / page + 0.5), with halves going to the
// even number; for example, 2000 mm at 1 : 10 is 200 mm of paper, 200 / 190 + 0.5 = 1.55, so 2
// across.
struct TTilingCase {
    const char* name;
    double planW, planH;  // plan extent, mm
    double scale;         // 1 : scale
    double pageW, pageH;  // printable area, mm
    int xPages, yPages;
};

const TTilingCase kTilingCases[] = {
    {"TwoAcrossAtOneToTen", 2000, 1000, 10, 190, 277, 2, 1},
    {"FitsExactlyAtOneToOne", 190, 277, 1, 190, 277, 1, 1},
    {"MetreStraightAtOneToOne", 1000, 10, 1, 190, 277, 6, 1},
    {"BaseboardAtOneToOne", 1000, 500, 1, 190, 277, 6, 2},
    // Exactly two page widths: round(2.5) goes to the even 2.
    {"TwoWidthsExactly", 380, 100, 1, 190, 277, 2, 1},
    // Exactly three page widths: round(3.5) goes to 4, one page to spare.
    {"ThreeWidthsExactly", 570, 100, 1, 190, 277, 4, 1},
    {"LandscapeA3AtOneToTwo", 1500, 900, 2, 400, 277, 2, 2},
    {"TallPlan", 100, 3000, 5, 190, 277, 1, 3},
};

class TilingTest : public ::testing::TestWithParam<TTilingCase> {};

TEST_P(TilingTest, CountsPagesAcrossAndDown) {
    const TTilingCase& c = GetParam();
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(c.pageW, c.pageH));
    layout.SetBounds({0, 0}, {c.planW, c.planH});
    layout.SetScaleValue(c.scale);
    EXPECT_EQ(layout.PageCount(), c.xPages * c.yPages);
    EXPECT_EQ(layout.XPages, c.xPages);
    EXPECT_EQ(layout.YPages, c.yPages);
    // Multipages must hold exactly when the grid has more than one page.
    EXPECT_EQ(layout.Multipages, c.xPages * c.yPages > 1);
}

// Neighbouring tiles continue each other: the plan point at the right edge of
// one page is at the left edge of the next, the one at the bottom edge at the
// top of the page below; the tiles together are centred on the plan.
TEST_P(TilingTest, TilesMeetWithoutGapOrOverlap) {
    const TTilingCase& c = GetParam();
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(c.pageW, c.pageH));
    // The plan is moved away from the origin so that centring must use the bounds rather than
    // assume they start at zero.
    layout.SetBounds({100, -50}, {100 + c.planW, -50 + c.planH});
    layout.SetScaleValue(c.scale);
    const int pages = layout.PageCount();
    for (int p = 1; p <= pages; ++p) {
        // The arithmetic below inverts ToPage: plan x = -offsetX lands on the page middle,
        // distances scale by xf, and plan z rises towards the top of the page.
        const TPlanPageView v = layout.PageView(p);
        // The plan point shown at the page's right and bottom edge.
        const double rightX = (v.pageWidth / 2) / v.xf - v.offsetX;
        const double bottomZ = -(v.pageHeight / 2) / v.yf - v.offsetZ;
        // Pages run row by row from 1, so p % XPages == 0 marks the last column, which has no
        // right neighbour.
        if (p % layout.XPages != 0) {
            EXPECT_NEAR(layout.PageView(p + 1).ToPage(rightX, 0).x, 0.0, 1e-6) << "page " << p;
        }
        // p + XPages is the page directly below; it exists only while p is not in the last row.
        if (p + layout.XPages <= pages) {
            EXPECT_NEAR(layout.PageView(p + layout.XPages).ToPage(0, bottomZ).y, 0.0, 1e-6) << "page " << p;
        }
    }
    // The middle of all tiles is the middle of the plan.
    const TPlanPageView first = layout.PageView(1);
    const double leftX = -(first.pageWidth / 2) / first.xf - first.offsetX;
    const double topZ = (first.pageHeight / 2) / first.yf - first.offsetZ;
    // c.pageW * 10 is the page width in tenths, and dividing by xf turns it into plan millimetres.
    // Half the width of all tiles past the left edge must hit the plan's middle; for example, 2000
    // mm at 1 : 10 gives xf 1 and two pages of 1900, so the left edge lies 1900 mm left of the
    // middle.
    EXPECT_NEAR(leftX + layout.XPages * c.pageW * 10 / layout.xf / 2, 100 + c.planW / 2, 1e-6);
    EXPECT_NEAR(topZ - layout.YPages * c.pageH * 10 / layout.yf / 2, -50 + c.planH / 2, 1e-6);
}

// Names each instance after the case's name field, which therefore must be a valid test name
// without spaces.
INSTANTIATE_TEST_SUITE_P(Plans, TilingTest, ::testing::ValuesIn(kTilingCases),
                         [](const auto& tiling) { return std::string(tiling.param.name); });

// At 1 : 1, xf is 10 tenths per plan millimetre, so a 1000 mm straight must span 10000 tenths
// across its six pages.
TEST(PrintLayout, OneToOneDrawsAMetreAsTenThousandTenthsOfAMillimetre) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    layout.SetBounds({0, 0}, {1000, 10});
    layout.SetScaleValue(1);
    ASSERT_EQ(layout.PageCount(), 6);
    // The straight's ends, each on its own page, plus the 5 page widths
    // between those pages.
    const TPlanPageView first = layout.PageView(1);
    const TPlanPageView last = layout.PageView(6);
    const double length = (last.ToPage(1000, 5).x + 5 * first.pageWidth) - first.ToPage(0, 5).x;
    EXPECT_NEAR(length, 10000.0, 1e-9);
}

TEST(PrintLayout, SinglePageIsCentredOnThePlan) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    layout.SetBounds({-100, 20}, {300, 220});
    layout.Fit();
    ASSERT_EQ(layout.PageCount(), 1);
    // (100, 120) is the middle of the bounds -100..300 by 20..220 and must land on the middle of
    // the 1900 x 2770 page.
    const TVector2d centre = layout.PageView(1).ToPage(100, 120);
    EXPECT_NEAR(centre.x, 950, 1e-9);
    EXPECT_NEAR(centre.y, 1385, 1e-9);
    // Plan z grows upwards on paper.
    EXPECT_LT(layout.PageView(1).ToPage(100, 200).y, centre.y);
}

// Fit takes 0.95 times the smaller of PixWidth / width and PixHeight / height. With 1900 x 100,
// 1900 / 1900 = 1 beats 2770 / 100, giving 0.95; with 100 x 5540, 2770 / 5540 = 0.5 beats 19,
// giving 0.475.
TEST(PrintLayout, FitFillsNinetyFivePercentOfTheTighterSide) {
    struct TCase {
        double w, h, xf;
    };
    const TCase cases[] = {
        {1900, 100, 0.95},        // width decides
        {100, 5540, 0.475},       // height decides
        {0, 0, 0.95},             // an empty extent keeps the factor 1
        {0.5, 0.5, 0.95 * 1900},  // below 1 mm counts as 1 mm
    };
    for (const TCase& c : cases) {
        TPrintLayout layout;
        ASSERT_TRUE(layout.SetPageSize(190, 277));
        layout.SetBounds({0, 0}, {c.w, c.h});
        layout.Fit();
        EXPECT_NEAR(layout.xf, c.xf, 1e-9) << c.w << " x " << c.h;
        // Fit keeps x and y at one factor, so the plan is not distorted.
        EXPECT_EQ(layout.yf, layout.xf);
        EXPECT_EQ(layout.PageCount(), 1);
    }
}

// Accepted text is raised to at least 0.1 (both 0.05 and 0 show 0.10) and shown with two decimals.
// Refused text leaves the scale at 50, and errorPos is the index of the first character that
// breaks the number: 2 for the letter in 12a, 3 for the second dot in 1.2.3.
TEST(PrintLayout, ScaleFieldReadsNumbersAndRefusesLetters) {
    struct TCase {
        const char* text;
        bool accepted;
        std::size_t caret;
        const char* shown;  // the field afterwards
    };
    const TCase cases[] = {
        {"87", true, 0, "87.00"},     {"0.05", true, 0, "0.10"},  {"12.5", true, 0, "12.50"},
        {"12a", false, 2, "50.00"},   {"abc", false, 0, "50.00"}, {"", false, 0, "50.00"},
        {"1.2.3", false, 3, "50.00"}, {"0", true, 0, "0.10"},
    };
    for (const TCase& c : cases) {
        TPrintLayout layout;
        layout.SetScaleValue(50);
        const TScaleEntry e = layout.ApplyScaleText(c.text);
        EXPECT_EQ(e.accepted, c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(e.errorPos, c.caret) << c.text;
        }
        EXPECT_EQ(layout.ScaleText(), c.shown) << c.text;
    }
    // FilterScaleInput keeps only digits and dots, dropping the colon and the letter.
    EXPECT_EQ(FilterScaleInput("1:8a7.5"), "187.5");
}

// Accepted forms are 1 : n with optional spaces, or a bare n. A left side other than 1, a missing
// or non-numeric n, zero, a negative and exponent notation are refused with an empty optional.
TEST(PrintLayout, ScaleArgumentsOfTheCommandLine) {
    EXPECT_EQ(ParseScaleArgument("1:87"), 87.0);
    EXPECT_EQ(ParseScaleArgument("1 : 22.5"), 22.5);
    EXPECT_EQ(ParseScaleArgument("10"), 10.0);
    for (const char* bad : {"", "1:", "2:87", "1:x", "abc", "1:0", "-5", "1:8e3"}) {
        EXPECT_FALSE(ParseScaleArgument(bad).has_value()) << bad;
    }
}

TEST(PrintLayout, ShortScaleTextDropsTrailingZeros) {
    TPrintLayout layout;
    layout.SetScaleValue(87);
    EXPECT_EQ(layout.ShortScaleText(), "87");
    layout.SetScaleValue(12.5);
    EXPECT_EQ(layout.ShortScaleText(), "12.5");
    layout.SetScaleValue(100);
    EXPECT_EQ(layout.ShortScaleText(), "100");
}

TEST(PrintLayout, ZeroOrBrokenPageSizeIsRefused) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    EXPECT_FALSE(layout.SetPageSize(0, 277));
    EXPECT_FALSE(layout.SetPageSize(190, -1));
    EXPECT_FALSE(layout.SetPageSize(std::numeric_limits<double>::quiet_NaN(), 10));
    // The refused calls leave the earlier size; PixWidth and PixHeight are the page in tenths, so
    // 190 mm gives 1900.
    EXPECT_EQ(layout.PixWidth, 1900);
    EXPECT_EQ(layout.PixHeight, 2770);
}

TEST(PrintLayout, TinyScaleOnHugePlanIsTooManyPages) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    // 1e9 mm at 1 : 0.1 becomes 1e10 mm of paper, far too many pages, while at 1 : 1e7 it shrinks
    // to 100 mm, a single page.
    layout.SetBounds({0, 0}, {1e9, 1e9});
    layout.SetScaleValue(0.1);
    EXPECT_TRUE(layout.TooManyPages());
    layout.SetScaleValue(1e7);
    EXPECT_FALSE(layout.TooManyPages());
}

// Pages of a tiling of 2 across and 3 down carrying the information field.
TEST(PrintLayout, InformationFieldOnTheChosenCornersPage) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(100, 100));
    layout.SetBounds({0, 0}, {1500, 2500});
    layout.SetScaleValue(10);
    ASSERT_EQ(layout.PageCount(), 6);
    ASSERT_EQ(layout.XPages, 2);
    // 150 x 250 mm of paper on 100 mm pages gives 2 across and 3 down. Arrangement 0 puts the
    // field on no page, and 1 to 4 put it on the corner pages 1, 2, 5 and 6, top row first.
    const std::vector<int> expected[] = {{}, {1}, {2}, {5}, {6}};
    for (int arrange = 0; arrange <= 4; ++arrange) {
        layout.InfoArrange = arrange;
        std::vector<int> pages;
        for (int p = 1; p <= 6; ++p) {
            if (layout.HasInfoField(p)) {
                pages.push_back(p);
            }
        }
        EXPECT_EQ(pages, expected[arrange]) << "arrange " << arrange;
    }
    layout.SetScaleValue(1000);
    ASSERT_EQ(layout.PageCount(), 1);
    // The single page is also the bottom-right corner page, so it carries the field.
    layout.InfoArrange = kInfoBottomRight;
    EXPECT_TRUE(layout.HasInfoField(1));
}

TEST(PrintLayout, PageCoordinatesNameColumnAndRow) {
    TPrintLayout layout;
    // Only XPages matters here: columns are lettered like spreadsheet columns, so with 28 across,
    // page 27 is column AA and page 29 starts row 2.
    layout.XPages = 28;
    layout.YPages = 2;
    EXPECT_EQ(layout.PageCoordinate(1), "A1");
    EXPECT_EQ(layout.PageCoordinate(2), "B1");
    EXPECT_EQ(layout.PageCoordinate(27), "AA1");
    EXPECT_EQ(layout.PageCoordinate(29), "A2");
}

// Collects the strings of all recorded text calls in drawing order.
std::vector<std::string> Texts(const TRecordingCanvas& c) {
    std::vector<std::string> texts;
    for (const TCanvasCall& call : c.Calls(TCanvasOp::Text)) {
        texts.push_back(call.text);
    }
    return texts;
}

TEST(PrintLayout, DrawnPageCarriesPlanNumberAndInformationField) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    // 2000 x 1000 mm at 1 : 10 is 200 x 100 mm, two pages across; xf is 1, so one plan millimetre
    // is one tenth of a millimetre on paper.
    layout.SetBounds({0, 0}, {2000, 1000});
    layout.SetScaleValue(10);
    ASSERT_EQ(layout.PageCount(), 2);
    layout.InfoArrange = kInfoBottomRight;
    layout.Info = {"club.pla", "Anna"};
    layout.pageNumbers = true;
    std::vector<int> drawnPages;
    // Records each page view's offsetX. The tiles, 3800 wide, are centred on x = 1000, so page 1's
    // middle is plan x 50 and page 2's is 1950, giving offsets -50 and -1950.
    auto drawPlan = [&](TCanvas&, const TPlanPageView& v) {
        drawnPages.push_back(static_cast<int>(v.offsetX));
    };

    TRecordingCanvas first;
    layout.DrawPage(first, 1, drawPlan);
    // Page 1 carries only its coordinate and its number; the bottom-right information field goes
    // on page 2, the last page.
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"A1", "1"}));
    EXPECT_TRUE(first.Calls(TCanvasOp::Rectangle).empty());

    TRecordingCanvas second;
    layout.DrawPage(second, 2, drawPlan);
    EXPECT_EQ(Texts(second),
              (std::vector<std::string>{"B1", "2", "club.pla", "Anna", "1 : 10", "Gedruckt mit LOXEL 4.0"}));
    const auto boxes = second.Calls(TCanvasOp::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    // The information box is 1000 x 250 tenths, flush with the bottom-right corner of the 1900 x
    // 2770 page.
    EXPECT_EQ(boxes[0].points[0].x, 1900 - 1000);
    EXPECT_EQ(boxes[0].points[0].y, 2770 - 250);
    EXPECT_EQ(boxes[0].points[1].x, 1900);
    EXPECT_EQ(boxes[0].points[1].y, 2770);
    EXPECT_EQ(drawnPages, (std::vector<int>{-50, -1950}));
    // The page number sits centred at the bottom edge.
    const auto numbers = second.Calls(TCanvasOp::Text);
    // numbers[1] is the page number, the text drawn after the coordinate B1; it starts 25 tenths
    // left of the middle 950 and 100 tenths above the bottom.
    EXPECT_EQ(numbers[1].font.height, 100);
    EXPECT_EQ(numbers[1].points[0].y, 2770 - 100);
    EXPECT_EQ(numbers[1].points[0].x, 950 - 25);
}

TEST(PrintLayout, SinglePageHasNoTilingMarks) {
    TPrintLayout layout;
    ASSERT_TRUE(layout.SetPageSize(190, 277));
    layout.SetBounds({0, 0}, {100, 100});
    layout.Fit();
    ASSERT_EQ(layout.PageCount(), 1);
    TRecordingCanvas canvas;
    // A lone page gets no tiling lines and no texts, and a null plan callback is accepted here.
    layout.DrawPage(canvas, 1, nullptr);
    EXPECT_TRUE(canvas.Calls(TCanvasOp::Line).empty());
    EXPECT_TRUE(Texts(canvas).empty());
}

}  // namespace
