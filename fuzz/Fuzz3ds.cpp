// Fuzz target of the 3DS outline reader: any bytes must read without a
// crash or a hang; every triangle it adds has corners from its vertex list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzImportSupport.h"
#include "U3dsImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InitImportFuzzing();
    std::unique_ptr<TElement> group(CreateElement("Group"));
    T3dsImporter importer;
    const int result = importer.ImportBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                            "fuzz.3ds", group.get());
    if (result == 2 && group->GetNofSubElements() != 0) {
        std::abort();
    }
    CheckNumbersAreSane(group.get());
    return 0;
}
