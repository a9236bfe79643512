// Writing the recovery copy of a plan of 2,000 joined track pieces, as the
// autosave timer does on the window's thread: the bytes of a save, written
// to a temporary file, flushed to the disk and renamed over the previous
// copy. The aim is well below 100 ms, so that the copy never holds up the
// window noticeably. Saving the same plan through the plan file writer is
// the peer figure (it also keeps a ".bak").

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "UAutosave.h"
#include "UElements.h"
#include "URegisterElements.h"

namespace {

constexpr int kNofPieces = 2000;
constexpr double kPieceLength = 188;

// A track of kNofPieces references joined through "a" and "b", with the
// attributes a real plan's pieces carry.
std::unique_ptr<TElement> JoinedTrackPlan() {
    RegisterElementClasses();
    std::unique_ptr<TElement> plan(CreateElementWith("Plan", {{"author", "bench"}}));
    plan->AddSubElement(CreateElementWith("Layers", {{"name", "100000"}}));
    plan->AddSubElement(CreateElementWith("PlanProperties", {{"name", "100001"}}));
    for (int i = 0; i < kNofPieces; ++i) {
        TElement* piece = CreateElementWith("RefExt", {{"name", std::to_string(i)},
                                                       {"mod", "Piko A track"},
                                                       {"refname", "55201"},
                                                       {"pos", std::to_string(i * kPieceLength) + ",0,0"},
                                                       {"dir", "1,0,0"},
                                                       {"up", "0,1,0"},
                                                       {"vm", "122"},
                                                       {"layer", "0"}});
        piece->AddSubElement(
            CreateElementWith("Con", {{"name", "a"}, {"to", i > 0 ? std::to_string(i - 1) : ""}}));
        piece->AddSubElement(CreateElementWith(
            "Con", {{"name", "b"}, {"to", i + 1 < kNofPieces ? std::to_string(i + 1) : ""}}));
        plan->AddSubElement(piece);
    }
    return plan;
}

// A folder of its own below the system's temporary folder, removed at the end.
struct TBenchFolder {
    TBenchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("loxel-bench-autosave-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TBenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void BM_AutosaveCopy(benchmark::State& state) {
    const std::unique_ptr<TElement> plan = JoinedTrackPlan();
    TBenchFolder folder;
    TAutosave autosave(folder.path.string());
    unsigned long long change = 0;
    for (auto _ : state) {
        if (!autosave.Write(plan.get(), "/plans/club.arf", ++change)) {
            state.SkipWithError(autosave.lastError.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(autosave.PlanFile()));
}
BENCHMARK(BM_AutosaveCopy)->Unit(benchmark::kMillisecond);

void BM_PeerSavePlanFile(benchmark::State& state) {
    const std::unique_ptr<TElement> plan = JoinedTrackPlan();
    TBenchFolder folder;
    const std::string file = (folder.path / "club.arf").string();
    for (auto _ : state) {
        if (!SaveElementFile(file, plan.get(), false)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_PeerSavePlanFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
