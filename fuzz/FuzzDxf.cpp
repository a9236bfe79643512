// Fuzz target of the DXF (and ".MIB") outline reader: any text must read
// without a crash or a hang, and every element it adds is a segment or a
// triangle with sane numbers, as many as it counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzImportSupport.h"
#include "UDXFImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InitImportFuzzing();
    std::unique_ptr<TElement> group(CreateElement("Group"));
    TDXFImporter importer;
    importer.ImportText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.dxf", group.get());
    if (group->GetNofSubElements() != importer.segments + importer.triangles) {
        std::abort();
    }
    CheckNumbersAreSane(group.get());
    return 0;
}
