// The vehicles of a plan window: depot, placing, the running list and its
// controls, the animation tick and the switch ahead of the cab vehicle. The
// views and recording are in UPlanTrains_Views.cpp, the plan file's "Trains"
// element in UPlanTrains_Files.cpp.

#include "UPlanTrains.h"

#include <algorithm>
#include <cmath>

#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "UPlanEditor.h"

namespace {

// DepotNames always lists this name first, ahead of the names in TrainList, even when TrainList is
// null or empty.
constexpr const char* kBlockName = "Block";

// The settings of a piece in catalogue order.
std::vector<const TElement*> SettingsOf(const TElement* definition) {
    std::vector<const TElement*> settings;
    // A null definition ends the loop at once. A piece without a rail definition therefore has no
    // settings, and FindNextSwitch never takes it for a switch.
    for (int i = 0; definition != nullptr && i < definition->GetNofSubElements(); ++i) {
        if (definition->GetSubElement(i)->className == "Setting") {
            settings.push_back(definition->GetSubElement(i));
        }
    }
    return settings;
}

// The connector a vehicle entering piece at entry leaves it by, as the
// switch ahead search reads the piece (setting first, then the routes).
std::string ExitConnector(const TElement* piece, const std::string& entry) {
    // An empty result makes FindNextSwitch stop its walk, so a piece without a rail definition
    // ends the search.
    const TElement* definition = GetRailDefinition(piece);
    if (definition == nullptr) {
        return {};
    }
    TElement* setting = nullptr;
    // The piece's "setting" attribute names a Setting in its definition. The first of that
    // setting's "AP" children whose "from" matches the entry gives the exit. With no such setting
    // or no matching AP, the routes below decide.
    if (definition->FindElement(piece->GetAttributeValue("setting"), setting)) {
        for (int i = 0; i < setting->GetNofSubElements(); ++i) {
            const TElement* ap = setting->GetSubElement(i);
            if (ap->className == "AP" && ap->GetAttributeValue("from") == entry) {
                return ap->GetAttributeValue("to");
            }
        }
    }
    // Each "Path" joins its "a" and "b" connectors and is read both ways; the first route touching
    // the entry wins. For example, entry "c1" and a route a="c0" b="c1" give "c0".
    for (int i = 0; i < definition->GetNofSubElements(); ++i) {
        const TElement* route = definition->GetSubElement(i);
        if (route->className != "Path") {
            continue;
        }
        if (route->GetAttributeValue("a") == entry) {
            return route->GetAttributeValue("b");
        }
        if (route->GetAttributeValue("b") == entry) {
            return route->GetAttributeValue("a");
        }
    }
    return {};
}

// The first "Con" of piece joined to the element named neighbour.
std::string ConnectorTowards(const TElement* piece, const std::string& neighbour) {
    // Matches the neighbour by element name against the connector's "to". An empty result tells
    // FindNextSwitch that the join is one-sided and ends its walk.
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* con = piece->GetSubElement(i);
        if (con->className == "Con" && con->GetAttributeValue("to") == neighbour) {
            return con->name;
        }
    }
    return {};
}

}  // namespace

TPlanTrains::TPlanTrains(TPlanEditor& aPlan, TTrainHost* aHost) : plan(aPlan) {
    // Every later host-> call relies on this: a null host is replaced by defaultHost, so host is
    // never null.
    SetHost(aHost);
    plan.SetDriving(this);
}

TPlanTrains::~TPlanTrains() {
    // The editor stops referring to this object before the vehicles go.
    plan.SetDriving(nullptr);
    // The world may already have been cleared by the plan editor; the
    // vehicles remove only objects still in it.
    newTrain.reset();
    trains.clear();
}

void TPlanTrains::SetHost(TTrainHost* aHost) {
    host = aHost != nullptr ? aHost : &defaultHost;
}

// ------------------------------------------------------------------ depot and placing

std::vector<std::string> TPlanTrains::DepotNames() {
    std::vector<std::string> names{kBlockName};
    for (int i = 0; TrainList != nullptr && i < TrainList->GetNofSubElements(); ++i) {
        const std::string& name = TrainList->GetSubElement(i)->name;
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::unique_ptr<TTrainInfo> TPlanTrains::NewTrain(const std::string& name) {
    // The tracker reads pieces from the editor's current base. Trackers built before a plan change
    // get the new base in SceneRebuilt.
    auto train = std::make_unique<TTrainInfo>(&plan.World());
    train->railTracker.currentPlan = plan.Editor().base;
    train->trainName = name;
    // This starts at the default, and the vehicle keeps whatever value it holds after
    // VehicleForPlan returns.
    double cameraHeight = TTrainInfo::kDefaultCameraHeight;
    train->SetRepresentation(VehicleForPlan(name, plan.defaultScale, cameraHeight));
    train->cameraHeight = cameraHeight;
    return train;
}

void TPlanTrains::BeginPlacing(const std::string& name) {
    newTrain = NewTrain(name);
    // Edit mode 4 marks placing. EndPlacing always resets it, and CancelPlacing resets it only
    // while it is still 4.
    plan.editMode = 4;
}

void TPlanTrains::PlaceNewTrainAt(int x, int y) {
    if (!newTrain) {
        return;
    }
    // A pick counts only in visual mode 0 and only on a TRefExt. Otherwise the vehicle keeps its
    // previous placement, or none at all.
    auto* reference = plan.visualMode == 0 ? dynamic_cast<TRefExt*>(plan.PickElement(x, y)) : nullptr;
    if (reference == nullptr) {
        return;
    }
    const TVector3d mouse = plan.ScreenToPlan(x, y);
    TVector3d pos, dir, up;
    std::string a, b;
    // Set afresh from its route's "a" end, then turned by the speed's sign.
    newTrain->railTracker.SetSpeed(0);
    // On success the nearest path point fixes the position and the route ends a and b. Otherwise
    // the vehicle is set between "c0" and "c1" at the raw mouse point.
    if (FindNearestPathPoint(reference, mouse, pos, dir, up, a, b)) {
        newTrain->railTracker.SetOnRail(reference, a, b, pos);
    } else {
        newTrain->railTracker.SetOnRail(reference, "c0", "c1", mouse);
    }
    newTrain->railTracker.SetSpeed(kSpeedPerStep * speedPosition);
}

void TPlanTrains::MovePlacing(int x, int y) {
    PlaceNewTrainAt(x, y);
    if (newTrain) {
        // The vehicle being placed is shown only once its tracker accepted a rail.
        newTrain->Redraw(newTrain->railTracker.IsReady());
    }
    RedrawTrains();
    plan.Redraw();
}

bool TPlanTrains::EndPlacing(int x, int y) {
    PlaceNewTrainAt(x, y);
    plan.editMode = 0;
    // A drop that leaves the vehicle off any rail discards it instead of adding it to the running
    // list.
    if (!newTrain || !newTrain->railTracker.IsReady()) {
        CancelPlacing();
        return false;
    }
    // Moving it out leaves newTrain empty, so RedrawTrains no longer draws it as the vehicle being
    // placed.
    trains.push_back(std::move(newTrain));
    ListChanged();
    SelectTrain(NofTrains() - 1);
    return true;
}

void TPlanTrains::CancelPlacing() {
    newTrain.reset();
    if (plan.editMode == 4) {
        plan.editMode = 0;
    }
    plan.Redraw();
}

bool TPlanTrains::PlaceOnPiece(const std::string& name, TElement* piece, const std::string& fromC,
                               const std::string& toC, const TVector3d& pos) {
    // Unlike mouse placing, this path leaves the edit mode alone. A tracker that is not ready
    // after SetOnRail drops the vehicle.
    auto train = NewTrain(name);
    train->railTracker.SetOnRail(piece, fromC, toC, pos);
    if (!train->railTracker.IsReady()) {
        return false;
    }
    train->railTracker.SetSpeed(kSpeedPerStep * speedPosition);
    trains.push_back(std::move(train));
    ListChanged();
    SelectTrain(NofTrains() - 1);
    return true;
}

// ------------------------------------------------------------------ running list

void TPlanTrains::ListChanged() {
    std::vector<std::string> items;
    for (int i = 0; i < NofTrains(); ++i) {
        // Each entry is "index : name", for example "0 : Block". The selection index goes to the
        // host as it is, and is -1 when nothing is selected.
        items.push_back(std::to_string(i) + " : " + trains[static_cast<std::size_t>(i)]->trainName);
    }
    host->RunningListChanged(items, selected);
}

void TPlanTrains::SelectTrain(int index) {
    if (!ValidCar(index)) {
        return;
    }
    selected = index;
    // The speed is turned back into a whole step: a speed of 2.6 steps rounds to 3, then is
    // clamped to the allowed range.
    speedPosition =
        std::clamp(static_cast<int>(std::lround(Train(index).railTracker.GetSpeed() / kSpeedPerStep)),
                   kSpeedMin, kSpeedMax);
    host->SpeedPositionChanged(speedPosition);
    if (ValidCar(cameraCar)) {
        // Only the cab vehicle keeps a switch report, so the old one's report is cleared before
        // cameraCar changes.
        Train(cameraCar).railTracker.SetReportEnterRail(nullptr, nullptr);
    }
    cameraCar = index;
    ListChanged();
    FindNextSwitch();
    // While running, Tick redraws every frame, so an extra redraw is needed only when stopped.
    if (!running) {
        RedrawTrains();
        plan.Redraw();
    }
}

void TPlanTrains::SetSpeedPosition(int p) {
    // The position is stored even without a valid selection and applies to the next vehicle
    // placed.
    speedPosition = std::clamp(p, kSpeedMin, kSpeedMax);
    if (!ValidCar(selected)) {
        return;
    }
    Train(selected).railTracker.SetSpeed(kSpeedPerStep * speedPosition);
    // The switch search follows cameraCar, so only a speed change of the cab vehicle can move its
    // result.
    if (selected == cameraCar) {
        FindNextSwitch();
    }
    if (!running) {
        RedrawTrains();
        plan.Redraw();
    }
}

void TPlanTrains::SpeedStep(int delta) {
    const int p = std::clamp(speedPosition + delta, kSpeedMin, kSpeedMax);
    // The host is told the clamped value, so the control never shows a position outside the range.
    host->SpeedPositionChanged(p);
    SetSpeedPosition(p);
}

void TPlanTrains::StopSelected() {
    if (!ValidCar(selected)) {
        return;
    }
    host->SpeedPositionChanged(0);
    SetSpeedPosition(0);
}

void TPlanTrains::TurnSelected() {
    if (!ValidCar(selected)) {
        return;
    }
    // A standing vehicle turns too: its tracker is set the other way round.
    TRailTracker& tracker = Train(selected).railTracker;
    const double speed = tracker.GetSpeed();
    // A standing vehicle has no speed sign to flip, so it is set on the same rail with its
    // connectors swapped at its current position. A moving one negates both its speed and
    // speedPosition.
    if (speed == 0) {
        TVector3d p, d, u;
        tracker.GetPosDir(p, d, u);
        tracker.SetOnRail(tracker.CurrentRail(), tracker.ToC(), tracker.FromC(), p);
    } else {
        speedPosition = -speedPosition;
        tracker.SetSpeed(-speed);
    }
    host->SpeedPositionChanged(speedPosition);
    if (selected == cameraCar) {
        FindNextSwitch();
    }
    if (!running) {
        RedrawTrains();
        plan.Redraw();
    }
}

void TPlanTrains::DeleteSelected() {
    if (!ValidCar(selected)) {
        return;
    }
    // Deleting the cab vehicle clears the switch preview.
    if (selected == cameraCar) {
        nextSwitch = nullptr;
        host->SwitchPreviewChanged();
    }
    trains.erase(trains.begin() + selected);
    // The next vehicle slides into the freed index. With three vehicles, deleting index 0 keeps 0,
    // now the former second one, while deleting index 2 moves to 1. An emptied list gives -1.
    selected = ValidCar(selected) ? selected : NofTrains() - 1;
    ListChanged();
    RedrawTrains();
    plan.Redraw();
}

// ------------------------------------------------------------------ animation

void TPlanTrains::StartAnimation() {
    // Repeated starts or stops do nothing. plan.animationRunning mirrors running.
    if (running) {
        return;
    }
    running = true;
    plan.animationRunning = true;
    host->AnimationChanged(true);
}

void TPlanTrains::StopAnimation() {
    if (!running) {
        return;
    }
    running = false;
    plan.animationRunning = false;
    host->AnimationChanged(false);
}

void TPlanTrains::RedrawTrains() {
    for (int i = 0; i < NofTrains(); ++i) {
        // From the cab the cab vehicle itself is not seen.
        Train(i).Redraw(!(plan.visualMode == 2 && i == cameraCar));
    }
    if (newTrain) {
        newTrain->Redraw(newTrain->railTracker.IsReady());
    }
}

void TPlanTrains::Tick() {
    for (const auto& train : trains) {
        // Every tracker advances by one step before timing starts, so the frame rate measures only
        // drawing, rendering, repainting and recording.
        train->railTracker.TimeStep(1.0);
    }
    const auto start = std::chrono::steady_clock::now();
    RedrawTrains();
    Render(true);
    host->RepaintView();
    if (movieRecorder) {
        RecordFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // fps is a ring: lastperf moves on modulo its size and overwrites the oldest rate. A frame
    // measured as zero seconds stores 0 instead of dividing by zero.
    lastperf = (lastperf + 1) % static_cast<int>(fps.size());
    fps[static_cast<std::size_t>(lastperf)] = seconds > 0 ? 1.0 / seconds : 0;
    host->FrameRateChanged(FrameRateText());
}

std::string TPlanTrains::FrameRateText() const {
    double sum = 0;
    for (double f : fps) {
        sum += f;
    }
    char text[32];
    // This is the mean over every slot, including slots not filled yet. "%.5g" keeps five
    // significant digits, so 59.872 prints as "fps: 59.872".
    std::snprintf(text, sizeof text, "%.5g", sum / static_cast<double>(fps.size()));
    // The locale never changes the decimal point of these texts (see main).
    return std::string("fps: ") + text;
}

// ------------------------------------------------------------------ the switch ahead

void TPlanTrains::FindNextSwitch() {
    TElement* root = plan.Editor().base;
    // The result is cleared first, so every early exit leaves no switch ahead and only updates the
    // preview.
    nextSwitch = nullptr;
    nextSwitchFromC.clear();
    if (!ValidCar(cameraCar) || root == nullptr || !Train(cameraCar).railTracker.IsReady()) {
        host->SwitchPreviewChanged();
        return;
    }
    TRailTracker& tracker = Train(cameraCar).railTracker;
    const TElement* piece = tracker.CurrentRail();
    std::string entry = tracker.FromC();
    // Bounds the walk by the number of pieces plus one, so a closed loop without a switch still
    // ends.
    const int maxSteps = root->GetNofSubElements() + 1;
    for (int step = 0; step < maxSteps && piece != nullptr; ++step) {
        const std::string exit = ExitConnector(piece, entry);
        TElement* connector = nullptr;
        if (exit.empty() || !piece->FindElement(exit, connector)) {
            break;
        }
        TElement* neighbour = nullptr;
        if (!root->FindElement(connector->GetAttributeValue("to"), neighbour)) {
            break;
        }
        // The entry into the neighbour is its connector pointing back at the piece just left. The
        // next exit is read from that connector.
        entry = ConnectorTowards(neighbour, piece->name);
        if (entry.empty()) {
            break;
        }
        // A neighbour with more than one Setting counts as a switch.
        if (SettingsOf(GetRailDefinition(neighbour)).size() > 1) {
            nextSwitch = neighbour;
            nextSwitchFromC = entry;
            break;
        }
        piece = neighbour;
    }
    if (nextSwitch != nullptr) {
        // The tracker gets the switch and a callback that runs this search again. When no switch
        // is found, both are cleared.
        tracker.SetReportEnterRail(nextSwitch, [this] { FindNextSwitch(); });
    } else {
        tracker.SetReportEnterRail(nullptr, nullptr);
    }
    host->SwitchPreviewChanged();
}

void TPlanTrains::SwitchAhead() {
    if (nextSwitch == nullptr) {
        return;
    }
    const std::vector<const TElement*> settings = SettingsOf(GetRailDefinition(nextSwitch));
    if (settings.size() < 2) {
        return;
    }
    const std::string current = nextSwitch->GetAttributeValue("setting");
    std::size_t index = 0;
    // When several settings share the current name, the last match wins. When none matches, index
    // stays 0 and the switch moves to the second setting.
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (settings[i]->name == current) {
            index = i;
        }
    }
    // Settings cycle in catalogue order: with three settings, the third (index 2) goes to (2 + 1)
    // % 3 = 0, the first.
    nextSwitch->SetAttribute("setting", settings[(index + 1) % settings.size()]->name);
    // The piece draws its set route; the scene is built anew and every
    // vehicle set on its piece again.
    plan.ToLines();
    RedrawTrains();
    plan.Redraw();
    host->SwitchPreviewChanged();
}

// ------------------------------------------------------------------ plan changes

void TPlanTrains::PlanReplaced() {
    // Animation stops before the vehicles go, so no tick runs on cleared trackers. The host is
    // then shown an empty list with no selection.
    StopAnimation();
    newTrain.reset();
    trains.clear();
    selected = -1;
    cameraCar = 0;
    nextSwitch = nullptr;
    ListChanged();
    host->SwitchPreviewChanged();
}

void TPlanTrains::SceneRebuilt() {
    // The world let go of every object, the vehicles' too; the plan's
    // extent, and with it the ground, may have changed.
    groundValid = false;
    // Each vehicle, and the one being placed, is told its scene object is gone.
    for (const auto& train : trains) {
        train->ObjectLost();
    }
    if (newTrain) {
        newTrain->ObjectLost();
    }
    TElement* root = plan.Editor().base;
    bool removed = false;
    // The index advances only when a vehicle is kept, because erasing shifts the rest down.
    for (std::size_t i = 0; i < trains.size();) {
        TRailTracker& tracker = trains[i]->railTracker;
        // Old switch reports are dropped here. FindNextSwitch below sets one again for the cab
        // vehicle alone.
        tracker.SetReportEnterRail(nullptr, nullptr);
        tracker.currentPlan = root;
        TElement* piece = nullptr;
        const std::string pieceName = tracker.CurrentRailName();
        // A vehicle survives only when a TRefExt of its piece's name is still in the new plan.
        if (root != nullptr && root->FindElement(pieceName, piece) &&
            dynamic_cast<TRefExt*>(piece) != nullptr) {
            // Set on the piece again where it stood: a moved piece takes its
            // vehicles along, a changed one may stop them.
            TVector3d p, d, u;
            tracker.GetPosDir(p, d, u);
            tracker.SetOnRail(piece, tracker.FromC(), tracker.ToC(), p);
            ++i;
            continue;
        }
        AppLog.Add("Vehicle \"" + trains[i]->trainName + "\" removed: its piece " + pieceName +
                   " is no longer in the plan");
        trains.erase(trains.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    if (removed) {
        // The selection is corrected only when something was removed, in the same way as in
        // DeleteSelected.
        selected = ValidCar(selected) ? selected : NofTrains() - 1;
        ListChanged();
    }
    FindNextSwitch();
    RedrawTrains();
}
