// Drawing a large plan in the 2D plan view: 2,000 joined track pieces (track
// bed as triangles, rails and sleepers as lines, connector marks) redrawn
// whole into a 1920 x 1080 raster, the way the plan window repaints after a
// zoom or an edit. The peer is QPainter drawing the same lines and filled
// triangles into a 16-bit QImage without anti-aliasing; the run ends with the
// ratio of the two. Further cases show what the plan window does most: a
// repaint zoomed in (most pieces culled), a mouse move while dragging one
// piece (kept background), and a click (nearest object).

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UDefaultI3d.h"
#include "UIntermediate.h"
#include "URaster.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRows = 40;          // parallel tracks across the plan
constexpr int kPiecesPerRow = 50;  // 2,000 pieces in all
constexpr double kRowDistance = 150.0;
constexpr double kPieceLength = 230.0;
constexpr int kStations = 8;   // cross-sections along a piece
constexpr int kSleepers = 15;  // per piece
constexpr double kBedHalfWidth = 22.5;
constexpr double kRailHalfGauge = 8.25;
constexpr double kSleeperHalfLength = 13.0;
constexpr double kPi = 3.14159265358979323846;

constexpr int kBedColor = 0x8B7D6B;
constexpr int kRailColor = 0x404040;
constexpr int kSleeperColor = 0x6B4423;
constexpr int kConnectorColor = 0xFF0000;

// The centre line of a piece: start, heading (radians from +x towards +z),
// curvature (1 / radius, 0 for a straight).
struct TPieceFrame {
    TVector3d start;
    double heading = 0;
    double curvature = 0;

    TVector3d At(double s, double across) const {
        TVector3d centre;
        double h = heading;
        if (curvature == 0) {
            centre = {start.x + s * std::cos(heading), 0, start.z + s * std::sin(heading)};
        } else {
            h = heading + curvature * s;
            centre = {start.x + (std::sin(h) - std::sin(heading)) / curvature, 0,
                      start.z - (std::cos(h) - std::cos(heading)) / curvature};
        }
        // Left of the direction of travel.
        return {centre.x - across * std::sin(h), 0, centre.z + across * std::cos(h)};
    }
    double HeadingAt(double s) const { return heading + curvature * s; }
};

void AddCrossLine(TIntermediate* obj, const TPieceFrame& f, double s, double halfLength, int color) {
    obj->AddLine(obj->AddVertex(f.At(s, -halfLength)), obj->AddVertex(f.At(s, halfLength)), color);
}

// A connector mark: a small arrow at the end of the piece.
void AddConnectorMark(TIntermediate* obj, const TPieceFrame& f, double s) {
    TVertex* tip = obj->AddVertex(f.At(s, 0));
    const double back = s == 0 ? 12.0 : s - 12.0;
    obj->AddLine(tip, obj->AddVertex(f.At(back, 6)), kConnectorColor);
    obj->AddLine(tip, obj->AddVertex(f.At(back, -6)), kConnectorColor);
}

void BuildPiece(TIntermediate* obj, const TPieceFrame& f, TObject* element) {
    obj->SetElementBase(element);
    std::vector<TVertex*> bedLeft, bedRight, railLeft, railRight;
    for (int i = 0; i < kStations; ++i) {
        const double s = kPieceLength * i / (kStations - 1);
        bedLeft.push_back(obj->AddVertex(f.At(s, kBedHalfWidth)));
        bedRight.push_back(obj->AddVertex(f.At(s, -kBedHalfWidth)));
        railLeft.push_back(obj->AddVertex(f.At(s, kRailHalfGauge)));
        railRight.push_back(obj->AddVertex(f.At(s, -kRailHalfGauge)));
    }
    for (std::size_t i = 0; i + 1 < bedLeft.size(); ++i) {
        obj->AddTriangle(bedLeft[i], bedRight[i], bedRight[i + 1], kBedColor, false, nullptr, false);
        obj->AddTriangle(bedLeft[i], bedRight[i + 1], bedLeft[i + 1], kBedColor, false, nullptr, false);
    }
    for (int i = 0; i < kSleepers; ++i) {
        AddCrossLine(obj, f, kPieceLength * (i + 0.5) / kSleepers, kSleeperHalfLength, kSleeperColor);
    }
    for (std::size_t i = 0; i + 1 < railLeft.size(); ++i) {
        obj->AddLine(railLeft[i], railLeft[i + 1], kRailColor);
        obj->AddLine(railRight[i], railRight[i + 1], kRailColor);
    }
    AddConnectorMark(obj, f, 0);
    AddConnectorMark(obj, f, kPieceLength);
}

// Rows of pieces joined end to end, wiggling through gentle left and right
// curves, spread over about 12 x 6 metres.
struct TPlan {
    std::vector<TObject> elements = std::vector<TObject>(kRows * kPiecesPerRow);
    TDefaultWorld world;

    TPlan() {
        for (int r = 0; r < kRows; ++r) {
            TPieceFrame f{{-5900.0, 0, -3000.0 + r * kRowDistance}, 0, 0};
            for (int k = 0; k < kPiecesPerRow; ++k) {
                const int kind = (r + k) % 4;
                f.curvature = kind == 1 ? 1 / 1200.0 : (kind == 3 ? -1 / 1200.0 : 0);
                TIntermediate* obj = world.CreateIntermediate();
                BuildPiece(obj, f, &elements[static_cast<std::size_t>(r * kPiecesPerRow + k)]);
                obj->SetLayer(0);
                world.AddObject(obj);
                const TVector3d end = f.At(kPieceLength, 0);
                f = {end, f.HeadingAt(kPieceLength), 0};
            }
        }
        world.SetSize(kWidth, kHeight);
        world.SetTransform(ViewTransform(0.16));
    }

    // The plan editor's matrix: centre on the plan's middle, scale by zoom.
    static TMatrix4x4 ViewTransform(double zoom) {
        return MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(0, 0, 0));
    }
};

TPlan& Plan() {
    static TPlan plan;
    return plan;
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
    TPlan& plan = Plan();
    plan.world.SetTransform(TPlan::ViewTransform(0.16));
    for (auto _ : state) {
        plan.world.Render2d(0, false, 0, 100, 100);
        benchmark::DoNotOptimize(plan.world.image->Bits());
    }
    CountPrimitives(state, plan.world);
}

// The same lines and triangles with QPainter: every triangle's three edges
// and its fill, then every line, each in its colour, after the same vertex
// transform. Pens and brushes are changed only when the colour changes,
// which is QPainter's cheapest way through a plan.
void BM_QPainter_WholePlan(benchmark::State& state) {
    TPlan& plan = Plan();
    const TMatrix4x4 m = TPlan::ViewTransform(0.16);
    QImage image(kWidth, kHeight, state.range(1) == 0 ? QImage::Format_RGB16 : QImage::Format_RGB555);
    std::vector<QPointF> screen;
    for (auto _ : state) {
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
        for (int i = 0; i < plan.world.GetNofElements(); ++i) {
            const T3dObj& obj = *plan.world.GetElement(i);
            obj.ForEachVertex([&m](TSceneVertex& v) { v.pt = TransformPoint(m, v.p); });
            const auto at = [](const TSceneVertex* v) {
                return QPointF(v->pt.x + kWidth / 2, kHeight - (v->pt.z + kHeight / 2));
            };
            for (const TTriangle& t : obj.GetTriangles()) {
                const QPointF corners[3] = {at(t.vert[0]), at(t.vert[1]), at(t.vert[2])};
                usePen(t.color);
                useBrush(t.color);
                if (state.range(0) == 1) {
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
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    CountPrimitives(state, plan.world);
}

// Zoomed in to 1 pixel per millimetre on the plan's middle: most pieces lie
// outside and are skipped by their box.
void BM_Raster_ZoomedIn(benchmark::State& state) {
    TPlan& plan = Plan();
    plan.world.SetTransform(TPlan::ViewTransform(1.0));
    for (auto _ : state) {
        plan.world.Render2d(0, false, 2, 100, 100);
        benchmark::DoNotOptimize(plan.world.image->Bits());
    }
    plan.world.SetTransform(TPlan::ViewTransform(0.16));
}

// One mouse move while a piece is dragged: the kept background is restored
// and only the moving piece is drawn.
void BM_Raster_DragMove(benchmark::State& state) {
    TPlan& plan = Plan();
    TDefaultWorld& world = plan.world;
    world.SetTransform(TPlan::ViewTransform(0.16));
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
    TPlan& plan = Plan();
    plan.world.SetTransform(TPlan::ViewTransform(0.16));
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

BENCHMARK(BM_Raster_WholePlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_WholePlan)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_ZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestObject)->Unit(benchmark::kMicrosecond);

// Prints the usual table and remembers the times, for the ratio at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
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
    const auto peer = reporter.times.find("BM_QPainter_WholePlan");
    if (own != reporter.times.end() && peer != reporter.times.end() && own->second > 0) {
        std::printf("Whole plan: raster %.2f ms, QPainter %.2f ms, QPainter / raster = %.2f\n", own->second,
                    peer->second, peer->second / own->second);
    }
    return 0;
}
