#pragma once

#include <string>
#include <vector>

#include "UHLObjects.h"

// What the special object editor's window does, without the window: the
// parts and outlines being edited, the chosen point, the view onto the
// ground plane and every editing command. The window forwards its controls
// and the mouse here and draws what the state says.
class THLObjectEditor {
  public:
    // ---- parts and outlines ----
    void AddHLO();
    void RemoveHLO();
    // Makes part index the active one (and its first outline); false for an
    // index out of range.
    bool PickPart(int index);
    bool PickOutline(int index);
    // A copy of the highest outline on top, made the active one.
    void AddHL();
    // Only while the part has more than two outlines.
    void DeleteHL();
    // Every point of the active outline to this height.
    void SetHeight(double y);
    // A point halfway to the next one after the chosen point, in every outline.
    void AddPoint();
    // The chosen point from every outline, while they have more than three.
    void DeletePoint();
    // The chosen point of the active outline.
    void SetPointPosition(const TVector3d& p);
    // The side corners: a changed r below 0 becomes 0; o and l are raised to
    // keep 0 <= r <= o <= l. Clears the front picture, as the corners moved.
    void SetCorners(int r, int o, int l);
    // The picture of a side (or, with top, from above) of the active part;
    // the part's picture box is taken now.
    void AssignPicture(THLSide side, bool top, const std::string& name);

    // ---- the view: x to the right, z upwards ----
    TVector2d ScreenOf(const TVector3d& p, int width, int height) const;
    TVector3d GroundOf(int x, int y, int width, int height) const;
    // The chosen point becomes the first point of the active outline within 5
    // pixels in both directions (or none); dragging starts.
    void MouseDown(int x, int y, int width, int height);
    // With a chosen point, moves it on the ground (snapped to the raster when
    // on); true when it moved.
    bool MouseMove(int x, int y, int width, int height);
    // True when a point was being dragged.
    bool MouseUp();
    void ZoomIn() { factor *= 1.1; }
    void ZoomOut() { factor *= 0.9; }
    // Scroll bars 0..1000 over the box of all points.
    void Scroll(int horizontal, int vertical);

    // ---- files ----
    bool Save(const std::string& fileName, std::string& reason) const;
    // A damaged or unreadable file leaves the parts as they were.
    bool Load(const std::string& fileName, std::string& reason);

    THLObject* ActiveObj() {
        return valid(activeObj) ? &objects[static_cast<std::size_t>(activeObj)] : nullptr;
    }
    THL* ActiveHL();

    std::vector<THLObject> objects;
    int activeObj = -1;  // index into objects, -1 for none
    int activeHL = -1;   // index into the active part's outlines
    int selpoint = -1;
    TVector3d CenterPos{0, 0, 0};
    double factor = 1.0;  // pixels per millimetre
    bool drag = false;
    bool rasterOn = false;
    double rasterX = 10;
    double rasterZ = 10;

  private:
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(objects.size()); }
};
