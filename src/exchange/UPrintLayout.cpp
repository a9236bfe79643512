/*
 * Puts a plan drawing onto printed pages. The page size and the drawing's bounds set the scale
 * factors xf and yf, which come from Fit, from a typed scale or from page mode. PageCount then
 * splits the drawing into XPages × YPages tiles, and PageView and DrawPage use that tiling to
 * place the plan and each page's extras. PageCount must run after any change of size, bounds or
 * scale, because PageView, HasInfoField and PageCoordinate read the XPages, YPages and Multipages
 * it stores. In page mode the plan mapping is skipped and every page goes to the caller's
 * callbacks.
 */
#include "UPrintLayout.h"

#include <algorithm>
#include <cmath>

#include "ULineExporter.h"
#include "USettings.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// Information field: text offsets from its left and top edge, heights.
constexpr int kInfoTextLeft = 10;
constexpr int kInfoNameTop = 10;
constexpr int kInfoAuthorTop = 60;
constexpr int kInfoScaleTop = 120;
constexpr int kInfoPrintedWithTop = 190;
constexpr int kInfoNameHeight = 60;
constexpr int kInfoTextHeight = 45;
constexpr int kInfoSmallHeight = 30;

// Tiling marks: arm length of the corner and edge marks and the height of
// the page coordinate, 0.1 mm.
constexpr int kMarkArm = 50;
constexpr int kCoordinateHeight = 40;
constexpr int kCoordinateInset = 20;

// round(v + 0.5) with halves to the even neighbour, the tiling's rule.
int TileCount(double v) {
    // With std::nearbyint in the default rounding mode, 2.3 becomes 2.8 and so 3 pages. 2.0
    // becomes 2.5, which rounds to the even 2. 3.0 becomes 3.5, which rounds to 4.
    return static_cast<int>(std::nearbyint(v + 0.5));
}

int ToCanvas(double v) {
    // Halves round away from zero, so 12.5 becomes canvas unit 13.
    return static_cast<int>(std::lround(v));
}

// Column letters as in a spreadsheet: 0 -> "A", 25 -> "Z", 26 -> "AA".
std::string ColumnLetters(int column) {
    std::string letters;
    // This is bijective base 26, working from the last letter to the first. For column 27, c = 28
    // gives 'B', then c = 1 gives 'A', so the result is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters;
}

TCanvasFont ArialFont(int height, bool bold) {
    TCanvasFont f;
    f.name = "Arial";
    f.height = height;
    f.bold = bold;
    f.color = kBlack;
    return f;
}

}  // namespace

TVector2d TPlanPageView::ToPage(double x, double z) const {
    // The page centre is the origin of the shifted plan point. z is subtracted because canvas y
    // grows downwards. With pageWidth 2000, x = 100 and offsetX = -100, the point lands at canvas
    // x 1000.
    return {pageWidth / 2 + (x + offsetX) * xf, pageHeight / 2 - (z + offsetZ) * yf};
}

bool TPrintLayout::SetPageSize(double widthMm, double heightMm) {
    // The condition is written negated so that NaN also fails it and the old size stays.
    if (!(std::isfinite(widthMm) && std::isfinite(heightMm) && widthMm > 0 && heightMm > 0)) {
        return false;
    }
    printWidth = widthMm;
    printHeight = heightMm;
    // An A4 width of 210 mm gives 2100 page units.
    PixWidth = widthMm * 10;
    PixHeight = heightMm * 10;
    return true;
}

void TPrintLayout::SetBounds(const TVector2d& ul, const TVector2d& dr) {
    UL = ul;
    DR = dr;
    // PageView subtracts centerPos, so a single-page print has the middle of the bounds at the
    // middle of the page.
    centerPos = {(ul.x + dr.x) / 2, (ul.y + dr.y) / 2};
}

void TPrintLayout::Fit() {
    const double w = BoundsWidth();
    const double h = BoundsHeight();
    double factor = 1;
    // When both extents are zero the factor stays 1. Raising a side to at least 1 keeps a flat
    // drawing from dividing by zero.
    if (w > 0 || h > 0) {
        // For bounds of 4000 × 1000 mm on a 2000 × 2870 page, min(0.5, 2.87) = 0.5, so xf = 0.475.
        factor = std::min(PixWidth / std::max(w, 1.0), PixHeight / std::max(h, 1.0));
    }
    xf = yf = kFitShare * factor;
}

void TPrintLayout::SetScaleValue(double value) {
    // Clamping comes first, so 0 or a negative value cannot divide by zero.
    value = std::max(kMinScaleValue, value);
    // For value 87, xf is about 0.115, so one plan millimetre becomes 1/87 mm on paper.
    xf = yf = 10 / value;
}

TScaleEntry TPrintLayout::ApplyScaleText(std::string_view text) {
    // The number is the leading run of digits with at most one "."; anything
    // after it makes the text unreadable and the caret goes there.
    std::size_t end = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    // "12.5x" stops at 4 and returns that caret. "1.2.3" stops at 3. "." alone has no digit and
    // returns 0.
    while (end < text.size()) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        ++end;
    }
    if (!seenDigit || end != text.size()) {
        return {false, seenDigit ? end : 0};
    }
    // If the converter cannot read the text it returns -1, which the next check refuses. A value
    // of 0 is accepted here, and SetScaleValue raises it to kMinScaleValue.
    const double value = StrToFloatDefault(text, -1);
    if (!(value >= 0) || !std::isfinite(value)) {
        return {false, 0};
    }
    SetScaleValue(value);
    return {true, 0};
}

std::string TPrintLayout::ScaleText() const {
    // This inverts SetScaleValue's 10 / value, so after Fit the field shows the fitted scale.
    return FloatToStrFixed(10 / xf, 2);
}

std::string TPrintLayout::ShortScaleText() const {
    std::string s = ScaleText();
    // The check for a "." keeps a whole number such as "100" from losing its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') {
            s.pop_back();
        }
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
    }
    return s;
}

void TPrintLayout::SetPageMode(TPageCountCallback count, TPageCallback print) {
    isPagePrinter = true;
    GetPageCountCallback = std::move(count);
    PrintPageCallback = std::move(print);
    // HasInfoField refuses the field in page mode anyway. The plan scale is reset to 1 because
    // these pages do not use it.
    InfoArrange = kInfoNone;
    xf = yf = 1;
}

void TPrintLayout::ReadSettings() {
    blackAndWhite = LocalRegistry->GetBooleanValueDef("Print.PrintBW", false);
    // A page number of no height or one higher than a page could not be read.
    NRSize = std::clamp(LocalRegistry->GetIntValueDef("Print.NRSize", 100), 10, 1000);
}

int TPrintLayout::PageCount() {
    if (isPagePrinter) {
        // A missing callback counts as one page. All pages go in one column, so PageView's column
        // is always 0.
        const int count = GetPageCountCallback ? GetPageCountCallback(PixWidth, PixHeight) : 1;
        XPages = 1;
        YPages = std::max(count, 1);
        Multipages = YPages > 1;
        return YPages;
    }
    // These are the drawing's paper size in 0.1 mm. The drawing fits only when both sides fit.
    const double w = BoundsWidth() * xf;
    const double h = BoundsHeight() * yf;
    Multipages = !(PixWidth >= w && PixHeight >= h);
    if (!Multipages) {
        XPages = YPages = 1;
        return 1;
    }
    // Clamped before the conversion: a tiny scale on a huge plan must not
    // overflow the page counts.
    const double limit = static_cast<double>(kMaxPages) + 1;
    // For w = 25000 and PixWidth 10000, 2.5 becomes 3.0, which gives 3 columns.
    XPages = TileCount(std::min(w / PixWidth, limit));
    YPages = TileCount(std::min(h / PixHeight, limit));
    XPages = std::max(XPages, 1);
    YPages = std::max(YPages, 1);
    return XPages * YPages;
}

bool TPrintLayout::TooManyPages() {
    return PageCount() > kMaxPages;
}

TPlanPageView TPrintLayout::PageView(int page) const {
    TPlanPageView view;
    view.pageWidth = PixWidth;
    view.pageHeight = PixHeight;
    view.xf = xf;
    view.yf = yf;
    view.blackAndWhite = blackAndWhite;
    if (!Multipages) {
        view.offsetX = -centerPos.x;
        view.offsetZ = -centerPos.y;
        return view;
    }
    // Pages are numbered from 1, row by row: with XPages 3, page 5 is column 1, row 1.
    const int column = (page - 1) % XPages;
    const int row = (page - 1) / XPages;
    // With XPages 3, PixWidth 2000 and xf 1, columns 0, 1 and 2 get offsetX 2000 - cx, -cx and
    // -2000 - cx. The middle column is therefore centred as a single page would be.
    view.offsetX = (XPages - 1) / 2.0 * PixWidth / xf - centerPos.x - column * PixWidth / xf;
    // Row 0 is shifted so that it shows the largest plan z, which puts the plan's top at the top
    // row.
    view.offsetZ = -centerPos.y - (YPages - 1) / 2.0 * PixHeight / yf + row * PixHeight / yf;
    return view;
}

bool TPrintLayout::HasInfoField(int page) const {
    // Values outside the enum count as no field.
    if (isPagePrinter || InfoArrange <= kInfoNone || InfoArrange > kInfoBottomRight) {
        return false;
    }
    if (!Multipages) {
        return true;
    }
    // Each case is the corner tile of the chosen corner. With XPages 3 and YPages 2, these are
    // pages 1, 3, 4 and 6.
    switch (InfoArrange) {
        case kInfoTopLeft:
            return page == 1;
        case kInfoTopRight:
            return page == XPages;
        case kInfoBottomLeft:
            return page == XPages * YPages - XPages + 1;
        default:
            return page == XPages * YPages;
    }
}

std::string TPrintLayout::PageCoordinate(int page) const {
    // std::max guards the division when XPages is 0.
    const int column = (page - 1) % std::max(XPages, 1);
    const int row = (page - 1) / std::max(XPages, 1);
    return ColumnLetters(column) + std::to_string(row + 1);
}

void TPrintLayout::DrawPage(TCanvas& canvas, int page, const TPlanDrawer& drawPlan) const {
    if (isPagePrinter) {
        if (PrintPageCallback) {
            // The page index starts at 0 and the arguments go in the declared order: width, index,
            // height.
            PrintPageCallback(canvas, PixWidth, page - 1, PixHeight);
        }
        // The pen is reset because the caller's drawing may have changed it before the page
        // number.
        canvas.SetPenStyle(TPenStyle::Solid);
        canvas.SetPenColor(kBlack);
        if (pageNumbers) {
            DrawPageNumber(canvas, page);
        }
        return;
    }
    if (drawPlan) {
        // The plan is drawn first, so the marks, the number and the info field's white box lie
        // over it.
        drawPlan(canvas, PageView(page));
    }
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kBlack);
    if (Multipages) {
        DrawTilingMarks(canvas, page);
    }
    if (pageNumbers) {
        DrawPageNumber(canvas, page);
    }
    if (HasInfoField(page)) {
        DrawInfoField(canvas);
    }
}

// The tiles meet exactly at the edges of the printable area: marks at the
// corners and the middle of every edge show where to cut and align, and the
// page coordinate tells which sheet goes where.
void TPrintLayout::DrawTilingMarks(TCanvas& canvas, int page) const {
    const int w = ToCanvas(PixWidth);
    const int h = ToCanvas(PixHeight);
    // Each corner gets two arms that point into the page: +kMarkArm from the left or top edge,
    // -kMarkArm from the right or bottom edge.
    const int corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (const auto& c : corners) {
        const int dx = c[0] == 0 ? kMarkArm : -kMarkArm;
        const int dy = c[1] == 0 ? kMarkArm : -kMarkArm;
        canvas.MoveTo(c[0], c[1]);
        canvas.LineTo(c[0] + dx, c[1]);
        canvas.MoveTo(c[0], c[1]);
        canvas.LineTo(c[0], c[1] + dy);
    }
    // The short ticks at the middle of each edge help line up neighbouring sheets.
    canvas.MoveTo(w / 2, 0);
    canvas.LineTo(w / 2, kMarkArm);
    canvas.MoveTo(w / 2, h);
    canvas.LineTo(w / 2, h - kMarkArm);
    canvas.MoveTo(0, h / 2);
    canvas.LineTo(kMarkArm, h / 2);
    canvas.MoveTo(w, h / 2);
    canvas.LineTo(w - kMarkArm, h / 2);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFont(ArialFont(kCoordinateHeight, true));
    // The coordinate starts just right of the top-left corner mark's horizontal arm.
    canvas.TextOut(kMarkArm + kCoordinateInset, kCoordinateInset, PageCoordinate(page));
}

void TPrintLayout::DrawPageNumber(TCanvas& canvas, int page) const {
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFont(ArialFont(NRSize, false));
    const std::string text = std::to_string(page);
    const TCanvasSize size = canvas.TextExtent(text);
    // The number is centred horizontally, and its bottom rests on the lower edge of the printable
    // area.
    canvas.TextOut(ToCanvas(PixWidth / 2) - size.cx / 2, ToCanvas(PixHeight) - size.cy, text);
}

void TPrintLayout::DrawInfoField(TCanvas& canvas) const {
    const bool right = InfoArrange == kInfoTopRight || InfoArrange == kInfoBottomRight;
    const bool bottom = InfoArrange == kInfoBottomLeft || InfoArrange == kInfoBottomRight;
    // The field is 100 × 25 mm and is placed flush against the chosen corner.
    const int left = right ? ToCanvas(PixWidth) - kInfoWidth : 0;
    const int top = bottom ? ToCanvas(PixHeight) - kInfoHeight : 0;
    canvas.SetPenColor(kBlack);
    canvas.SetBrushStyle(TBrushStyle::Solid);
    canvas.SetBrushColor(kWhite);
    // The white fill hides the plan lines beneath. The brush is cleared afterwards so the texts
    // get no background boxes.
    canvas.Rectangle(left, top, left + kInfoWidth, top + kInfoHeight);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    const int x = left + kInfoTextLeft;
    canvas.SetFont(ArialFont(kInfoNameHeight, true));
    canvas.TextOut(x, top + kInfoNameTop, Info.Name);
    canvas.SetFont(ArialFont(kInfoTextHeight, false));
    canvas.TextOut(x, top + kInfoAuthorTop, Info.Author);
    canvas.TextOut(x, top + kInfoScaleTop, "1 : " + ShortScaleText());
    canvas.SetFont(ArialFont(kInfoSmallHeight, false));
    canvas.TextOut(x, top + kInfoPrintedWithTop, printedWith);
}

std::string FilterScaleInput(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        // Any number of points is kept here. ApplyScaleText then rejects a second one.
        if ((c >= '0' && c <= '9') || c == '.') {
            kept.push_back(c);
        }
    }
    return kept;
}

std::optional<double> ParseScaleArgument(std::string_view text) {
    std::string_view number = text;
    // For "1 : 87", the part before the colon is trimmed to "1" and the number becomes "87". For
    // "2:87" the function returns none.
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        std::string_view one = text.substr(0, colon);
        while (!one.empty() && one.back() == ' ') {
            one.remove_suffix(1);
        }
        if (one != "1") {
            return std::nullopt;
        }
        number = text.substr(colon + 1);
        while (!number.empty() && number.front() == ' ') {
            number.remove_prefix(1);
        }
    }
    // The number must consist only of digits and ".". So "87 " with a trailing space, "-5" and the
    // empty rest of "1:" are refused.
    if (number.empty() || FilterScaleInput(number) != number) {
        return std::nullopt;
    }
    const double value = StrToFloatDefault(number, -1);
    // Unlike ApplyScaleText, this refuses 0. Text such as "..." also fails here, because the
    // converter returns -1 for it.
    if (!(value > 0) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
