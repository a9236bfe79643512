// Counting the parts list of a plan of 10,000 placed pieces (a tenth of them
// bent flex track) and filling the plan window's grid with it, as the
// "Inventar" page does on every refresh. The aim is well under 100 ms. No
// peer library does this job.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "UInventory.h"
#include "UInventoryGrid.h"
#include "UInventoryPage.h"
#include "URegisterElements.h"

namespace {

// The plan holds 10,000 placed pieces, spread round-robin over the 4 catalogues by i % 4. Every
// tenth piece (i % 10 == 0) is a modified flex piece, so 1,000 of the 10,000 are flex.
constexpr int kPlanPieces = 10000;
constexpr int kCatalogues = 4;
constexpr int kPiecesPerCatalogue = 60;
constexpr int kFlexEvery = 10;

// The same string becomes a catalogue's name attribute and each placed piece's mod attribute,
// which is what the module finder compares them by.
std::string CatalogueName(int c) {
    return "Bench track " + std::to_string(c);
}

std::string CatalogueText(int c) {
    std::string text = "<Module name=\"" + CatalogueName(c) + "\">\r";
    // Each catalogue holds 60 rails named 55000 to 55059. Only piece 0 is of kind flex. Piece p is
    // 100 + p long, so p = 5 gives length 105, which also goes into info1 and the remark.
    for (int p = 0; p < kPiecesPerCatalogue; ++p) {
        const std::string length = std::to_string(100 + p);
        text += "\t<Rail name=\"" + std::to_string(55000 + p) + "\" kind=\"" +
                (p == 0 ? "flex" : "straight") + "\" info1=\"" + length + "\" remark=\"Straight " + length +
                "mm\">\r";
        text += "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"" + length +
                ",0,0\"/>\r";
        text += "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"" + length + "\"/>\r\t\t</Path>\r";
        text += "\t</Rail>\r";
    }
    return text + "</Module>\r";
}

std::string PlanText() {
    std::string text = "<Plan>\r";
    for (int i = 0; i < kPlanPieces; ++i) {
        const std::string mod = CatalogueName(i % kCatalogues);
        const std::string name = std::to_string(i);
        // A flex piece refers to the catalogue's flex rail 55000, is marked modified and carries
        // its own Rail with one 333-long path. Its geometry therefore differs from the catalogue
        // piece.
        if (i % kFlexEvery == 0) {
            text += "\t<RefExt name=\"" + name + "\" mod=\"" + mod +
                    "\" refname=\"55000\" modified=\"true\">\r\t\t<Rail name=\"flex\">\r"
                    "\t\t\t<Path name=\"p0\" a=\"c0\" b=\"c1\">\r\t\t\t\t<LSeg len=\"333\"/>\r\t\t\t</Path>\r"
                    "\t\t</Rail>\r\t</RefExt>\r";
        } else {
            // The other pieces refer to 55001 + (i * 7) % 59, a number in 55001 to 55059, so they
            // never refer to the flex rail. For example, i = 3 gives 55022. Their x position is i
            // * 100.
            text += "\t<RefExt name=\"" + name + "\" mod=\"" + mod + "\" refname=\"" +
                    std::to_string(55001 + (i * 7) % (kPiecesPerCatalogue - 1)) + "\" pos=\"" +
                    std::to_string(i * 100) + ",0,0\"/>\r";
        }
    }
    return text + "</Plan>\r";
}

std::unique_ptr<TElement> Parse(const std::string& text) {
    TElement* root = nullptr;
    LoadElementBytes(text, root);
    return std::unique_ptr<TElement>(root);
}

// The catalogues and the plan, built once for every benchmark.
struct TBenchPlan {
    // The element classes are registered before anything is parsed. The finder is installed before
    // the plan is parsed, so any lookup made while the plan loads already sees the catalogues.
    TBenchPlan() {
        RegisterElementClasses();
        for (int c = 0; c < kCatalogues; ++c) {
            catalogues.push_back(Parse(CatalogueText(c)));
            roots.push_back(catalogues.back().get());
        }
        // The lambda captures this. The object lives as a function-local static (see Plan()), so
        // the capture stays valid for the whole run. The lambda returns the first catalogue whose
        // name matches and that holds the piece, or nullptr if none does.
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            for (const auto& catalogue : catalogues) {
                TElement* found = nullptr;
                if (catalogue->GetAttributeValue("name") == mod && catalogue->FindElement(piece, found)) {
                    return found;
                }
            }
            return nullptr;
        });
        plan = Parse(PlanText());
    }
    std::vector<std::unique_ptr<TElement>> catalogues;
    // These are non-owning pointers to the same catalogues, in the same order, for the calls that
    // take a plain vector of roots.
    std::vector<TElement*> roots;
    std::unique_ptr<TElement> plan;
};

TBenchPlan& Plan() {
    // The plan is built on the first call and shared by every benchmark and every argument.
    static TBenchPlan plan;
    return plan;
}

// Counting alone, as planner-cli parts does it.
void BM_CountInventory(benchmark::State& state) {
    TBenchPlan& bench = Plan();
    // Arg(0) and Arg(1) run each benchmark with showAll off and on.
    const bool showAll = state.range(0) != 0;
    TInventory inventory;
    for (auto _ : state) {
        CountInventory(inventory, bench.plan.get(), bench.roots, showAll);
        benchmark::DoNotOptimize(inventory.Count());
    }
    state.counters["rows"] = inventory.Count();
}
BENCHMARK(BM_CountInventory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Counting and filling the page's grid and totals, as a refresh of the
// "Inventar" page does.
void BM_FillInventoryGrid(benchmark::State& state) {
    TBenchPlan& bench = Plan();
    const bool showAll = state.range(0) != 0;
    // The page gets two callbacks, one for the plan root and one for the catalogue roots. The
    // second lambda's return type is deduced by value, so each call copies the roots vector.
    TInventoryPage page({[&bench] { return static_cast<const TElement*>(bench.plan.get()); },
                         [&bench] { return bench.roots; }});
    page.findChild<QCheckBox*>(QStringLiteral("INVShowAllCBX"))->setChecked(showAll);
    for (auto _ : state) {
        page.FillInventoryGrid();
    }
    // The rows counter reports the grid's size after the last fill.
    state.counters["rows"] = page.findChild<QTableWidget*>(QStringLiteral("InventoryGrid"))->rowCount();
}
BENCHMARK(BM_FillInventoryGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be set before QApplication is constructed, since the platform plugin is
    // chosen then. Offscreen lets the widgets exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication removes the options Qt recognises from argv first, so only the remaining
    // arguments reach the benchmark's own parsing.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
