/*
 * Draws one vehicle at its tracker's place and builds its model from the vehicle catalogue. The
 * constructor and ObjectLost create a moving scene object and add it to the world. Redraw empties
 * that object on every call and refills it, either from the model copied by VehicleForPlan or from
 * a plain box. PlanScaleDenominator reads the plan's scale text. VehicleForPlan uses it to resize
 * the copied model and the cab eye height from the vehicle's own scale to the plan's.
 */
#include "UTrainInfo.h"

#include <cmath>

#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UIntermediate.h"
#include "UModules.h"

namespace {

// The plain block: a green box 100 mm long, 37.5 mm high and 30 mm wide,
// standing 30 mm above the rail.
constexpr int kBlockColour = 0x00AA00;
constexpr double kBlockLength = 100;
constexpr double kBlockHeight = 37.5;
constexpr double kBlockWidth = 30;
constexpr double kBlockCentreHeight = 30;

// A direction counts as usable when its length is within 0.001 of 1; a zero or NaN vector fails
// (NaN fails every comparison), and Redraw then falls back to the default axes.
bool IsUnit(const TVector3d& v) {
    return std::abs(Vec3Length(v) - 1) <= 0.001;
}

}  // namespace

TTrainInfo::TTrainInfo(TInterWorld* world) : myWorld(world) {
    ObjectLost();
}

TTrainInfo::~TTrainInfo() {
    if (myWorld != nullptr && intermediate != nullptr) {
        myWorld->RemoveObject(intermediate);
        delete intermediate;
    }
}

// The old pointer is dropped without deleting, because the cleared world took that object with it;
// with no world the vehicle has no scene object and Redraw returns at once.
void TTrainInfo::ObjectLost() {
    intermediate = nullptr;
    if (myWorld == nullptr) {
        return;
    }
    intermediate = myWorld->CreateIntermediate();
    // Vehicles are never picked: their object names no element.
    intermediate->SetElementBase(nullptr);
    intermediate->SetIsMoving(true);
    myWorld->AddObject(intermediate);
}

void TTrainInfo::SetRepresentation(std::unique_ptr<TElement> e) {
    representation = std::move(e);
}

void TTrainInfo::Redraw(bool visible) {
    if (intermediate == nullptr) {
        return;
    }
    // The object is emptied and refilled on each call, so nothing from the previous position is
    // left behind; the moving flag is set again after clearing.
    intermediate->Clear();
    intermediate->SetIsMoving(true);
    TVector3d pos, dir, up;
    railTracker.GetPosDir(pos, dir, up);
    if (!IsUnit(dir) || !IsUnit(up)) {
        dir = {1, 0, 0};
        up = {0, 1, 0};
    }
    if (visible) {
        const TMatrix4x4 placement = PlacementMatrix(pos, dir, up);
        if (representation) {
            representation->ToIntermediate(placement, intermediate);
        } else {
            // The box is shifted up by kBlockCentreHeight along y, the up axis of the placement,
            // so it stands above the rail instead of being centred on it.
            const TMatrix4x4 lifted = MatrixMultiply(placement, TranslationMatrix(0, kBlockCentreHeight, 0));
            AddBoxMesh(lifted, intermediate, kBlockColour, kBlockLength, kBlockHeight, kBlockWidth);
        }
    }
    // The bounding sphere is recomputed only when the scene object is a T3dObj.
    if (auto* obj = dynamic_cast<T3dObj*>(intermediate)) {
        obj->CalcBS();
    }
}

// Example: "1:87 HO" has the colon at 1 and the blank at 4, so the text from 2 of length 4-1-1=2
// is "87". "1:160" with no blank takes the rest. Text without ":" or with a zero, negative or
// unreadable number gives 0.
double PlanScaleDenominator(const std::string& scaleText) {
    const std::size_t colon = scaleText.find(':');
    if (colon == std::string::npos) {
        return 0;
    }
    const std::size_t blank = scaleText.find(' ', colon + 1);
    const std::string number =
        scaleText.substr(colon + 1, blank == std::string::npos ? std::string::npos : blank - colon - 1);
    const double value = StrToFloatDefault(number, 0);
    return std::isfinite(value) && value > 0 ? value : 0;
}

std::unique_ptr<TElement> VehicleForPlan(const std::string& name, const std::string& planScaleText,
                                         double& cameraHeight) {
    // Set first, so every early return leaves a defined height.
    cameraHeight = TTrainInfo::kDefaultCameraHeight;
    TElement* vehicle = nullptr;
    if (TrainList == nullptr || name.empty() || !TrainList->FindElement(name, vehicle)) {
        return nullptr;
    }
    std::unique_ptr<TElement> copy(vehicle->DeepCopy());
    const double vehicleScale = StrToFloatDefault(copy->GetAttributeValue("scale"), 0);
    const double planScale = PlanScaleDenominator(planScaleText);
    // Scaling happens only when both scales are positive. Example: vehicle scale 87 on a 1:160
    // plan gives factor 0.54375 and a camera height of 87*22/160 = 11.9625. Otherwise the copy
    // keeps its size and the default height.
    if (std::isfinite(vehicleScale) && vehicleScale > 0 && planScale > 0) {
        const double factor = vehicleScale / planScale;
        TElement* group = nullptr;
        // Only the element that FindByClass returns is scaled, about the origin. When there is
        // none, or it is not a TBasicElement, the model keeps its size, but the camera height
        // above is still scaled.
        if (copy->FindByClass("Group", group)) {
            if (auto* basic = dynamic_cast<TBasicElement*>(group)) {
                basic->Scale({0, 0, 0}, factor);
            }
        }
        cameraHeight = vehicleScale * TTrainInfo::kDefaultCameraHeight / planScale;
    }
    return copy;
}
