/*
 * Checks how CountInventory turns a parsed plan into inventory lines, and how TInventory keys,
 * sorts and totals its entries. Each counting case builds a plan body from the support helpers,
 * parses it and counts it against the test catalogues. Every resulting line is then compared in
 * order, so expected lines are listed sorted by catalogue, then piece. Other tests count twice
 * into one inventory to see what a recount keeps. The totals cases fill entries through Has, Enter
 * and Costs before calling InventoryTotals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "UInventory.h"

namespace {

// One expected line: the catalogue, the piece, how many are placed, their summed length in mm, and
// whether a catalogue knows the piece.
struct TExpectedLine {
    std::string module;
    std::string element;
    int count;
    double length;
    bool known;
};

struct TCountCase {
    const char* name;
    std::string plan;
    std::vector<TExpectedLine> lines;
};

class CountingPlans : public InventoryTest, public ::testing::WithParamInterface<TCountCase> {};

TEST_P(CountingPlans, GiveTheKnownCounts) {
    // PlanOf wraps the body and ParseTree parses it; a failed parse gives an empty pointer, which
    // the assertion catches.
    const auto plan = ParseTree(PlanOf(GetParam().plan));
    ASSERT_TRUE(plan);
    TInventory inventory;
    // The last argument is false, so only pieces that occur in the plan get lines; the ShowAll
    // test below passes true.
    CountInventory(inventory, plan.get(), Catalogues(), false);
    // The count must match exactly before the loop indexes the expected list by the same position.
    ASSERT_EQ(inventory.Count(), static_cast<int>(GetParam().lines.size()));
    for (int i = 0; i < inventory.Count(); ++i) {
        const TExpectedLine& expected = GetParam().lines[static_cast<std::size_t>(i)];
        const TInventoryListEntry& entry = inventory[i];
        EXPECT_EQ(entry.Module, expected.module) << i;
        EXPECT_EQ(entry.Element, expected.element) << i;
        EXPECT_EQ(entry.Count, expected.count) << entry.Module << "/" << entry.Element;
        EXPECT_NEAR(entry.Length, expected.length, 1e-6) << entry.Module << "/" << entry.Element;
        EXPECT_EQ(entry.Known, expected.known) << entry.Module << "/" << entry.Element;
    }
}

// Each case's name becomes its test name through the lambda at the end. In FlexCountsByLength, two
// catalogue pieces of 500 mm and one bent piece of 250 mm give 500 + 250 + 500 = 1250 mm. In
// EditedCopyCountsAsItsPiece, 300 + 120.5 = 420.5 mm over two pieces.
INSTANTIATE_TEST_SUITE_P(
    Plans, CountingPlans,
    ::testing::Values(
        TCountCase{"ThreeOfOnePiece",
                   Ref("0", "Alpha", "G1") + Ref("1", "Alpha", "G1") + Ref("2", "Alpha", "G1"),
                   {{"Alpha", "G1", 3, 0, true}}},
        // References inside a group are not visited; only the one beside it counts.
        TCountCase{"GroupContentsAreNotCounted",
                   "\t<Group name=\"0\">\r" + Ref("0", "Alpha", "G1") + Ref("1", "Beta", "G1") +
                       "\t</Group>\r" + Ref("1", "Alpha", "G1"),
                   {{"Alpha", "G1", 1, 0, true}}},
        TCountCase{"SamePieceNameInTwoCatalogues",
                   Ref("0", "Beta", "G1") + Ref("1", "Alpha", "G1") + Ref("2", "Beta", "G1"),
                   {{"Alpha", "G1", 1, 0, true}, {"Beta", "G1", 2, 0, true}}},
        // An edited copy counts as the catalogue piece it was made from.
        TCountCase{"EditedCopyCountsAsItsPiece",
                   BentFlex("0", "F1", "300") + Ref("1", "Alpha", "G1") + BentFlex("2", "F1", "120.5"),
                   {{"Alpha", "F1", 2, 420.5, true}, {"Alpha", "G1", 1, 0, true}}},
        // Flex laid straight from the catalogue counts its catalogue length.
        TCountCase{"FlexCountsByLength",
                   Ref("0", "Alpha", "F1") + BentFlex("1", "F1", "250") + Ref("2", "Alpha", "F1"),
                   {{"Alpha", "F1", 3, 1250, true}}},
        TCountCase{"UnknownPiecesAreCountedAndMarked",
                   Ref("0", "Gamma", "X9") + Ref("1", "Alpha", "Z") + Ref("2", "Gamma", "X9"),
                   {{"Alpha", "Z", 1, 0, false}, {"Gamma", "X9", 2, 0, false}}},
        TCountCase{
            "OtherElementsAreNoPieces",
            "\t<Polygon name=\"0\"/>\r\t<Text name=\"1\" text=\"G1\"/>\r\t<LSeg name=\"2\" len=\"100\"/>\r",
            {}},
        TCountCase{"SortedByCatalogueThenPiece",
                   Ref("0", "Beta", "G1") + Ref("1", "Alpha", "G1") + Ref("2", "Alpha", "F1") +
                       Ref("3", "Alpha", "B"),
                   {{"Alpha", "B", 1, 0, false},
                    {"Alpha", "F1", 1, 500, true},
                    {"Alpha", "G1", 1, 0, true},
                    {"Beta", "G1", 1, 0, true}}}),
    [](const ::testing::TestParamInfo<TCountCase>& param) { return std::string(param.param.name); });

// With showAll true, every catalogue piece gets a line even at count 0. That gives three lines:
// Alpha F1 first, and the placed Beta G1 last with count 1.
TEST_F(InventoryTest, ShowAllListsEveryCataloguePieceWithCountZero) {
    const auto plan = ParseTree(PlanOf(Ref("0", "Beta", "G1")));
    TInventory inventory;
    CountInventory(inventory, plan.get(), Catalogues(), true);
    ASSERT_EQ(inventory.Count(), 3);
    EXPECT_EQ(inventory[0].Element, "F1");
    EXPECT_EQ(inventory[0].Count, 0);
    EXPECT_EQ(inventory[2].Module, "Beta");
    EXPECT_EQ(inventory[2].Count, 1);
}

// The recount drops Alpha G1, which was only counted. It keeps the priced and the owned entries
// with their count reset to 0. Costs takes ten-thousandths, so 25000 is 2.50. Gamma X stays
// unknown because no catalogue holds it.
TEST_F(InventoryTest, RecountKeepsOwnedAndPricedEntriesOnly) {
    const auto plan = ParseTree(PlanOf(Ref("0", "Alpha", "G1")));
    const auto empty = ParseTree(PlanOf(""));
    TInventory inventory;
    CountInventory(inventory, plan.get(), Catalogues(), false);
    inventory.Costs("Beta", "G1", 25000);
    inventory.Has("Gamma", "X", 4);
    CountInventory(inventory, empty.get(), Catalogues(), false);
    ASSERT_EQ(inventory.Count(), 2);
    EXPECT_EQ(inventory[0].Module, "Beta");
    EXPECT_EQ(inventory[0].Count, 0);
    EXPECT_EQ(inventory[0].Price, 25000);
    EXPECT_EQ(inventory[1].Module, "Gamma");
    EXPECT_EQ(inventory[1].Has, 4);
    EXPECT_FALSE(inventory[1].Known);
}

// The article number falls back to the piece name when the catalogue gives none. The description
// must stay on one line without carriage returns.
TEST_F(InventoryTest, CatalogueFactsComeWithTheEntries) {
    const auto plan = ParseTree(PlanOf(Ref("0", "Alpha", "G1") + Ref("1", "Alpha", "F1")));
    TInventory inventory;
    CountInventory(inventory, plan.get(), Catalogues(), false);
    ASSERT_EQ(inventory.Count(), 2);
    EXPECT_EQ(inventory[0].ArticleNumber, "A-500");  // the catalogue's own article number
    EXPECT_EQ(inventory[1].ArticleNumber, "G1");     // else the piece name
    EXPECT_NE(inventory[1].Description.find("188"), std::string::npos);
    EXPECT_NE(inventory[1].Description.find("Gerade"), std::string::npos);
    EXPECT_EQ(inventory[1].Description.find('\r'), std::string::npos);
}

// Enter adds one to the count, Has sets the owned number and Costs sets the price; each creates
// the entry when the exact key is new. Keys compare byte for byte, so the calls make three
// entries: A/g1, A/G1 with count 2 and owned 5, and a/G1 priced 10.
TEST(Inventory, KeysAreExactAndNeverTwice) {
    TInventory inventory;
    inventory.Enter("A", "g1");
    inventory.Enter("A", "G1");
    inventory.Enter("A", "G1");
    inventory.Has("A", "G1", 5);
    inventory.Costs("a", "G1", 10);
    ASSERT_EQ(inventory.Count(), 3);
    int nr = -1;
    ASSERT_TRUE(inventory.Find("A", "G1", nr));
    // Before sorting, entries keep the order in which they were created, so A/G1 sits at index 1.
    EXPECT_EQ(nr, 1);
    EXPECT_EQ(inventory[1].Count, 2);
    EXPECT_EQ(inventory[1].Has, 5);
    // A key is never built by gluing the two names together, whatever
    // bytes they hold.
    inventory.Know("AG", "1");
    // Know on the existing A/G1 adds nothing, and the other three keys are new, giving 6 entries.
    // The embedded zeros are built with explicit lengths so they stay part of the names.
    inventory.Know("A", "G1");
    inventory.Know(std::string("A\0B", 3), "C");
    inventory.Know("A", std::string("B\0C", 3));
    EXPECT_EQ(inventory.Count(), 6);
    ASSERT_TRUE(inventory.Find("A", std::string("B\0C", 3), nr));
    EXPECT_EQ(inventory[nr].Module, "A");
    // Sort orders by byte value: A/B\0C, A/G1, A/g1, A\0B/C, AG/1, a/G1. "A" comes before "A\0B"
    // as the shorter prefix, and capitals come before small letters.
    inventory.Sort();
    ASSERT_TRUE(inventory.Find("a", "G1", nr));
    EXPECT_EQ(inventory[nr].Module, "a");
    EXPECT_EQ(inventory[nr].Price, 10);
    // By code, not by locale: "G" before "g", "A" before "AG" before "a".
    int upper = -1;
    int lower = -1;
    ASSERT_TRUE(inventory.Find("A", "G1", upper));
    ASSERT_TRUE(inventory.Find("A", "g1", lower));
    EXPECT_EQ(lower, upper + 1);
    EXPECT_EQ(inventory[0].Module, "A");
    EXPECT_EQ(inventory[5].Module, "a");
}

struct TTotalsCase {
    const char* name;
    // has, count, price as typed
    std::vector<std::tuple<int, int, const char*>> lines;
    const char* value;
    const char* missing;
};

class Totals : public ::testing::TestWithParam<TTotalsCase> {};

// Each tuple becomes piece "0", "1", … in catalogue M: Has sets the owned number, Enter runs count
// times, and StrToCurrency reads the typed price. The value totals owned times price. The missing
// amount totals only the shortfall where count exceeds owned, times price.
TEST_P(Totals, AreExactInFixedPoint) {
    TInventory inventory;
    int n = 0;
    for (const auto& [has, count, price] : GetParam().lines) {
        const std::string piece = std::to_string(n++);
        inventory.Has("M", piece, has);
        for (int i = 0; i < count; ++i) inventory.Enter("M", piece);
        TCurrency amount = 0;
        ASSERT_TRUE(StrToCurrency(price, amount)) << price;
        inventory.Costs("M", piece, amount);
    }
    const TInventoryTotals totals = InventoryTotals(inventory);
    EXPECT_EQ(CurrencyToStr(totals.value), GetParam().value);
    EXPECT_EQ(CurrencyToStr(totals.missing), GetParam().missing);
}

// In TenthsAddUp the value is 0.1 + 0.2 + 10 × 0.1 = 1.30. Only the third line is short, by 10
// pieces at 0.1, which makes 1.00, and the lines owned beyond their count do not lower it. In
// HugeSumsSaturate the value stops at the largest 64-bit count of ten-thousandths, which prints as
// 922337203685477.58.
INSTANTIATE_TEST_SUITE_P(
    Prices, Totals,
    ::testing::Values(
        // Three used, two owned at 1.50: one missing.
        TTotalsCase{"OneMissing", {{2, 3, "1.5"}}, "3.00", "1.50"},
        // In binary floating point 0.1 + 0.2 is 0.30000000000000004, and ten
        // times 0.1 falls short of 1.
        TTotalsCase{"TenthsAddUp", {{1, 0, "0.1"}, {1, 0, "0.2"}, {10, 20, "0.1"}}, "1.30", "1.00"},
        // 1.005 as a double is 1.00499999999999989..., which rounds down.
        TTotalsCase{"HalfCentRoundsUp", {{1, 1, "1.005"}}, "1.01", "0.00"},
        // 0.125 as a double rounds to the even 0.12 in printf.
        TTotalsCase{"HalfAwayFromZero", {{1, 2, "0.125"}}, "0.13", "0.13"},
        TTotalsCase{"ManySmallPrices", {{1000000, 0, "0.0001"}, {3, 3, "33.3333"}}, "200.00", "0.00"},
        TTotalsCase{"NothingOwned", {{0, 4, "2.25"}, {5, 1, "0"}}, "0.00", "9.00"},
        // Sums beyond the 64-bit range stay at its limit instead of wrapping.
        TTotalsCase{"HugeSumsSaturate",
                    {{2147483647, 0, "922337203685477"}, {2147483647, 0, "922337203685477"}},
                    "922337203685477.58",
                    "0.00"}),
    [](const ::testing::TestParamInfo<TTotalsCase>& param) { return std::string(param.param.name); });

}  // namespace
