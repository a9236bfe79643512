// Drawing a large plan in the 2D plan view: the sample plan "Clubanlage"
// (about 300 joined track pieces on two levels, each with its bed as
// triangles and rails, sleepers and centre line as lines) redrawn whole into
// a 1920 x 1080 raster, the way the plan window repaints after a zoom or an
// edit. The peer is QPainter drawing the same lines and filled triangles into
// a 16-bit QImage without anti-aliasing, on its own and taking turns with the
// raster; the run ends with the ratios. Further cases show what the plan
// window does most: a repaint zoomed in (most pieces culled), a mouse move
// while dragging one piece (kept background), and a click (nearest object,
// against the plain scan over every segment). Run from the build's bin
// folder, where the plan lies beside the program.

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchClubPlan.h"
#include "UDefaultI3d.h"
#include "UIntermediate.h"
#include "UPlanScene.h"
#include "URaster.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The club plan's scene as the plan view builds it, seen whole.
struct TPlan {
    TClubPlan club = LoadClubPlan(true);
    TDefaultWorld world;

    TPlan() {
        if (club.plan != nullptr)
            BuildPlanScene(club.plan.get(), &world);
        const TAABB box = world.GetAABB();
        centre = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
        // Pixels per millimetre that fit the whole plan into the raster.
        wholePlanZoom = 0.95 * std::min(kWidth / std::max(box.b.x - box.a.x, 1.0),
                                        kHeight / std::max(box.b.z - box.a.z, 1.0));
        world.SetSize(kWidth, kHeight);
        world.SetTransform(ViewTransform(wholePlanZoom));
    }

    // The plan editor's matrix: centre on the plan's middle, scale by zoom.
    TMatrix4x4 ViewTransform(double zoom) const {
        return MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-centre.x, 0, -centre.z));
    }

    TVector3d centre;
    double wholePlanZoom = 1;
};

TPlan& Plan() {
    static TPlan plan;
    return plan;
}

// False (and the benchmark skipped) when the plan beside the program is missing.
bool Ready(benchmark::State& state) {
    if (Plan().club.pieces == 0) {
        state.SkipWithError("Pläne/Clubanlage.arf beside the program could not be read");
        return false;
    }
    state.counters["pieces"] = Plan().club.pieces;
    return true;
}

void CountPrimitives(benchmark::State& state, const TDefaultWorld& world) {
    int triangles = 0;
    int lines = 0;
    for (int i = 0; i < world.GetNofElements(); ++i) {
        triangles += world.GetElement(i)->GetNofTriangles();
        lines += world.GetElement(i)->GetNofLines();
    }
    state.counters["triangles"] = triangles;
    state.counters["lines"] = lines;
}

// The whole plan in view, redrawn from scratch.
void BM_Raster_WholePlan(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    plan.world.SetTransform(plan.ViewTransform(plan.wholePlanZoom));
    for (auto _ : state) {
        plan.world.Render2d(0, false, 0, 100, 100);
        benchmark::DoNotOptimize(plan.world.image->Bits());
    }
    CountPrimitives(state, plan.world);
}

// The same lines and triangles with QPainter, after the same vertex
// transform. A filled triangle is either one convex polygon whose pen
// outlines it (QPainter's cheapest way to the same picture) or its three
// edges as lines and then the polygon (exactly the calls the plan view makes).
// Pens and brushes are changed only when the colour changes.
void DrawWithQPainter(QImage& image, const TDefaultWorld& world, const TMatrix4x4& m, bool edgesAsLines) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    int penColor = -1;
    int brushColor = -1;
    const auto usePen = [&](int color) {
        if (color != penColor) {
            painter.setPen(QPen(QColor::fromRgb(static_cast<QRgb>(color)), 0));
            penColor = color;
        }
    };
    const auto useBrush = [&](int color) {
        if (color != brushColor) {
            painter.setBrush(QColor::fromRgb(static_cast<QRgb>(color)));
            brushColor = color;
        }
    };
    // Rows run downwards in a QImage.
    const auto at = [](const TSceneVertex* v) {
        return QPointF(v->pt.x + kWidth / 2, kHeight - (v->pt.z + kHeight / 2));
    };
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj& obj = *world.GetElement(i);
        obj.ForEachVertex([&m](TSceneVertex& v) { v.pt = TransformPoint(m, v.p); });
        for (const TSceneTriangle& t : obj.GetTriangles()) {
            const QPointF corners[3] = {at(t.vert[0]), at(t.vert[1]), at(t.vert[2])};
            usePen(t.color);
            useBrush(t.color);
            if (edgesAsLines) {
                painter.drawLine(corners[0], corners[1]);
                painter.drawLine(corners[1], corners[2]);
                painter.drawLine(corners[2], corners[0]);
            }
            painter.drawConvexPolygon(corners, 3);
        }
        for (const TLine& l : obj.GetLines()) {
            usePen(l.color);
            painter.drawLine(at(l.a), at(l.b));
        }
    }
}

// Arguments: the 16-bit format (0 RGB16, Qt's fastest; 1 RGB555, the
// raster's own) and whether triangle edges are drawn as lines.
void BM_QPainter_WholePlan(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    const TMatrix4x4 m = plan.ViewTransform(plan.wholePlanZoom);
    QImage image(kWidth, kHeight, state.range(0) == 1 ? QImage::Format_RGB555 : QImage::Format_RGB16);
    for (auto _ : state) {
        DrawWithQPainter(image, plan.world, m, state.range(1) == 1);
        benchmark::DoNotOptimize(image.constBits());
    }
    CountPrimitives(state, plan.world);
}

// CPU time of this thread in milliseconds: time spent waiting for the CPU on
// a shared machine does not count.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The raster and QPainter's cheapest variant taking turns within every
// iteration, so that both meet the same load on a shared machine; the
// counters give each one's CPU time per picture and their ratio.
void BM_Interleaved_RasterVsQPainter(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    const TMatrix4x4 m = plan.ViewTransform(plan.wholePlanZoom);
    plan.world.SetTransform(m);
    QImage image(kWidth, kHeight, QImage::Format_RGB16);
    double own = 0;
    double peer = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuMs();
        plan.world.Render2d(0, false, 0, 100, 100);
        const double t1 = ThreadCpuMs();
        DrawWithQPainter(image, plan.world, m, false);
        const double t2 = ThreadCpuMs();
        own += t1 - t0;
        peer += t2 - t1;
        benchmark::DoNotOptimize(image.constBits());
        benchmark::DoNotOptimize(plan.world.image->Bits());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raster_ms"] = own / n;
    state.counters["qpainter_ms"] = peer / n;
    state.counters["ratio"] = peer / own;
}

// Zoomed in to 1 pixel per millimetre on the plan's middle: most pieces lie
// outside and are skipped by their box.
void BM_Raster_ZoomedIn(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    plan.world.SetTransform(plan.ViewTransform(1.0));
    for (auto _ : state) {
        plan.world.Render2d(0, false, 2, 100, 100);
        benchmark::DoNotOptimize(plan.world.image->Bits());
    }
    plan.world.SetTransform(plan.ViewTransform(plan.wholePlanZoom));
}

// One mouse move while a piece is dragged: the kept background is restored
// and only the moving piece is drawn.
void BM_Raster_DragMove(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    TDefaultWorld& world = plan.world;
    world.SetTransform(plan.ViewTransform(plan.wholePlanZoom));
    T3dObj* dragged = world.GetElement(world.GetNofElements() / 2);
    dragged->SetIsMoving(true);
    world.SetMoveOptimization(true);
    world.Render2d(0, true, 0, 100, 100);  // the background, once
    for (auto _ : state) {
        world.Render2d(0, true, 0, 100, 100);
        benchmark::DoNotOptimize(world.image->Bits());
    }
    world.SetMoveOptimization(false);
    dragged->SetIsMoving(false);
}

// A click on the plan: the nearest piece to a point in the middle.
void BM_NearestObject(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    plan.world.SetTransform(plan.ViewTransform(plan.wholePlanZoom));
    TVector3d pos;
    double dist = 0;
    TObject* found = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.world.GetNearestObject(13, -7, pos, dist, found));
    }
    if (found == nullptr) {
        state.SkipWithError("nothing found");
    }
}

// The same click answered by the plain scan over every segment of every
// object, which the box test in GetNearestObject avoids: the figure to
// compare BM_NearestObject with.
void BM_NearestObject_FullScan(benchmark::State& state) {
    if (!Ready(state))
        return;
    TPlan& plan = Plan();
    const TMatrix4x4 m = plan.ViewTransform(plan.wholePlanZoom);
    const double x = 13;
    const double y = -7;
    for (auto _ : state) {
        double best = 2147483647.0;
        TObject* found = nullptr;
        const auto consider = [&](const TSceneVertex* a, const TSceneVertex* b, TObject* element) {
            const TVector2d q = NearestPointOnSegment2d({a->pt.x, a->pt.z}, {b->pt.x, b->pt.z}, {x, y});
            const double d = (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y);
            if (d < best) {
                best = d;
                found = element;
            }
        };
        for (int i = 0; i < plan.world.GetNofElements(); ++i) {
            const T3dObj& obj = *plan.world.GetElement(i);
            obj.ForEachVertex([&m](TSceneVertex& v) { v.pt = TransformPoint(m, v.p); });
            for (const TLine& l : obj.GetLines()) {
                consider(l.a, l.b, obj.elementBase);
            }
            for (const TSceneTriangle& t : obj.GetTriangles()) {
                consider(t.vert[0], t.vert[1], obj.elementBase);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_Raster_WholePlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_WholePlan)
    ->ArgNames({"rgb555", "edges"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interleaved_RasterVsQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_ZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestObject_FullScan)->Unit(benchmark::kMicrosecond);

// Prints the usual table and remembers the CPU times, for the ratios at the
// end (CPU time, because other processes may share the machine).
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // With --benchmark_repetitions the best run counts: the least
                // disturbed by other processes.
                const std::string name =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                const auto it = times.find(name);
                const double t = r.GetAdjustedCPUTime();
                times[name] = it == times.end() ? t : std::min(it->second, t);
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto own = reporter.times.find("BM_Raster_WholePlan");
    if (own == reporter.times.end() || !(own->second > 0)) {
        return 0;
    }
    std::printf("\nWhole plan, raster: %.2f ms\n", own->second);
    for (const auto& [name, time] : reporter.times) {
        if (name.rfind("BM_QPainter_WholePlan", 0) == 0) {
            std::printf("%-40s %8.2f ms   QPainter / raster = %.2f\n", name.c_str(), time,
                        time / own->second);
        }
    }
    return 0;
}
