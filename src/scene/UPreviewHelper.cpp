/*
 * Refills one scene object through filler calls; Finish then refreshes layers, shows the object,
 * recomputes its box and re-aims the camera before an optional render. The camera is kept as
 * lookAt, radius, yAngle and height, which the mouse and button handlers change, and PlaceCamera
 * turns these into a position only when Render runs. MouseMove relies on MouseDown having stored
 * the drag start in oldX and oldY.
 */
#include "UPreviewHelper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "UDefaultI3d.h"
#include "URaster.h"

TPreviewHelper::TPreviewHelper(int aWidth, int aHeight) : world(std::make_unique<TDefaultWorld>()) {
    world->SetSize(aWidth, aHeight);
    world->SetTransform(IdentityMatrix);
    paintWidth = std::max(1, aWidth);
    // The world creates elInter, and AddObject hands it over to the world.
    elInter = world->CreateIntermediate();
    // A fresh object is hidden (draw mode 0); the world's layer table draws
    // layer 0 normally once the object is in the world.
    world->AddObject(elInter);
    world->RefreshLayers();
}

TPreviewHelper::~TPreviewHelper() = default;

void TPreviewHelper::Fill(const TPreviewFiller& e, const TMatrix4x4& mat) {
    if (e) {
        e(mat, elInter);
    }
}

void TPreviewHelper::Finish(bool redraw, bool fixLookAt) {
    // Elements choose their own layer; the preview shows every one of them.
    world->RefreshLayers();
    // Only a hidden object is switched to normal, so a draw mode a caller set through Object()
    // stays.
    if (elInter->renderStyle == kDrawModeHidden) {
        elInter->renderStyle = kDrawModeNormal;
    }
    // CalcBS recomputes bb, which the aim below and Box() read.
    elInter->CalcBS();
    if (!fixLookAt && !elInter->bb.empty) {
        lookAt = Vec3Scale(Vec3Add(elInter->bb.a, elInter->bb.b), 0.5);
        // The eye starts level with the box centre.
        height = lookAt.y;
    }
    if (redraw) {
        Render();
    }
}

void TPreviewHelper::SetElement(const TPreviewFiller& e, bool redraw, bool fixLookAt) {
    elInter->Clear();
    AddElement(e, redraw, fixLookAt);
}

void TPreviewHelper::AddElement(const TPreviewFiller& e, bool redraw, bool fixLookAt) {
    Fill(e, IdentityMatrix);
    Finish(redraw, fixLookAt);
}

void TPreviewHelper::SetElements(const std::vector<TPreviewFiller>& list, bool redraw, bool fixLookAt) {
    AddElementsWithTrans(IdentityMatrix, list, redraw, fixLookAt);
}

void TPreviewHelper::AddElementsWithTrans(const TMatrix4x4& trans, const std::vector<TPreviewFiller>& list,
                                          bool redraw, bool fixLookAt) {
    elInter->Clear();
    for (const TPreviewFiller& e : list) {
        Fill(e, trans);
    }
    Finish(redraw, fixLookAt);
}

void TPreviewHelper::ClearElement() {
    elInter->Clear();
    // The box is recomputed as well so that Box() reports nothing left.
    elInter->CalcBS();
}

void TPreviewHelper::ResetCamera(bool redraw) {
    yAngle = 0;
    radius = kStartRadius;
    const TAABB box = Box();
    if (!box.empty) {
        lookAt = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
        height = lookAt.y;
        // The object's longest side spans about two thirds of the view from
        // this distance with the renderer's focal length of a square view.
        const double size = Vec3Length(Vec3Sub(box.b, box.a));
        radius = std::max(kStartRadius, size * 1.5);
    }
    if (redraw) {
        Render();
    }
}

TAABB TPreviewHelper::Box() const {
    return elInter->bb;
}

void TPreviewHelper::PlaceCamera() {
    // The camera sits on a horizontal circle of the given radius around lookAt; eye and target
    // share one height, so the view never tilts.
    cameraPos = Vec3Add(lookAt, {radius * std::cos(yAngle), 0, radius * std::sin(yAngle)});
    cameraPos.y = height;
    lookAt.y = height;
    cameraDir = Vec3Normalize(Vec3Sub(lookAt, cameraPos));
    cameraUp = {0, 1, 0};
}

void TPreviewHelper::Render() {
    PlaceCamera();
    world->SetMode(true);
    world->SetCamera(cameraPos, cameraDir, cameraUp);
    world->Render(kDrawModeNormal, false);
    if (onRendered) {
        onRendered();
    }
}

void TPreviewHelper::MouseDown(int x, int y, TPreviewButton button) {
    mouseState |= button;
    oldX = x;
    oldY = y;
}

void TPreviewHelper::MouseUp(TPreviewButton button) {
    mouseState &= ~static_cast<int>(button);
}

void TPreviewHelper::MouseMove(int x, int y) {
    if ((mouseState & pbLeft) == 0) {
        return;
    }
    if ((mouseState & pbRight) != 0) {
        // A downward drag of 5 pixels brings the camera 50 mm nearer, never closer than
        // kNearestRadius.
        radius = std::max(kNearestRadius, radius - 10.0 * (y - oldY));
    } else {
        height += y - oldY;
    }
    // The integer half width is at least 1, so the division below cannot divide by zero.
    const double halfWidth = std::max(1, paintWidth / 2);
    // A drag across half the paint width turns the view by pi; with a width of 400, a drag of 200
    // pixels is a half turn.
    yAngle -= (x - oldX) / halfWidth * std::numbers::pi;
    Render();
    oldX = x;
    oldY = y;
}

void TPreviewHelper::RotateY(double d) {
    yAngle += d;
    Render();
}

void TPreviewHelper::Bigger() {
    radius *= 0.95;
    Render();
}

void TPreviewHelper::Smaller() {
    radius *= 1.05;
    Render();
}

void TPreviewHelper::Resized(int aWidth, int aHeight) {
    world->SetSize(aWidth, aHeight);
    paintWidth = std::max(1, aWidth);
    Render();
}

const TImage& TPreviewHelper::Image() const {
    return *world->image;
}

TInterWorld* TPreviewHelper::World() const {
    return world.get();
}
