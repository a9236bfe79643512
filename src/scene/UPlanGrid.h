#pragma once

#include "UVectors.h"

// Where the plan grid falls on a raster or a canvas. The grid is anchored in
// plan space (every rx millimetres along x, every rz along z), so it stays put
// on the plan while the view pans; this works out the first grid line near
// the view's corner and the pixel distance between lines.

// Grid ("raster") types of the plan views.
inline constexpr int kGridNone = 0;
inline constexpr int kGridDots = 1;  // dots in the raster, crosses on a canvas
inline constexpr int kGridLines = 2;

// A grid finer than this many pixels would only grey the view: not drawn.
inline constexpr double kMinGridStep = 2.0;

struct TGridLayout {
    bool visible = false;    // false: finer than kMinGridStep, or undefined
    double firstColumn = 0;  // pixel position of the first column, from the left edge
    double firstRow = 0;     // pixel position of the first row, from the corner's edge
    double stepX = 0;        // pixels from one column to the next (may be negative)
    double stepZ = 0;
    int nofColumns = 0;  // [2 * wHalf / stepX + 0.5]: negative when the steps run backwards
    int nofRows = 0;
};

// The layout for a view of half sizes wHalf, hHalf whose centre-relative
// pixel positions are plan points times trans. The corner the grid starts
// from is the view point (-wHalf, -hHalf); zDirection is +1 when the next row
// lies at plan z + rz (rasters: rows grow upwards) and -1 when it lies at
// z - rz (canvases: rows grow downwards under a negated z scale). Zero, NaN or
// infinite spacings, a singular matrix and a zoom that overflows all give an
// invisible grid.
TGridLayout PlanGridLayout(const TMatrix4x4& trans, int wHalf, int hHalf, double rx, double rz,
                           double zDirection);
