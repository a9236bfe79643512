#pragma once

// What every importer's fuzz target shares: element classes registered once,
// the user's data folder inside the run's working folder (route derivation
// writes "conversion.log" there), message boxes answered without a window,
// and a check that nothing but numbers reaches the numeric attributes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UElements.h"
#include "ULoxelLog.h"
#include "URegisterElements.h"

inline void InitImportFuzzing() {
    static const bool done = [] {
        const std::string here = std::filesystem::current_path().string();
        setenv("HOME", here.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (here + "/Documents").c_str(), 1);
        RegisterElementClasses();
        AppLog.onAdd = nullptr;
        return true;
    }();
    (void)done;
}

// Every attribute text of the tree: a coordinate that is not a number or out
// of all range must have been replaced before it was written.
inline void CheckNumbersAreSane(const TElement* e) {
    for (int i = 0; i < e->GetNofAttibutes(); ++i) {
        const TAttribute a = e->GetAttribute(i);
        if (a.name == "pos" || a.name == "dir" || a.name == "up" || a.name == "len" || a.name == "a" ||
            a.name == "b" || a.name == "c" || a.name == "rad" || a.name == "arc") {
            if (a.value.find("nan") != std::string::npos || a.value.find("inf") != std::string::npos) {
                std::abort();
            }
        }
    }
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        CheckNumbersAreSane(e->GetSubElement(i));
    }
}
