#include "UPercentDLG.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

std::chrono::milliseconds SteadyTicks() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

TPercentDLG::TPercentDLG(QWidget* parent) : QDialog(parent), tickSource(SteadyTicks) {
    setObjectName(QStringLiteral("PercentDLG"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    setModal(false);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressBar);
    resize(320, 60);
    TranslateWidget(this);
}

void TPercentDLG::Start(int toleranceMs) {
    startTick = tickSource();
    tolerance = std::chrono::milliseconds(std::max(0, toleranceMs));
    progressBar->setValue(0);
}

void TPercentDLG::Step(double fraction) {
    if (!ToleranceElapsed()) {
        return;
    }
    const bool firstShow = !isVisible();
    if (firstShow) {
        // The window is made before any language is loaded; without a
        // caption of its caller it takes the language's word when it shows.
        if (!captionSet) {
            setWindowTitle(QString::fromStdString(TranslateDef("[Progress]", "Fortschritt")));
        }
        show();
    }
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const int percent = static_cast<int>(std::lround(clamped * 100.0));
    if (!firstShow && percent == progressBar->value()) {
        return;
    }
    progressBar->setValue(percent);
    // The caller is busy on this thread, so the window would stay blank
    // until it returns. Let it paint, but run neither the user's input nor
    // other timers in the middle of the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void TPercentDLG::Stop() {
    hide();
}

void TPercentDLG::SetCaption(const QString& text) {
    captionSet = true;
    setWindowTitle(text);
}

std::function<void(double)> TPercentDLG::AsUpcall() {
    return [this](double fraction) { Step(fraction); };
}

void TPercentDLG::SetTickSource(TTickSource source) {
    tickSource = source ? std::move(source) : TTickSource(SteadyTicks);
}

bool TPercentDLG::ToleranceElapsed() const {
    const std::chrono::milliseconds now = tickSource();
    // A clock that went backwards (a wrapped tick count) counts as elapsed.
    return now - startTick > tolerance || now < startTick;
}
