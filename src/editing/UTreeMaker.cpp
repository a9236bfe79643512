/*
 * Clamps tree parameters into the dialog's ranges and turns them into a "BillboardTree" element
 * whose attributes carry radius, height, plane count, colour and, when a picture is set, only its
 * file-name part.
 */
#include "UTreeMaker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "UElementOperations.h"
#include "UVectors.h"

TTreeParameters ClampedTree(TTreeParameters p) {
    auto clamp = [](double v, double low) {
        // Non-finite values fall to the minimum, not the maximum: a NaN width becomes 5, and a
        // width of 20000 becomes 10000.
        return std::isfinite(v) ? std::clamp(v, low, kTreeMaxSize) : low;
    };
    p.height = clamp(p.height, kTreeMinHeight);
    p.width = clamp(p.width, kTreeMinWidth);
    p.segments = std::clamp(p.segments, kTreeMinSegments, kTreeMaxSegments);
    return p;
}

std::unique_ptr<TElement> MakeTree(const TTreeParameters& p) {
    std::vector<TAttribute> attributes = {{"r", FloatToStrG(p.width / 2)},
                                          {"h", FloatToStrG(p.height)},
                                          {"seg", std::to_string(p.segments)},
                                          {"color", ColorToHexText(p.color)}};
    if (!p.picture.empty()) {
        attributes.push_back({"tex", std::filesystem::path(p.picture).filename().string()});
    }
    return std::unique_ptr<TElement>(CreateElementWith("BillboardTree", attributes));
}
