// Writes the shipped vehicles: make-vehicles OUT.arf
#include <cstdio>
#include <string>

#include "UElements.h"
#include "URegisterElements.h"
#include "UVehicleModels.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-vehicles OUT.arf\n");
        return 2;
    }
    // Element classes are registered before the list is built and saved.
    RegisterElementClasses();
    TElement* list = BuildVehicleList();
    std::string reason;
    const bool written = SaveElementFile(argv[1], list, false, &reason);
    // The list is freed whether or not the write succeeded; the failure message uses only the
    // separate reason string.
    delete list;
    if (!written) {
        std::fprintf(stderr, "make-vehicles: cannot write %s: %s\n", argv[1], reason.c_str());
        // Exit code 1 means the write failed, and 2 means wrong usage.
        return 1;
    }
    return 0;
}
