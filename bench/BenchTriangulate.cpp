/*
 * Times the ear-clipping fill of two fixed 5,000-corner outlines, a star and a spiral band,
 * reusing one triangle array per benchmark and reporting how many triangles the last run produced.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "UPolygon.h"

// Filling a large outline: a 5,000-corner star (deep notches everywhere, the
// hard case for ear clipping) and a 5,000-corner spiral band; no peer
// library is installed on this machine.

namespace {

// Corners alternate between radius 5000 and 3000 at even angular steps of 2π/corners, so every odd
// corner is a notch.
std::vector<TVector2d> Star(int corners) {
    std::vector<TVector2d> p;
    for (int i = 0; i < corners; ++i) {
        const double r = i % 2 == 0 ? 5000 : 3000;
        const double a = 2 * M_PI * i / corners;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// Takes corners/2 points along an outer spiral of six turns, with radius 100 + 40t, and the same
// number at 60 less inside. The inner points are appended in reverse, so the outline runs out
// along the outer edge and back along the inner one. Each turn widens the radius by about 251,
// more than the band's width of 60, so the band never touches itself.
std::vector<TVector2d> SpiralBand(int corners) {
    const int steps = corners / 2;
    std::vector<TVector2d> outer, inner;
    for (int i = 0; i < steps; ++i) {
        const double t = 6 * 2 * M_PI * i / steps;
        const double r = 100 + 40 * t;
        outer.push_back({r * std::cos(t), r * std::sin(t)});
        inner.push_back({(r - 60) * std::cos(t), (r - 60) * std::sin(t)});
    }
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) outer.push_back(*it);
    return outer;
}

// The counter shows the size of the triangle array after the last iteration.
void Run(benchmark::State& state, const std::vector<TVector2d>& outline) {
    TIndexTripleArray triangles;
    for (auto _ : state) {
        const bool ok = Triangulate(outline, triangles);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("triangulation failed");
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
}

void BM_TriangulateStar5000(benchmark::State& state) {
    Run(state, Star(5000));
}
void BM_TriangulateSpiral5000(benchmark::State& state) {
    Run(state, SpiralBand(5000));
}

}  // namespace

BENCHMARK(BM_TriangulateStar5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateSpiral5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
