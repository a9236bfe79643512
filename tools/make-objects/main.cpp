// Writes the object repositories shipped in data/Objects:
//   make-objects FOLDER
// One file per common scale; rerun after changing an object and commit the files.

#include <cstdio>
#include <memory>
#include <string>

#include "UElements.h"
#include "UObjectGenerator.h"
#include "URegisterElements.h"

namespace {

struct TScale {
    double denominator;
    const char* system;
    const char* file;
};

constexpr TScale kScales[] = {
    {87, "HO", "Bahnanlagen H0.arf"},
    {120, "TT", "Bahnanlagen TT.arf"},
    {160, "N", "Bahnanlagen N.arf"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-objects FOLDER\n");
        return 2;
    }
    RegisterElementClasses();
    const std::string folder = std::string(argv[1]) + "/";
    int result = 0;
    for (const TScale& scale : kScales) {
        const std::unique_ptr<TElement> base = BuildObjectRepository(scale.denominator, scale.system);
        std::string reason;
        if (!SaveElementFile(folder + scale.file, base.get(), false, &reason)) {
            std::fprintf(stderr, "make-objects: cannot write %s%s: %s\n", folder.c_str(), scale.file,
                         reason.c_str());
            result = 1;
        }
    }
    return result;
}
