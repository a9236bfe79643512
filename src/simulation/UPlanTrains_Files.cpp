// The vehicles and the driving view in the plan file: the "Trains" element
// of "PlanProperties" (one "Train" per vehicle, in running-list order) and
// the 3D view the plan was stored in.

#include <cmath>
#include <string>

#include "UBasicElements.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UPlanEditor.h"
#include "UPlanTrains.h"

namespace {

// Creates an element of class tag, ends its update before attaching it, and returns it as the
// newest sub-element of parent; used for the Trains container and for each Train entry.
TElement* NewSubElement(TElement* parent, const std::string& tag) {
    TElement* e = CreateElement(tag);
    e->EndUpdate();
    parent->AddSubElement(e);
    return e;
}

// A number attribute; none when missing, empty or not a finite number.
bool ReadNumber(const TElement* e, const std::string& name, double& value) {
    const std::string text = e->GetAttributeValue(name);
    // A sentinel default: text that does not parse comes back as this value and is rejected, as
    // are an empty text and an infinity or NaN, so value is written only on success.
    constexpr double kUnreadable = -1.5e308;
    const double v = StrToFloatDefault(text, kUnreadable);
    if (text.empty() || v == kUnreadable || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// A vector attribute of three finite numbers.
bool ReadVector(const TElement* e, const std::string& name, TVector3d& value) {
    const std::string text = e->GetAttributeValue(name);
    // A vector must be three comma-separated numbers; requiring exactly two commas rejects "1,2"
    // or "1,2,3,4" before parsing, while "10,0,-5" passes.
    int commas = 0;
    for (char c : text) {
        commas += c == ',' ? 1 : 0;
    }
    if (commas != 2) {
        return false;
    }
    const TVector3d v = StrToVector3d(text);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

// Rewrites the Trains element from the running list. It creates the element when missing, empties
// it, then writes cameraCar and one Train entry per vehicle with its piece, position, route
// connectors, signed speed and catalogue name, in the order ReadTrains reads them back.
void TPlanTrains::StoreSettings(TElement* planProperties) {
    if (planProperties == nullptr) {
        return;
    }
    TElement* trainsElement = nullptr;
    if (!planProperties->FindByClass("Trains", trainsElement)) {
        trainsElement = NewSubElement(planProperties, "Trains");
    }
    // Old entries are removed and deleted one at a time from the front, so a vehicle deleted since
    // the last store leaves no entry behind.
    while (trainsElement->GetNofSubElements() > 0) {
        TElement* old = trainsElement->GetSubElement(0);
        trainsElement->RemoveSubElement(old);
        delete old;
    }
    trainsElement->SetAttribute("cameraCar", std::to_string(cameraCar));
    for (const auto& train : trains) {
        TVector3d p, d, u;
        // The stored pos is the tracker's current point, or its last known one once the vehicle
        // has stopped.
        train->railTracker.GetPosDir(p, d, u);
        TElement* entry = NewSubElement(trainsElement, "Train");
        entry->SetAttribute("instance", train->railTracker.CurrentRailName());
        entry->SetAttribute("pos", Vector3dToStr(p));
        entry->SetAttribute("from", train->railTracker.FromC());
        entry->SetAttribute("to", train->railTracker.ToC());
        entry->SetAttribute("speed", FloatToStrG(train->railTracker.GetSpeed()));
        entry->SetAttribute("trainName", train->trainName);
    }
}

// Appends a vehicle for each Train entry whose piece is a placed reference in the plan, whose pos
// reads as a vector and whose from/to route exists on that piece. Any other Train entry is logged
// and skipped, and sub-elements of another class are ignored.
void TPlanTrains::ReadTrains(const TElement* trainsElement) {
    TElement* root = plan.Editor().base;
    for (int i = 0; i < trainsElement->GetNofSubElements(); ++i) {
        const TElement* entry = trainsElement->GetSubElement(i);
        if (entry->className != "Train") {
            continue;
        }
        const std::string pieceName = entry->GetAttributeValue("instance");
        const std::string name = entry->GetAttributeValue("trainName");
        TElement* piece = nullptr;
        TVector3d pos;
        if (!root->FindElement(pieceName, piece) || dynamic_cast<TRefExt*>(piece) == nullptr) {
            AppLog.Add("Vehicle \"" + name + "\" skipped: piece \"" + pieceName + "\" is not in the plan");
            continue;
        }
        if (!ReadVector(entry, "pos", pos)) {
            AppLog.Add("Vehicle \"" + name + "\" skipped: its position \"" + entry->GetAttributeValue("pos") +
                       "\" cannot be read");
            continue;
        }
        auto train = NewTrain(name);
        // An unknown catalogue name still yields a vehicle, just without a representation; only
        // the log tells the user.
        if (!name.empty() && name != "Block" && !train->representation) {
            AppLog.Add("Vehicle \"" + name + "\" is not in the vehicle catalogue; it runs as a block");
        }
        train->railTracker.SetOnRail(piece, entry->GetAttributeValue("from"), entry->GetAttributeValue("to"),
                                     pos);
        if (!train->railTracker.IsReady()) {
            AppLog.Add("Vehicle \"" + name + "\" skipped: piece " + pieceName + " has no route from \"" +
                       entry->GetAttributeValue("from") + "\" to \"" + entry->GetAttributeValue("to") + "\"");
            continue;
        }
        double speed = 0;
        // A missing speed silently leaves the vehicle standing at 0; only a speed that is present
        // but unreadable is logged.
        if (!ReadNumber(entry, "speed", speed) && !entry->GetAttributeValue("speed").empty()) {
            AppLog.Add("Vehicle \"" + name + "\": speed \"" + entry->GetAttributeValue("speed") +
                       "\" cannot be read; it stands");
        }
        // Set directly: the stored route already says which way it runs.
        train->railTracker.SetSpeedDirectly(speed);
        trains.push_back(std::move(train));
    }
}

void TPlanTrains::RestoreSettings(const TElement* planProperties, int storedVisualMode) {
    // Loading a plan replaced the old vehicles before; a restore of the same
    // plan starts over as well.
    trains.clear();
    selected = -1;
    nextSwitch = nullptr;
    TElement* trainsElement = nullptr;
    // Vehicles are read only when the plan has a base element to look pieces up in; otherwise the
    // list stays empty.
    if (planProperties != nullptr && planProperties->FindByClass("Trains", trainsElement) &&
        plan.Editor().base != nullptr) {
        ReadTrains(trainsElement);
    }
    ListChanged();
    // cameraCar is read only when there are vehicles; an out-of-range stored index, such as 5 with
    // three vehicles, falls back to the first vehicle.
    if (trainsElement != nullptr && NofTrains() > 0) {
        double stored = 0;
        cameraCar = ReadNumber(trainsElement, "cameraCar", stored) ? static_cast<int>(stored) : 0;
        SelectTrain(ValidCar(cameraCar) ? cameraCar : 0);
    }
    RedrawTrains();
    // Only the outside (1), cab (2) and free (10) views are re-entered; any other stored mode just
    // redraws the plan view.
    if (storedVisualMode == 1 || storedVisualMode == 2 || storedVisualMode == 10) {
        EnterMode(storedVisualMode);
    } else {
        plan.Redraw();
    }
    // The running flag stored with the plan is cleared and the animation is started through this
    // object, so the vehicles move again after loading.
    if (plan.animationRunning) {
        plan.animationRunning = false;
        StartAnimation();
    }
}
