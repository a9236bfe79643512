#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "UModelEditor.h"

// A uniform grid over the ground plane (x and z) holding the indices of a
// list of connector points. The hanging piece looks for the nearest free
// connector on every pointer move; on a large plan a plain scan of all
// connectors is too slow for that, while the grid only visits the few cells
// the snap circle touches.
class TConnectorGrid {
  public:
    // Indexes points (copied) with square cells of cellSize plan units.
    void Build(const std::vector<TPosDir>& points, double cellSize);
    void Clear();
    bool IsEmpty() const { return positions.empty(); }
    double CellSize() const { return cellSize; }

    // The index of the point whose ground distance to at, times zoom, is
    // below radius and the smallest; of equally near points the one first in
    // the list. -1 when none qualifies.
    int FindNearest(const TVector3d& at, double zoom, double radius) const;

    // The same answer found by looking at every point; the grid must agree
    // with it exactly.
    static int ScanNearest(const std::vector<TPosDir>& points, const TVector3d& at, double zoom,
                           double radius);

  private:
    static std::uint64_t CellKey(std::int64_t ix, std::int64_t iz);
    std::int64_t CellOf(double coordinate) const;
    int ScanAll(const TVector3d& at, double zoom, double radius) const;

    double cellSize = 1;
    std::vector<TVector3d> positions;
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
};
