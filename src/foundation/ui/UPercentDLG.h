#pragma once

#include <QDialog>
#include <chrono>
#include <functional>

class QProgressBar;

// The progress window of long loads and scans. It appears only once the
// operation has taken longer than the tolerance given to Start, so short
// operations never flash a window:
//
//     percent->SetCaption(tr("Laden"));
//     percent->Start(500);
//     editor.Load(file, percent->AsUpcall());   // calls Step(0..1)
//     percent->Stop();
class TPercentDLG : public QDialog {
    Q_OBJECT

  public:
    // Milliseconds of a monotonic clock; tests pass their own.
    using TTickSource = std::function<std::chrono::milliseconds()>;

    explicit TPercentDLG(QWidget* parent = nullptr);

    void Start(int toleranceMs);
    // fraction 0..1; shows the window once the tolerance has passed.
    void Step(double fraction);
    void Stop();
    void SetCaption(const QString& text);

    // A progress callback for the core's loaders (TPercentUpcall).
    std::function<void(double)> AsUpcall();

    void SetTickSource(TTickSource source);
    QProgressBar* ProgressBar() const { return progressBar; }

  private:
    bool ToleranceElapsed() const;
    // SetCaption was called: the caller's caption stays.
    bool captionSet = false;

    TTickSource tickSource;
    std::chrono::milliseconds startTick{0};
    std::chrono::milliseconds tolerance{0};
    QProgressBar* progressBar = nullptr;
};
