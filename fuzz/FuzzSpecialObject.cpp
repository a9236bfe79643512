// Fuzz target of the special object reader: any bytes must read without a
// crash, a hang or unbounded memory; a file that reads builds its triangles,
// writes out as bytes that read back to the same object, and survives the
// editor's commands.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UElements.h"
#include "UHLObjectEditor.h"
#include "UHLObjects.h"
#include "URegisterElements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterElementClasses();
        return true;
    }();
    (void)registered;
    THLObjectEditor editor;
    std::string reason;
    if (!LoadHLObjectBytes(std::string_view(reinterpret_cast<const char*>(data), size), editor.objects,
                           reason)) {
        if (!editor.objects.empty() || reason.empty()) {
            std::abort();
        }
        return 0;
    }
    (void)BuildHLObject(editor.objects);
    const std::string written = ElementFileBytes(WriteHLObjects(editor.objects).get(), false);
    std::vector<THLObject> back;
    if (!LoadHLObjectBytes(written, back, reason) ||
        ElementFileBytes(WriteHLObjects(back).get(), false) != written) {
        std::abort();
    }
    editor.PickPart(0);
    editor.selpoint = 0;
    editor.AddPoint();
    editor.DeletePoint();
    editor.AddHL();
    editor.DeleteHL();
    editor.SetCorners(1, 0, 5);
    (void)WrappedHLObject(editor.objects);
    (void)ExportWallCoordinates(editor.objects);
    return 0;
}
