#pragma once

#include <string>
#include <vector>

#include "UInventoryPrint.h"

class TCanvas;
class TElement;

// The printed track catalogue: fifteen pieces a page in a grid of three
// columns and five rows, each with its drawing, name, length, radius, angle
// and description, for the print preview's page mode. Margins and the row
// height are those of the printed parts list.
class TCataloguePrint {
  public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 5;
    static constexpr int kPiecesPerPage = kColumns * kRows;

    TCataloguePrint(const TElement* aCatalogue, const TInventoryPrintSettings& someSettings);

    int PageCount() const;
    void PrintPage(TCanvas& canvas, double pageWidth, int pageIndex, double pageHeight) const;

    // The print job's name: the catalogue's name in lower case with every
    // character other than a-z and 0-9 removed.
    static std::string JobTitle(const std::string& catalogueName);

    const std::vector<const TElement*>& Pieces() const { return pieces; }

  private:
    void DrawCell(TCanvas& canvas, const TElement* piece, int left, int top, int width, int height) const;

    const TElement* catalogue;
    TInventoryPrintSettings settings;
    std::vector<const TElement*> pieces;
};
