#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "RecordingCanvas.h"
#include "UCataloguePrint.h"
#include "UElements.h"
#include "UInventory.h"
#include "UInventoryPrint.h"

// The printed parts list: where the pages break, that every entry is printed
// exactly once, and the catalogue print's pages.

namespace {

void FillInventory(TInventory& inventory, int entries) {
    for (int i = 0; i < entries; ++i) {
        const std::string piece = "P" + std::to_string(1000 + i);
        inventory.Enter("Mod", piece);
        inventory.Has("Mod", piece, i % 3);
    }
}

// How often each piece name is drawn on every page together.
std::map<std::string, int> PrintedPieces(const TInventoryPrint& print, double w, double h, int pages) {
    std::map<std::string, int> seen;
    for (int p = 0; p < pages; ++p) {
        TRecordingCanvas canvas;
        print.PrintInventoryPage(canvas, w, p, h);
        for (const TCanvasCall& call : canvas.Calls(TCanvasOp::Text)) {
            if (call.text.starts_with("P1")) {
                ++seen[call.text];
            }
        }
    }
    return seen;
}

struct TBreakCase {
    const char* name;
    int entries;
    double pageHeight;  // 0.1 mm
    bool fileName;
    int pages;
};

// With T = 100, B = 50, H = 30: the first entry row is at T + 2H = 160 (220
// with the file-name heading); a page breaks before an entry when
// y + H >= P - B - H, unless it is the last entry.
const TBreakCase kBreaks[] = {
    // 2770: rows at 160, 190, ..., the break comes once y >= 2660: 84 rows fit.
    {"OnePageFull", 84, 2770, false, 1},
    {"OneMoreBreaks", 86, 2770, false, 2},
    // The last entry never starts a page of its own.
    {"LastEntryStays", 85, 2770, false, 1},
    {"Empty", 0, 2770, false, 1},
    // With the heading every page loses two rows: 82 a page.
    {"ThreePagesWithHeading", 200, 2770, true, 3},
    {"SmallPage", 12, 400, false, 3},
};

class InventoryBreakTest : public ::testing::TestWithParam<TBreakCase> {};

}  // namespace

TEST_P(InventoryBreakTest, EveryEntryIsPrintedOnceOnTheCountedPages) {
    const TBreakCase& c = GetParam();
    TInventory inventory;
    FillInventory(inventory, c.entries);
    TInventoryPrintSettings settings;
    settings.fileName = c.fileName;
    const TInventoryPrint print(inventory, settings, true, "/plans/club.arf", 0, 0);
    const double width = 1900;
    EXPECT_EQ(print.InventoryPageCount(width, c.pageHeight), c.pages);
    const std::map<std::string, int> seen = PrintedPieces(print, width, c.pageHeight, c.pages);
    EXPECT_EQ(static_cast<int>(seen.size()), c.entries);
    for (const auto& [piece, times] : seen) {
        EXPECT_EQ(times, 1) << piece;
    }
    // Nothing is printed below the bottom margin line.
    for (int p = 0; p < c.pages; ++p) {
        TRecordingCanvas canvas;
        print.PrintInventoryPage(canvas, width, p, c.pageHeight);
        for (const TCanvasCall& call : canvas.Calls(TCanvasOp::Text)) {
            EXPECT_LT(call.points[0].y + settings.cellHeight, c.pageHeight - settings.bottomMargin * 10 + 1)
                << call.text << " on page " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, InventoryBreakTest, ::testing::ValuesIn(kBreaks),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(InventoryPrint, EveryPageCarriesTheHeadingAndTheColumnsFillTheWidth) {
    TInventory inventory;
    FillInventory(inventory, 200);
    TInventoryPrintSettings settings;
    settings.fileName = true;
    const TInventoryPrint print(inventory, settings, true, "/plans/club.arf", 0, 0);
    for (int p = 0; p < 3; ++p) {
        TRecordingCanvas canvas;
        print.PrintInventoryPage(canvas, 1900, p, 2770);
        const auto texts = canvas.Calls(TCanvasOp::Text);
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(),
                        [](const TCanvasCall& t) { return t.text == "Inventar für /plans/club.arf"; }))
            << "page " << p;
    }
    // Eight columns scaled to the usable width less 3 mm.
    const std::vector<int> widths = print.ColumnWidths(1900);
    ASSERT_EQ(widths.size(), 8u);
    int sum = 0;
    for (const int w : widths) {
        sum += w;
    }
    EXPECT_NEAR(sum, 1900 - 100 - 50 - 30, 4);
    // Without prices six columns, without pictures the picture column is 0.
    settings.showPictures = false;
    const TInventoryPrint plain(inventory, settings, false, "", 0, 0);
    const std::vector<int> six = plain.ColumnWidths(1900);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[2], 0);
}

TEST(InventoryPrint, NegativeDifferenceIsBold) {
    TInventory inventory;
    inventory.Enter("Mod", "P1000");
    inventory.Enter("Mod", "P1000");
    const TInventoryPrint print(inventory, TInventoryPrintSettings{}, false, "", 0, 0);
    TRecordingCanvas canvas;
    print.PrintInventoryPage(canvas, 1900, 0, 2770);
    const auto texts = canvas.Calls(TCanvasOp::Text);
    const auto difference =
        std::find_if(texts.begin(), texts.end(), [](const TCanvasCall& t) { return t.text == "-2"; });
    ASSERT_NE(difference, texts.end());
    EXPECT_TRUE(difference->font.bold);
}

TEST(CataloguePrint, FifteenPiecesAPageAndAJobTitleOfLettersAndDigits) {
    EXPECT_EQ(TCataloguePrint::JobTitle("Märklin C-Gleis (H0) 2"), "mrklincgleish02");
    TElement catalogue;
    catalogue.name = "Test";
    for (int i = 0; i < 31; ++i) {
        auto* piece = new TElement;
        piece->className = "Rail";
        piece->name = "R" + std::to_string(i);
        catalogue.AddSubElement(piece);
    }
    const TCataloguePrint print(&catalogue, TInventoryPrintSettings{});
    EXPECT_EQ(print.PageCount(), 3);
    TRecordingCanvas last;
    print.PrintPage(last, 1900, 2, 2770);
    const auto texts = last.Calls(TCanvasOp::Text);
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const TCanvasCall& t) { return t.text == "R30"; }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const TCanvasCall& t) { return t.text == "Test Page#3"; }));
    EXPECT_FALSE(
        std::any_of(texts.begin(), texts.end(), [](const TCanvasCall& t) { return t.text == "R29"; }));
}
