#pragma once

#include <vector>

#include "UVectors.h"

// What a sample plan shows besides its track, as plain places and sizes in
// plan coordinates (millimetres; y is the height). Colours are 0xRRGGBB as
// text, as plan files store them.

// Firs in a row: count of them from first on, step apart, every second one
// moved aside by zigzag so the row does not look planted.
struct TTreeRow {
    TVector3d first;
    TVector3d step;
    TVector3d zigzag;
    int count = 4;
};

// A building as a box standing on at (its middle at ground level): size
// along plan x, in height and along plan z.
struct TBuildingPlace {
    TVector3d at;
    TVector3d size;
    const char* colour;
};

// A baseboard: a box between two corners.
struct TBaseboard {
    TVector3d low;
    TVector3d high;
    const char* colour;
};

struct TSceneryPlaces {
    TVector3d label;  // where the plan's name is written
    std::vector<TTreeRow> trees;
    std::vector<TBuildingPlace> buildings;
    // Under the track: inserted before it, so that the plan view draws the
    // track over them.
    std::vector<TBaseboard> boards;
};
