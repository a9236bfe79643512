#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UBasicElements.h"

class TImage;

// One triangle of a triangulation: indices of its corners in the input.
struct TIndexTriple {
    int a = 0;
    int b = 0;
    int c = 0;
};
using TIndexTripleArray = std::vector<TIndexTriple>;

// Cuts a simple polygon into triangles by clipping ears, always the ear with
// the shortest cut first. Fewer than three points: true, no triangles.
// False when no ear is left before the end (self-crossing or degenerate
// outlines); the triangles are then not to be used. Exactly repeated points
// and corners lying on the line of their neighbours are skipped first, so
// such outlines still fill.
bool Triangulate(const std::vector<TVector2d>& points, TIndexTripleArray& triangles);

// An outline: open polyline, closed outline, filled area, raised table slab
// or measuring line. The corners are the point sub-elements in local
// coordinates, in order.
class TPolygon : public TBasicElement {
  public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    // The corners in order (the point sub-elements).
    std::vector<TPoint*> Corners() const;

    bool closed = false;
    bool filled = false;
    bool table = false;
    bool meter = false;
    double height = 0;
    std::uint32_t fillcolor = 0;

  private:
    void AddFill(const TMatrix4x4& M, TIntermediate* tl, const std::vector<TVector3d>& corners);
};

// A catenary mast: socket, mast and boom, as lines and boxes or as square
// prisms, alone or as a portal of two masts. It stands at its origin along
// +y, the boom pointing along +x.
class TPole : public TBasicElement {
  public:
    TPole();

    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;

    double boom = 0;
    double height = 0;
    double socketheight = 10;
    double socketwidth = 10;
    double pw = 7;
    double bw = 3;
    TImage* htex = nullptr;  // from the process-wide texture cache
    TImage* btex = nullptr;
    TImage* stex = nullptr;
    bool isSimple = false;
    bool isDouble = false;

    static constexpr std::uint32_t kDefaultColor = 0x888888;

  private:
    void AddSimple(const TMatrix4x4& M, TIntermediate* tl);
    void AddPrisms(const TMatrix4x4& M, TIntermediate* tl);
};

// Registers "Pole" and "Polygon" with the element factory.
void RegisterPolygonElements();
