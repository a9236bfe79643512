// The plan window's response on the large sample plan "Clubanlage" (about
// 300 pieces on two levels) at 1920x1080: one pan step by the scroll bar
// and one zoom step, each including the repaint of the view widget (raster
// render, blit of the 15-bit raster, overlays). The aim is below 30 ms each.
// The window is drawn on Qt's offscreen platform. Run from the build's bin
// folder, where the installation's catalogues and sample plans lie.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "UElements.h"
#include "UModules.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

struct TPlanWindow {
    std::unique_ptr<TPlanEditForm> form;
    QWidget* view = nullptr;
    QScrollBar* hBar = nullptr;
    int pieces = 0;
};

TPlanWindow& Window() {
    static TPlanWindow window = [] {
        TPlanWindow w;
        InitModuleLibrary();
        RegisterElementClasses();
        LoadModuleCatalogue();
        w.form = std::make_unique<TPlanEditForm>(TPlanEditShared{});
        w.form->show();
        w.view = w.form->findChild<QWidget*>(QStringLiteral("PlanView"));
        w.hBar = w.form->findChild<QScrollBar*>(QStringLiteral("HorzScrollBar"));
        // The window is sized so that the view itself gets 1920 x 1080 pixels.
        w.form->resize(1920, 1080);
        QApplication::processEvents();
        if (w.view != nullptr) {
            const QSize frame = w.form->size() - w.view->size();
            w.form->resize(QSize(1920, 1080) + frame);
            QApplication::processEvents();
        }
        const QString plan = QString::fromStdString(GetDataFolder(dfPlans, true) + "Clubanlage.arf");
        if (w.form->Load(plan)) {
            const TElement* root = w.form->Editor().base;
            for (int i = 0; i < root->GetNofSubElements(); ++i) {
                w.pieces += root->GetSubElement(i)->className == "RefExt" ? 1 : 0;
            }
        }
        QApplication::processEvents();
        return w;
    }();
    return window;
}

bool Ready(benchmark::State& state) {
    TPlanWindow& w = Window();
    if (w.pieces == 0 || w.view == nullptr || w.hBar == nullptr) {
        state.SkipWithError("Pläne/Clubanlage.arf beside the program could not be opened in a plan window");
        return false;
    }
    // Every benchmark starts from the whole plan fitted into the view.
    w.form->ShowAll(true);
    state.counters["pieces"] = w.pieces;
    state.counters["view_w"] = w.view->width();
    state.counters["view_h"] = w.view->height();
    // Proof that the figures are of a drawn plan, not of an empty view.
    const QImage shot = w.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            drawn += (line[x] & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        }
    }
    state.counters["drawn_pixels"] = drawn;
    return true;
}

// How a step reaches the screen: repaint() as the window does, or grab(),
// which always paints even where a platform would skip a hidden window.
enum class TPaint { Repaint, Grab };

void Paint(TPlanWindow& w, TPaint how) {
    if (how == TPaint::Repaint) {
        w.view->repaint();
    } else {
        benchmark::DoNotOptimize(w.view->grab());
    }
}

// Back and forth by one step of the scroll bar, so the view stays over the
// plan for any number of iterations.
void BM_PanStep(benchmark::State& state, TPaint how) {
    if (!Ready(state))
        return;
    TPlanWindow& w = Window();
    bool forward = true;
    for (auto _ : state) {
        w.hBar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                      : QAbstractSlider::SliderSingleStepSub);
        Paint(w, how);
        forward = !forward;
    }
}

// In and out by one step of the wheel.
void BM_ZoomStep(benchmark::State& state, TPaint how) {
    if (!Ready(state))
        return;
    TPlanWindow& w = Window();
    // A step in (x 1.1) and one out (x 0.9) do not cancel; the zoom is put
    // back after each pair so the view does not drift away from the plan.
    const double fitted = w.form->Logic().factor;
    bool in = true;
    for (auto _ : state) {
        w.form->ZoomStep(in);
        Paint(w, how);
        if (!in) {
            w.form->Logic().factor = fitted;
        }
        in = !in;
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_PanStep, repaint, TPaint::Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomStep, repaint, TPaint::Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PanStep, grab, TPaint::Grab)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomStep, grab, TPaint::Grab)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // No display is needed: the window is drawn off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window().form.reset();
    ClearModuleLibrary();
    return 0;
}
