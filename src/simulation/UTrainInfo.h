#pragma once

#include <memory>
#include <string>

#include "UObject.h"
#include "URailTracker.h"

class TElement;
class TIntermediate;
class TInterWorld;

// One vehicle on the plan: its tracker, its model (a copy of a catalogue
// vehicle, none for the plain block) and its scene object, rebuilt on every
// animation tick.
class TTrainInfo : public TObject {
  public:
    // Creates the scene object in world and adds it there.
    explicit TTrainInfo(TInterWorld* world);
    // Removes the scene object from the world and frees it.
    ~TTrainInfo() override;
    TTrainInfo(const TTrainInfo&) = delete;
    TTrainInfo& operator=(const TTrainInfo&) = delete;

    // The world was cleared: the old object went with it. A new one is made.
    void ObjectLost();
    void SetRepresentation(std::unique_ptr<TElement> e);
    // Draws the vehicle at its tracker's place into its scene object.
    void Redraw(bool visible);

    TIntermediate* intermediate = nullptr;
    TInterWorld* myWorld = nullptr;
    TRailTracker railTracker;
    std::unique_ptr<TElement> representation;
    std::string trainName;
    // The cab eye above the rail, in plan millimetres.
    double cameraHeight = kDefaultCameraHeight;

    static constexpr double kDefaultCameraHeight = 22.0;
};

// The plan's scale denominator from its scale text: "1:87 HO" gives 87;
// 0 when the text has no readable number after ":".
double PlanScaleDenominator(const std::string& scaleText);

// A deep copy of the catalogue vehicle of that name, scaled from its own
// "scale" to the plan's, or none when the catalogue has no such vehicle.
// cameraHeight receives the cab eye height at the plan's scale.
std::unique_ptr<TElement> VehicleForPlan(const std::string& name, const std::string& planScaleText,
                                         double& cameraHeight);
