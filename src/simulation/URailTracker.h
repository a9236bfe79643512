#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "UObject.h"
#include "UPath.h"
#include "UVectors.h"

class TElement;

// Called when a tracker enters the piece it was asked to watch.
using TPassListener = std::function<void()>;

// One moving point on the plan. It holds the path of its route through the
// current track piece and moves along it; at the end of that path it looks up
// the piece joined at the exit connector (through the plan's "Con" records),
// picks the route through it (the switch setting first) and drives on.
//
// The tracker keeps plain pointers into the plan tree. Whoever changes the
// plan under it (an edit, undo, a new plan) must set it on the rail again or
// drop it; Reseat does that by the piece's name.
class TRailTracker : public TObject {
  public:
    TRailTracker();
    ~TRailTracker() override;

    // Puts the tracker on piece r on its route from fromCon to toCon, at the
    // route point nearest to pos (or at the start). Not ready when the piece
    // has no such route.
    void SetOnRail(TElement* r, std::string fromCon, std::string toCon, TVector3d pos);
    void SetOnRail(TElement* r, std::string fromCon, std::string toCon);
    // A change of sign (0 counts as positive) turns the tracker about on its
    // piece at its last position.
    void SetSpeed(double s);
    double GetSpeed() const { return speed; }
    // Sets the speed without turning about (a stored route already faces
    // the right way).
    void SetSpeedDirectly(double s) { speed = std::isfinite(s) ? s : 0; }
    // Moves |speed| * dt along the track, across as many pieces as that takes.
    void TimeStep(double dt);
    // The current state; the last good one (and not ready) when there is none.
    void GetPosDir(TVector3d& p, TVector3d& dir, TVector3d& up);
    // Report entering el to listener; none for both switches reporting off.
    void SetReportEnterRail(TElement* el, TPassListener listener);
    bool IsReady() const { return ready; }

    TElement* CurrentRail() const { return currentRail; }
    // The name of the current piece; still valid when the plan was replaced
    // under the tracker (its pointer then is not).
    const std::string& CurrentRailName() const { return currentRailName; }
    const std::string& FromC() const { return fromC; }
    const std::string& ToC() const { return toC; }
    double PosInPath() const { return posInPath; }
    const TNewPath* CurrentPath() const { return currentPath.get(); }
    // Why the tracker stopped, empty while it runs: "end of track" (a free
    // connector), "no neighbour" (the joined piece is not in the plan), "no
    // route" (the neighbour has no route from the entry connector).
    const std::string& StopReason() const { return stopReason; }

    TElement* currentPlan = nullptr;  // searched by name; set by the owner

  private:
    // Moves onto the piece joined at toC; false (and not ready) when there is none.
    bool AdvanceToNextPiece();
    bool ExitOf(TElement* next, const std::string& entry, std::string& exit) const;

    TElement* currentRail = nullptr;
    std::string currentRailName;
    TElement* compareElement = nullptr;
    TPassListener passListener;
    std::string fromC;
    std::string toC;
    TVector3d lastPos{0, 0, 0};
    TVector3d lastDir{1, 0, 0};
    TVector3d lastUp{0, 1, 0};
    std::unique_ptr<TNewPath> currentPath;
    double posInPath = 0;
    double speed = 0;
    bool ready = false;
    std::string stopReason;
};
