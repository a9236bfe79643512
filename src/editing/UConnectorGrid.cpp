#include "UConnectorGrid.h"

#include <cmath>

namespace {

// Distance on the ground plane in screen pixels. Grid and scan share it so
// that both decide exactly alike at the edge of the snap circle.
double PixelDistance(const TVector3d& a, const TVector3d& b, double zoom) {
    const double dx = a.x - b.x;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz) * zoom;
}

// Keeps the candidate that is nearer, or equally near and earlier in the list.
void ConsiderCandidate(int index, double distance, int& best, double& bestDistance) {
    if (best < 0 || distance < bestDistance || (distance == bestDistance && index < best)) {
        best = index;
        bestDistance = distance;
    }
}

}  // namespace

void TConnectorGrid::Build(const std::vector<TPosDir>& points, double aCellSize) {
    Clear();
    cellSize = aCellSize > 0 && std::isfinite(aCellSize) ? aCellSize : 1.0;
    positions.reserve(points.size());
    for (const TPosDir& p : points) {
        const int index = static_cast<int>(positions.size());
        positions.push_back(p.pos);
        cells[CellKey(CellOf(p.pos.x), CellOf(p.pos.z))].push_back(index);
    }
}

void TConnectorGrid::Clear() {
    positions.clear();
    cells.clear();
}

int TConnectorGrid::FindNearest(const TVector3d& at, double zoom, double radius) const {
    if (positions.empty() || zoom <= 0 || radius <= 0) {
        return -1;
    }
    // A hair wider than the circle, so rounding never drops a cell that
    // holds a qualifying point.
    const double reach = radius / zoom * (1 + 1e-9);
    const std::int64_t x0 = CellOf(at.x - reach);
    const std::int64_t x1 = CellOf(at.x + reach);
    const std::int64_t z0 = CellOf(at.z - reach);
    const std::int64_t z1 = CellOf(at.z + reach);
    // A circle much larger than the cells (a far zoomed-out view) would visit
    // more cells than there are points; then the plain scan is cheaper.
    const double cellCount = static_cast<double>(x1 - x0 + 1) * static_cast<double>(z1 - z0 + 1);
    if (cellCount > static_cast<double>(positions.size())) {
        return ScanAll(at, zoom, radius);
    }
    int best = -1;
    double bestDistance = 0;
    for (std::int64_t ix = x0; ix <= x1; ++ix) {
        for (std::int64_t iz = z0; iz <= z1; ++iz) {
            const auto cell = cells.find(CellKey(ix, iz));
            if (cell == cells.end()) {
                continue;
            }
            for (const int index : cell->second) {
                const double distance = PixelDistance(positions[static_cast<std::size_t>(index)], at, zoom);
                if (distance < radius) {
                    ConsiderCandidate(index, distance, best, bestDistance);
                }
            }
        }
    }
    return best;
}

int TConnectorGrid::ScanNearest(const std::vector<TPosDir>& points, const TVector3d& at, double zoom,
                                double radius) {
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = PixelDistance(points[i].pos, at, zoom);
        if (distance < radius) {
            ConsiderCandidate(static_cast<int>(i), distance, best, bestDistance);
        }
    }
    return best;
}

int TConnectorGrid::ScanAll(const TVector3d& at, double zoom, double radius) const {
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const double distance = PixelDistance(positions[i], at, zoom);
        if (distance < radius) {
            ConsiderCandidate(static_cast<int>(i), distance, best, bestDistance);
        }
    }
    return best;
}

std::uint64_t TConnectorGrid::CellKey(std::int64_t ix, std::int64_t iz) {
    return (static_cast<std::uint64_t>(ix) << 32U) ^ (static_cast<std::uint64_t>(iz) & 0xffffffffULL);
}

std::int64_t TConnectorGrid::CellOf(double coordinate) const {
    const double cell = std::floor(coordinate / cellSize);
    // Coordinates far outside any layout (damaged files) share the outermost
    // cells instead of overflowing the key.
    constexpr double kLimit = 1e9;
    return static_cast<std::int64_t>(cell < -kLimit ? -kLimit : (cell > kLimit ? kLimit : cell));
}
