#pragma once

#include <string>
#include <vector>

#include "UElements.h"

class TPoint;

// Base of every element that has a place in space and produces geometry: it
// turns "pos", "dir", "up", "layer" and "color" into fields and a placement
// matrix. dir and up are used exactly as stored (not normalised), so a file
// always shows what the element does.
class TBasicElement : public TElement {
public:
    TBasicElement();

    void EndUpdate() override;
    void SetAttribute(const std::string& aName, std::string value) override;
    void ApplyTransform(const TMatrix4x4& aTrans) override;
    virtual bool CanScale() const;
    virtual void Scale(const TVector3d& origin, double factor);

    // The colour the element draws in: its own "color" or its nearest
    // ancestor's, 0 when none or invalid.
    std::uint32_t DrawColor() const;

    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
    TMatrix4x4 trans;
    std::uint32_t color = 0;
    int layer = 0;
};

inline constexpr int kMaxLayer = 1023;

// A straight piece of centre line from the origin to (len, 0, 0).
class TLSeg : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    double len = 0;
};

// A circular arc of radius rad about (0, 0, rad), starting at the origin along
// +x and turning towards +z through arc degrees (a negative radius mirrors it).
class TCSeg : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;

    // The end point and the direction of travel there, in local coordinates.
    TVector3d LocalEndPoint() const;
    TVector3d LocalEndDirection() const;

    double rad = 0;
    double arc = 0;  // degrees
};

// A Bézier curve through the positions of its point sub-elements.
class TBezSeg : public TBasicElement {
public:
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;

    // The control points in order (the point sub-elements).
    std::vector<TPoint*> ControlPoints() const;
};

// de Casteljau's construction over all points; t in 0..1. Fewer than two
// points have no curve: the single point (or the origin) is returned.
TVector3d BezierPoint(const std::vector<TVector3d>& points, double t);

// The ends of a straight, arc or Bézier segment in its parent's coordinates:
// start point, direction pointing out of the segment at its start, direction
// of travel at its end and end point. False for any other element.
bool GetSegmentEnds(const TElement* segment, TVector3d& startPos, TVector3d& startOut, TVector3d& endDir,
                    TVector3d& endPos);

// Registers "LSeg", "CSeg" and "BezSeg" with the element factory.
void RegisterSegmentElements();
