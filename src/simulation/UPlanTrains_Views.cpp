// The views of the driving part: plan, 3D outside view around a point, cab
// view of a vehicle and the free camera; the ground under the track, the
// switch preview and frame recording.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "ULoxelLog.h"
#include "UPlanEditor.h"
#include "UPlanTrains.h"
#include "URaster.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kScrollMiddle = 500;
// The cab eye sits this far ahead of the vehicle's reference point.
constexpr double kCabEyeAhead = 50;
// The ground reaches this share of the plan's size beyond it on every side
// and lies just under its lowest point.
constexpr double kGroundMargin = 0.5;
constexpr double kGroundDrop = 2;
constexpr int kGroundColour = 0x7F8F6A;

TVector3d Centre(const TAABB& box) {
    return Vec3Scale(Vec3Add(box.a, box.b), 0.5);
}

// A connector attribute, or the default when missing (an empty text).
TVector3d ConnectorVector(const TElement* connector, const std::string& name, const TVector3d& def) {
    const std::string text = connector->GetAttributeValue(name);
    return text.empty() ? def : StrToVector3d(text);
}

TVector3d Rotated(const TVector3d& v, const TVector3d& axis, double angle) {
    return TransformDirection(AxisRotationMatrix(axis, angle), v);
}

}  // namespace

int TPlanTrains::VisualMode() const {
    return plan.visualMode;
}

// ------------------------------------------------------------------ modes

void TPlanTrains::EnterMode(int mode) {
    const int previous = plan.visualMode;
    if (previous == mode) {
        host->ViewModeChanged();
        return;
    }
    if (previous == 0) {
        savedScrollX = plan.scrollXPos;
        savedScrollY = plan.scrollYPos;
    }
    plan.visualMode = mode;
    if (mode == 0) {
        plan.scrollXPos = savedScrollX;
        plan.scrollYPos = savedScrollY;
        plan.World().SetMode(false);
    } else if (mode == 1 || mode == 2) {
        plan.scrollXPos = kScrollMiddle;
        plan.scrollYPos = kScrollMiddle;
        if (mode == 1) {
            StartOrbitCamera();
        }
    } else if (mode == 10 && previous != 0) {
        // The free camera stays where the last view's camera was.
        const TDefaultWorld& world = plan.World();
        plan.cameraPos = world.pos;
        plan.cameraDir = world.lookAt;
        plan.cameraUp = world.up;
    }
    host->ScrollPositionsChanged(plan.scrollXPos, plan.scrollYPos);
    host->ViewModeChanged();
    RedrawTrains();
    plan.Redraw();
}

void TPlanTrains::StartOrbitCamera() {
    // Only the start values of a window: a camera the user turned, or one
    // stored with the plan, is kept.
    if (plan.radius != 1000 || plan.height != 0 || Vec3Length(plan.lookAt) != 0) {
        return;
    }
    const TAABB box = plan.World().GetAABB();
    if (box.empty) {
        return;
    }
    const TVector3d size = Vec3Sub(box.b, box.a);
    plan.lookAt = Centre(box);
    plan.radius = std::max(std::max(size.x, size.z) * 0.7, 500.0);
    plan.height = box.b.y + plan.radius * 0.6;
    plan.yAngle = -kPi / 2;
    // The camera looks horizontally; the vertical bar tilts it down onto the
    // plan's centre.
    const double tilt = std::atan2(plan.height - plan.lookAt.y, plan.radius);
    plan.scrollYPos =
        std::clamp(kScrollMiddle + static_cast<int>(std::lround(tilt / (kPi / 2) * kScrollMiddle)), 0,
                   TPlanEditor::kScrollRange);
}

void TPlanTrains::LeaveViews() {
    EnterMode(0);
}

void TPlanTrains::SetWireFrame(bool on) {
    plan.forceWireFrame = on;
    host->ViewModeChanged();
    RedrawTrains();
    plan.Redraw();
}

void TPlanTrains::Set3dMode(bool on) {
    EnterMode(on ? 1 : 0);
}
void TPlanTrains::SetCockpitMode(bool on) {
    EnterMode(on ? 2 : 0);
}
void TPlanTrains::SetHobbesMode(bool on) {
    EnterMode(on ? 10 : 0);
}

// ------------------------------------------------------------------ cameras

void TPlanTrains::OrbitCamera(TVector3d& pos, TVector3d& dir, TVector3d& up) const {
    const TVector3d look{plan.lookAt.x, plan.height, plan.lookAt.z};
    pos = Vec3Add(look, {plan.radius * std::cos(plan.yAngle), 0, plan.radius * std::sin(plan.yAngle)});
    dir = Vec3Normalize(Vec3Sub(look, pos));
    up = {0, 1, 0};
    const TVector3d side = Vec3Cross(dir, up);
    pos = Vec3Add(pos, Vec3Scale(side, kScrollMiddle - plan.scrollXPos));
    const double pitch = static_cast<double>(plan.scrollYPos - kScrollMiddle) / kScrollMiddle * kPi / 2;
    dir = Rotated(dir, side, pitch);
    up = Rotated(up, side, pitch);
}

void TPlanTrains::Render3d() {
    RedrawTrains();
    Render(false);
}

void TPlanTrains::Render(bool moving) {
    TDefaultWorld& world = plan.World();
    switch (plan.visualMode) {
        case 0:
            world.Render2d(plan.forceWireFrame ? kDrawModeWireFrame : 0, moving, plan.showRaster,
                           plan.rasterDX, plan.rasterDZ);
            return;
        case 1:
            OrbitCamera(plan.cameraPos, plan.cameraDir, plan.cameraUp);
            break;
        case 2:
            RenderCab();
            return;
        default:
            break;
    }
    world.SetMode(true);
    world.SetCamera(plan.cameraPos, plan.cameraDir, plan.cameraUp);
    RenderWithGround(moving);
}

void TPlanTrains::RenderCab() {
    TVector3d p, d, up;
    double eyeHeight = TTrainInfo::kDefaultCameraHeight;
    if (ValidCar(cameraCar)) {
        Train(cameraCar).railTracker.GetPosDir(p, d, up);
        eyeHeight = Train(cameraCar).cameraHeight;
    } else {
        OrbitCamera(p, d, up);
    }
    up = {0, 1, 0};
    const TVector3d d0 = d;
    d = Rotated(d, up, static_cast<double>(kScrollMiddle - plan.scrollXPos) / kScrollMiddle * kPi);
    const TVector3d axis = Vec3Cross(d, up);
    if (Vec3Length(axis) > 1e-9) {
        const double pitch = static_cast<double>(plan.scrollYPos - kScrollMiddle) / kScrollMiddle * kPi / 2;
        d = Rotated(d, Vec3Normalize(axis), pitch);
        up = Rotated(up, Vec3Normalize(axis), pitch);
    }
    const TVector3d eye = Vec3Add(Vec3Add(p, {0, eyeHeight, 0}), Vec3Scale(d0, kCabEyeAhead));
    TDefaultWorld& world = plan.World();
    world.SetMode(true);
    world.SetCamera(eye, d, up);
    // The whole picture changes with every step: no kept background.
    RenderWithGround(false);
}

// ------------------------------------------------------------------ ground

void TPlanTrains::BuildGround() {
    if (!ground) {
        ground = std::make_unique<T3dObj>();
    }
    ground->Clear();
    groundValid = true;
    const TAABB box = plan.World().GetAABB();
    if (box.empty) {
        return;
    }
    const TVector3d size = Vec3Sub(box.b, box.a);
    const double margin = std::max(std::max(size.x, size.z) * kGroundMargin, 1000.0);
    const double y = box.a.y - kGroundDrop;
    TSceneVertex* a = ground->AddVertex({box.a.x - margin, y, box.a.z - margin});
    TSceneVertex* b = ground->AddVertex({box.b.x + margin, y, box.a.z - margin});
    TSceneVertex* c = ground->AddVertex({box.b.x + margin, y, box.b.z + margin});
    TSceneVertex* d = ground->AddVertex({box.a.x - margin, y, box.b.z + margin});
    // Both faces, so that it is seen from below the plan too.
    ground->AddTriangle(a, b, c, kGroundColour, false, nullptr, false);
    ground->AddTriangle(a, c, d, kGroundColour, false, nullptr, false);
    ground->CalcBS();
}

void TPlanTrains::RenderWithGround(bool moving) {
    TDefaultWorld& world = plan.World();
    if (!groundValid) {
        BuildGround();
    }
    // The ground is in the world only while a 3D picture is drawn: the plan
    // view, its fitting and picking never see it.
    world.AddObject(ground.get());
    world.Render(plan.forceWireFrame ? kDrawModeWireFrame : 0, moving);
    world.RemoveObject(ground.get());
}

// ------------------------------------------------------------------ switch preview

void TPlanTrains::DrawSwitchPreview(TImage& image) {
    if (image.graphics == nullptr || image.width < 1 || image.height < 1) {
        return;
    }
    image.graphics->Clear(-1);
    const TElement* definition = GetRailDefinition(nextSwitch);
    if (nextSwitch == nullptr || definition == nullptr) {
        return;
    }
    // The entry connector at the origin, facing along x.
    TVector3d pos{0, 0, 0}, dir{1, 0, 0}, up{0, 1, 0};
    TElement* connector = nullptr;
    if (definition->FindElement(nextSwitchFromC, connector)) {
        pos = ConnectorVector(connector, "pos", pos);
        dir = ConnectorVector(connector, "dir", dir);
        up = ConnectorVector(connector, "up", up);
    }
    // A connector points out of its piece: the piece lies behind it.
    const TMatrix4x4 entryFrame = PlacementMatrix(pos, Vec3Neg(dir), up);
    const TMatrix4x4 toEntry = InvertMatrix(entryFrame);
    auto* reference = dynamic_cast<TRefExt*>(nextSwitch);
    T3dObj obj;
    if (reference != nullptr) {
        // The piece in its own coordinates, then in the entry's frame.
        const TMatrix4x4 unplace = InvertMatrix(reference->trans);
        reference->ToIntermediate(MatrixMultiply(toEntry, unplace), &obj);
    }
    if (obj.bb.empty) {
        return;
    }
    const double extentX = std::max(obj.bb.b.x - obj.bb.a.x, 1.0);
    const double extentZ = std::max(obj.bb.b.z - obj.bb.a.z, 1.0);
    const double scale = std::min((image.width - 2) / extentX, (image.height - 2) / extentZ);
    const TVector3d centre = Centre(obj.bb);
    const TMatrix4x4 m =
        MatrixMultiply(ScaleMatrix(scale, scale, scale), TranslationMatrix(-centre.x, 0, -centre.z));
    DrawObjectLines(image.graphics.get(), image.width / 2, image.height / 2, &obj, m);
}

// ------------------------------------------------------------------ recording

void TPlanTrains::StartRecording(const std::string& prefix) {
    moviePrefix = prefix;
    movieRecorder = true;
    recordingError.clear();
}

void TPlanTrains::StopRecording() {
    movieRecorder = false;
}

void TPlanTrains::RecordFrame() {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", movieFrameNr);
    const std::string fileName = moviePrefix + number + ".bmp";
    std::string reason;
    if (!plan.World().SaveBMP(fileName, 16, &reason)) {
        // A full disk or a vanished folder ends the recording, not the ride.
        recordingError = fileName + ": " + reason;
        AppLog.Add("Frame recording stopped: " + recordingError);
        movieRecorder = false;
        return;
    }
    ++movieFrameNr;
}
