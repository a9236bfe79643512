#pragma once

class TElement;

// The running vehicles and the 3D views of a plan window, seen from the plan
// editor. They live one layer up (the driving simulation) and plug in here,
// so that the editor can tell them when the plan or its scene changes and
// let them draw the views that are not the plan from above.
class TPlanDriving {
  public:
    virtual ~TPlanDriving() = default;
    // Another plan replaced the current one (new plan, load): every vehicle
    // belongs to the old one.
    virtual void PlanReplaced() = 0;
    // The scene was cleared and built anew from the plan (after every edit,
    // undo and redo): vehicle objects are gone and pieces may have moved.
    virtual void SceneRebuilt() = 0;
    // Draws the 3D outside, cab or free-camera view into the raster.
    virtual void Render3d() = 0;
    // Back to the plan view from any 3D view (fitting the plan).
    virtual void LeaveViews() = 0;
    // The view settings are written into, or were read from, the plan's
    // "PlanProperties" element.
    virtual void StoreSettings(TElement* planProperties) = 0;
    virtual void RestoreSettings(const TElement* planProperties, int storedVisualMode) = 0;
};
