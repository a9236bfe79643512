// Fuzz target of the reader of older module files: any bytes must convert or
// be refused without a crash or a hang, and a refused file adds nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzImportSupport.h"
#include "UQTP123mdlImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InitImportFuzzing();
    std::unique_ptr<TElement> module(CreateElement("Module"));
    TQTP123mdlImporter importer;
    const int result = importer.ImportBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                            "fuzz.mdl", module.get());
    if (result != 0 && (module->GetNofSubElements() != 0 || module->GetNofAttibutes() != 0)) {
        std::abort();
    }
    CheckNumbersAreSane(module.get());
    return 0;
}
