// Triangle filling of the z-buffer rasterizer.
//
// A triangle is split at the row of its middle corner into an upper and a
// lower part; each part is walked row by row between its left and right edge.
// Along a row the reciprocal depth and the texel coordinates divided by depth
// change linearly, so one step per pixel serves the whole triangle; the depth
// and texel coordinates themselves are exact every 16 pixels and linear in
// between, which keeps the division out of the pixel loop.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "URaster.h"
#include "ZBuffer.h"

namespace {

constexpr int kSpanBlock = 16;
// Near a triangle's edge the reciprocal depth of a sliver may extrapolate to
// zero or below; depth is then taken as a billion millimetres, not infinity.
constexpr float kMinZinv = 1e-9f;

// What changes linearly across the screen: the reciprocal depth and the texel
// coordinates divided by depth.
struct TPerspective {
    float zinv = 0;
    float tx = 0;
    float ty = 0;
};

TPerspective operator+(const TPerspective& a, const TPerspective& b) {
    return {a.zinv + b.zinv, a.tx + b.tx, a.ty + b.ty};
}

TPerspective operator-(const TPerspective& a, const TPerspective& b) {
    return {a.zinv - b.zinv, a.tx - b.tx, a.ty - b.ty};
}

TPerspective operator*(const TPerspective& a, float k) {
    return {a.zinv * k, a.tx * k, a.ty * k};
}

struct TCorner {
    float x = 0;
    float y = 0;
    TPerspective q;
};

// The texture of the triangle being filled; a triangle without a usable
// image reads texel 0 everywhere, like an address outside the image.
struct TTexels {
    const std::uint16_t* bottomRow = nullptr;  // row 0; the row above is stride pixels lower
    std::ptrdiff_t stride = 0;
    float width = 0;
    float height = 0;
};

const std::uint16_t kNoTexel = 0;

TTexels TexelsOf(const TSceneTexture* tex) {
    const TImage* image = tex != nullptr ? tex->img : nullptr;
    if (image == nullptr || image->format != BGR555 || image->buffer == nullptr || image->width <= 0 ||
        image->height <= 0) {
        return {&kNoTexel, 0, 1, 1};
    }
    return {image->PixelRow(0), image->scanWidth / 2, static_cast<float>(image->width),
            static_cast<float>(image->height)};
}

// Where the spans of one triangle go and what they write.
struct TSpanTarget {
    std::uint16_t* bottomRow = nullptr;
    std::ptrdiff_t stride = 0;
    float* depth = nullptr;
    TObject** owners = nullptr;
    int width = 0;
    int height = 0;
    std::uint16_t color = 0;
    TObject* owner = nullptr;
    TTexels texels;
};

// The texel at column trunc(u), row trunc(v); 0 outside the image. The range
// test comes before the conversion, so any float (NaN included) is safe.
inline std::uint16_t TexelAt(const TTexels& t, float u, float v) {
    if (u > -1.0f && u < t.width && v > -1.0f && v < t.height) {
        return t.bottomRow[static_cast<int>(u) - static_cast<std::ptrdiff_t>(static_cast<int>(v)) * t.stride];
    }
    return 0;
}

// Pixels x to xEnd - 1 of row y, starting with the values at, advancing by
// step per pixel. A fragment wins when it lies less than 1 mm behind the
// stored one, so coplanar faces drawn later (markings on a base) show.
template <bool kTextured, bool kMask0, bool kOwners>
void DrawSpan(const TSpanTarget& t, int y, int x, int xEnd, TPerspective at, const TPerspective& step) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width);
    float* depth = t.depth + rowStart;
    TObject** owners = kOwners ? t.owners + rowStart : nullptr;
    std::uint16_t* pixels = t.bottomRow - y * t.stride;
    float z = 1.0f / std::max(at.zinv, kMinZinv);
    float u = kTextured ? at.tx * z : 0;
    float v = kTextured ? at.ty * z : 0;
    while (x < xEnd) {
        const int n = std::min(kSpanBlock, xEnd - x);
        const TPerspective ahead = at + step * static_cast<float>(n);
        const float zAhead = 1.0f / std::max(ahead.zinv, kMinZinv);
        const float perPixel = n == kSpanBlock ? 1.0f / kSpanBlock : 1.0f / static_cast<float>(n);
        const float dz = (zAhead - z) * perPixel;
        const float uAhead = kTextured ? ahead.tx * zAhead : 0;
        const float vAhead = kTextured ? ahead.ty * zAhead : 0;
        const float du = (uAhead - u) * perPixel;
        const float dv = (vAhead - v) * perPixel;
        for (const int stop = x + n; x < stop; ++x) {
            if (depth[x] + 1.0f > z) {
                const std::uint16_t pixel = kTextured ? TexelAt(t.texels, u, v) : t.color;
                if (!kMask0 || pixel != 0) {
                    depth[x] = z;
                    pixels[x] = pixel;
                    if constexpr (kOwners) {
                        owners[x] = t.owner;
                    }
                }
            }
            z += dz;
            if constexpr (kTextured) {
                u += du;
                v += dv;
            }
        }
        at = ahead;
        z = zAhead;
        u = uAhead;
        v = vAhead;
    }
}

// One part of the triangle: its left and right edge at the first row and their
// steps per row.
struct TEdges {
    float xLeft = 0;
    float xRight = 0;
    float dxLeft = 0;
    float dxRight = 0;
    TPerspective left;   // values at the left edge
    TPerspective dLeft;  // their step per row
};

// The span of one row between the edges: from trunc(xLeft) to
// trunc(xRight + 0.5) - 1, clipped to the raster.
template <bool kTextured, bool kMask0, bool kOwners>
void DrawRow(const TSpanTarget& t, int y, const TEdges& e, const TPerspective& step) {
    float xL = e.xLeft;
    TPerspective at = e.left;
    if (xL < 0) {
        at = at + step * -xL;
        xL = 0;
    }
    const float xR = std::min(e.xRight, static_cast<float>(t.width));
    if (!(xL < static_cast<float>(t.width)) || !(xR + 0.5f >= 1.0f)) {
        return;
    }
    const int first = static_cast<int>(xL);
    const int end = static_cast<int>(xR + 0.5f);
    if (first < end) {
        DrawSpan<kTextured, kMask0, kOwners>(t, y, first, end, at, step);
    }
}

// Rows yFirst to yEnd - 1, clipped to the raster.
template <bool kTextured, bool kMask0, bool kOwners>
void DrawRows(const TSpanTarget& t, int yFirst, int yEnd, TEdges e, const TPerspective& step) {
    if (yFirst < 0) {
        const float skipped = static_cast<float>(-yFirst);
        e.xLeft += e.dxLeft * skipped;
        e.xRight += e.dxRight * skipped;
        e.left = e.left + e.dLeft * skipped;
        yFirst = 0;
    }
    const int last = std::min(yEnd, t.height);
    for (int y = yFirst; y < last; ++y) {
        DrawRow<kTextured, kMask0, kOwners>(t, y, e, step);
        e.xLeft += e.dxLeft;
        e.xRight += e.dxRight;
        e.left = e.left + e.dLeft;
    }
}

// The triangle cut at the row of its middle corner, ready to be walked.
struct TTriangleWalk {
    int y0 = 0;
    int y1 = 0;
    int y2 = 0;
    bool upper = false;  // rows y0 .. y1 - 1 are drawn
    bool lower = false;  // rows y1 .. y2 - 1 are drawn
    TEdges upperEdges;
    TEdges lowerEdges;
    TPerspective step;  // per pixel along a row
};

void SortByY(TCorner (&c)[3]) {
    if (c[1].y < c[0].y) {
        std::swap(c[0], c[1]);
    }
    if (c[2].y < c[1].y) {
        std::swap(c[1], c[2]);
    }
    if (c[1].y < c[0].y) {
        std::swap(c[0], c[1]);
    }
}

// False when the triangle covers no pixel: outside the raster's rows, flat,
// or thinner than a pixel at the middle row.
bool PrepareWalk(TCorner (&c)[3], int height, TTriangleWalk& w) {
    SortByY(c);
    w.y0 = static_cast<int>(c[0].y);
    w.y1 = static_cast<int>(c[1].y);
    w.y2 = static_cast<int>(c[2].y);
    if (w.y0 >= height || w.y2 < 0 || w.y0 == w.y2) {
        return false;
    }
    // Where the long edge (corner 0 to 2) crosses the middle row.
    const float e = static_cast<float>(w.y1 - w.y0) / static_cast<float>(w.y2 - w.y0);
    float x1 = c[1].x;
    float x3 = c[0].x + (c[2].x - c[0].x) * e;
    const int dx = static_cast<int>(x3) - static_cast<int>(x1);
    if (dx == 0) {
        return false;
    }
    const TPerspective q3 = c[0].q + (c[2].q - c[0].q) * e;
    w.step = (q3 - c[1].q) * (1.0f / (x3 - x1));
    // The left end of the middle row and its values.
    TPerspective q1 = c[1].q;
    if (dx < 0) {
        std::swap(x1, x3);
        q1 = q3;
    }
    w.upper = w.y1 >= 0 && w.y1 != w.y0;
    if (w.upper) {
        const float a = 1.0f / static_cast<float>(w.y1 - w.y0);
        w.upperEdges = {c[0].x, c[0].x, (x1 - c[0].x) * a, (x3 - c[0].x) * a, c[0].q, (q1 - c[0].q) * a};
    }
    w.lower = w.y1 < height && w.y2 != w.y1;
    if (w.lower) {
        const float a = 1.0f / static_cast<float>(w.y2 - w.y1);
        w.lowerEdges = {x1, x3, (c[2].x - x1) * a, (c[2].x - x3) * a, q1, (c[2].q - q1) * a};
    }
    return true;
}

template <bool kTextured, bool kMask0, bool kOwners>
void Walk(const TSpanTarget& t, const TTriangleWalk& w) {
    if (w.upper) {
        DrawRows<kTextured, kMask0, kOwners>(t, w.y0, w.y1, w.upperEdges, w.step);
    }
    if (w.lower) {
        DrawRows<kTextured, kMask0, kOwners>(t, w.y1, w.y2, w.lowerEdges, w.step);
    }
}

template <bool kOwners>
void WalkWithOwners(const TSpanTarget& t, const TTriangleWalk& w, bool textured, bool mask0) {
    if (!textured) {
        Walk<false, false, kOwners>(t, w);
    } else if (mask0) {
        Walk<true, true, kOwners>(t, w);
    } else {
        Walk<true, false, kOwners>(t, w);
    }
}

// Counter-clockwise on screen (row 0 at the bottom), or flat.
bool FacesAway(const TSceneVertex& a, const TSceneVertex& b, const TSceneVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) >= 0;
}

// Texture coordinates may be anything an element set; beyond the range of
// single precision they are held at its limit (they address no texel there
// anyway).
float SaturatedFloat(double value) {
    constexpr double kLimit = std::numeric_limits<float>::max();
    return static_cast<float>(value > kLimit ? kLimit : (value < -kLimit ? -kLimit : value));
}

TCorner CornerOf(const TSceneVertex& v, const TTexels& texels) {
    TCorner c;
    c.x = static_cast<float>(v.x);
    c.y = static_cast<float>(v.y);
    c.q.zinv = static_cast<float>(1.0 / v.pt.z);
    c.q.tx = c.q.zinv * (texels.width - 1) * SaturatedFloat(v.u);
    c.q.ty = c.q.zinv * (texels.height - 1) * SaturatedFloat(v.v);
    return c;
}

}  // namespace

void TRasterizer::RenderSubDivTriangle(const TSceneTriangle& tri, std::uint16_t acolor, TObject* aobj) {
    if (!MatchesImage()) {
        return;
    }
    const TSceneVertex* const* v = tri.vert;
    if (v[0] == nullptr || v[1] == nullptr || v[2] == nullptr || !IsDrawable(*v[0]) || !IsDrawable(*v[1]) ||
        !IsDrawable(*v[2])) {
        return;
    }
    const bool textured = tri.tex != nullptr;
    // Textured faces with holes (mask0) and plain faces that are not culled
    // are seen from both sides.
    const bool oneSided = textured ? !tri.mask0 : tri.culled;
    if (oneSided && FacesAway(*v[0], *v[1], *v[2])) {
        return;
    }
    TSpanTarget target;
    target.bottomRow = BottomRow();
    target.stride = stride;
    target.depth = ZBuffer.data();
    target.owners = RecordsOwners() ? inversebuffer.data() : nullptr;
    target.width = width;
    target.height = height;
    target.color = acolor;
    target.owner = aobj;
    target.texels = TexelsOf(tri.tex);
    TCorner corners[3] = {CornerOf(*v[0], target.texels), CornerOf(*v[1], target.texels),
                          CornerOf(*v[2], target.texels)};
    TTriangleWalk walk;
    if (!PrepareWalk(corners, height, walk)) {
        return;
    }
    if (target.owners != nullptr) {
        WalkWithOwners<true>(target, walk, textured, tri.mask0);
    } else {
        WalkWithOwners<false>(target, walk, textured, tri.mask0);
    }
}
