#pragma once

#include <string>
#include <vector>

#include "UInventory.h"

class TCanvas;

// The printed parts list: the inventory laid out over numbered pages for the
// print preview's page mode. Positions are tenths of a millimetre from the
// top left corner of the printable area.

struct TInventoryPrintSettings {
    int topMargin = 10;  // mm
    int bottomMargin = 5;
    int leftMargin = 10;
    int rightMargin = 5;
    int cellHeight = 30;  // 0.1 mm
    int fontHeight = 30;  // 0.1 mm
    bool showPictures = true;
    bool fileName = false;  // a heading line with the plan's file
};

// The "Inventory.Print.*" settings; margins and heights that make no page
// (negative, or a row of no height) are brought back to their defaults.
TInventoryPrintSettings ReadInventoryPrintSettings();

class TInventoryPrint {
  public:
    // planFile is the heading's full file path; bc and sc the plan window's
    // default bedding and sleeper colours for the thumbnails.
    TInventoryPrint(const TInventory& anInventory, const TInventoryPrintSettings& someSettings,
                    bool aWithPrices, std::string aPlanFile, int aBc, int aSc);

    // 1 plus the page breaks the layout makes over the whole list.
    int InventoryPageCount(double pageWidth, double pageHeight) const;
    // Draws page pageIndex (from 0): the heading, the column titles, the
    // entries of that page and the closing line.
    void PrintInventoryPage(TCanvas& canvas, double pageWidth, int pageIndex, double pageHeight) const;

    // The page (from 0) each entry lands on, in list order.
    std::vector<int> EntryPages(double pageHeight) const;
    // Column widths in 0.1 mm for a page of that width.
    std::vector<int> ColumnWidths(double pageWidth) const;

  private:
    int Top() const { return settings.topMargin * 10; }
    int Bottom() const { return settings.bottomMargin * 10; }
    int Left() const { return settings.leftMargin * 10; }
    int Right() const { return settings.rightMargin * 10; }
    int HeadingHeight() const;
    void DrawHeading(TCanvas& canvas, const std::vector<int>& widths, double pageWidth) const;
    void DrawEntry(TCanvas& canvas, const TInventoryListEntry& entry, const std::vector<int>& widths,
                   int y) const;
    void DrawThumbnail(TCanvas& canvas, const TInventoryListEntry& entry, int left, int top, int w,
                       int h) const;

    const TInventory& inventory;
    TInventoryPrintSettings settings;
    bool withPrices;
    std::string planFile;
    int bc;
    int sc;
};
