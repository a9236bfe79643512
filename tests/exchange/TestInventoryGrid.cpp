/*
 * Checks TInventoryGrid, a table over a TInventory. Fill counts a plan into that inventory, the
 * grid reads rows and formatted cells from it, and SetEditText writes typed owned numbers and
 * prices back into it. Further tests draw piece thumbnails on a recording canvas and export
 * through a swapped settings registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "InventoryTestSupport.h"
#include "RecordingCanvas.h"
#include "TestFiles.h"
#include "UInventoryGrid.h"
#include "USettings.h"

namespace {

class InventoryGridTest : public InventoryTest {
  protected:
    // Parses the body and keeps the tree in `plan` for the rest of the test before filling the
    // grid from it.
    void Fill(const std::string& body, bool showAll = false) {
        plan = ParseTree(PlanOf(body));
        grid.Fill(plan.get(), Catalogues(), showAll);
    }
    // inventory is declared before grid because members are built in declaration order, and grid
    // is constructed with a reference to inventory.
    TInventory inventory;
    TInventoryGrid grid{inventory};
    std::unique_ptr<TElement> plan;
};

// An empty plan still shows one blank row. Typing into that row is refused and creates no
// inventory entry.
TEST_F(InventoryGridTest, EmptyPlanShowsOneEmptyRowAndZeroTotals) {
    Fill("");
    EXPECT_EQ(grid.RowCount(), 1);
    for (int column = 0; column < TInventoryGrid::kColumns; ++column) {
        EXPECT_EQ(grid.CellText(0, column), "") << column;
    }
    EXPECT_EQ(grid.ValueText(), "0.00");
    EXPECT_EQ(grid.MissingText(), "0.00");
    EXPECT_FALSE(grid.MissingPositive());
    EXPECT_FALSE(grid.SetEditText(0, TInventoryGrid::colHas, "3", '.'));
    EXPECT_EQ(inventory.Count(), 0);
}

// " 2 " is trimmed to 2. Three placed against two owned gives a difference of -1, and the missing
// amount is one piece at 1.50.
TEST_F(InventoryGridTest, TypedCountAndPriceGiveTheTotals) {
    Fill(Ref("0", "Alpha", "G1") + Ref("1", "Alpha", "G1") + Ref("2", "Alpha", "G1"));
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_TRUE(grid.SetEditText(0, TInventoryGrid::colHas, " 2 ", '.'));
    EXPECT_TRUE(grid.SetEditText(0, TInventoryGrid::colPrice, "1.5", '.'));
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colCount), "3");
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colDifference), "-1");
    EXPECT_TRUE(grid.DifferenceNegative(0));
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colPrice), "1.50");
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colMissing), "1.50");
    EXPECT_EQ(grid.ValueText(), "3.00");
    EXPECT_EQ(grid.MissingText(), "1.50");
    EXPECT_TRUE(grid.MissingPositive());
}

// One typed entry: the column, the text, the locale's decimal separator, whether the grid takes
// the text, and what the cell shows afterwards.
struct TTypedCase {
    int column;
    const char* text;
    char decimalPoint;
    bool taken;
    const char* shown;
};

class TypedTexts : public InventoryGridTest, public ::testing::WithParamInterface<TTypedCase> {};

// The row starts at owned 7 and price 20000 (2.00), so a refused price still shows 2.00.
TEST_P(TypedTexts, AreReadAsTheGridReadsThem) {
    Fill(Ref("0", "Alpha", "G1"));
    inventory[0].Has = 7;
    inventory[0].Price = 20000;
    EXPECT_EQ(grid.SetEditText(0, GetParam().column, GetParam().text, GetParam().decimalPoint),
              GetParam().taken);
    EXPECT_EQ(grid.CellText(0, GetParam().column), GetParam().shown);
}

// Counts must be whole numbers, and a refused count leaves 0. Prices accept the locale's separator
// and ".", but not thousands separators, empty text or a unit.
INSTANTIATE_TEST_SUITE_P(Cells, TypedTexts,
                         ::testing::Values(TTypedCase{TInventoryGrid::colHas, "12", '.', true, "12"},
                                           TTypedCase{TInventoryGrid::colHas, "-3", '.', true, "-3"},
                                           // A count that is no whole number counts as 0.
                                           TTypedCase{TInventoryGrid::colHas, "zwei", '.', false, "0"},
                                           TTypedCase{TInventoryGrid::colHas, "2.5", ',', false, "0"},
                                           TTypedCase{TInventoryGrid::colPrice, "0.1", '.', true, "0.10"},
                                           TTypedCase{TInventoryGrid::colPrice, " 3 ", '.', true, "3.00"},
                                           // The locale's decimal comma is taken where the locale has one...
                                           TTypedCase{TInventoryGrid::colPrice, "1,25", ',', true, "1.25"},
                                           // ... and "." always.
                                           TTypedCase{TInventoryGrid::colPrice, "1.25", ',', true, "1.25"},
                                           // A price that does not read leaves the price as it was.
                                           TTypedCase{TInventoryGrid::colPrice, "1,25", '.', false, "2.00"},
                                           TTypedCase{TInventoryGrid::colPrice, "1.000,50", ',', false,
                                                      "2.00"},
                                           TTypedCase{TInventoryGrid::colPrice, "", '.', false, "2.00"},
                                           TTypedCase{TInventoryGrid::colPrice, "12 EUR", '.', false, "2.00"},
                                           // Only the owned count and the price can be typed.
                                           TTypedCase{TInventoryGrid::colCount, "9", '.', false, "1"}));

// Rows are sorted, so Alpha G1 is row 0. Gamma X9, which no catalogue has, is row 1 and marked
// unknown. The article column falls back to the piece name.
TEST_F(InventoryGridTest, UnknownPiecesAreMarkedNotDropped) {
    Fill(Ref("0", "Gamma", "X9") + Ref("1", "Alpha", "G1"));
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_FALSE(grid.RowUnknown(0));
    EXPECT_TRUE(grid.RowUnknown(1));
    EXPECT_EQ(grid.CellText(1, TInventoryGrid::colModule), "Gamma");
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colArticle), "G1");
}

// After refilling with only the bent piece, Alpha F1 keeps owned 5 while its count drops to 1, and
// the length 333.33 shows as 333.3.
TEST_F(InventoryGridTest, OwnedCountsSurviveARefillAndFlexShowsItsLength) {
    Fill(Ref("0", "Alpha", "F1") + BentFlex("1", "F1", "333.33"));
    ASSERT_TRUE(grid.SetEditText(0, TInventoryGrid::colHas, "5", '.'));
    Fill(BentFlex("1", "F1", "333.33"));
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colHas), "5");
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colCount), "1");
    EXPECT_EQ(grid.CellText(0, TInventoryGrid::colLength), "333.3");
}

// Columns 3 and 6 (owned and price) can be edited; column 7 cannot.
TEST_F(InventoryGridTest, ColumnTitlesHaveGermanDefaults) {
    const std::vector<std::string> titles = TInventoryGrid::ColumnTitles();
    ASSERT_EQ(titles.size(), static_cast<std::size_t>(TInventoryGrid::kColumns));
    EXPECT_EQ(titles[0], "Modul");
    EXPECT_EQ(titles[3], "Vorhanden");
    EXPECT_TRUE(TInventoryGrid::CanEdit(3));
    EXPECT_TRUE(TInventoryGrid::CanEdit(6));
    EXPECT_FALSE(TInventoryGrid::CanEdit(7));
}

}  // namespace

namespace {

// Row 0's piece is drawn into a 78 by 25 cell, and line points may reach one pixel past each edge.
TEST_F(InventoryGridTest, ThumbnailDrawsTheKnownPieceInsideItsCell) {
    Fill(Ref("0", "Alpha", "G1") + Ref("1", "Gamma", "X9"));
    TRecordingCanvas canvas;
    grid.DrawThumbnail(canvas, 0, 78, 25);
    const auto lines = canvas.Calls(TCanvasOp::Line);
    const auto polylines = canvas.Calls(TCanvasOp::Polyline);
    ASSERT_FALSE(lines.empty() && polylines.empty());
    for (const auto& call : canvas.Calls(TCanvasOp::Line)) {
        for (const TScreenPoint& p : call.points) {
            EXPECT_GE(p.x, -1);
            EXPECT_LE(p.x, 79);
            EXPECT_GE(p.y, -1);
            EXPECT_LE(p.y, 26);
        }
    }
}

// The unknown piece draws nothing. Its lookup failure is logged once even though the thumbnail is
// drawn twice in the same Fill.
TEST_F(InventoryGridTest, ThumbnailOfAnUnknownPieceStaysEmptyAndIsLoggedOncePerFill) {
    TLogCapture log;
    Fill(Ref("0", "Gamma", "X9"));
    TRecordingCanvas canvas;
    grid.DrawThumbnail(canvas, 0, 78, 25);
    grid.DrawThumbnail(canvas, 0, 78, 25);
    EXPECT_TRUE(canvas.Calls(TCanvasOp::Line).empty());
    EXPECT_TRUE(canvas.Calls(TCanvasOp::Rectangle).empty());
    const auto logged = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("Element not found : Gamma, X9") != std::string::npos;
    });
    EXPECT_EQ(logged, 1);
}

}  // namespace

namespace {

// The title line of the export follows "Inventory.Print.ExportHeader".
TEST_F(InventoryGridTest, ExportHeaderFollowsTheSetting) {
    TTempFolder folder;
    TLocalRegistry settings;
    // The global LocalRegistry is pointed at a local one so the setting can be changed, and it is
    // restored at the end.
    TLocalRegistry* previous = LocalRegistry;
    LocalRegistry = &settings;
    Fill(Ref("0", "Alpha", "G1"));
    const std::string file = (folder / "list.txt").string();
    ASSERT_TRUE(grid.Export(file, false));
    // With the default setting, the file starts with the title line.
    EXPECT_EQ(ReadFileBytes(file).rfind("Modul\tElement\t", 0), 0u);
    settings.SetBooleanValue("Inventory.Print.ExportHeader", false);
    ASSERT_TRUE(grid.Export(file, true));
    // With the setting off, the file starts with the empty line and then the row: owned 0, placed
    // 1, difference -1.
    EXPECT_EQ(ReadFileBytes(file).substr(0, 19), "\r\nAlpha\tG1\t0\t1\t-1\t0");
    LocalRegistry = previous;
}

}  // namespace
