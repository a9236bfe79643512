#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "UPlanTrains.h"

class QAbstractButton;
class QLabel;
class QListWidget;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;
class TPlanEditor;

// The drag data of a vehicle name from the depot list.
inline constexpr const char* kVehicleMimeType = "application/x-loxel-vehicle";

// The buttons of the main window that switch the views and the animation;
// any of them may be absent.
struct TTrainButtons {
    QPointer<QAbstractButton> button3d;
    QPointer<QAbstractButton> cabButton;
    QPointer<QAbstractButton> wireFrameButton;
    QPointer<QAbstractButton> startAnimationButton;
    QPointer<QAbstractButton> stopAnimationButton;
};

// The driving panel of a plan window and the adapter between the window and
// the Qt-free TPlanTrains: depot and running lists, speed bar, stop, turn
// and delete, the free camera, frame recording, the frame rate and the
// switch preview; the 55 ms animation timer; vehicles dragged from the
// depot onto the plan view (watched through an event filter on the view).
class TTrainControl : public QObject, public TTrainHost {
    Q_OBJECT

  public:
    TTrainControl(TPlanEditor& aPlan, QWidget* aView, QScrollBar* aHScroll, QScrollBar* aVScroll,
                  QWidget* panelParent);
    ~TTrainControl() override;

    QWidget* Panel() const { return panel; }
    TPlanTrains& Trains() { return trains; }
    // The main window's buttons of the active plan window; they follow the
    // view mode and the animation.
    void SetButtons(const TTrainButtons& someButtons);
    void UpdateButtons();
    // The window was activated or left: the animation pauses meanwhile.
    void Activated();
    void Deactivated();

    // Frame recording into a folder the user chooses (or stops it).
    void ToggleRecording();

    // ---- TTrainHost ----
    void RunningListChanged(const std::vector<std::string>& items, int selected) override;
    void SpeedPositionChanged(int p) override;
    void AnimationChanged(bool running) override;
    void ViewModeChanged() override;
    void SwitchPreviewChanged() override;
    void FrameRateChanged(const std::string& text) override;
    void ScrollPositionsChanged(int x, int y) override;
    void RepaintView() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPanel(QWidget* parent);
    void Connect();
    void OnTick();

    TPlanEditor& plan;
    TPlanTrains trains;
    QWidget* view;
    QScrollBar* hScroll;
    QScrollBar* vScroll;
    TTrainButtons buttons;
    QTimer* timer = nullptr;
    bool ranBeforeDeactivation = false;
    bool syncing = false;

    QWidget* panel = nullptr;
    QListWidget* depotList = nullptr;
    QListWidget* runningList = nullptr;
    QSlider* speedTrack = nullptr;
    QToolButton* stopCarBtn = nullptr;
    QToolButton* turnCarBtn = nullptr;
    QToolButton* deleteCarBtn = nullptr;
    QToolButton* freeCameraBtn = nullptr;
    QToolButton* recordBtn = nullptr;
    QLabel* fpsLabel = nullptr;
    QWidget* switchPreview = nullptr;
};
