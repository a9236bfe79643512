// Finding the connector the hanging piece snaps to, once per pointer move, on
// a plan of 10,000 joined straight and curved pieces (100 rows of 100). The
// hanging element is a plain reference point, so every connector of the plan
// (20,000) is a candidate, the largest list the insertion mode ever searches.
// BM_GridLookup is the full pointer update through the insertion mode with its
// connector grid; BM_PlainScan looks at every candidate, as a grid-less
// implementation would. The pointers are a fixed random table, half of them
// right beside a connector. No library a user would pick instead does this
// job, so there is no peer figure.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "UConnectorGrid.h"
#include "UModelEditor.h"
#include "URegisterElements.h"
#include "UTrackInsertion.h"

namespace {

constexpr int kNofRows = 100;
constexpr int kPiecesPerRow = 100;
constexpr double kRowSpacing = 1000;
constexpr double kCurveRadius = 360;
constexpr double kCurveDegrees = 30;
constexpr int kNofPointers = 1024;

std::string VectorText(double x, double y, double z) {
    return Vector3dToStr({x, y, z});
}

// A straight of 100 mm and a 30 degree curve of radius 360 turning either way.
struct TPieceShape {
    std::string name;
    double endX, endZ, turnDegrees;
};

std::vector<TPieceShape> Shapes() {
    const double a = kCurveDegrees * std::numbers::pi / 180;
    const double x = kCurveRadius * std::sin(a);
    const double z = kCurveRadius * (1 - std::cos(a));
    return {{"S100", 100, 0, 0}, {"C30L", x, z, kCurveDegrees}, {"C30R", x, -z, -kCurveDegrees}};
}

std::unique_ptr<TElement> Catalogue() {
    std::unique_ptr<TElement> module(CreateElementWith("Module", {{"name", "Bench Track"}}));
    for (const TPieceShape& s : Shapes()) {
        TElement* rail = CreateElementWith("Rail", {{"name", s.name}});
        const double t = s.turnDegrees * std::numbers::pi / 180;
        rail->AddSubElement(CreateElementWith("Connector", {{"name", "a"}, {"dir", "-1,0,0"}}));
        rail->AddSubElement(CreateElementWith("Connector", {{"name", "b"},
                                                     {"pos", VectorText(s.endX, 0, s.endZ)},
                                                     {"dir", VectorText(std::cos(t), 0, std::sin(t))}}));
        module->AddSubElement(rail);
    }
    return module;
}

// Rows of straight, straight, left curve, right curve, ...; each piece's "a"
// sits on the previous piece's "b" and both are joined.
std::unique_ptr<TElement> JoinedPlan() {
    const std::vector<TPieceShape> shapes = Shapes();
    std::unique_ptr<TElement> plan(CreateElementWith("Plan", {{"author", "bench"}}));
    for (int row = 0; row < kNofRows; ++row) {
        double x = 0, z = row * kRowSpacing, heading = 0;
        for (int i = 0; i < kPiecesPerRow; ++i) {
            const int index = row * kPiecesPerRow + i;
            const TPieceShape& s = shapes[static_cast<std::size_t>(i % 4 < 2 ? 0 : i % 4 - 1)];
            const double c = std::cos(heading), sn = std::sin(heading);
            TElement* piece = CreateElementWith("RefExt", {{"name", std::to_string(index)},
                                                    {"mod", "Bench Track"},
                                                    {"refname", s.name},
                                                    {"pos", VectorText(x, 0, z)},
                                                    {"dir", VectorText(c, 0, sn)}});
            piece->AddSubElement(
                CreateElementWith("Con", {{"name", "a"}, {"to", i > 0 ? std::to_string(index - 1) : ""}}));
            piece->AddSubElement(CreateElementWith(
                "Con", {{"name", "b"}, {"to", i + 1 < kPiecesPerRow ? std::to_string(index + 1) : ""}}));
            plan->AddSubElement(piece);
            // Local x runs along the heading, local z along dir x up.
            x += s.endX * c - s.endZ * sn;
            z += s.endX * sn + s.endZ * c;
            heading += s.turnDegrees * std::numbers::pi / 180;
        }
    }
    return plan;
}

class TFixture {
  public:
    TFixture() {
        RegisterElementClasses();
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            return mod == "Bench Track" && module->FindElement(piece, found) ? found : nullptr;
        });
        editor.AdoptPlan(JoinedPlan());
        std::unique_ptr<TElement> container(CreateElementWith("Base", {}));
        container->AddSubElement(CreateElementWith("ReferencePoint", {{"name", "r"}}));
        insertion.BeginInsertion(std::move(container));
        MakePointers();
    }
    ~TFixture() { SetModuleElementFinder(nullptr); }
    TFixture(const TFixture&) = delete;
    TFixture& operator=(const TFixture&) = delete;

    std::unique_ptr<TElement> module = Catalogue();
    TModelEditor editor;
    TTrackInsertion insertion{editor};
    std::vector<TVector3d> pointers;

  private:
    void MakePointers() {
        std::mt19937 random(4711);
        const std::vector<TPosDir>& candidates = insertion.OldPositions();
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        std::uniform_real_distribution<double> jitter(-15, 15), spread(-1000, 10000);
        for (int i = 0; i < kNofPointers; ++i) {
            if (i % 2 == 0) {
                const TVector3d& p = candidates[pick(random)].pos;
                pointers.push_back({p.x + jitter(random), 0, p.z + jitter(random)});
            } else {
                pointers.push_back({spread(random), 0, spread(random)});
            }
        }
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_GridLookup(benchmark::State& state) {
    TFixture& f = Fixture();
    std::size_t i = 0;
    int snapped = 0;
    for (auto _ : state) {
        f.insertion.UpdateInsertion(f.pointers[i++ % kNofPointers]);
        snapped += f.insertion.SnappedOld() >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(snapped);
    }
    state.counters["candidates"] = static_cast<double>(f.insertion.OldPositions().size());
    state.counters["snapped_share"] = static_cast<double>(snapped) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GridLookup)->Unit(benchmark::kMicrosecond);

void BM_PlainScan(benchmark::State& state) {
    TFixture& f = Fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        const int found =
            TConnectorGrid::ScanNearest(f.insertion.OldPositions(), f.pointers[i++ % kNofPointers],
                                        f.insertion.zoom, TTrackInsertion::kSnapRadiusPixels);
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = static_cast<double>(f.insertion.OldPositions().size());
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

// Rebuilding the grid, as after an accepted edit or a change of zoom.
void BM_GridBuild(benchmark::State& state) {
    TFixture& f = Fixture();
    TConnectorGrid grid;
    for (auto _ : state) {
        grid.Build(f.insertion.OldPositions(), TTrackInsertion::kSnapRadiusPixels);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
