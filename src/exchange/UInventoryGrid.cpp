/*
 * Serves the inventory page's grid without a window. Fill recounts the plan into the shared
 * TInventory, and the read methods (row count, cell text, row marks, totals) derive their answers
 * from that inventory's entries on every call. Nothing is cached except the set of pieces already
 * logged as missing. SetEditText writes the user's owned counts and prices straight back into the
 * entries, and Load, Save and Export hand the same inventory to the file functions. After Load the
 * caller must call Fill again so counts and catalogue facts match the plan.
 */
#include "UInventoryGrid.h"

#include <algorithm>
#include <memory>

#include "UBasicElements.h"
#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

// Indexed by column number in TColumn order; these German texts are the fallbacks when the
// translator has no "[PECol<n>]" entry.
const char* const kColumnTitles[TInventoryGrid::kColumns] = {
    "Modul", "Element",    "Bild",          "Vorhanden",    "Benötigt",   "Differenz",
    "Preis", "Fehlbetrag", "Artikelnummer", "Beschreibung", "Länge [mm]",
};

constexpr const char* kExportHeaderSetting = "Inventory.Print.ExportHeader";
constexpr int kThumbnailBackground = 0xFFFFFF;

// A reference to the piece placed at the origin, drawn as the plan draws it.
std::unique_ptr<T3dObj> PieceObject(const std::string& moduleName, const std::string& pieceName) {
    auto obj = std::make_unique<T3dObj>();
    // The reference element is owned here and deleted on return; only the intermediate object is
    // handed back.
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", pieceName);
    reference->SetAttribute("mod", moduleName);
    reference->EndUpdate();
    reference->ToIntermediate(IdentityMatrix, obj.get());
    return obj;
}

}  // namespace

TInventoryGrid::TInventoryGrid(TInventory& anInventory) : inventory(anInventory) {}

void TInventoryGrid::Fill(const TElement* plan, const std::vector<TElement*>& catalogues, bool showAll) {
    // Clearing the set lets each missing piece be logged once again after every refill, not just
    // once per run.
    loggedMissing.clear();
    CountInventory(inventory, plan, catalogues, showAll);
}

int TInventoryGrid::RowCount() const {
    // An empty list still reports one row, so the grid keeps a data row under its titles;
    // EntryOfRow gives nullptr for it and every cell reads empty.
    return std::max(inventory.Count(), 1);
}

const TInventoryListEntry* TInventoryGrid::EntryOfRow(int row) const {
    return row >= 0 && row < inventory.Count() ? &inventory[row] : nullptr;
}

std::string TInventoryGrid::CellText(int row, int column) const {
    const TInventoryListEntry* entry = EntryOfRow(row);
    if (entry == nullptr) {
        return {};
    }
    switch (column) {
        case colModule:
            return entry->Module;
        case colElement:
            return entry->Element;
        case colPicture:
            return "?";
        case colHas:
            return std::to_string(entry->Has);
        case colCount:
            return std::to_string(entry->Count);
        case colDifference:
            // Widened to long long so a large count cannot overflow the subtraction; Has 2 and
            // Count 5 give "-3".
            return std::to_string(static_cast<long long>(entry->Has) - entry->Count);
        case colPrice:
            return CurrencyToStr(entry->Price);
        case colMissing:
            return CurrencyToStr(MissingValue(*entry));
        case colArticle:
            return entry->ArticleNumber;
        case colDescription:
            return entry->Description;
        case colLength:
            return LengthText(*entry);
        default:
            return {};
    }
}

bool TInventoryGrid::CanEdit(int column) {
    return column == colHas || column == colPrice;
}

bool TInventoryGrid::RowUnknown(int row) const {
    const TInventoryListEntry* entry = EntryOfRow(row);
    return entry != nullptr && !entry->Known;
}

bool TInventoryGrid::DifferenceNegative(int row) const {
    const TInventoryListEntry* entry = EntryOfRow(row);
    return entry != nullptr && entry->Has < entry->Count;
}

void TInventoryGrid::DrawThumbnail(TCanvas& canvas, int row, int w, int h) {
    const TInventoryListEntry* entry = EntryOfRow(row);
    if (entry == nullptr || entry->Module.empty() || entry->Element.empty() || w <= 0 || h <= 0) {
        return;
    }
    if (!entry->Known) {
        // The NUL separator keeps pairs such as ("ab","c") and ("a","bc") apart; insert().second
        // is true only the first time, so each missing piece logs once per fill.
        if (loggedMissing.insert(entry->Module + '\0' + entry->Element).second) {
            AppLog.Add("Element not found : " + entry->Module + ", " + entry->Element);
        }
        return;
    }
    canvas.SetBrushStyle(TBrushStyle::Solid);
    canvas.SetBrushColor(kThumbnailBackground);
    canvas.SetPenStyle(TPenStyle::Clear);
    // Drawn one unit past w and h with no outline, so the white fill reaches the cell's edges.
    canvas.Rectangle(0, 0, w + 1, h + 1);
    canvas.SetPenStyle(TPenStyle::Solid);
    const std::unique_ptr<T3dObj> obj = PieceObject(entry->Module, entry->Element);
    // A piece with no geometry leaves only the white background.
    if (obj->bb.empty) {
        return;
    }
    // Spans are floored at 1 so a piece that is flat in x or z cannot cause a division by zero;
    // the view looks down on the x–z plane.
    const double sx = std::max(obj->bb.b.x - obj->bb.a.x, 1.0);
    const double sz = std::max(obj->bb.b.z - obj->bb.a.z, 1.0);
    // The smaller ratio makes both spans fit: a piece 200 by 50 in a 60 by 30 cell gets f =
    // min(0.3, 0.6) = 0.3, so it fills the width.
    const double f = std::min(w / sx, h / sz);
    const TVector3d c = Vec3Scale(Vec3Add(obj->bb.a, obj->bb.b), 0.5);
    // Centres the box's middle in x and z on the origin and scales by f; DrawObjectLinesCanvas
    // then puts that origin at the cell's middle.
    const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(f, f, f), TranslationMatrix(-c.x, 0, -c.z));
    DrawObjectLinesCanvas(&canvas, w / 2, h / 2, obj.get(), m);
}

bool TInventoryGrid::SetEditText(int row, int column, const std::string& text, char decimalPoint) {
    // Checked inline because EntryOfRow only hands out a const entry.
    TInventoryListEntry* entry = inventory.Count() > row && row >= 0 ? &inventory[row] : nullptr;
    if (entry == nullptr || !CanEdit(column)) {
        return false;
    }
    const std::string trimmed = TrimBlanks(text);
    if (column == colHas) {
        // A count that does not read is stored as 0 before the check, so the cell always takes a
        // value; the result says whether the text was a whole number, since the two different
        // defaults agree only for a real number.
        entry->Has = StrToIntDef(trimmed, 0);
        return StrToIntDef(trimmed, 0) == StrToIntDef(trimmed, 1);
    }
    TCurrency price = 0;
    // A price that does not read returns before the assignment, so the old price stays.
    if (!StrToCurrency(trimmed, price, decimalPoint)) {
        return false;
    }
    entry->Price = price;
    return true;
}

std::string TInventoryGrid::ValueText() const {
    // Each total is recomputed from the whole list on every call.
    return CurrencyToStr(Totals().value);
}

std::string TInventoryGrid::MissingText() const {
    return CurrencyToStr(Totals().missing);
}

bool TInventoryGrid::MissingPositive() const {
    return Totals().missing > 0;
}

std::string TInventoryGrid::ColumnTitle(int column) {
    // Columns out of range give an empty title instead of indexing past kColumnTitles.
    if (column < 0 || column >= kColumns) {
        return {};
    }
    return TranslateDef("[PECol" + std::to_string(column) + "]", kColumnTitles[column]);
}

std::vector<std::string> TInventoryGrid::ColumnTitles() {
    std::vector<std::string> titles;
    for (int column = 0; column < kColumns; ++column) {
        titles.push_back(ColumnTitle(column));
    }
    return titles;
}

TInventoryLoad TInventoryGrid::Load(const std::string& fileName) {
    return LoadInventoryFile(fileName, inventory);
}

bool TInventoryGrid::Save(const std::string& fileName) const {
    return SaveInventoryFile(fileName, inventory);
}

bool TInventoryGrid::Export(const std::string& fileName, bool withPrices) const {
    // Without a registry the title line is written, matching the setting's own default.
    const bool withHeader =
        LocalRegistry != nullptr ? LocalRegistry->GetBooleanValueDef(kExportHeaderSetting, true) : true;
    return ExportInventoryFile(fileName, inventory, ColumnTitles(), withPrices, withHeader);
}
