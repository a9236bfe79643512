#pragma once

#include <vector>

#include "URaster.h"

// The pictures the installation ships in its "Pictures" folder, painted from
// code: walls, roofs, ground, water, bark, tree billboards and a lattice mast.
// Surface pictures repeat without seams; cut-outs (trees, mast) leave their
// surround at texel 0, which textured triangles with mask0 do not draw.

struct TShippedPicture {
    const char* fileName;  // name in the "Pictures" folder
    int width;
    int height;
    const char* content;  // one line for the tool's report
    // Paints every pixel of an image of width x height; y = 0 is the bottom row.
    void (*paint)(TImage& image);
};

const std::vector<TShippedPicture>& ShippedPictures();
