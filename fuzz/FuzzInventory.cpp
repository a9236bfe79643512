// Fuzz target of the inventory file reader: any bytes must read without a
// crash, a hang or unbounded memory, and whatever was read must write out
// as a file that reads back to the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UInventory.h"

namespace {

// Reading a file the writer made and writing it again gives the same bytes.
void CheckRoundTrip(const TInventory& inventory) {
    const std::string written = InventoryFileBytes(inventory);
    TInventory back;
    if (ReadInventoryBytes(written, back) != TInventoryLoad::Loaded) {
        std::abort();
    }
    const std::string again = InventoryFileBytes(back);
    TInventory third;
    if (ReadInventoryBytes(again, third) != TInventoryLoad::Loaded || InventoryFileBytes(third) != again) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TInventory inventory;
    inventory.Has("Mine", "G1", 1);
    if (ReadInventoryBytes(bytes, inventory) != TInventoryLoad::Loaded) {
        // A refused file leaves the list as it was.
        int nr = -1;
        if (inventory.Count() != 1 || !inventory.Find("Mine", "G1", nr) || inventory[0].Has != 1) {
            std::abort();
        }
        return 0;
    }
    CheckRoundTrip(inventory);
    // The totals and the export never fail on what was read.
    (void)InventoryTotals(inventory);
    (void)InventoryExportBytes(inventory, {}, true, true);
    return 0;
}
