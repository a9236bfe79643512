#pragma once

#include <functional>
#include <vector>

#include "UObject.h"
#include "UVectors.h"

class TCanvas;

// The handles of the element being edited: small squares on the plan that
// the user drags. Positions are plan coordinates; the plan window maps them
// to pixels of its view.
class TMovablePoints : public TObject {
  public:
    // Pixel position of a plan point in the view (x right, y down).
    using TToScreen = std::function<TVector2d(const TVector3d&)>;

    TMovablePoints() = default;

    void Clear();
    // Adds a handle at P with an optional owner; returns its index.
    int AddPoint(const TVector3d& P, TObject* O = nullptr);
    // Removes handle i; the following handles move down one place.
    void DeletePoint(int i);
    void MovePoint(int index, const TVector3d& pos);
    // The first handle within Size pixels of (x, y) in both directions, -1
    // for none; mpdx and mpdy get the offset from the pointer to the handle,
    // so that a drag keeps the grab offset.
    int IsHit(int x, int y, const TToScreen& toScreen, int& mpdx, int& mpdy) const;
    // Draws every handle (or only the one at index when index >= 0) as a
    // black square, joined by blue lines when drawPoly is set.
    void Draw(TCanvas& canvas, const TToScreen& toScreen, int index = -1) const;

    int nofPoints = 0;
    std::vector<TVector3d> PointList;
    std::vector<TObject*> OwnerList;
    int LastSelected = -1;
    TVector2d LastDelta{0, 0};
    int Size = 5;
    bool drawPoly = false;

    static constexpr int kPolyColor = 0x0000FF;

  private:
    void Grow();
};
