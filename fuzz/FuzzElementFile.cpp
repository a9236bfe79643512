// Fuzz target of the element file reader (plans, catalogues, libraries).
//
// Besides crashes, hangs and sanitizer reports it checks that whatever the
// reader accepts is written so that it reads back the same: load, save, load
// gives the same tree, and saving that again gives the same bytes. A damaged
// plan must not change further with every save.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "UElements.h"
#include "UStandardElements.h"

namespace {

struct TElementDeleter {
    void operator()(TElement* e) const { delete e; }
};
using TElementPtr = std::unique_ptr<TElement, TElementDeleter>;

// Tags, the attributes a file can hold (those with a value) and the children.
bool SameTree(const TElement* a, const TElement* b) {
    if (a->className != b->className || a->GetNofSubElements() != b->GetNofSubElements())
        return false;
    int j = 0;
    for (int i = 0; i < a->GetNofAttibutes(); ++i) {
        const TAttribute x = a->GetAttribute(i);
        if (x.value.empty())
            continue;
        while (j < b->GetNofAttibutes() && b->GetAttribute(j).value.empty()) ++j;
        if (j >= b->GetNofAttibutes())
            return false;
        const TAttribute y = b->GetAttribute(j++);
        if (x.name != y.name || x.value != y.value)
            return false;
    }
    while (j < b->GetNofAttibutes() && b->GetAttribute(j).value.empty()) ++j;
    if (j != b->GetNofAttibutes())
        return false;
    for (int i = 0; i < a->GetNofSubElements(); ++i) {
        if (!SameTree(a->GetSubElement(i), b->GetSubElement(i)))
            return false;
    }
    return true;
}

TElementPtr Read(std::string_view bytes) {
    TElement* root = nullptr;
    LoadElementBytes(bytes, root);
    return TElementPtr(root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The classes with their own file form (points) take part as in plans.
    RegisterStandardElements();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TElementPtr first = Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first)
        return 0;
    for (const bool utf8 : {false, true}) {
        const std::string written = ElementFileBytes(first.get(), utf8);
        const TElementPtr second = Read(written);
        if (!second || !SameTree(first.get(), second.get()))
            __builtin_trap();
        if (ElementFileBytes(second.get(), utf8) != written)
            __builtin_trap();
    }
    return 0;
}
