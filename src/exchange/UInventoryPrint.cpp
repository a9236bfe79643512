/*
 * Lays the inventory out as printed pages in tenths of a millimetre. ReadInventoryPrintSettings
 * reads the margins and heights from the registry and bounds them, and TInventoryPrint holds them
 * with the list, the price choice, the plan's file name and the thumbnail colours. EntryPages
 * decides the page of every entry for the whole list. InventoryPageCount and PrintInventoryPage
 * both build on it, and PrintInventoryPage repeats the same y stepping so each entry is drawn
 * where the paging placed it. Every page gets the heading and column titles again, its own
 * entries, and a closing line at the bottom margin, all with the widths ColumnWidths gives.
 */
#include "UInventoryPrint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UInventoryGrid.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
// Base column widths, 0.1 mm: module, element, picture, owned, needed,
// difference, price, missing value.
constexpr int kBaseWidths[8] = {175, 105, 60, 60, 60, 60, 60, 60};
// Thumbnails are drawn with rails, sleepers and bedding.
constexpr int kThumbnailDrawMode = 62;

TCanvasFont ArialFont(int height, bool bold) {
    TCanvasFont f;
    f.name = "Arial";
    f.height = height;
    f.bold = bold;
    f.color = kBlack;
    return f;
}

std::string SixHexDigits(int color) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string s(6, '0');
    for (int i = 5; i >= 0; --i) {
        // Fills from the last digit backwards, taking the low four bits each time; only the low 24
        // bits count, so 0x00A0FF gives "00A0FF".
        s[static_cast<std::size_t>(i)] = kDigits[color & 0xF];
        color >>= 4;
    }
    return s;
}

int ColumnLeft(const std::vector<int>& widths, int left, int column) {
    for (int c = 0; c < column; ++c) {
        left += widths[static_cast<std::size_t>(c)];
    }
    return left;
}

void CentredText(TCanvas& canvas, int left, int width, int y, const std::string& text) {
    const TCanvasSize size = canvas.TextExtent(text);
    // A text wider than its column starts left of the column by half the excess.
    canvas.TextOut(left + (width - size.cx) / 2, y, text);
}

// Positive or below a sensible page, else the default.
int Sane(int value, int def, int low, int high) {
    // Values out of range fall back to the default rather than being clamped: a top margin of 250
    // becomes 10, not 200.
    return value >= low && value <= high ? value : def;
}

}  // namespace

TInventoryPrintSettings ReadInventoryPrintSettings() {
    TInventoryPrintSettings s;
    const TInventoryPrintSettings d;
    // Each value is read with its default as fallback and then bounded, so a missing key and an
    // out-of-range key both end at the default; margins must lie in 0–200 mm, heights in 5–1000
    // tenths.
    s.topMargin =
        Sane(LocalRegistry->GetIntValueDef("Inventory.Print.TopMargin", d.topMargin), d.topMargin, 0, 200);
    s.bottomMargin = Sane(LocalRegistry->GetIntValueDef("Inventory.Print.BottomMargin", d.bottomMargin),
                          d.bottomMargin, 0, 200);
    s.leftMargin =
        Sane(LocalRegistry->GetIntValueDef("Inventory.Print.LeftMargin", d.leftMargin), d.leftMargin, 0, 200);
    s.rightMargin = Sane(LocalRegistry->GetIntValueDef("Inventory.Print.RightMargin", d.rightMargin),
                         d.rightMargin, 0, 200);
    s.cellHeight = Sane(LocalRegistry->GetIntValueDef("Inventory.Print.CellHeight", d.cellHeight),
                        d.cellHeight, 5, 1000);
    s.fontHeight = Sane(LocalRegistry->GetIntValueDef("Inventory.Print.FontHeight", d.fontHeight),
                        d.fontHeight, 5, 1000);
    s.showPictures = LocalRegistry->GetBooleanValueDef("Inventory.Print.ShowPictures", d.showPictures);
    s.fileName = LocalRegistry->GetBooleanValueDef("Inventory.Print.FileName", d.fileName);
    return s;
}

TInventoryPrint::TInventoryPrint(const TInventory& anInventory, const TInventoryPrintSettings& someSettings,
                                 bool aWithPrices, std::string aPlanFile, int aBc, int aSc)
    : inventory(anInventory),
      settings(someSettings),
      withPrices(aWithPrices),
      planFile(std::move(aPlanFile)),
      bc(aBc),
      sc(aSc) {}

std::vector<int> TInventoryPrint::ColumnWidths(double pageWidth) const {
    // Without prices the price and missing-value columns are left off, leaving module through
    // difference.
    const int columns = withPrices ? 8 : 6;
    std::vector<int> widths(kBaseWidths, kBaseWidths + columns);
    if (!settings.showPictures) {
        // The picture column keeps its slot with width zero, so later column indices still line up
        // with the titles.
        widths[2] = 0;
    }
    int sum = 0;
    for (const int w : widths) {
        sum += w;
    }
    const double usable = pageWidth - Left() - Right();
    // Only a table narrower than the page is stretched; a wider one keeps its base widths. With
    // prices and pictures the sum is 640; on a 2100-wide page with margins 100 and 50, usable is
    // 1950, each width is scaled by 1920/640 = 3, and the module column becomes 525.
    if (sum > 0 && sum < usable) {
        for (int& w : widths) {
            // Holding back 30 tenths leaves 3 mm between the table's end and the right margin.
            w = static_cast<int>(std::lround(w * (usable - 30) / sum));
        }
    }
    return widths;
}

// y of the first entry row on every page: the file-name heading, the titles
// and the line under them.
int TInventoryPrint::HeadingHeight() const {
    const int h = settings.cellHeight;
    // With cellHeight 30 and the file name shown, this gives 60 for the name line and the gap
    // after it, 30 for the titles and 30 for the line and gap beneath, so entries start 120 below
    // the top margin.
    return (settings.fileName ? 2 * h : 0) + 2 * h;
}

std::vector<int> TInventoryPrint::EntryPages(double pageHeight) const {
    std::vector<int> pages;
    const int h = settings.cellHeight;
    int page = 0;
    double y = Top() + HeadingHeight();
    const int count = inventory.Count();
    for (int i = 0; i < count; ++i) {
        if (y + h >= pageHeight - Bottom() - h && i != count - 1) {
            ++page;
            // Later pages restart at the same offset HeadingHeight gives, because every page
            // repeats the heading.
            y = Top() + 2 * h + (settings.fileName ? 2 * h : 0);
        }
        pages.push_back(page);
        y += h;
    }
    return pages;
}

int TInventoryPrint::InventoryPageCount(double, double pageHeight) const {
    const std::vector<int> pages = EntryPages(pageHeight);
    // An empty list still prints one page holding only the heading; pageWidth plays no part in
    // paging.
    return pages.empty() ? 1 : pages.back() + 1;
}

void TInventoryPrint::DrawHeading(TCanvas& canvas, const std::vector<int>& widths, double pageWidth) const {
    const int h = settings.cellHeight;
    int y = Top();
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFont(ArialFont(settings.fontHeight, true));
    if (settings.fileName) {
        canvas.TextOut(Left(), y, TranslateDef("[InventoryFor]", "Inventar für ") + planFile);
        y += 2 * h;
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        // Skipped so the zero-width picture column draws no title over the owned-count title.
        if (c == 2 && !settings.showPictures) {
            continue;
        }
        const int left = ColumnLeft(widths, Left(), static_cast<int>(c));
        const std::string title = TInventoryGrid::ColumnTitle(static_cast<int>(c));
        // Module, element and picture titles are left-aligned; the numeric titles are centred, as
        // DrawEntry centres their values.
        if (c < 3) {
            canvas.TextOut(left, y, title);
        } else {
            CentredText(canvas, left, widths[c], y, title);
        }
    }
    y += h;
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(kBlack);
    canvas.SetPenWidth(1);
    canvas.MoveTo(Left(), y);
    canvas.LineTo(static_cast<int>(std::lround(pageWidth)) - Right(), y);
}

void TInventoryPrint::DrawThumbnail(TCanvas& canvas, const TInventoryListEntry& entry, int left, int top,
                                    int w, int h) const {
    if (w <= 0 || h <= 0) {
        return;
    }
    canvas.SetPenStyle(TPenStyle::Clear);
    canvas.SetBrushStyle(TBrushStyle::Solid);
    canvas.SetBrushColor(kWhite);
    // The white box is drawn even for unknown pieces, so every picture cell looks alike; the brush
    // then goes back to clear so later text stays transparent.
    canvas.Rectangle(left, top, left + w + 1, top + h + 1);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    if (!entry.Known) {
        return;
    }
    // A temporary reference to the catalogue piece, drawn as the plan draws
    // a placed piece.
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", entry.Element);
    reference->SetAttribute("mod", entry.Module);
    // Draw mode, bedding and sleeper colours are set on the reference itself, so the printed piece
    // takes the plan window's colours, passed as six hex digits.
    reference->SetAttribute("vm", std::to_string(kThumbnailDrawMode));
    reference->SetAttribute("bc", SixHexDigits(bc));
    reference->SetAttribute("sc", SixHexDigits(sc));
    reference->EndUpdate();
    T3dObj obj;
    reference->ToIntermediate(IdentityMatrix, &obj);
    if (obj.bb.empty) {
        return;
    }
    // Same fitting as the grid's thumbnail: spans floored at 1, the smaller ratio chosen, and the
    // box's middle in x and z moved to the cell's centre.
    const double sx = std::max(obj.bb.b.x - obj.bb.a.x, 1.0);
    const double sz = std::max(obj.bb.b.z - obj.bb.a.z, 1.0);
    const double f = std::min(w / sx, h / sz);
    const TVector3d c = Vec3Scale(Vec3Add(obj.bb.a, obj.bb.b), 0.5);
    const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(f, f, f), TranslationMatrix(-c.x, 0, -c.z));
    DrawObjectLinesCanvas(&canvas, left + w / 2, top + h / 2, &obj, m);
}

void TInventoryPrint::DrawEntry(TCanvas& canvas, const TInventoryListEntry& entry,
                                const std::vector<int>& widths, int y) const {
    const int h = settings.cellHeight;
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFont(ArialFont(settings.fontHeight, false));
    canvas.TextOut(Left(), y, entry.Module);
    canvas.TextOut(ColumnLeft(widths, Left(), 1), y, entry.Element);
    if (settings.showPictures) {
        DrawThumbnail(canvas, entry, ColumnLeft(widths, Left(), 2), y,
                      static_cast<int>(std::lround(0.9 * widths[2])), static_cast<int>(std::lround(0.9 * h)));
        // Brush and font are set again after DrawThumbnail has changed the brush, so the remaining
        // text is regular and transparent.
        canvas.SetFont(ArialFont(settings.fontHeight, false));
        canvas.SetBrushStyle(TBrushStyle::Clear);
    }
    const int difference = entry.Has - entry.Count;
    CentredText(canvas, ColumnLeft(widths, Left(), 3), widths[3], y, std::to_string(entry.Has));
    CentredText(canvas, ColumnLeft(widths, Left(), 4), widths[4], y, std::to_string(entry.Count));
    // A negative difference is printed bold, matching the grid's DifferenceNegative mark.
    if (difference < 0) {
        canvas.SetFont(ArialFont(settings.fontHeight, true));
    }
    CentredText(canvas, ColumnLeft(widths, Left(), 5), widths[5], y, std::to_string(difference));
    // Back to regular so the price columns do not inherit the bold.
    canvas.SetFont(ArialFont(settings.fontHeight, false));
    if (withPrices) {
        CentredText(canvas, ColumnLeft(widths, Left(), 6), widths[6], y, CurrencyToStr(entry.Price));
        CentredText(canvas, ColumnLeft(widths, Left(), 7), widths[7], y, CurrencyToStr(MissingValue(entry)));
    }
}

void TInventoryPrint::PrintInventoryPage(TCanvas& canvas, double pageWidth, int pageIndex,
                                         double pageHeight) const {
    // Widths and heading are drawn first on every page, so each page repeats the titles.
    const std::vector<int> widths = ColumnWidths(pageWidth);
    DrawHeading(canvas, widths, pageWidth);
    const std::vector<int> pages = EntryPages(pageHeight);
    const int h = settings.cellHeight;
    int y = Top() + HeadingHeight();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Steps y through every entry, including those of earlier pages, with the same reset as
        // EntryPages, so positions on this page match what the paging assumed; changing one loop
        // without the other misplaces rows.
        if (i > 0 && pages[i] != pages[i - 1]) {
            y = Top() + 2 * h + (settings.fileName ? 2 * h : 0);
        }
        if (pages[i] == pageIndex) {
            DrawEntry(canvas, inventory[static_cast<int>(i)], widths, y);
        }
        y += h;
    }
    // The closing line sits at the bottom margin on every page, including the last.
    const int bottom = static_cast<int>(std::lround(pageHeight)) - Bottom();
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(kBlack);
    canvas.MoveTo(Left(), bottom);
    canvas.LineTo(static_cast<int>(std::lround(pageWidth)) - Right(), bottom);
}
