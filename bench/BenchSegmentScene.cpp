// Rebuilding the scene of 20,000 straight and curved track segments, as the
// plan window does after every edit, and building their drivable paths.
// Reports vertices (and path segments) per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UPath.h"

namespace {

constexpr int kNofSegments = 20000;

// The fixed seed gives both benchmarks, and every run, the same 20,000 segments. Even indices are
// straights with a length of 50 to 249. Odd indices are curves with a radius of 360 to 959 and an
// arc of 15 to 45. Every segment lies in the y = 0 plane, with x and z in [-20000, 20000) and a
// horizontal unit direction.
std::vector<std::unique_ptr<TBasicElement>> MakeSegments() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-20000, 20000);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    std::vector<std::unique_ptr<TBasicElement>> segments;
    segments.reserve(kNofSegments);
    for (int i = 0; i < kNofSegments; ++i) {
        std::unique_ptr<TBasicElement> e;
        if (i % 2 == 0) {
            auto straight = std::make_unique<TLSeg>();
            straight->SetAttribute("len", FloatToStrG(50 + rng() % 200));
            e = std::move(straight);
        } else {
            auto curve = std::make_unique<TCSeg>();
            curve->SetAttribute("rad", FloatToStrG(360 + rng() % 600));
            curve->SetAttribute("arc", FloatToStrG(15 + rng() % 31));
            e = std::move(curve);
        }
        const double a = angle(rng);
        e->SetAttribute("pos", Vector3dToStr({coord(rng), 0, coord(rng)}));
        e->SetAttribute("dir", Vector3dToStr({std::cos(a), 0, std::sin(a)}));
        e->SetAttribute("color", "404040");
        e->EndUpdate();
        segments.push_back(std::move(e));
    }
    return segments;
}

// The segments are built once, outside the timed loop. Each iteration rebuilds the whole world,
// and kIsRate divides the summed vertex counts by the elapsed time.
void BM_RebuildSegmentScene(benchmark::State& state) {
    const auto segments = MakeSegments();
    TDefaultWorld world;
    int64_t vertices = 0;
    for (auto _ : state) {
        // Clearing first makes each iteration start from an empty world instead of adding to the
        // previous one's objects.
        world.Clear();
        for (const auto& e : segments) {
            TIntermediate* obj = world.CreateIntermediate();
            obj->SetElementBase(e.get());
            e->ToIntermediate(IdentityMatrix, obj);
            world.AddObject(obj);
        }
        // Only the vertex count is used. The other three are required out-parameters.
        int v = 0, t = 0, l = 0, o = 0;
        world.GetCounters(v, t, l, o);
        vertices += v;
    }
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
}

// Each iteration starts a fresh path. Every segment adds its piece starting from its own position.
void BM_BuildSegmentPaths(benchmark::State& state) {
    const auto segments = MakeSegments();
    int64_t pieces = 0;
    for (auto _ : state) {
        TNewPath path;
        for (const auto& e : segments) e->AddPathFrom(IdentityMatrix, e->pos, false, &path);
        pieces += path.GetCount();
        // Reading the length keeps the path building from being optimized away.
        benchmark::DoNotOptimize(path.GetLength());
    }
    state.counters["path segments/s"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RebuildSegmentScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSegmentPaths)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
