#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "UIntermediate.h"
#include "UObject.h"
#include "UVectors.h"

class TDefaultWorld;
class TImage;
class T3dObj;

// Something a preview can show: it writes its geometry into the preview's
// scene object, placed by the matrix. The scene knows nothing of plan
// elements, so an element is handed over as the call of its own conversion
// (see UPreviewElements in the element library).
using TPreviewFiller = std::function<void(const TMatrix4x4& mat, TIntermediate* target)>;

// Mouse buttons the preview follows.
enum TPreviewButton : int { pbLeft = 1, pbRight = 2, pbMiddle = 4 };

// The small orbiting 3D view of dialogs that show one element or a few:
// the z-buffer renderer draws one scene object into the world's raster, and
// the mouse orbits the camera around the object's centre, raises it and moves
// it nearer or farther. Windows show Image() and forward their mouse events;
// onRendered tells them that the raster changed.
class TPreviewHelper : public TObject {
  public:
    static constexpr double kStartRadius = 1000.0;
    static constexpr double kNearestRadius = 100.0;

    TPreviewHelper(int aWidth, int aHeight);
    ~TPreviewHelper() override;
    TPreviewHelper(const TPreviewHelper&) = delete;
    TPreviewHelper& operator=(const TPreviewHelper&) = delete;

    // Empties the object and lets e write into it with the identity matrix;
    // unless fixLookAt, the camera aims at the middle of the object's box.
    void SetElement(const TPreviewFiller& e, bool redraw, bool fixLookAt);
    // The same without emptying first.
    void AddElement(const TPreviewFiller& e, bool redraw, bool fixLookAt);
    // Empties once, then adds every entry.
    void SetElements(const std::vector<TPreviewFiller>& list, bool redraw, bool fixLookAt);
    // Empties once, then adds every entry placed by trans.
    void AddElementsWithTrans(const TMatrix4x4& trans, const std::vector<TPreviewFiller>& list, bool redraw,
                              bool fixLookAt);
    void ClearElement();
    // Aims at the middle of the object and steps back far enough to see all of
    // it from the side (never nearer than the start distance of 1000 mm for
    // small things, so a track piece does not fill the view edge to edge).
    void ResetCamera(bool redraw);

    // Places the camera from radius, yAngle and height, renders the object
    // into the raster and calls onRendered.
    void Render();

    void MouseDown(int x, int y, TPreviewButton button);
    void MouseUp(TPreviewButton button);
    // Left button held: orbits (horizontal movement) and raises or lowers the
    // eye (vertical movement); with the right button also held the vertical
    // movement moves the camera nearer or farther instead.
    void MouseMove(int x, int y);
    void RotateY(double d);
    void Bigger();
    void Smaller();
    // The raster takes the paint area's new size, then renders.
    void Resized(int aWidth, int aHeight);

    const TImage& Image() const;
    TInterWorld* World() const;
    // The object holding what is shown (for tests and callers that set
    // layers or draw modes).
    T3dObj* Object() const { return elInter; }
    // The box of what is shown; empty when nothing is.
    TAABB Box() const;

    std::function<void()> onRendered;

    TVector3d cameraPos;
    TVector3d cameraDir;
    TVector3d cameraUp{0, 1, 0};
    TVector3d lookAt;
    double radius = kStartRadius;
    double yAngle = 0;
    double height = 0;
    int oldX = 0;
    int oldY = 0;
    int mouseState = 0;

  private:
    void Fill(const TPreviewFiller& e, const TMatrix4x4& mat);
    void Finish(bool redraw, bool fixLookAt);
    void PlaceCamera();

    std::unique_ptr<TDefaultWorld> world;
    T3dObj* elInter = nullptr;  // belongs to world
    int paintWidth = 1;
};
