#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UPlanDriving.h"
#include "UTrainInfo.h"
#include "UVectors.h"

class TImage;
class TPlanEditor;
class T3dObj;

// What the driving logic asks of its window: every method does nothing by
// default, so a test overrides only what it watches.
class TTrainHost {
  public:
    virtual ~TTrainHost() = default;
    // The running list's items and the selected one (-1 for none).
    virtual void RunningListChanged(const std::vector<std::string>& items, int selected) {
        (void)items;
        (void)selected;
    }
    // The speed bar shows position p (-12..12).
    virtual void SpeedPositionChanged(int p) { (void)p; }
    // The animation was started or stopped (start and stop buttons).
    virtual void AnimationChanged(bool running) { (void)running; }
    // The view mode or the wire frame changed (the 3D, cab and wire frame buttons).
    virtual void ViewModeChanged() {}
    // The switch ahead changed or was switched: repaint its preview.
    virtual void SwitchPreviewChanged() {}
    virtual void FrameRateChanged(const std::string& text) { (void)text; }
    // The raster changed: paint the view.
    virtual void RepaintView() {}
    // The scroll bars show these positions (they turn the 3D cameras).
    virtual void ScrollPositionsChanged(int x, int y) {
        (void)x;
        (void)y;
    }
};

// The vehicles of one plan window and its 3D views: the depot, placing a
// vehicle on a piece, the running list with speed, stop, turn and delete,
// the animation tick, the switch ahead of the cab vehicle, the outside, cab
// and free cameras, frame recording and the "Trains" element of the plan.
// Plugs into the plan editor, which tells it about new plans and scenes.
class TPlanTrains : public TPlanDriving {
  public:
    TPlanTrains(TPlanEditor& aPlan, TTrainHost* aHost = nullptr);
    ~TPlanTrains() override;
    TPlanTrains(const TPlanTrains&) = delete;
    TPlanTrains& operator=(const TPlanTrains&) = delete;

    void SetHost(TTrainHost* aHost);

    // ---- Depot and placing ----
    // "Block" followed by the vehicles of the vehicle catalogue.
    static std::vector<std::string> DepotNames();
    // A drag of a depot name entered the view: a new vehicle follows the
    // pointer over the track until the drop (or the drag leaves).
    void BeginPlacing(const std::string& name);
    void MovePlacing(int x, int y);
    // The drop: the vehicle joins the running list when it stands on track;
    // false (and no vehicle) when there was no track under the pointer.
    bool EndPlacing(int x, int y);
    void CancelPlacing();
    bool IsPlacing() const { return newTrain != nullptr; }
    // Places a vehicle on a piece in one go (the command line, tests).
    bool PlaceOnPiece(const std::string& name, TElement* piece, const std::string& fromC,
                      const std::string& toC, const TVector3d& pos);

    // ---- Running list ----
    int NofTrains() const { return static_cast<int>(trains.size()); }
    TTrainInfo& Train(int i) { return *trains[static_cast<std::size_t>(i)]; }
    int Selected() const { return selected; }
    // RunningListClick: the selected vehicle carries the cab camera.
    void SelectTrain(int index);
    // SpeedTrackChange: the selected vehicle runs at 5 mm per tick per step.
    void SetSpeedPosition(int p);
    int SpeedPosition() const { return speedPosition; }
    // The arrow keys: one step up or down within the bar's range.
    void SpeedStep(int delta);
    void StopSelected();
    // Turns the selected vehicle about (its speed changes sign).
    void TurnSelected();
    void DeleteSelected();

    // ---- Animation ----
    void StartAnimation();
    void StopAnimation();
    bool IsRunning() const { return running; }
    // One animation tick: move, redraw the vehicles, render, record.
    void Tick();
    // Draws the vehicles into their scene objects.
    void RedrawTrains();

    // ---- Switch ahead of the cab vehicle ----
    void FindNextSwitch();
    TElement* NextSwitch() const { return nextSwitch; }
    // Space bar: switches it to its next setting.
    void SwitchAhead();
    // The switch ahead drawn as lines, entry at the left, on white.
    void DrawSwitchPreview(TImage& image);

    // ---- Views ----
    void SetWireFrame(bool on);
    void Set3dMode(bool on);
    void SetCockpitMode(bool on);
    void SetHobbesMode(bool on);
    int VisualMode() const;

    // ---- Frame recording ----
    // Numbered bitmaps prefix000000.bmp, prefix000001.bmp, ... one per tick.
    void StartRecording(const std::string& prefix);
    void StopRecording();
    bool IsRecording() const { return movieRecorder; }
    int MovieFrameNr() const { return movieFrameNr; }
    const std::string& LastRecordingError() const { return recordingError; }

    // ---- TPlanDriving ----
    void PlanReplaced() override;
    void SceneRebuilt() override;
    void Render3d() override;
    void LeaveViews() override;
    void StoreSettings(TElement* planProperties) override;
    void RestoreSettings(const TElement* planProperties, int storedVisualMode) override;

    // The frame rate label's text ("fps: " and the mean of the last eight).
    std::string FrameRateText() const;

    int cameraCar = 0;
    std::array<double, 8> fps{};
    int lastperf = 0;

    static constexpr int kSpeedMin = -12;
    static constexpr int kSpeedMax = 12;
    static constexpr int kSpeedStart = 3;
    static constexpr double kSpeedPerStep = 5;

  private:
    void PlaceNewTrainAt(int x, int y);
    bool ValidCar(int index) const { return index >= 0 && index < NofTrains(); }
    void ListChanged();
    void Render(bool moving);
    void RenderOrbit(bool moving);
    void RenderCab();
    void RenderFree(bool moving);
    // The orbit camera of the outside view from the plan editor's fields.
    void OrbitCamera(TVector3d& pos, TVector3d& dir, TVector3d& up) const;
    void EnterMode(int mode);
    // Renders the 3D scene with a ground under the track.
    void RenderWithGround(bool moving);
    void BuildGround();
    // The first outside view of a plan looks at it from above its edge.
    void StartOrbitCamera();
    void RecordFrame();
    void ReadTrains(const TElement* trainsElement);
    std::unique_ptr<TTrainInfo> NewTrain(const std::string& name);

    TPlanEditor& plan;
    TTrainHost defaultHost;
    TTrainHost* host = &defaultHost;
    std::vector<std::unique_ptr<TTrainInfo>> trains;
    std::unique_ptr<TTrainInfo> newTrain;
    int selected = -1;
    int speedPosition = kSpeedStart;
    bool running = false;
    TElement* nextSwitch = nullptr;
    std::string nextSwitchFromC;
    // A flat ground under the track in the 3D views (none in the plan view).
    std::unique_ptr<T3dObj> ground;
    bool groundValid = false;
    int savedScrollX = 500;
    int savedScrollY = 500;
    bool movieRecorder = false;
    std::string moviePrefix;
    int movieFrameNr = 0;
    std::string recordingError;
};
