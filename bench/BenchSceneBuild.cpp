// Building the scene of a plan: 20,000 track segments of 40 vertices, 38
// triangles and 38 lines each, the way a plan window rebuilds its world after
// every edit. Reports vertices per second. There is no peer library doing this
// job; the three cases compare the cold build of a newly opened plan, the
// rebuild after an edit and the in-place refresh of every object, which must
// not allocate.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "UDefaultI3d.h"
#include "UIntermediate.h"

namespace {

constexpr int kNofObjects = 20000;
constexpr int kStations = 20;  // cross-sections along a segment, two vertices each
constexpr int kVerticesPerObject = 2 * kStations;

// The outline of a curved track bed in local coordinates: a 30-degree arc of
// radius 600 mm, 45 mm wide.
const std::array<TVector3d, kVerticesPerObject>& SegmentShape() {
    static const std::array<TVector3d, kVerticesPerObject> shape = [] {
        std::array<TVector3d, kVerticesPerObject> s{};
        const double pi = std::acos(-1.0);
        for (int i = 0; i < kStations; ++i) {
            const double angle = (pi / 6) * i / (kStations - 1);
            for (int side = 0; side < 2; ++side) {
                const double r = 600.0 + (side == 0 ? -22.5 : 22.5);
                s[static_cast<std::size_t>(2 * i + side)] = {r * std::sin(angle), 0.0,
                                                             600.0 - r * std::cos(angle)};
            }
        }
        return s;
    }();
    return shape;
}

// What a track element's conversion does: vertices already in plan space, the
// bed as a strip of triangles, both rails as lines.
void BuildSegment(TIntermediate* obj, int index, TObject* element) {
    obj->SetElementBase(element);
    const TVector3d offset{(index % 200) * 700.0, 0.0, (index / 200) * 400.0};
    std::array<TVertex*, kVerticesPerObject> v{};
    const auto& shape = SegmentShape();
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = obj->AddVertex(Vec3Add(shape[i], offset));
    }
    for (std::size_t s = 0; s + 1 < static_cast<std::size_t>(kStations); ++s) {
        TVertex* left0 = v[2 * s];
        TVertex* right0 = v[2 * s + 1];
        TVertex* left1 = v[2 * s + 2];
        TVertex* right1 = v[2 * s + 3];
        obj->AddTriangle(left0, right0, right1, 0x8B7D6B, false, nullptr, false);
        obj->AddTriangle(left0, right1, left1, 0x8B7D6B, false, nullptr, false);
        obj->AddLine(left0, left1, 0x404040);
        obj->AddLine(right0, right1, 0x404040);
    }
    obj->SetLayer(index % 4);
}

std::vector<TObject>& Elements() {
    static std::vector<TObject> elements(kNofObjects);
    return elements;
}

void ReportRates(benchmark::State& state) {
    const double vertices = static_cast<double>(state.iterations()) * kNofObjects * kVerticesPerObject;
    state.counters["vertices"] = benchmark::Counter(vertices, benchmark::Counter::kIsRate);
    state.counters["objects"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNofObjects,
                                                   benchmark::Counter::kIsRate);
}

void FillWorld(TInterWorld& world) {
    std::vector<TObject>& elements = Elements();
    for (int i = 0; i < kNofObjects; ++i) {
        TIntermediate* obj = world.CreateIntermediate();
        BuildSegment(obj, i, &elements[static_cast<std::size_t>(i)]);
        world.AddObject(obj);
    }
}

// Opening a plan: a new world, every object allocated from scratch, and the
// world freed again.
void BM_BuildFreshWorld(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<TInterWorld> world(CreateDefaultWorld());
        FillWorld(*world);
        benchmark::ClobberMemory();
    }
    ReportRates(state);
}

// The full rebuild after an edit: Clear frees the old objects, then every
// element builds a new one.
void BM_RebuildWorld(benchmark::State& state) {
    std::unique_ptr<TInterWorld> world(CreateDefaultWorld());
    for (auto _ : state) {
        world->Clear();
        FillWorld(*world);
        benchmark::ClobberMemory();
    }
    int nofVertices = 0, nofTri = 0, nofLines = 0, nofObjects = 0;
    world->GetCounters(nofVertices, nofTri, nofLines, nofObjects);
    if (nofVertices != kNofObjects * kVerticesPerObject) {
        state.SkipWithError("the world lost vertices");
    }
    ReportRates(state);
}

// Every object cleared and rebuilt in place (the single-element refresh, done
// for all): the storage is reused, nothing is allocated.
void BM_RebuildObjectsInPlace(benchmark::State& state) {
    TDefaultWorld world;
    FillWorld(world);
    std::vector<TObject>& elements = Elements();
    for (auto _ : state) {
        for (int i = 0; i < kNofObjects; ++i) {
            T3dObj* obj = world.GetElement(i);
            obj->Clear();
            BuildSegment(obj, i, &elements[static_cast<std::size_t>(i)]);
        }
        benchmark::ClobberMemory();
    }
    ReportRates(state);
}

}  // namespace

BENCHMARK(BM_BuildFreshWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildObjectsInPlace)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
