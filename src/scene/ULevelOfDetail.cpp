/*
 * Builds and caches reduced copies of an object's geometry for zoomed-out views. BuildDetailLevel
 * walks the object's triangles, then its lines, and puts them into the level in that order. A
 * primitive at least the level's size is copied onto shared vertex copies; a smaller one becomes
 * one point vertex at its centre. TLevelBuilder keeps the vertex bookkeeping: Copy maps each
 * source vertex to one copy, and Point drops a point that lands close to the previous one of the
 * same colour. TDetailLevels::For picks a power-of-two size from the view scale, measures the
 * object's smallest primitive once, and builds each level the first time it is asked for.
 */
#include "ULevelOfDetail.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "UDefaultI3d.h"

namespace {

// The largest of the x, y and z spans of the first n corners; corners[0] is read unconditionally,
// so n must be at least 1. For example, (0,0,0), (3,1,0) and (1,5,2) span 3, 5 and 2, giving 5.
double Extent(const TSceneVertex* const* corners, int n) {
    double lo[3] = {corners[0]->p.x, corners[0]->p.y, corners[0]->p.z};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < n; ++i) {
        const double c[3] = {corners[i]->p.x, corners[i]->p.y, corners[i]->p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

double SizeOf(const TSceneTriangle& t) {
    return Extent(t.vert, 3);
}

double SizeOf(const TLine& l) {
    const TSceneVertex* ends[2] = {l.a, l.b};
    return Extent(ends, 2);
}

// The mean of the n positions; the callers pass 3 for a triangle and 2 for a line.
TVector3d Centre(const TSceneVertex* const* corners, int n) {
    TVector3d sum{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        sum = Vec3Add(sum, corners[i]->p);
    }
    return Vec3Scale(sum, 1.0 / n);
}

// Fills a level: copies of the kept primitives' vertices (each once) and
// the points, in the order of the object's primitives.
class TLevelBuilder {
  public:
    // Copy and Point hand out pointers into vertices, so it must never reallocate. A kept triangle
    // adds at most 3 vertices, a point adds 1 and a kept line at most 2, so 3·triangles + 2·lines
    // bounds the count.
    TLevelBuilder(TDetailLevel& aLevel, std::size_t maxVertices) : level(aLevel) {
        level.vertices.clear();
        level.vertices.reserve(maxVertices);
    }

    TSceneVertex* Copy(const TSceneVertex* v) {
        // Inserts only the first time v is seen, so a vertex shared by several kept primitives is
        // copied once and they all point to that one copy.
        const auto [it, added] = copies.try_emplace(v, nullptr);
        if (added) {
            level.vertices.push_back(*v);
            it->second = &level.vertices.back();
        }
        return it->second;
    }

    // A new point vertex, or none when it falls on the previous point of
    // the same colour.
    TSceneVertex* Point(const TVector3d& p, int color, bool& havePrevious, TVector3d& previous,
                        int& previousColor) {
        // With size 1 mm, a same-coloured point within 0.5 mm of the previous one on every axis is
        // dropped.
        const double near = level.size / 2;
        if (havePrevious && color == previousColor && std::fabs(p.x - previous.x) < near &&
            std::fabs(p.y - previous.y) < near && std::fabs(p.z - previous.z) < near) {
            return nullptr;
        }
        havePrevious = true;
        previous = p;
        previousColor = color;
        level.vertices.emplace_back(p);
        return &level.vertices.back();
    }

  private:
    TDetailLevel& level;
    std::unordered_map<const TSceneVertex*, TSceneVertex*> copies;
};

}  // namespace

void BuildDetailLevel(const T3dObj& obj, double size, TDetailLevel& level) {
    level.size = size;
    level.triangles.clear();
    level.lines.clear();
    const auto& triangles = obj.GetTriangles();
    const auto& lines = obj.GetLines();
    TLevelBuilder builder(level, 3 * triangles.size() + 2 * lines.size());
    bool havePoint = false;
    TVector3d lastPoint;
    int lastColor = 0;
    for (const TSceneTriangle& t : triangles) {
        if (SizeOf(t) >= size) {
            TSceneTriangle copy = t;
            for (auto& corner : copy.vert) {
                corner = builder.Copy(corner);
            }
            level.triangles.push_back(copy);
            continue;
        }
        TSceneVertex* p = builder.Point(Centre(t.vert, 3), t.color, havePoint, lastPoint, lastColor);
        if (p != nullptr) {
            // All three corners become the one point vertex, which IsPoint recognises; the texture
            // is dropped because a point has no area to map it onto.
            TSceneTriangle point = t;
            point.vert[0] = point.vert[1] = point.vert[2] = p;
            point.tex = nullptr;
            level.triangles.push_back(point);
        }
    }
    // Keeps line points from merging with the last triangle point; the stale lastPoint and
    // lastColor are ignored while havePoint is false.
    havePoint = false;
    for (const TLine& l : lines) {
        if (SizeOf(l) >= size) {
            level.lines.push_back(TLine{builder.Copy(l.a), builder.Copy(l.b), l.color});
            continue;
        }
        const TSceneVertex* ends[2] = {l.a, l.b};
        TSceneVertex* p = builder.Point(Centre(ends, 2), l.color, havePoint, lastPoint, lastColor);
        if (p != nullptr) {
            level.lines.push_back(TLine{p, p, l.color});
        }
    }
}

void TDetailLevels::Reset() {
    smallest = -1;
    levels.clear();
}

TDetailLevel* TDetailLevels::For(const T3dObj& obj, double pixelsPerMm) {
    // The negated comparison also rejects NaN, and isfinite rejects infinity.
    if (!(pixelsPerMm > 0) || !std::isfinite(pixelsPerMm)) {
        return nullptr;
    }
    // Measured once until Reset. An object without primitives keeps HUGE_VAL, so the test below
    // always returns none for it.
    if (smallest < 0) {
        smallest = HUGE_VAL;
        for (const TSceneTriangle& t : obj.GetTriangles()) {
            smallest = std::min(smallest, SizeOf(t));
        }
        for (const TLine& l : obj.GetLines()) {
            smallest = std::min(smallest, SizeOf(l));
        }
    }
    // The largest power of two not above a pixel's width in millimetres: the
    // points stand for primitives below a pixel, never for larger ones.
    const int exponent = std::clamp(static_cast<int>(std::floor(std::log2(1.0 / pixelsPerMm))),
                                    kFinestExponent, kCoarsestExponent);
    // For example, 0.3 pixels per mm gives log2(3.33) ≈ 1.74, which floors to exponent 1 and a
    // size of 2 mm.
    const double size = std::ldexp(1.0, exponent);
    // No primitive is small enough to become a point, so the level would only copy the object.
    if (smallest >= size) {
        return nullptr;
    }
    // The finest exponent, -10, maps to index 0.
    const auto index = static_cast<std::size_t>(exponent - kFinestExponent);
    if (levels.size() <= index) {
        levels.resize(index + 1);
    }
    if (!levels[index]) {
        levels[index] = std::make_unique<TDetailLevel>();
        BuildDetailLevel(obj, size, *levels[index]);
    }
    return levels[index].get();
}
