#pragma once

#include <memory>
#include <vector>

#include "UIntermediate.h"

class T3dObj;

// Level of detail. A large plan seen whole puts tens of thousands of
// sleepers, rail segments and bedding pieces below a pixel each; drawing each
// of them as a shape costs as much as drawing it large and shows only a dot.
// A detail level is a copy of an object's geometry for views in which a
// millimetre of the plan is smaller than a given size on screen: primitives
// at least that size stay as they are, smaller ones become a point at their
// centre in their colour, and a point that falls on the point before it (same
// colour, within half the size) is left out. Points are kept in the place of
// their primitive, so the order of drawing, and with it what covers what,
// stays that of the object.
//
// A point is a triangle whose three corners are one vertex, or a line whose
// two ends are one vertex. Sizes are the largest extent of a primitive along
// the three axes, in millimetres.
struct TDetailLevel {
    // Primitives smaller than this became points.
    double size = 0;
    // Owned by the level; reserved before filling, so the triangles' and
    // lines' pointers into it stay valid.
    std::vector<TSceneVertex> vertices;
    std::vector<TSceneTriangle> triangles;
    std::vector<TLine> lines;

    static bool IsPoint(const TSceneTriangle& t) { return t.vert[0] == t.vert[1] && t.vert[1] == t.vert[2]; }
    static bool IsPoint(const TLine& l) { return l.a == l.b; }
};

// Builds the level of obj for primitives smaller than size.
void BuildDetailLevel(const T3dObj& obj, double size, TDetailLevel& level);

// The detail levels of one object, made when a view first needs them and
// dropped when the object's geometry changes. Levels go by powers of two
// (..., 0.5 mm, 1 mm, 2 mm, ...), so that zooming in steps reuses them and
// an object holds only the few levels its views use.
class TDetailLevels {
  public:
    // The level for a view of pixelsPerMm pixels per millimetre: primitives
    // below about a pixel become points. None when no primitive of obj is
    // that small, or for a scale that is no positive number: draw obj itself.
    TDetailLevel* For(const T3dObj& obj, double pixelsPerMm);
    void Reset();

  private:
    static constexpr int kFinestExponent = -10;
    static constexpr int kCoarsestExponent = 30;

    // The smallest primitive of the object, below 0 while not known.
    double smallest = -1;
    std::vector<std::unique_ptr<TDetailLevel>> levels;  // by exponent - kFinestExponent
};
