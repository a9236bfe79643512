/*
 * Keeps the parts list as a vector of owned entries plus a hash index from a (module, element) key
 * to the entry's position. Every adding call goes through Entry, which appends a missing entry and
 * records its position. ResetCount and Sort change positions, so both rebuild the index
 * afterwards. Totals are summed in 128 bits and clamped to the TCurrency range.
 */
#include "UInventory.h"

#include <algorithm>
#include <limits>

namespace {

// Sums of products of counts and prices need more than 64 bits before they
// are clamped.
__extension__ typedef __int128 TWide;

// The module's length in front keeps keys apart whatever bytes the names
// hold (a damaged file may even put NUL bytes into them).
std::string KeyOf(const std::string& M, const std::string& E) {
    // Prefixing the module's length keeps keys distinct: ("ab", "c") gives "2:abc" while ("a",
    // "bc") gives "1:abc".
    std::string key = std::to_string(M.size());
    key.reserve(key.size() + M.size() + E.size() + 1);
    key += ':';
    key += M;
    key += E;
    return key;
}

TCurrency Saturated(TWide sum) {
    const TWide high = std::numeric_limits<TCurrency>::max();
    const TWide low = std::numeric_limits<TCurrency>::min();
    return static_cast<TCurrency>(std::clamp(sum, low, high));
}

}  // namespace

TInventoryListEntry::TInventoryListEntry(std::string M, std::string E, int C, int H)
    : Module(std::move(M)), Element(std::move(E)), Count(C), Has(H) {}

void TInventoryListEntry::OneMore() {
    // The count stops at the int maximum instead of wrapping to negative.
    if (Count < std::numeric_limits<int>::max()) {
        ++Count;
    }
}

TInventory::TInventory() = default;

TInventory::~TInventory() {
    Reset();
}

void TInventory::Reset() {
    while (!List.empty()) {
        List.pop_back();
    }
    index.clear();
}

void TInventory::ResetCount() {
    for (auto& entry : List) {
        entry->Count = 0;
        entry->Length = 0;
    }
    // Removing entries shifts the positions after them, so the index must be rebuilt.
    std::erase_if(List, [](const std::unique_ptr<TInventoryListEntry>& entry) {
        return entry->Has == 0 && entry->Price == 0;
    });
    RebuildIndex();
}

bool TInventory::Find(const std::string& M, const std::string& E, int& Nr) const {
    const auto found = index.find(KeyOf(M, E));
    if (found == index.end()) {
        return false;
    }
    Nr = found->second;
    return true;
}

TInventoryListEntry& TInventory::Entry(const std::string& M, const std::string& E) {
    // The would-be position is List.size(), and the entry is appended only when the key is new, so
    // the stored position always matches the entry. A duplicate key returns the existing entry.
    const auto [place, added] = index.try_emplace(KeyOf(M, E), static_cast<int>(List.size()));
    if (added) {
        List.push_back(std::make_unique<TInventoryListEntry>(M, E, 0, 0));
    }
    return *List[static_cast<std::size_t>(place->second)];
}

void TInventory::Know(const std::string& M, const std::string& E) {
    Entry(M, E);
}

void TInventory::Enter(const std::string& M, const std::string& E) {
    Entry(M, E).OneMore();
}

void TInventory::Has(const std::string& M, const std::string& E, int X) {
    Entry(M, E).Has = X;
}

void TInventory::Costs(const std::string& M, const std::string& E, TCurrency P) {
    Entry(M, E).Price = P;
}

void TInventory::IncLength(const std::string& M, const std::string& E, double L) {
    Entry(M, E).Length += L;
}

void TInventory::Sort() {
    std::stable_sort(List.begin(), List.end(), [](const auto& a, const auto& b) {
        if (a->Module != b->Module) {
            return a->Module < b->Module;
        }
        return a->Element < b->Element;
    });
    // The sort moves entries, so every stored position is stale until the index is rebuilt.
    RebuildIndex();
}

void TInventory::Swap(TInventory& other) {
    List.swap(other.List);
    index.swap(other.index);
    // After the swap, other holds this list's former entries, and Reset destroys them.
    other.Reset();
}

void TInventory::RebuildIndex() {
    index.clear();
    for (std::size_t i = 0; i < List.size(); ++i) {
        index.emplace(KeyOf(List[i]->Module, List[i]->Element), static_cast<int>(i));
    }
}

int MissingPieces(const TInventoryListEntry& entry) {
    // The difference is taken in long long so that extreme Count and Has values cannot overflow
    // int before it is clamped.
    const long long missing = static_cast<long long>(entry.Count) - entry.Has;
    return missing > 0 ? static_cast<int>(std::min<long long>(missing, std::numeric_limits<int>::max())) : 0;
}

TCurrency MissingValue(const TInventoryListEntry& entry) {
    const long long missing = static_cast<long long>(entry.Count) - entry.Has;
    if (missing <= 0) {
        return 0;
    }
    const TWide value = static_cast<TWide>(missing) * entry.Price;
    // The magnitude is taken, so a negative price still gives a positive value. For example, 3
    // missing at -200 gives 600.
    return Saturated(value < 0 ? -value : value);
}

TInventoryTotals InventoryTotals(const TInventory& inventory) {
    TWide value = 0;
    TWide missing = 0;
    for (const auto& entry : inventory.List) {
        // Products are summed unclamped in 128 bits and clamped only once at the end, while each
        // MissingValue term is already clamped on its own.
        value += static_cast<TWide>(entry->Has) * entry->Price;
        missing += MissingValue(*entry);
    }
    return {Saturated(value), Saturated(missing)};
}
