// Rendering a large layout in the 3D view at 1280 x 720 on one core: 2,000
// track pieces with filled beds and sleepers, rails and bed edges as lines,
// textured buildings and trees with transparent texels, seen from above the
// front edge (everything in view) and from a cab at track level (much of it
// beside or behind the camera, crossing the near plane).
//
// Frames per second and triangles per second (of the whole scene) come from
// the full renders. The split cases time the stages alone: the transform
// (sphere test and projection of every vertex), then transform plus culling,
// near-plane clipping and shading with a rasterizer that only counts; the
// rest of a frame is rasterizing. The peer is the machine's software OpenGL
// drawing the same scene with one thread; the run ends with the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchRender3dLayout.h"
#include "BenchRender3dPeer.h"
#include "URenderPass3d.h"
#include "ZBuffer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

TBenchLayout3d& Layout() {
    static TBenchLayout3d layout(kWidth, kHeight);
    return layout;
}

enum TView : int { kWholeLayout = 0, kCab = 1 };

void Look(TBenchLayout3d& layout, int view) {
    if (view == kCab) {
        layout.LookFromCab();
    } else {
        layout.LookAtWholeLayout();
    }
}

const char* ViewName(int view) {
    return view == kCab ? "cab" : "whole layout";
}

void ReportFrames(benchmark::State& state, const TBenchLayout3d& layout) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["triangles/s"] =
        benchmark::Counter(frames * layout.NofTriangles(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = layout.NofTriangles();
    state.counters["lines"] = layout.NofLines();
    state.counters["vertices"] = layout.NofVertices();
    state.SetLabel(ViewName(static_cast<int>(state.range(0))));
}

// A rasterizer that draws nothing and counts what reaches it, to time the
// stages in front of rasterizing.
class TCountingRasterizer : public TRasterizer {
  public:
    using TRasterizer::TRasterizer;
    void RenderSubDivTriangle(const TSceneTriangle& tri, std::uint16_t acolor, TObject* aobj) override {
        benchmark::DoNotOptimize(tri.vert[0]->x);
        ++triangles;
    }
    void Line(const TSceneVertex& a, const TSceneVertex& b, std::uint16_t color, TObject* obj) override {
        benchmark::DoNotOptimize(a.x);
        ++lines;
    }
    long long triangles = 0;
    long long lines = 0;
};

TCamera3d CameraOf(const TDefaultWorld& world) {
    return {world.transform, world.distpp, world.image->width, world.image->height};
}

// ------------------------------------------------------------ full frames

void BM_Render3d_Frame(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        layout.world.Render(kDrawModeNormal, false);
        benchmark::DoNotOptimize(layout.world.image->Bits());
    }
    ReportFrames(state, layout);
}
BENCHMARK(BM_Render3d_Frame)
    ->Arg(kWholeLayout)
    ->Arg(kCab)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The render that picking in 3D asks for: owners recorded as well.
void BM_Render3d_FrameWithOwners(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    layout.world.rasterizer->allowInversion = true;
    for (auto _ : state) {
        layout.world.Render(kDrawModeNormal, false);
        benchmark::DoNotOptimize(layout.world.image->Bits());
    }
    layout.world.rasterizer->allowInversion = false;
    ReportFrames(state, layout);
}
BENCHMARK(BM_Render3d_FrameWithOwners)->Arg(kWholeLayout)->Unit(benchmark::kMillisecond);

void BM_Render3d_WireFrame(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        layout.world.Render(kDrawModeWireFrame, false);
        benchmark::DoNotOptimize(layout.world.image->Bits());
    }
    ReportFrames(state, layout);
}
BENCHMARK(BM_Render3d_WireFrame)->Arg(kWholeLayout)->Unit(benchmark::kMillisecond);

// --------------------------------------------------------------- stages

// Sphere test and projection of every vertex of the objects in view.
void BM_Render3d_Stage1_Transform(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    TDefaultWorld& world = layout.world;
    world.Render(kDrawModeNormal, false);  // sets the frustum
    TCountingRasterizer counter(world.image.get());
    TRenderPass3d pass(CameraOf(world), world.frustum, counter);
    for (auto _ : state) {
        for (int i = 0; i < world.GetNofElements(); ++i) {
            T3dObj& obj = *world.GetElement(i);
            if (!pass.IsOutside(obj)) {
                pass.ProjectVertices(obj);
            }
        }
    }
    ReportFrames(state, layout);
}
BENCHMARK(BM_Render3d_Stage1_Transform)->Arg(kWholeLayout)->Arg(kCab)->Unit(benchmark::kMillisecond);

// Everything in front of the rasterizer: transform, frustum culling of
// triangles and lines, near-plane clipping and shading.
void BM_Render3d_Stage2_TransformCullClip(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    TDefaultWorld& world = layout.world;
    world.Render(kDrawModeNormal, false);
    TCountingRasterizer counter(world.image.get());
    TRenderPass3d pass(CameraOf(world), world.frustum, counter);
    for (auto _ : state) {
        counter.triangles = 0;
        counter.lines = 0;
        for (int i = 0; i < world.GetNofElements(); ++i) {
            pass.RenderObject(*world.GetElement(i), true);
        }
    }
    ReportFrames(state, layout);
    state.counters["triangles to rasterize"] = static_cast<double>(counter.triangles);
    state.counters["lines to rasterize"] = static_cast<double>(counter.lines);
}
BENCHMARK(BM_Render3d_Stage2_TransformCullClip)->Arg(kWholeLayout)->Arg(kCab)->Unit(benchmark::kMillisecond);

// Clearing depth and raster alone, which every frame pays once.
void BM_Render3d_Stage0_Clear(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    for (auto _ : state) {
        layout.world.rasterizer->Clear();
        layout.world.image->graphics->Clear(-1);
        benchmark::DoNotOptimize(layout.world.image->Bits());
    }
}
BENCHMARK(BM_Render3d_Stage0_Clear)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------- peer

void BM_Peer_SoftwareGL_Frame(benchmark::State& state) {
    TBenchLayout3d& layout = Layout();
    Look(layout, static_cast<int>(state.range(0)));
    static TSoftwareGLPeer peer(kWidth, kHeight);
    static bool uploaded = false;
    if (!peer.Ready()) {
        state.SkipWithError("no off-screen OpenGL context on this machine");
        return;
    }
    if (!uploaded) {
        peer.Upload(layout.world);
        uploaded = true;
    }
    for (auto _ : state) {
        peer.RenderFrame(layout.world);
        benchmark::DoNotOptimize(peer.Pixels().data());
    }
    ReportFrames(state, layout);
}
BENCHMARK(BM_Peer_SoftwareGL_Frame)
    ->Arg(kWholeLayout)
    ->Arg(kCab)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Prints the usual table and remembers the times, for the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const TRatioReporter& reporter, int view) {
    const std::string arg = "/" + std::to_string(view);
    const auto own = reporter.times.find("BM_Render3d_Frame" + arg);
    const auto peer = reporter.times.find("BM_Peer_SoftwareGL_Frame" + arg);
    if (own != reporter.times.end() && peer != reporter.times.end() && own->second > 0) {
        std::printf("%s: z-buffer %.2f ms, software OpenGL %.2f ms, OpenGL / z-buffer = %.2f\n",
                    ViewName(view), own->second, peer->second, peer->second / own->second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatio(reporter, kWholeLayout);
    PrintRatio(reporter, kCab);
    return 0;
}
