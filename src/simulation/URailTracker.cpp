/*
 * Moves one vehicle along the track one piece at a time. SetOnRail builds a path through a piece
 * from an entry connector to an exit connector and finds how far along it the vehicle stands.
 * TimeStep adds the speed times the time to that distance, and AdvanceToNextPiece follows the exit
 * connector to the neighbouring piece and picks its exit from the neighbour's setting or its Path
 * elements. GetPosDir turns the distance into a point and frame and keeps the last one it got.
 * ready marks a vehicle that can move, stopReason says why it cannot, and a listener runs each
 * time the vehicle enters a watched piece.
 */
#include "URailTracker.h"

#include <algorithm>
#include <cmath>

#include "UBasicElements.h"
#include "UElements.h"

namespace {

bool Negative(double s) {
    return s < 0;
}

// The first sub-element of class aClass whose attribute named key has the value.
const TElement* FirstWith(const TElement* e, const std::string& aClass, const std::string& key,
                          const std::string& value) {
    for (int i = 0; e != nullptr && i < e->GetNofSubElements(); ++i) {
        const TElement* s = e->GetSubElement(i);
        if (s->className == aClass && s->GetAttributeValue(key) == value) {
            return s;
        }
    }
    return nullptr;
}

}  // namespace

TRailTracker::TRailTracker() = default;
TRailTracker::~TRailTracker() = default;

void TRailTracker::SetOnRail(TElement* r, std::string fromCon, std::string toCon, TVector3d pos) {
    // When no path is built, the vehicle is not ready and stopReason says "no route".
    currentPath.reset(BuildConnectorPath(IdentityMatrix, dynamic_cast<TRefExt*>(r), fromCon, false, toCon));
    currentRail = r;
    currentRailName = r != nullptr ? r->name : std::string();
    ready = currentPath != nullptr;
    stopReason = ready ? "" : "no route";
    fromC = std::move(fromCon);
    toC = std::move(toCon);
    posInPath = currentPath ? currentPath->GetNearestDist(pos) : 0;
    if (currentPath) {
        // A point beside a straight's extension gives a parameter off the
        // route; the vehicle stands at the route's nearer end instead.
        posInPath = std::clamp(posInPath, 0.0, std::max(currentPath->GetLength() - 1e-9, 0.0));
    }
}

// Places the vehicle at the start of the route, at the from connector: posInPath is reset after
// the nearest-point search done at the origin.
void TRailTracker::SetOnRail(TElement* r, std::string fromCon, std::string toCon) {
    SetOnRail(r, std::move(fromCon), std::move(toCon), TVector3d{0, 0, 0});
    posInPath = 0;
}

void TRailTracker::SetSpeed(double s) {
    if (!std::isfinite(s)) {
        return;
    }
    // A change of sign turns the vehicle about: the route is rebuilt with from and to swapped
    // around the current position. The path is therefore always run forward, and the sign of speed
    // only records the direction. GetPosDir first refreshes lastPos. Going from 0 to a positive
    // speed swaps nothing.
    if (Negative(s) != Negative(speed) && currentRail != nullptr) {
        TVector3d p, d, u;
        GetPosDir(p, d, u);
        SetOnRail(currentRail, toC, fromC, lastPos);
    }
    speed = s;
}

void TRailTracker::TimeStep(double dt) {
    if (!currentPath) {
        ready = false;
        return;
    }
    if (!ready) {
        return;
    }
    // Distance always runs forward along the path with the absolute speed; for example, posInPath
    // 90, speed -20 and dt 1 give 110.
    double a = std::abs(speed) * dt + posInPath;
    if (!std::isfinite(a)) {
        return;
    }
    // A loop of pieces without length would never use a up; no plan holds
    // more pieces than it has elements.
    int stepsLeft = (currentPlan != nullptr ? currentPlan->GetNofSubElements() : 0) + 2;
    // Each pass carries the remainder onto the next piece; with a piece 100 long and a at 110, the
    // vehicle enters the next piece at 10.
    while (currentPath->GetLength() <= a) {
        const double length = currentPath->GetLength();
        if (--stepsLeft < 0 || !AdvanceToNextPiece()) {
            // The vehicle stops at the very end of the track it was on.
            posInPath = length;
            TVector3d p, d, u;
            if (currentPath->GetPosDirUp(std::max(length - 1e-6, 0.0), p, d, u)) {
                lastPos = p;
                lastDir = d;
                lastUp = u;
            }
            ready = false;
            return;
        }
        a -= length;
        // Runs after the piece change, so the listener sees the vehicle already on the watched
        // piece.
        if (currentRail == compareElement && compareElement != nullptr && passListener) {
            // The listener may set a new piece to watch; copy it first.
            TPassListener listener = passListener;
            listener();
        }
    }
    posInPath = a;
}

// Picks the exit for a vehicle entering next at entry. A setting named on the piece and found in
// its referenced definition gives the exit through its first AP whose from matches. Otherwise it
// takes the first Path of the rail definition whose a end matches, and failing that one whose b
// end does. It returns false when nothing matches.
bool TRailTracker::ExitOf(TElement* next, const std::string& entry, std::string& exit) const {
    const std::string setting = next->GetAttributeValue("setting");
    const auto* reference = dynamic_cast<const TRefExt*>(next);
    if (!setting.empty() && reference != nullptr && reference->ref != nullptr) {
        TElement* settingElement = nullptr;
        if (reference->ref->FindElement(setting, settingElement)) {
            if (const TElement* ap = FirstWith(settingElement, "AP", "from", entry)) {
                exit = ap->GetAttributeValue("to");
                return true;
            }
        }
    }
    const TElement* definition = GetRailDefinition(next);
    if (const TElement* route = FirstWith(definition, "Path", "a", entry)) {
        exit = route->GetAttributeValue("b");
        return true;
    }
    if (const TElement* route = FirstWith(definition, "Path", "b", entry)) {
        exit = route->GetAttributeValue("a");
        return true;
    }
    return false;
}

bool TRailTracker::AdvanceToNextPiece() {
    if (!ready || currentRail == nullptr) {
        return false;
    }
    // Cleared at once, so every failure below leaves the vehicle not ready with its stopReason;
    // only a complete switch sets it again.
    ready = false;
    TElement* connector = nullptr;
    const std::string neighbourName =
        currentRail->FindElement(toC, connector) ? connector->GetAttributeValue("to") : std::string();
    if (neighbourName.empty()) {
        stopReason = "end of track";
        return false;
    }
    TElement* next = nullptr;
    if (currentPlan == nullptr || !currentPlan->FindElement(neighbourName, next)) {
        stopReason = "no neighbour";
        return false;
    }
    // The neighbour's connector that leads back to the current piece is the entry.
    const TElement* entryCon = FirstWith(next, "Con", "to", currentRail->name);
    std::string exit;
    if (entryCon == nullptr || !ExitOf(next, entryCon->name, exit)) {
        stopReason = "no route";
        return false;
    }
    std::unique_ptr<TNewPath> path(
        BuildConnectorPath(IdentityMatrix, dynamic_cast<TRefExt*>(next), entryCon->name, false, exit));
    if (!path) {
        stopReason = "no route";
        return false;
    }
    currentPath = std::move(path);
    currentRail = next;
    currentRailName = next->name;
    fromC = entryCon->name;
    toC = exit;
    posInPath = 0;
    ready = true;
    stopReason.clear();
    return true;
}

void TRailTracker::GetPosDir(TVector3d& p, TVector3d& dir, TVector3d& up) {
    if (ready && currentPath) {
        // A failed lookup clears ready, and stopReason falls back to "end of track" unless a
        // reason was already set.
        ready = currentPath->GetPosDirUp(posInPath, lastPos, lastDir, lastUp);
        if (!ready && stopReason.empty()) {
            stopReason = "end of track";
        }
    }
    p = lastPos;
    dir = lastDir;
    up = lastUp;
}

// Watches piece el; TimeStep runs the listener each time the vehicle enters that piece.
void TRailTracker::SetReportEnterRail(TElement* el, TPassListener listener) {
    compareElement = el;
    passListener = std::move(listener);
}
