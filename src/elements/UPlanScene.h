#pragma once

#include "UElements.h"
#include "UIntermediate.h"

// The scene of a whole plan as the plan views show it, for tools and exports
// that have no plan window: one scene object per graphical top-level element,
// built in plan coordinates and tagged with its element, and the draw modes
// of the plan's layer table. The world should be empty; the objects belong to
// it, the elements stay with the plan and must outlive the scene.
void BuildPlanScene(TElement* plan, TInterWorld* world);

// Applies the plan's layer table ("Layers") to the world's layers and to the
// objects already in it. Layers the table does not name, and modes that are
// not a draw mode, are drawn normally.
void ApplyPlanLayers(const TElement* plan, TInterWorld* world);
