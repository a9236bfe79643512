/*
 * Turns the graphical top-level elements of a plan into objects of a world, in plan order, and
 * then sets the draw mode of each of the kNofLayers layers from the plan's layer table.
 * ApplyPlanLayers can also be called by itself.
 */
#include "UPlanScene.h"

#include "UStandardElements.h"

namespace {

// A mode outside kDrawModeHidden to kDrawModeNormal falls back to kDefaultLayerMode.
int SanitisedDrawMode(int mode) {
    return mode >= kDrawModeHidden && mode <= kDrawModeNormal ? mode : kDefaultLayerMode;
}

}  // namespace

void ApplyPlanLayers(const TElement* plan, TInterWorld* world) {
    if (world == nullptr) {
        return;
    }
    TElement* layers = nullptr;
    if (plan != nullptr) {
        plan->FindByClass("Layers", layers);
    }
    std::string alias;
    for (int n = 0; n < kNofLayers; ++n) {
        // Resetting mode on each pass keeps a layer that GetLayerInfo leaves unset from taking the
        // mode of the layer before it.
        int mode = kDefaultLayerMode;
        GetLayerInfo(layers, n, alias, mode);
        world->SetLayerDrawMode(n, SanitisedDrawMode(mode));
    }
    world->RefreshLayers();
}

void BuildPlanScene(TElement* plan, TInterWorld* world) {
    if (plan == nullptr || world == nullptr) {
        return;
    }
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        if (!e->graphical) {
            continue;
        }
        TIntermediate* obj = world->CreateIntermediate();
        obj->SetElementBase(e);
        e->ToIntermediate(IdentityMatrix, obj);
        world->AddObject(obj);
    }
    ApplyPlanLayers(plan, world);
}
