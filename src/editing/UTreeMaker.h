#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "UElements.h"

// Trees for the plan: a "BillboardTree" of crossed picture planes, or a fir
// when no picture is chosen. The tree editor shows one; the sample plans are
// dressed with them too.

// The dialog's ranges: height and width in millimetres, planes (segments).
inline constexpr double kTreeMinHeight = 10;
inline constexpr double kTreeMinWidth = 5;
inline constexpr double kTreeMaxSize = 10000;
inline constexpr int kTreeMinSegments = 3;
inline constexpr int kTreeMaxSegments = 36;
inline constexpr std::uint32_t kDefaultTreeColor = 0x008000;  // green

struct TTreeParameters {
    double height = 100;
    double width = 30;  // the crown's diameter
    int segments = 3;
    std::uint32_t color = kDefaultTreeColor;
    std::string picture;  // texture file name, empty for a fir
};

// The parameters clamped into the dialog's ranges.
TTreeParameters ClampedTree(TTreeParameters p);

// A settled "BillboardTree" with radius = width / 2; the picture is stored by
// its file-name part only, so the plan finds it in the picture folders.
std::unique_ptr<TElement> MakeTree(const TTreeParameters& p);
