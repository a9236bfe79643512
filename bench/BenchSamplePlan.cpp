// The speed figures of the plan views on the large sample plan "Clubanlage"
// (about 300 pieces of a shipped catalogue on two levels): rebuilding its
// scene, redrawing it from above at 1920x1080 and rendering it in 3D at
// 1280x720. Run from the build's bin folder, where the installation's data
// (catalogues and sample plans) lies beside the program.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchClubPlan.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UPlanScene.h"

namespace {

struct TSamplePlan {
    TClubPlan club;                      // as saved: outlines and connector marks
    std::unique_ptr<TElement> detailed;  // every piece with bedding, sleepers and rails
};

TSamplePlan& Sample() {
    static TSamplePlan sample = [] {
        TSamplePlan s{LoadClubPlan(false), nullptr};
        if (s.club.plan != nullptr) {
            s.detailed.reset(s.club.plan->DeepCopy());
            ShowInDetail(s.detailed.get());
        }
        return s;
    }();
    return sample;
}

bool Ready(benchmark::State& state) {
    if (Sample().club.pieces == 0) {
        state.SkipWithError("Pläne/Clubanlage.arf beside the program could not be read");
        return false;
    }
    state.counters["pieces"] = Sample().club.pieces;
    return true;
}

// Argument 0: the plan as saved; 1: every piece drawn in detail.
TElement* PlanFor(const benchmark::State& state) {
    return state.range(0) == 0 ? Sample().club.plan.get() : Sample().detailed.get();
}

TVector3d Centre(const TAABB& box) {
    return Vec3Scale(Vec3Add(box.a, box.b), 0.5);
}

void FitFromAbove(TDefaultWorld& world, int width, int height) {
    const TAABB box = world.GetAABB();
    const double zoom =
        0.95 * std::min(width / std::max(box.b.x - box.a.x, 1.0), height / std::max(box.b.z - box.a.z, 1.0));
    const TVector3d c = Centre(box);
    world.SetTransform(MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-c.x, 0, -c.z)));
}

void BM_SampleSceneRebuild(benchmark::State& state) {
    if (!Ready(state))
        return;
    TDefaultWorld world;
    for (auto _ : state) {
        // As the plan window does after an edit: drop the old objects, build anew.
        world.Clear();
        BuildPlanScene(PlanFor(state), &world);
    }
    int v = 0, t = 0, l = 0, o = 0;
    world.GetCounters(v, t, l, o);
    state.counters["vertices"] = v;
    state.counters["triangles"] = t;
    state.counters["lines"] = l;
}

void BM_SampleRedraw2d(benchmark::State& state) {
    if (!Ready(state))
        return;
    TDefaultWorld world;
    world.SetSize(1920, 1080);
    BuildPlanScene(PlanFor(state), &world);
    FitFromAbove(world, 1920, 1080);
    for (auto _ : state) {
        world.Render2d(0, false, 0, 0, 0);
    }
}

void BM_SampleRender3d(benchmark::State& state) {
    if (!Ready(state))
        return;
    TDefaultWorld world;
    world.SetSize(1280, 720);
    BuildPlanScene(PlanFor(state), &world);
    // Looking north over the first stations from above and to the south.
    const TAABB box = world.GetAABB();
    const TVector3d target{Centre(box).x, 0, box.a.z + 1500};
    const TVector3d eye{target.x, 1800, target.z - 2500};
    const TVector3d view = Vec3Normalize(Vec3Sub(target, eye));
    const TVector3d side = Vec3Normalize(Vec3Cross({0, 1, 0}, view));
    world.SetMode(true);
    world.SetCamera(eye, view, Vec3Cross(view, side));
    for (auto _ : state) {
        world.Render(0, false);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SampleSceneRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleRedraw2d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleRender3d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
