/*
 * Checks reading and writing of the inventory file and its tab-separated export.
 * ReadInventoryBytes and InventoryFileBytes work on whole byte strings, while LoadInventoryFile,
 * SaveInventoryFile and ExportInventoryFile put the file system around them. A file is a header
 * line followed by four lines per entry: catalogue, piece, owned number and price. Files with the
 * older header have three lines per entry and no price.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InventoryTestSupport.h"
#include "TestFiles.h"
#include "UCodePage.h"
#include "UInventory.h"

namespace {

const std::string kHeader = "LOXEL for Windows 3.xx Inventory File\r\n";

// An inventory file as the writer makes it: Windows-1252 ("Gleisk\xE4sten" is
// "Gleiskästen"), CR LF, prices in the 23-character scientific form.
const std::string kWrittenFile = kHeader +
                                 "Alpha\r\nG1\r\n12\r\n 1.50000000000000E+0000\r\n"
                                 "Alpha\r\nW\xE4rter\r\n0\r\n 1.25000000000000E+0001\r\n"
                                 "Gleisk\xE4sten\r\n99-1\r\n3\r\n 0.00000000000000E+0000\r\n"
                                 "Beta\r\nG1\r\n-2\r\n 1.00000000000000E-0004\r\n";

std::string Saved(const TInventory& inventory) {
    return InventoryFileBytes(inventory);
}

// 1.25E+0001 reads as 12.5, stored as 125000 ten-thousandths, and 1.0E-0004 is the smallest
// amount, 1. Writing the entries back gives the same bytes, so both order and number form survive
// a round trip.
TEST(InventoryFile, ReadsAndWritesBackByteForByte) {
    TInventory inventory;
    ASSERT_EQ(ReadInventoryBytes(kWrittenFile, inventory), TInventoryLoad::Loaded);
    ASSERT_EQ(inventory.Count(), 4);
    EXPECT_EQ(inventory[1].Element, "Wärter");
    EXPECT_EQ(inventory[1].Price, 125000);
    EXPECT_EQ(inventory[2].Module, "Gleiskästen");
    EXPECT_EQ(inventory[3].Has, -2);
    EXPECT_EQ(inventory[3].Price, 1);
    EXPECT_EQ(Saved(inventory), kWrittenFile);
}

// Names that Windows-1252 cannot hold switch the whole file to UTF-8, marked by a byte-order mark
// at its start, and the reader recognises that mark on the way back.
TEST(InventoryFile, NamesBeyondWindows1252StayWhole) {
    TInventory inventory;
    inventory.Has("Łódź", "G1 ✓", 2);
    const std::string bytes = Saved(inventory);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    TInventory back;
    ASSERT_EQ(ReadInventoryBytes(bytes, back), TInventoryLoad::Loaded);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0].Module, "Łódź");
    EXPECT_EQ(back[0].Element, "G1 ✓");
    EXPECT_EQ(Saved(back), bytes);
}

// Only entries with an owned number or price above zero are written, so the counted-only entry and
// the one with -1 for both are dropped. kWrittenFile keeps an entry owning -2 because its price is
// positive. The price 5000 is written as 0.5.
TEST(InventoryFile, WritesOnlyOwnedOrPricedEntries) {
    TInventory inventory;
    inventory.Enter("A", "used only");
    inventory.Has("A", "owned", 1);
    inventory.Costs("A", "priced", 5000);
    inventory.Has("A", "negative", -1);
    inventory.Costs("A", "negative", -1);
    EXPECT_EQ(Saved(inventory), kHeader + "A\r\nowned\r\n1\r\n 0.00000000000000E+0000\r\n" +
                                    "A\r\npriced\r\n0\r\n 5.00000000000000E-0001\r\n");
}

// The older header matches regardless of letter case and surrounding spaces. Its entries have no
// price line, so prices stay 0.
TEST(InventoryFile, OlderFormatHasNoPrices) {
    TInventory inventory;
    const std::string older =
        "  loxel for windows 2.XX inventory file \r\nAlpha\r\nG1\r\n4\r\nBeta\r\nG1\r\n7\r\n";
    ASSERT_EQ(ReadInventoryBytes(older, inventory), TInventoryLoad::Loaded);
    ASSERT_EQ(inventory.Count(), 2);
    EXPECT_EQ(inventory[0].Has, 4);
    EXPECT_EQ(inventory[0].Price, 0);
    EXPECT_EQ(inventory[1].Module, "Beta");
    EXPECT_EQ(inventory[1].Has, 7);
}

// LF and a lone CR both end lines, and the count is trimmed. A price is read from its leading
// number and the rest of the line is ignored, so "12.5 rest of line" gives 125000 and "-0.3" gives
// -3000.
TEST(InventoryFile, ReadsPricesInAnyDecimalFormAndLineEnds) {
    TInventory inventory;
    const std::string typed =
        "LOXEL for Windows 3.xx Inventory File\nA\nG1\n 2 \n   12.5 rest of line\rA\nG2\n1\n-0.3\n";
    ASSERT_EQ(ReadInventoryBytes(typed, inventory), TInventoryLoad::Loaded);
    ASSERT_EQ(inventory.Count(), 2);
    EXPECT_EQ(inventory[0].Has, 2);
    EXPECT_EQ(inventory[0].Price, 125000);
    EXPECT_EQ(inventory[1].Price, -3000);
}

// An empty string, a plan file, an unknown header version and binary bytes are all refused with
// NotInventory, and the entry already present keeps its owned number.
TEST(InventoryFile, AFileThatIsNoInventoryLeavesTheListAlone) {
    for (const std::string& bytes : {std::string(), std::string("<Plan>\r</Plan>\r"),
                                     std::string("LOXEL for Windows 4.xx Inventory File\r\nA\r\nB\r\n1\r\n"),
                                     std::string("\0\0\0\xFF", 4)}) {
        TInventory inventory;
        inventory.Has("Mine", "G1", 3);
        EXPECT_EQ(ReadInventoryBytes(bytes, inventory), TInventoryLoad::NotInventory);
        ASSERT_EQ(inventory.Count(), 1);
        EXPECT_EQ(inventory[0].Has, 3);
    }
}

TEST(InventoryFile, BadNumbersAreLoggedWithLineAndFieldAndTheRestIsRead) {
    TLogCapture log;
    TInventory inventory;
    const std::string damaged = kHeader +
                                "A\r\nG1\r\nzwei\r\n 1.50000000000000E+0000\r\n"         // lines 2-5
                                "A\r\nG2\r\n3\r\n1,5\r\n"                                // lines 6-9
                                "A\r\nG3\r\n99999999999\r\n 2.00000000000000E+0000\r\n"  // lines 10-13
                                "A\r\nG4\r\n4\r\n 2.00000000000000E+0000\r\n";
    ASSERT_EQ(ReadInventoryBytes(damaged, inventory), TInventoryLoad::Loaded);
    ASSERT_EQ(inventory.Count(), 4);
    EXPECT_EQ(inventory[0].Has, 0);
    EXPECT_EQ(inventory[0].Price, 15000);
    EXPECT_EQ(inventory[1].Has, 3);
    EXPECT_EQ(inventory[1].Price, 0);
    EXPECT_EQ(inventory[2].Has, 0);
    EXPECT_EQ(inventory[3].Has, 4);
    EXPECT_EQ(inventory[3].Price, 20000);
    EXPECT_TRUE(log.Contains("line 4: the count \"zwei\""));
    EXPECT_TRUE(log.Contains("line 9: the price \"1,5\""));
    EXPECT_TRUE(log.Contains("line 12: the count \"99999999999\""));
}

TEST(InventoryFile, AnIncompleteLastEntryKeepsWhatItHas) {
    TLogCapture log;
    TInventory inventory;
    ASSERT_EQ(ReadInventoryBytes(kHeader + "A\r\nG1\r\n2\r\n 1.0E+0000\r\nB\r\nG2\r\n5\r\n", inventory),
              TInventoryLoad::Loaded);
    ASSERT_EQ(inventory.Count(), 2);
    EXPECT_EQ(inventory[1].Module, "B");
    EXPECT_EQ(inventory[1].Has, 5);
    EXPECT_TRUE(log.Contains("line 6: the last entry is incomplete"));
}

// After saving twice under one name, the file holds the second content and is the only directory
// entry, so no temporary or backup file remains.
TEST(InventoryFile, SavingReplacesThroughATemporaryFile) {
    TTempFolder folder;
    const std::string file = (folder / "mine.inv").string();
    TInventory inventory;
    inventory.Has("A", "G1", 1);
    ASSERT_TRUE(SaveInventoryFile(file, inventory));
    inventory.Has("A", "G1", 2);
    ASSERT_TRUE(SaveInventoryFile(file, inventory));
    EXPECT_EQ(ReadFileBytes(file), Saved(inventory));
    // Only the file itself remains: no temporary file, no copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
    TInventory back;
    ASSERT_EQ(LoadInventoryFile(file, back), TInventoryLoad::Loaded);
    EXPECT_EQ(back[0].Has, 2);
}

// A folder at the target name makes the save fail and leaves the file inside it untouched. Saving
// into a missing folder fails too, and the folder count of 1 shows nothing else was left behind.
TEST(InventoryFile, AFailedSaveLeavesWhatWasThere) {
    TTempFolder folder;
    // A folder where the file should go: the rename cannot replace it.
    std::filesystem::create_directory(folder / "taken.inv");
    WriteFileBytes(folder / "taken.inv" / "inside", "keep");
    TInventory inventory;
    inventory.Has("A", "G1", 1);
    EXPECT_FALSE(SaveInventoryFile((folder / "taken.inv").string(), inventory));
    EXPECT_EQ(ReadFileBytes(folder / "taken.inv" / "inside"), "keep");
    EXPECT_FALSE(SaveInventoryFile((folder / "no such folder" / "x.inv").string(), inventory));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
}

// A file that cannot be opened is reported as Unreadable, which is different from NotInventory,
// and the list keeps its entry.
TEST(InventoryFile, MissingFileIsUnreadableAndChangesNothing) {
    TTempFolder folder;
    TInventory inventory;
    inventory.Has("A", "G1", 1);
    EXPECT_EQ(LoadInventoryFile((folder / "none.inv").string(), inventory), TInventoryLoad::Unreadable);
    EXPECT_EQ(inventory.Count(), 1);
}

// The eleven titles passed to the export; the export's title line leaves out the third, "Bild".
const std::vector<std::string> kTitles = {"Modul",         "Element",      "Bild",      "Vorhanden",
                                          "Benötigt",      "Differenz",    "Preis",     "Fehlbetrag",
                                          "Artikelnummer", "Beschreibung", "Länge [mm]"};

// Difference is owned minus needed, 2 - 3 = -1, and the missing amount is that one piece at 1.50.
// Trailing empty cells are left off, as row A shows, and the length 1234.56 prints with one
// decimal. With both flags false, the title text and the two price columns go, but the empty line
// before the rows stays.
TEST(InventoryExport, TabSeparatedWithOrWithoutPricesAndTitles) {
    TInventory inventory;
    inventory.Has("A", "G1", 2);
    inventory.Costs("A", "G1", 15000);
    for (int i = 0; i < 3; ++i) inventory.Enter("A", "G1");
    inventory.Has("B", "F", 1);
    inventory[1].ArticleNumber = "B-1";
    inventory[1].Length = 1234.56;
    EXPECT_EQ(InventoryExportBytes(inventory, kTitles, true, true),
              Utf8ToAnsi("Modul\tElement\tVorhanden\tBenötigt\tDifferenz\tPreis\tFehlbetrag\tArtikelnummer\t"
                         "Beschreibung\tLänge [mm]\r\n"
                         "\r\n"
                         "A\tG1\t2\t3\t-1\t1.50\t1.50\r\n"
                         "B\tF\t1\t0\t1\t0.00\t0.00\tB-1\t\t1234.6\r\n"));
    EXPECT_EQ(InventoryExportBytes(inventory, kTitles, false, false),
              "\r\n"
              "A\tG1\t2\t3\t-1\r\n"
              "B\tF\t1\t0\t1\tB-1\t\t1234.6\r\n");
}

TEST(InventoryExport, WritesAFile) {
    TTempFolder folder;
    TInventory inventory;
    inventory.Has("A", "G1", 2);
    ASSERT_TRUE(ExportInventoryFile((folder / "list.txt").string(), inventory, kTitles, false, false));
    EXPECT_EQ(ReadFileBytes(folder / "list.txt"), "\r\nA\tG1\t2\t0\t2\r\n");
    // A missing folder makes the export return false.
    EXPECT_FALSE(
        ExportInventoryFile((folder / "none" / "list.txt").string(), inventory, kTitles, false, false));
}

}  // namespace
