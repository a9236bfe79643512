// Fuzz target of the reader of older plans (all three generations): any
// bytes must read without a crash, a hang or memory beyond the file's size,
// and leave only sane numbers in the plan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzImportSupport.h"
#include "UQTP123PlanImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InitImportFuzzing();
    static std::unique_ptr<TElement> piece = [] {
        std::unique_ptr<TElement> p(CreateElementWith("Rail", {{"name", "G1"}}));
        p->AddSubElement(
            CreateElementWith("Connector", {{"name", "c0"}, {"pos", "0,0,0"}, {"dir", "-1,0,0"}}));
        p->AddSubElement(
            CreateElementWith("Connector", {{"name", "c1"}, {"pos", "100,0,0"}, {"dir", "1,0,0"}}));
        return p;
    }();
    std::unique_ptr<TElement> plan(CreateElement("Plan"));
    TQTP123PlanImporter importer;
    // Every piece is found, so the placement code runs on every reference.
    importer.findPiece = [](const std::string&, const std::string&) { return piece.get(); };
    importer.warn = [](const std::string&) {};
    importer.ImportBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.lxp", plan.get());
    plan->EndUpdate();
    CheckNumbersAreSane(plan.get());
    return 0;
}
