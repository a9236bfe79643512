#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "UCanvas.h"
#include "UVectors.h"

// The page layout of the print preview and of printing without a window: how
// a drawing of plan extent UL..DR is scaled onto the printable area of a page
// and tiled over as many pages as it needs, and what every page carries
// besides the plan (page number, the information field, the marks that let
// the sheets of a tiled print be taped together).
//
// Page coordinates are tenths of a millimetre. The canvas a page is drawn on
// has its origin at the top left corner of the printable area with y growing
// downwards (the printer's and the preview's pixels scaled to 0.1 mm), so a
// page point with y between 0 and -PixHeight lands at canvas row -y.

struct TAdditionalPrintInfo {
    std::string Name;
    std::string Author;
};

// Where the information field sits: none or one of the page corners.
enum TInfoArrange {
    kInfoNone = 0,
    kInfoTopLeft = 1,
    kInfoTopRight = 2,
    kInfoBottomLeft = 3,
    kInfoBottomRight = 4
};

// The mapping of one page handed to the plan drawing: the plan point (x, z)
// lands on the canvas at (pageWidth / 2 + (x + offsetX) * xf,
// pageHeight / 2 - (z + offsetZ) * yf).
struct TPlanPageView {
    double pageWidth = 0;   // 0.1 mm
    double pageHeight = 0;  // 0.1 mm
    double xf = 1;          // 0.1 mm of paper per plan millimetre
    double yf = 1;
    double offsetX = 0;
    double offsetZ = 0;
    bool blackAndWhite = false;

    // The canvas point of a plan point.
    TVector2d ToPage(double x, double z) const;
};

// Result of reading the scale field: the value now in force, or where the
// number in the text stops.
struct TScaleEntry {
    bool accepted = false;
    std::size_t errorPos = 0;  // caret position when not accepted
};

class TPrintLayout {
  public:
    // Pages beyond this count are refused: a tiny scale on a large plan
    // would otherwise ask for millions of sheets.
    static constexpr int kMaxPages = 2000;
    // The smallest scale value the field accepts (1 : 0.1).
    static constexpr double kMinScaleValue = 0.1;
    // Share of the page the fitted drawing fills.
    static constexpr double kFitShare = 0.95;
    // Information field size and text positions, 0.1 mm.
    static constexpr int kInfoWidth = 1000;
    static constexpr int kInfoHeight = 250;

    // The printable area in millimetres; false (nothing changed) when a side
    // is not a positive finite number.
    bool SetPageSize(double widthMm, double heightMm);
    // The drawing's extent in plan x and z.
    void SetBounds(const TVector2d& ul, const TVector2d& dr);
    // Scales the drawing to fill one page ("All to one page").
    void Fit();
    // Sets the scale 1 : value (value at least kMinScaleValue).
    void SetScaleValue(double value);
    // The scale field's text read as in the field: accepted numbers set the
    // scale; text that is no number leaves the scale as it was.
    TScaleEntry ApplyScaleText(std::string_view text);
    // What the field shows: 10 / xf with two decimals.
    std::string ScaleText() const;
    // The field's text for the information field: trailing zeros and a
    // trailing "." removed ("87.00" -> "87", "12.50" -> "12.5").
    std::string ShortScaleText() const;

    // Page mode: the caller lays out numbered pages itself. The count is
    // asked with the printable width and height (0.1 mm); a page is drawn
    // with the width, its index from 0 and the height.
    using TPageCountCallback = std::function<int(double pageWidth, double pageHeight)>;
    using TPageCallback = std::function<void(TCanvas&, double pageWidth, int pageIndex, double pageHeight)>;
    void SetPageMode(TPageCountCallback count, TPageCallback print);
    bool isPagePrinter = false;
    TPageCountCallback GetPageCountCallback;
    TPageCallback PrintPageCallback;

    // Recomputes XPages, YPages and Multipages; the page count (in page mode
    // the caller's count, at least 1, in one column).
    int PageCount();
    // True when the count is above kMaxPages.
    bool TooManyPages();
    // The mapping of page p (from 1) for the plan drawing.
    TPlanPageView PageView(int page) const;
    // Whether page p carries the information field.
    bool HasInfoField(int page) const;
    // The page coordinate of a tiled page, column letters and row number
    // ("A1" top left, "B1" to its right, "A2" below it).
    std::string PageCoordinate(int page) const;

    // Draws page p: in plan mode the plan through drawPlan, the tiling marks
    // and the information field, in page mode the caller's page; then the
    // page number when wanted.
    using TPlanDrawer = std::function<void(TCanvas&, const TPlanPageView&)>;
    void DrawPage(TCanvas& canvas, int page, const TPlanDrawer& drawPlan) const;

    double printWidth = 1000;  // mm
    double printHeight = 1000;
    double PixWidth = 10000;  // 0.1 mm
    double PixHeight = 10000;
    TVector2d UL;
    TVector2d DR;
    TVector2d centerPos;
    double xf = 1;
    double yf = 1;
    int XPages = 1;
    int YPages = 1;
    bool Multipages = false;
    int InfoArrange = kInfoNone;
    TAdditionalPrintInfo Info;
    bool blackAndWhite = false;
    bool pageNumbers = false;
    int NRSize = 100;  // page number height, 0.1 mm
    std::string printedWith = "Gedruckt mit LOXEL 4.0";

    // Takes "Print.PrintBW" and "Print.NRSize" from the settings.
    void ReadSettings();

  private:
    double BoundsWidth() const { return DR.x - UL.x; }
    double BoundsHeight() const { return DR.y - UL.y; }
    void DrawTilingMarks(TCanvas& canvas, int page) const;
    void DrawPageNumber(TCanvas& canvas, int page) const;
    void DrawInfoField(TCanvas& canvas) const;
};

// Only digits and "." of a typed text, as the scale field keeps them.
std::string FilterScaleInput(std::string_view text);
// A scale written "1:N", "1 : N" or "N"; none for anything else or N <= 0.
std::optional<double> ParseScaleArgument(std::string_view text);
