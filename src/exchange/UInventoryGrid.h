#pragma once

#include <set>
#include <string>
#include <vector>

#include "UInventory.h"

class TCanvas;
class TElement;

// What the plan window's "Inventar" page shows and does, without a window:
// the rows and cell texts of the parts list grid, the editing of owned counts
// and prices, the two totals and the file commands. The Qt page draws what
// this says and forwards the user's input.
class TInventoryGrid : public TObject {
  public:
    enum TColumn : int {
        colModule = 0,
        colElement = 1,
        colPicture = 2,
        colHas = 3,
        colCount = 4,
        colDifference = 5,
        colPrice = 6,
        colMissing = 7,
        colArticle = 8,
        colDescription = 9,
        colLength = 10,
    };
    static constexpr int kColumns = 11;

    explicit TInventoryGrid(TInventory& anInventory);

    // Counts the plan anew and rebuilds the rows (FillInventoryGrid).
    void Fill(const TElement* plan, const std::vector<TElement*>& catalogues, bool showAll);

    // Data rows, without the title row; an empty list still has one empty row.
    int RowCount() const;
    // The text a cell shows; computed columns are computed from the entry.
    std::string CellText(int row, int column) const;
    // Only the owned count and the price are typed by the user.
    static bool CanEdit(int column);
    // The entry a row shows; nullptr for the empty row.
    const TInventoryListEntry* EntryOfRow(int row) const;
    // A row whose piece no catalogue knows is marked, not dropped.
    bool RowUnknown(int row) const;
    bool DifferenceNegative(int row) const;

    // Draws the row's piece seen from above, fitted into w x h on white, as
    // the plan window's piece preview draws it. A piece that no catalogue
    // knows leaves the cell empty and is logged once per fill.
    void DrawThumbnail(TCanvas& canvas, int row, int w, int h);

    // The user typed text into a cell (InventoryGridSetEditText). A count
    // that is no whole number counts as 0; a price that does not read leaves
    // the price as it was and gives false. Besides ".", decimalPoint (the
    // user's locale's decimal point) is taken in prices.
    bool SetEditText(int row, int column, const std::string& text, char decimalPoint);

    TInventoryTotals Totals() const { return InventoryTotals(inventory); }
    std::string ValueText() const;
    std::string MissingText() const;
    bool MissingPositive() const;

    // Column titles in the current language (keys "[PECol0]" ...).
    static std::string ColumnTitle(int column);
    static std::vector<std::string> ColumnTitles();

    // The file commands. Loading replaces the list only when the file is an
    // inventory file; the caller fills the grid again afterwards.
    TInventoryLoad Load(const std::string& fileName);
    bool Save(const std::string& fileName) const;
    // With or without the price columns; the title line follows the setting
    // "Inventory.Print.ExportHeader".
    bool Export(const std::string& fileName, bool withPrices) const;

    TInventory& inventory;

  private:
    // Rows whose missing piece was logged since the last fill.
    std::set<std::string> loggedMissing;
};
