#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "UElements.h"

// Simple houses for the plan: a box with a pitched, hipped or flat roof and
// optional eave overhangs, generated from a few numbers as a "Building" of
// triangles ("Tri"). The building editor shows them and keeps a library of
// named parameter sets; the sample plans are dressed with them too.
//
// Coordinates: x along the length, y up, z along the width; the house stands
// with its front left corner at the origin.

// The dialog's ranges (millimetres).
inline constexpr double kBuildingMaxSize = 10000;
inline constexpr double kBuildingMinBody = 1;  // length, width and height

// Body and roof colours of a new building (0xRRGGBB): silver and maroon.
inline constexpr std::uint32_t kDefaultBodyColor = 0xC0C0C0;
inline constexpr std::uint32_t kDefaultRoofColor = 0x800000;

struct TBuildingParameters {
    double l = 200;   // length (x)
    double w = 80;    // width (z)
    double h = 100;   // wall height
    double rh = 30;   // roof height above the walls; below kFlatRoofHeight the roof is flat
    double rl = 100;  // ridge length
    double hh = 100;  // height above ground where the roof's end faces stop
    double vdl = 0;   // eave overhang width
    std::uint32_t bodyColor = kDefaultBodyColor;
    std::uint32_t roofColor = kDefaultRoofColor;
    std::string bf, br, bl, bb;  // wall pictures: front, right, left, back (empty: none)
};

// A roof lower than this is flat.
inline constexpr double kFlatRoofHeight = 1.6e-8;

// The house as a settled "Building" holding a "CreatorInfo" (the numbers and
// colours, so that the editor can read them back) and its triangles.
std::unique_ptr<TElement> MakeBuilding(std::uint32_t bodyColor, std::uint32_t roofColor,
                                       const std::string& bf, const std::string& br, const std::string& bl,
                                       const std::string& bb, double hh, double vdl, double rl, double rh,
                                       double H, double W, double L);
std::unique_ptr<TElement> MakeBuilding(const TBuildingParameters& p);

// The parameters clamped into the dialog's ranges, so that a library entry or
// a stored setting out of range cannot build a degenerate house.
TBuildingParameters ClampedBuilding(TBuildingParameters p);

// The y component of the unit vector from the front left wall top up to the
// ridge's left end: how steeply the eave rises (0 for a flat roof).
double RoofSlopeY(const TBuildingParameters& p);
// The height above ground of the overhang's outer corners: h - vdl * slope.
double OverhangHeight(const TBuildingParameters& p);
// The overhang width that puts the outer corners at the height typed (clamped
// to at most the wall height, so the overhang never points upwards); p.vdl
// unchanged for a flat roof.
double OverhangWidthForHeight(const TBuildingParameters& p, double height);

// The parameters stored in a building's (or library entry's) "CreatorInfo";
// a number or colour that does not parse keeps the value of current. The hip
// height and the pictures are not stored and keep theirs too.
TBuildingParameters ParametersFromCreatorInfo(const TElement& info, const TBuildingParameters& current);
