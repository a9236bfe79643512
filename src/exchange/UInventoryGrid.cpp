#include "UInventoryGrid.h"

#include <algorithm>

#include "UHelper.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

const char* const kColumnTitles[TInventoryGrid::kColumns] = {
    "Modul", "Element",    "Bild",          "Vorhanden",    "Benötigt",   "Differenz",
    "Preis", "Fehlbetrag", "Artikelnummer", "Beschreibung", "Länge [mm]",
};

constexpr const char* kExportHeaderSetting = "Inventory.Print.ExportHeader";

}  // namespace

TInventoryGrid::TInventoryGrid(TInventory& anInventory) : inventory(anInventory) {}

void TInventoryGrid::Fill(const TElement* plan, const std::vector<TElement*>& catalogues, bool showAll) {
    CountInventory(inventory, plan, catalogues, showAll);
}

int TInventoryGrid::RowCount() const {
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

bool TInventoryGrid::SetEditText(int row, int column, const std::string& text, char decimalPoint) {
    TInventoryListEntry* entry = inventory.Count() > row && row >= 0 ? &inventory[row] : nullptr;
    if (entry == nullptr || !CanEdit(column)) {
        return false;
    }
    const std::string trimmed = TrimBlanks(text);
    if (column == colHas) {
        entry->Has = StrToIntDef(trimmed, 0);
        return StrToIntDef(trimmed, 0) == StrToIntDef(trimmed, 1);
    }
    TCurrency price = 0;
    if (!StrToCurrency(trimmed, price, decimalPoint)) {
        return false;
    }
    entry->Price = price;
    return true;
}

std::string TInventoryGrid::ValueText() const {
    return CurrencyToStr(Totals().value);
}

std::string TInventoryGrid::MissingText() const {
    return CurrencyToStr(Totals().missing);
}

bool TInventoryGrid::MissingPositive() const {
    return Totals().missing > 0;
}

std::string TInventoryGrid::ColumnTitle(int column) {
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
    const bool withHeader =
        LocalRegistry != nullptr ? LocalRegistry->GetBooleanValueDef(kExportHeaderSetting, true) : true;
    return ExportInventoryFile(fileName, inventory, ColumnTitles(), withPrices, withHeader);
}
