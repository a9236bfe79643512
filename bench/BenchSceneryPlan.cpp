// A plan dressed with scenery: the large sample plan "Clubanlage" with 2,000
// trees and 200 houses made by the tree and building generators spread over
// its boards, redrawn from above at 1920x1080 as the plan view draws it, and
// its scene rebuilt, beside the same plan without them. The plan view's aim
// is below 30 ms a redraw. Run from the build's bin folder, where the
// installation's data (catalogues, sample plans, pictures) lies beside the
// program.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchClubPlan.h"
#include "UBuildingMaker.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UPlanScene.h"
#include "UTreeMaker.h"

namespace {

constexpr int kTrees = 2000;
constexpr int kBuildings = 200;

void Place(TElement& e, const TVector3d& pos, double turn) {
    e.BeginUpdate();
    e.SetAttribute("layer", "1");
    e.SetAttribute("pos", Vector3dToStr(pos));
    e.SetAttribute("dir", Vector3dToStr({std::cos(turn), 0, std::sin(turn)}));
    e.EndUpdate();
}

// The scenery on a regular grid over the plan's box, each element a little
// different, as a modeller's would be.
void AddScenery(TElement& plan, const TAABB& box) {
    const double w = box.b.x - box.a.x;
    const double d = box.b.z - box.a.z;
    for (int i = 0; i < kTrees; ++i) {
        TTreeParameters p;
        p.height = 120 + (i % 7) * 15;
        p.width = 50 + (i % 5) * 8;
        p.segments = 3 + i % 3;
        p.picture = i % 2 == 0 ? "Tanne.r16" : "";
        std::unique_ptr<TElement> tree = MakeTree(p);
        Place(*tree, {box.a.x + w * ((i * 37) % 1000) / 1000.0, 0, box.a.z + d * ((i * 61) % 1000) / 1000.0},
              0);
        plan.AddSubElement(tree.release());
    }
    for (int i = 0; i < kBuildings; ++i) {
        TBuildingParameters p;
        p.l = 120 + (i % 6) * 30;
        p.w = 70 + (i % 4) * 15;
        p.h = 60 + (i % 5) * 10;
        p.rh = i % 4 == 0 ? 0 : 30;
        p.rl = p.l * (i % 3 == 0 ? 1.0 : 0.6);
        p.hh = p.h;
        p.vdl = i % 2 == 0 ? 8 : 0;
        std::unique_ptr<TElement> house = MakeBuilding(p);
        Place(*house,
              {box.a.x + w * ((i * 113) % 1000) / 1000.0, 0, box.a.z + d * ((i * 71) % 1000) / 1000.0},
              i * 0.3);
        plan.AddSubElement(house.release());
    }
}

struct TSceneryPlan {
    TClubPlan club;
    std::unique_ptr<TElement> dressed;
};

TSceneryPlan& Plans() {
    static TSceneryPlan plans = [] {
        TSceneryPlan s{LoadClubPlan(false), nullptr};
        if (s.club.plan != nullptr) {
            TDefaultWorld world;
            BuildPlanScene(s.club.plan.get(), &world);
            s.dressed.reset(s.club.plan->DeepCopy());
            AddScenery(*s.dressed, world.GetAABB());
        }
        return s;
    }();
    return plans;
}

TElement* PlanFor(benchmark::State& state) {
    TSceneryPlan& plans = Plans();
    if (plans.dressed == nullptr) {
        state.SkipWithError("Pläne/Clubanlage.arf beside the program could not be read");
        return nullptr;
    }
    state.counters["pieces"] = plans.club.pieces;
    state.counters["trees"] = state.range(0) == 0 ? 0 : kTrees;
    state.counters["buildings"] = state.range(0) == 0 ? 0 : kBuildings;
    return state.range(0) == 0 ? plans.club.plan.get() : plans.dressed.get();
}

void FitFromAbove(TDefaultWorld& world, int width, int height) {
    const TAABB box = world.GetAABB();
    const double zoom =
        0.95 * std::min(width / std::max(box.b.x - box.a.x, 1.0), height / std::max(box.b.z - box.a.z, 1.0));
    const TVector3d c = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
    world.SetTransform(MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-c.x, 0, -c.z)));
}

// Argument 0: the plan alone; 1: with the trees and houses.
void BM_SceneryRedraw2d(benchmark::State& state) {
    TElement* plan = PlanFor(state);
    if (plan == nullptr)
        return;
    TDefaultWorld world;
    world.SetSize(1920, 1080);
    BuildPlanScene(plan, &world);
    FitFromAbove(world, 1920, 1080);
    int v = 0, t = 0, l = 0, o = 0;
    world.GetCounters(v, t, l, o);
    state.counters["triangles"] = t;
    for (auto _ : state) {
        world.Render2d(0, false, 0, 0, 0);
    }
}

void BM_SceneryRebuild(benchmark::State& state) {
    TElement* plan = PlanFor(state);
    if (plan == nullptr)
        return;
    TDefaultWorld world;
    for (auto _ : state) {
        world.Clear();
        BuildPlanScene(plan, &world);
    }
}

}  // namespace

BENCHMARK(BM_SceneryRedraw2d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneryRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
