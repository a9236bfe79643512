// An even gradient over a chain of 500 joined straight pieces put into the
// plan and taken back by one undo, as the plan window's "Wendel / Steigung"
// does: ordering the selection, tilting the copies, replacing the pieces and
// the undo. No library a user would pick instead does this job, so there is
// no peer figure.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "UGradient.h"
#include "UModelEditor.h"
#include "URegisterElements.h"

namespace {

constexpr int kNofPieces = 500;
constexpr double kPieceLength = 188;

const char* const kModule =
    "<Module name=\"Bench H0\">\r\t<Rail name=\"G1\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r\t</Rail>\r</Module>\r";

std::string ChainPlan() {
    std::string s = "<Plan>\r\t<Layers name=\"Layers\"/>\r\t<PlanProperties name=\"PlanProperties\"/>\r";
    for (int i = 0; i < kNofPieces; ++i) {
        s += "\t<RefExt name=\"" + std::to_string(i) + "\" mod=\"Bench H0\" refname=\"G1\" pos=\"" +
             std::to_string(i * kPieceLength) + ",0,0\">\r";
        s += "\t\t<Con name=\"a\"" + (i > 0 ? " to=\"" + std::to_string(i - 1) + "\"" : std::string()) +
             "/>\r";
        s += "\t\t<Con name=\"b\"" +
             (i + 1 < kNofPieces ? " to=\"" + std::to_string(i + 1) + "\"" : std::string()) +
             "/>\r\t</RefExt>\r";
    }
    return s + "</Plan>\r";
}

void BM_GradientAndUndo(benchmark::State& state) {
    RegisterElementClasses();
    TElement* moduleRoot = nullptr;
    LoadElementBytes(kModule, moduleRoot);
    std::unique_ptr<TElement> module(moduleRoot);
    SetModuleElementFinder([&module](const std::string&, const std::string& piece) -> TElement* {
        TElement* found = nullptr;
        module->FindElement(piece, found);
        return found;
    });
    TElement* planRoot = nullptr;
    LoadElementBytes(ChainPlan(), planRoot);
    TModelEditor editor;
    editor.AdoptPlan(std::unique_ptr<TElement>(planRoot));
    for (auto _ : state) {
        editor.SelectAll();
        std::vector<TElement*> ordered;
        if (LinearSortElements(editor.GetSelection(), editor.base, ordered) != kChainOk) {
            state.SkipWithError("no chain");
            break;
        }
        TGradientChain chain(ordered);
        chain.ApplyRamp(0, 0.02 * chain.ChainLength());
        chain.Apply(editor);
        editor.Undo();
    }
    SetModuleElementFinder(nullptr);
}
BENCHMARK(BM_GradientAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
