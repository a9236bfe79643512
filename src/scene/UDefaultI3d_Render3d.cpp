// The 3D render of TDefaultWorld.
//
// The z-buffer renderer (frustum culling, near-plane clipping, shading and
// rasterizing into image) comes with the z-buffer code; until then a render
// leaves the raster untouched.

#include "UDefaultI3d.h"

void TDefaultWorld::Render(int layerOverride, bool movedOnly) {}
