#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UCanvas.h"
#include "UIntermediate.h"

// Texts drawn over the plan: piece names, text elements and the lengths along
// measuring lines. The plan editor gathers one TPlanText per text from its
// elements (it knows their attributes, layers and selection); this unit maps
// them to the canvas the same way for the plan view, printing and the bitmap
// export, so the three agree to the pixel.

// The polygon text height of a new plan editor, in millimetres.
inline constexpr double kDefaultPlanTextHeight = 30.0;
// Texts this many pixels high or less cannot be read and are left out.
inline constexpr int kMinReadableTextHeight = 3;

struct TPlanText {
    TVector3d pos;  // the text's top left corner in plan space
    std::string text;
    // Name, style, colour and angle; the height is worked out from heightMm.
    TCanvasFont font;
    double heightMm = kDefaultPlanTextHeight;
    // Measuring lengths are always drawn; names and text elements only when
    // higher than kMinReadableTextHeight.
    bool hideWhenSmall = true;
    int layerDrawMode = kDrawModeNormal;  // the draw mode of the element's layer
    bool selected = false;
};

// Draws the texts on a transparent background, in order. A text is left out
// when its layer is not in wire-frame or normal mode, when skipSelected is set
// and it is selected, or when it is too small, or so large or so far away
// that no canvas could take its position or font. m is the view matrix (its
// m[0][0] the zoom in pixels per millimetre); a plan point q lands at
// ([wHalf + q'.x], -[q'.z - hHalf]) with q' = q * m.
void DrawPlanTexts(TCanvas* canvas, int wHalf, int hHalf, const TMatrix4x4& m,
                   std::span<const TPlanText> texts, bool skipSelected);

// The name a track piece shows for its "rns" setting: 0 none, 1 the first
// word of refname (up to and including its first blank), any other value the
// whole refname.
std::string ReferenceNameText(std::string_view refname, int rns);

// One text per edge of a measuring line through points (and the closing edge
// when closed): the edge's length in whole millimetres at its midpoint, black,
// in the plain default font.
std::vector<TPlanText> MeasuringLineTexts(std::span<const TVector3d> points, bool closed, double heightMm);
