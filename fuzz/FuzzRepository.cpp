// Fuzz target of the object repository reader: any bytes must read without a
// crash, a hang or unbounded memory; a damaged repository is never written;
// a readable one writes out as bytes that read back to the same repository,
// and adding, renaming and deleting objects keep every name unique.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "UElements.h"
#include "URepository.h"

namespace {

void CheckRoundTrip(const TRepositoryFile& repository) {
    const std::string written = ElementFileBytes(repository.base.get(), false);
    TRepositoryFile back = RepositoryFromBytes(written, "fuzz.arf");
    if (back.damaged || back.base == nullptr || ElementFileBytes(back.base.get(), false) != written) {
        std::abort();
    }
}

void CheckEdits(TRepositoryFile& repository) {
    TElement* base = repository.base.get();
    const std::vector<std::string> names = RepositoryObjectNames(base);
    const std::unique_ptr<TElement> box(CreateElementWith("Box", {{"name", "1"}}));
    const std::string added = "fuzz object \x01";
    const bool known = FindRepositoryObject(base, added) != nullptr;
    if (AddRepositoryObject(base, added, 87, box.get()) == known) {
        std::abort();
    }
    if (!names.empty()) {
        // Renaming onto a name another object has is refused.
        if (names.front() != added && RenameRepositoryObject(base, names.front(), added)) {
            std::abort();
        }
        (void)DeleteRepositoryObject(base, names.front());
    }
    CheckRoundTrip(repository);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TRepositoryFile repository = RepositoryFromBytes(bytes, "/nonexistent-folder/fuzz.arf");
    if (repository.damaged) {
        // Refused before anything is written.
        std::string reason;
        if (SaveRepository(repository, reason) || reason.empty()) {
            std::abort();
        }
        return 0;
    }
    CheckRoundTrip(repository);
    CheckEdits(repository);
    for (const std::string& name : RepositoryObjectNames(repository.base.get())) {
        (void)StoredElement(FindRepositoryObject(repository.base.get(), name));
    }
    return 0;
}
