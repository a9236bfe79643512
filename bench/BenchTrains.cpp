// Running vehicles on the club sample plan: one animation tick in the plan
// view with 20 vehicles (the still background kept, only the vehicles drawn
// anew), one frame of the cab view at 1280 x 720 beside Mesa's software
// OpenGL drawing the same scene from the same camera, and the time of one
// tracker step with 1,000 trackers on the plan.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BenchClubPlan.h"
#include "BenchRender3dPeer.h"
#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UPlanEditor.h"
#include "UPlanTrains.h"
#include "URailTracker.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

constexpr int kPlanWidth = 1920;
constexpr int kPlanHeight = 1080;
constexpr int kCabWidth = 1280;
constexpr int kCabHeight = 720;
constexpr int kVehicles = 20;
constexpr int kTrackers = 1000;

// The placed pieces of the plan with their first route.
struct TRoute {
    TElement* piece;
    std::string a;
    std::string b;
};

std::vector<TRoute> Routes(TElement* plan) {
    std::vector<TRoute> routes;
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        const TElement* definition = dynamic_cast<TRefExt*>(e) ? GetRailDefinition(e) : nullptr;
        for (int j = 0; definition != nullptr && j < definition->GetNofSubElements(); ++j) {
            const TElement* path = definition->GetSubElement(j);
            if (path->className == "Path") {
                routes.push_back({e, path->GetAttributeValue("a"), path->GetAttributeValue("b")});
                break;
            }
        }
    }
    return routes;
}

// The club plan in a plan window's logic with 20 running vehicles.
struct TDrivenPlan {
    // The element classes first: catalogue pieces read before them would
    // lack their segment classes and give routes without length.
    TDrivenPlan() : catalogue((RegisterElementClasses(), std::make_unique<TCliCatalogue>(std::cerr))) {
        editor.Load(GetDataFolder(dfPlans, true) + "Clubanlage.arf");
        ShowInDetail(editor.Editor().base);
        editor.ToLines();
        const std::vector<TRoute> routes = Routes(editor.Editor().base);
        for (int i = 0; i < kVehicles && !routes.empty(); ++i) {
            const TRoute& r = routes[static_cast<std::size_t>(i) * routes.size() / kVehicles];
            trains.PlaceOnPiece("Block", r.piece, r.a, r.b, {});
        }
        trains.SelectTrain(0);
    }

    std::unique_ptr<TCliCatalogue> catalogue;
    TPlanEditor editor;
    TPlanTrains trains{editor};
};

TDrivenPlan& Driven() {
    static TDrivenPlan driven;
    return driven;
}

void BM_Tick_PlanView_20Vehicles(benchmark::State& state) {
    TDrivenPlan& d = Driven();
    d.trains.SetCockpitMode(false);
    d.editor.SetViewSize(kPlanWidth, kPlanHeight);
    d.editor.ShowAll();
    d.trains.Tick();  // keeps the still background
    for (auto _ : state) {
        d.trains.Tick();
    }
    state.counters["vehicles"] = d.trains.NofTrains();
}
BENCHMARK(BM_Tick_PlanView_20Vehicles)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Tick_CabView(benchmark::State& state) {
    TDrivenPlan& d = Driven();
    d.editor.SetViewSize(kCabWidth, kCabHeight);
    d.trains.SetCockpitMode(true);
    for (auto _ : state) {
        d.trains.Tick();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tick_CabView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Peer_SoftwareGL_CabView(benchmark::State& state) {
    TDrivenPlan& d = Driven();
    d.editor.SetViewSize(kCabWidth, kCabHeight);
    d.trains.SetCockpitMode(true);
    d.trains.Tick();
    TSoftwareGLPeer peer(kCabWidth, kCabHeight);
    if (!peer.Ready()) {
        state.SkipWithError("no off-screen OpenGL context on this machine");
        return;
    }
    peer.Upload(d.editor.World());
    for (auto _ : state) {
        peer.RenderFrame(d.editor.World());
        benchmark::DoNotOptimize(peer.Pixels().data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peer_SoftwareGL_CabView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_TimeStep_1000Trackers(benchmark::State& state) {
    TDrivenPlan& d = Driven();
    TElement* plan = d.editor.Editor().base;
    const std::vector<TRoute> routes = Routes(plan);
    std::vector<std::unique_ptr<TRailTracker>> trackers;
    for (int i = 0; i < kTrackers && !routes.empty(); ++i) {
        const TRoute& r = routes[static_cast<std::size_t>(i) % routes.size()];
        auto tracker = std::make_unique<TRailTracker>();
        tracker->currentPlan = plan;
        tracker->SetOnRail(r.piece, r.a, r.b);
        tracker->SetSpeed(15);
        trackers.push_back(std::move(tracker));
    }
    for (auto _ : state) {
        for (auto& tracker : trackers) {
            tracker->TimeStep(1.0);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(trackers.size()));
    // Trackers that ran into a siding's end stand still and cost nothing;
    // the count says how many were still moving at the end.
    int moving = 0;
    for (const auto& tracker : trackers) {
        moving += tracker->IsReady() ? 1 : 0;
    }
    state.counters["moving"] = moving;
}
// 100 ticks of 15 mm: 1.5 m of track, so that most trackers are still moving.
BENCHMARK(BM_TimeStep_1000Trackers)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
