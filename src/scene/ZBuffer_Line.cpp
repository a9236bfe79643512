// Line drawing of the z-buffer rasterizer: one pixel per step along the
// longer extent, depth-tested without tolerance, so a line lying on a face
// shows only where it is really in front.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "URaster.h"
#include "ZBuffer.h"

namespace {

constexpr int kLineBlock = 8;
// Below this extent a line covers at most one pixel and its slopes would only
// amplify rounding.
constexpr float kMinExtent = 1e-6f;
// The last block may reach half a pixel past the end, where the reciprocal
// depth of a steep short line could extrapolate to zero or below.
constexpr float kMinZinv = 1e-9f;

// An end of the line in stepping coordinates: s along the step, c across it.
struct TLineEnd {
    float s = 0;
    float c = 0;
    float zinv = 0;
};

// Where the pixels of one line go. Stepping along x, step i is column i and
// the cross coordinate is the row; stepping along y the other way round.
struct TLineTarget {
    std::uint16_t* bottomRow = nullptr;
    std::ptrdiff_t stride = 0;
    float* depth = nullptr;
    TObject** owners = nullptr;
    int width = 0;
    std::uint16_t color = 0;
    TObject* owner = nullptr;
};

template <bool kAlongX>
void Plot(const TLineTarget& t, int step, int cross, float z) {
    const int column = kAlongX ? step : cross;
    const int row = kAlongX ? cross : step;
    const std::size_t at =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(column);
    if (t.depth[at] > z) {
        t.depth[at] = z;
        if (t.owners != nullptr) {
            t.owners[at] = t.owner;
        }
        (t.bottomRow - row * t.stride)[column] = t.color;
    }
}

// Steps first to end - 1, starting with the cross coordinate c and the
// reciprocal depth zinv, advancing both per step. Pixels on row or column 0
// across the step are never drawn.
template <bool kAlongX>
void DrawSteps(const TLineTarget& t, int first, int end, float c, float dc, float zinv, float dzinv,
               int crossSize) {
    const float crossLimit = static_cast<float>(crossSize);
    float z = 1.0f / zinv;
    for (int i = first; i < end;) {
        const int n = std::min(kLineBlock, end - i);
        const float zinvAhead = zinv + dzinv * static_cast<float>(n);
        const float zAhead = 1.0f / std::max(zinvAhead, kMinZinv);
        const float dz = (zAhead - z) / static_cast<float>(n);
        for (const int stop = i + n; i < stop; ++i) {
            if (c >= 1.0f && c < crossLimit) {
                Plot<kAlongX>(t, i, static_cast<int>(c), z);
            }
            c += dc;
            z += dz;
        }
        zinv = zinvAhead;
        z = zAhead;
    }
}

}  // namespace

void TRasterizer::Line(const TSceneVertex& a, const TSceneVertex& b, std::uint16_t color, TObject* obj) {
    if (!MatchesImage() || !IsDrawable(a) || !IsDrawable(b)) {
        return;
    }
    const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
    TLineEnd from{static_cast<float>(alongX ? a.x : a.y), static_cast<float>(alongX ? a.y : a.x),
                  static_cast<float>(1.0 / a.pt.z)};
    TLineEnd to{static_cast<float>(alongX ? b.x : b.y), static_cast<float>(alongX ? b.y : b.x),
                static_cast<float>(1.0 / b.pt.z)};
    if (to.s < from.s) {
        std::swap(from, to);
    }
    const int stepSize = alongX ? width : height;
    const int crossSize = alongX ? height : width;
    if (from.s >= static_cast<float>(stepSize) || to.s < 0) {
        return;
    }
    const float extent = to.s - from.s;
    const float dc = extent >= kMinExtent ? (to.c - from.c) / extent : 0;
    const float dzinv = extent >= kMinExtent ? (to.zinv - from.zinv) / extent : 0;
    if (from.s < 0) {
        from.c += dc * -from.s;
        from.zinv += dzinv * -from.s;
        from.s = 0;
    }
    const int first = static_cast<int>(from.s);
    const int end = std::min(static_cast<int>(to.s + 0.5f), stepSize);
    const TLineTarget target{
        BottomRow(), stride, ZBuffer.data(), RecordsOwners() ? inversebuffer.data() : nullptr, width,
        color,       obj};
    if (alongX) {
        DrawSteps<true>(target, first, end, from.c, dc, from.zinv, dzinv, crossSize);
    } else {
        DrawSteps<false>(target, first, end, from.c, dc, from.zinv, dzinv, crossSize);
    }
}
