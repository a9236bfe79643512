// Loading and saving a plan of 100,000 elements (about 20 MB), and the same
// bytes parsed by pugixml as the reference. Reports MB/s.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <unistd.h>

#include "BenchPlanGenerator.h"
#include "UElements.h"

namespace {

constexpr int kNofElements = 100000;

const std::string& PlanBytes() {
    static const std::string bytes = [] {
        std::unique_ptr<TElement> plan(GenerateBenchPlan(kNofElements));
        return ElementFileBytes(plan.get(), false);
    }();
    return bytes;
}

void SetBytesProcessed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(PlanBytes().size()));
    state.counters["MB"] = static_cast<double>(PlanBytes().size()) / 1e6;
}

void BM_LoadElementTree(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        TElement* root = nullptr;
        const bool ok = LoadElementBytes(bytes, root);
        if (!ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    SetBytesProcessed(state);
}

void BM_LoadElementTreeIncludingFree(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        TElement* root = nullptr;
        LoadElementBytes(bytes, root);
        delete root;
    }
    SetBytesProcessed(state);
}

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
        if (!result) state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    SetBytesProcessed(state);
}

// A plan opened right after the program started finds no freed memory to
// reuse: every page of the new tree is touched for the first time. Returning
// the freed memory to the system between iterations measures that case.
void BM_LoadElementTreeCold(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        TElement* root = nullptr;
        LoadElementBytes(bytes, root);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    SetBytesProcessed(state);
}

void BM_PugixmlParseCold(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(doc->first_child());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    SetBytesProcessed(state);
}

void BM_SaveToBytes(benchmark::State& state) {
    TElement* root = nullptr;
    LoadElementBytes(PlanBytes(), root);
    std::unique_ptr<TElement> owned(root);
    for (auto _ : state) {
        std::string bytes = ElementFileBytes(root, false);
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytesProcessed(state);
}

void BM_SaveElementFile(benchmark::State& state) {
    TElement* root = nullptr;
    LoadElementBytes(PlanBytes(), root);
    std::unique_ptr<TElement> owned(root);
    const auto dir = std::filesystem::temp_directory_path() / ("loxel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "plan.arf").string();
    for (auto _ : state) {
        if (!SaveElementFile(file, root, false)) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
    SetBytesProcessed(state);
}

void BM_PugixmlSave(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_buffer(PlanBytes().data(), PlanBytes().size());
    struct TStringWriter : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    };
    for (auto _ : state) {
        TStringWriter writer;
        doc.save(writer, "\t", pugi::format_default | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.out.data());
    }
    SetBytesProcessed(state);
}

}  // namespace

BENCHMARK(BM_LoadElementTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadElementTreeIncludingFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadElementTreeCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveElementFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
