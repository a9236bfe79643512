/*
 * Lays out a track catalogue for printing. The constructor collects the catalogue's pieces once,
 * PageCount splits them into pages of kPiecesPerPage, and PrintPage draws one page: its heading,
 * its grid of cells and a rule along the bottom margin. DrawCell fills each cell. It renders the
 * piece through a temporary "RefExt" reference into the catalogue, scaled to fit, then writes the
 * piece's name, its short info lines and its remark. The settings' margins are multiplied by ten
 * to reach canvas units, while the page size is used as given.
 */
#include "UCataloguePrint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UModules.h"
#include "UTransAssi.h"

namespace {

constexpr int kBlack = 0x000000;
// Cell layout, 0.1 mm: the drawing's inset from the cell's left and bottom
// edge and what its size leaves free; the text lines below the cell's top.
constexpr int kDrawingLeft = 100;
constexpr int kDrawingBottom = 25;
// A cell's drawing area is the cell less 200 in each direction, so a cell no wider or higher than
// that gets no drawing, only its text.
constexpr int kDrawingSpare = 200;
constexpr int kNameLeft = 25;
constexpr int kNameTop = 5;
constexpr int kTextLeft = 25;
constexpr int kLengthTop = 30;
constexpr int kRadiusTop = 55;
constexpr int kAngleTop = 85;
constexpr int kDescriptionTop = 125;
// The heading stands this far above the top margin line.
constexpr int kHeadingAbove = 50;

// All text on the page is black Arial; only the height and the weight vary.
TCanvasFont ArialFont(int height, bool bold) {
    TCanvasFont f;
    f.name = "Arial";
    f.height = height;
    f.bold = bold;
    f.color = kBlack;
    return f;
}

// The catalogue's pieces in file order; a name defined twice counts once, as
// look-ups only ever find its first definition.
std::vector<const TElement*> CataloguePieces(const TElement* catalogue) {
    std::vector<const TElement*> pieces;
    if (catalogue == nullptr) {
        return pieces;
    }
    std::unordered_set<std::string> names;
    for (int i = 0; i < catalogue->GetNofSubElements(); ++i) {
        const TElement* piece = catalogue->GetSubElement(i);
        // An empty name is never recorded, so every unnamed piece is kept, while a repeated name
        // fails the insert and is dropped; names A, B, A, "" give A, B, "".
        if (piece->name.empty() || names.insert(piece->name).second) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

}  // namespace

TCataloguePrint::TCataloguePrint(const TElement* aCatalogue, const TInventoryPrintSettings& someSettings)
    : catalogue(aCatalogue), settings(someSettings), pieces(CataloguePieces(aCatalogue)) {}

int TCataloguePrint::PageCount() const {
    // Rounds up: 16 pieces give (16 + 14) / 15 = 2 pages, and an empty or missing catalogue gives
    // 0.
    return static_cast<int>((pieces.size() + kPiecesPerPage - 1) / kPiecesPerPage);
}

std::string TCataloguePrint::JobTitle(const std::string& catalogueName) {
    std::string title;
    for (const char c : catalogueName) {
        // Only ASCII letters are lowered and kept with digits; "Track-Set 2" gives "trackset2",
        // and a name with no letters or digits gives an empty title.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            title.push_back(lower);
        }
    }
    return title;
}

void TCataloguePrint::PrintPage(TCanvas& canvas, double pageWidth, int pageIndex, double pageHeight) const {
    const int top = settings.topMargin * 10;
    const int bottom = static_cast<int>(std::lround(pageHeight)) - settings.bottomMargin * 10;
    const int left = settings.leftMargin * 10;
    const int right = static_cast<int>(std::lround(pageWidth)) - settings.rightMargin * 10;
    // Rows and columns divide the area between the margins evenly; 2770 units between top and
    // bottom give rows of 554.
    const int rowHeight = static_cast<int>(std::lround((bottom - top) / static_cast<double>(kRows)));
    const int columnWidth = static_cast<int>(std::lround((right - left) / static_cast<double>(kColumns)));
    const int h = settings.cellHeight;
    canvas.SetBrushStyle(TBrushStyle::Clear);
    const TCanvasFont headingFont = ArialFont(static_cast<int>(std::lround(1.5 * h)), false);
    canvas.SetFont(headingFont);
    const std::string heading =
        (catalogue != nullptr ? catalogue->name : std::string()) + " Page#" + std::to_string(pageIndex + 1);
    // Text is placed by its top, so subtracting the heading's height puts its bottom kHeadingAbove
    // above the top margin.
    canvas.TextOut(left, top - kHeadingAbove - canvas.TextExtent(heading).cy, heading);
    for (int cell = 0; cell < kPiecesPerPage; ++cell) {
        const std::size_t index = static_cast<std::size_t>(pageIndex) * kPiecesPerPage + cell;
        // A negative page index, or a cell past the last piece, ends the page, which leaves the
        // last page partly filled.
        if (pageIndex < 0 || index >= pieces.size()) {
            break;
        }
        // Cells fill row by row: with three columns, cell 4 lands in column 1 of row 1.
        const int cellLeft = left + (cell % kColumns) * columnWidth;
        const int cellTop = top + (cell / kColumns) * rowHeight;
        DrawCell(canvas, pieces[index], cellLeft, cellTop, columnWidth, rowHeight);
    }
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(kBlack);
    // The bottom rule is drawn on every page, including one without pieces.
    canvas.MoveTo(left, bottom);
    canvas.LineTo(right, bottom);
}

void TCataloguePrint::DrawCell(TCanvas& canvas, const TElement* piece, int left, int top, int width,
                               int height) const {
    const int drawingW = width - kDrawingSpare;
    const int drawingH = height - kDrawingSpare;
    if (drawingW > 0 && drawingH > 0 && catalogue != nullptr) {
        // The piece is drawn by naming it in a reference to the catalogue's module and converting
        // that reference to line geometry; EndUpdate must come before the conversion.
        std::unique_ptr<TElement> reference(CreateElement("RefExt"));
        reference->SetAttribute("refname", piece->name);
        reference->SetAttribute("mod", catalogue->name);
        reference->EndUpdate();
        T3dObj obj;
        reference->ToIntermediate(IdentityMatrix, &obj);
        if (!obj.bb.empty) {
            // Extents below 1 are raised to 1, so a piece flat in x or z does not divide by zero.
            const double sx = std::max(obj.bb.b.x - obj.bb.a.x, 1.0);
            const double sz = std::max(obj.bb.b.z - obj.bb.a.z, 1.0);
            // One factor for both axes keeps the proportions; a 200 by 50 piece in a 900 by 700
            // area scales by min(4.5, 14) = 4.5.
            const double f = std::min(drawingW / sx, drawingH / sz);
            const TVector3d c = Vec3Scale(Vec3Add(obj.bb.a, obj.bb.b), 0.5);
            // The translation moves the box centre's x and z to the origin, leaving y alone, and f
            // scales the result for the plan view.
            const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(f, f, f), TranslationMatrix(-c.x, 0, -c.z));
            const int drawingTop = top + height - kDrawingBottom - drawingH;
            canvas.SetPenStyle(TPenStyle::Solid);
            // The drawing's centre goes to the middle of the drawing area, which starts
            // kDrawingLeft in from the cell's left and ends kDrawingBottom above its bottom.
            DrawObjectLinesCanvas(&canvas, left + kDrawingLeft + drawingW / 2, drawingTop + drawingH / 2,
                                  &obj, m);
        }
    }
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFont(ArialFont(settings.fontHeight, true));
    canvas.TextOut(left + kNameLeft, top + kNameTop, piece->name);
    canvas.SetFont(ArialFont(settings.fontHeight, false));
    const struct {
        const char* attribute;
        const char* key;
        const char* label;
        int y;
    } kLines[] = {{"info1", "[LenShort]", "L:", kLengthTop},
                  {"info0", "[RadShort]", "R:", kRadiusTop},
                  {"info2", "[AngShort]", "W:", kAngleTop}};
    // A line whose attribute is empty is left out but keeps its fixed y, so the later lines do not
    // move up.
    for (const auto& line : kLines) {
        const std::string value = piece->GetAttributeValue(line.attribute);
        if (!value.empty()) {
            canvas.TextOut(left + kTextLeft, top + line.y, TranslateDef(line.key, line.label) + value);
        }
    }
    std::string description;
    // The description is the piece's remark in the current language and is printed even when
    // empty.
    GetRemark(GlobalTranslator().currentLanguageCode, piece, description);
    canvas.TextOut(left + kTextLeft, top + kDescriptionTop, description);
}
