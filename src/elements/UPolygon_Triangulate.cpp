#include <algorithm>
#include <cmath>
#include <cstddef>
#include <queue>
#include <vector>

#include "UPolygon.h"

// Ear clipping. Testing every point against every candidate ear after every
// cut costs n^3 steps, far too slow for the outlines of a large room; so the
// points are bucketed in a grid once (removed points stay in it, since they
// still block ears), an ear's state is cached and only the two neighbours of
// a cut ear are tested again, and the shortest cut comes from a heap.

namespace {

double Cross(const TVector2d& a, const TVector2d& b, const TVector2d& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// The indices of the input that carry the outline: exactly repeated points
// and corners on the line through their neighbours (including spikes that
// run out and back) add no area and would leave no ear; they go, as long as
// three corners remain. Removing a corner can make a neighbour collinear, so
// the neighbours are looked at again.
std::vector<int> OutlineCorners(const std::vector<TVector2d>& points) {
    const int n = static_cast<int>(points.size());
    std::vector<int> prev(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
    std::vector<bool> alive(static_cast<std::size_t>(n), true);
    std::vector<int> pending;
    for (int k = 0; k < n; ++k) {
        prev[static_cast<std::size_t>(k)] = (k + n - 1) % n;
        next[static_cast<std::size_t>(k)] = (k + 1) % n;
        pending.push_back(n - 1 - k);
    }
    auto P = [&](int k) -> const TVector2d& { return points[static_cast<std::size_t>(k)]; };
    int count = n;
    while (!pending.empty() && count > 3) {
        const int k = pending.back();
        pending.pop_back();
        if (!alive[static_cast<std::size_t>(k)])
            continue;
        const int p = prev[static_cast<std::size_t>(k)];
        const int q = next[static_cast<std::size_t>(k)];
        const bool repeated = P(k).x == P(q).x && P(k).y == P(q).y;
        if (!repeated && Cross(P(p), P(k), P(q)) != 0)
            continue;
        alive[static_cast<std::size_t>(k)] = false;
        next[static_cast<std::size_t>(p)] = q;
        prev[static_cast<std::size_t>(q)] = p;
        --count;
        pending.push_back(p);
        pending.push_back(q);
    }
    std::vector<int> ring;
    ring.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < n; ++k) {
        if (alive[static_cast<std::size_t>(k)])
            ring.push_back(k);
    }
    return ring;
}

// All input points bucketed by position.
class TPointGrid {
  public:
    TPointGrid(const std::vector<TVector2d>& pts, const std::vector<int>& members) : points(pts) {
        minX = maxX = pts[static_cast<std::size_t>(members[0])].x;
        minY = maxY = pts[static_cast<std::size_t>(members[0])].y;
        for (int i : members) {
            const TVector2d& p = pts[static_cast<std::size_t>(i)];
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const double side = std::ceil(std::sqrt(static_cast<double>(members.size())));
        columns = std::max(1, static_cast<int>(side));
        rows = columns;
        cellW = (maxX - minX) / columns;
        cellH = (maxY - minY) / rows;
        if (!(cellW > 0) || !std::isfinite(cellW))
            cellW = 1;
        if (!(cellH > 0) || !std::isfinite(cellH))
            cellH = 1;
        cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        for (int i : members) {
            cells[Cell(Column(pts[static_cast<std::size_t>(i)].x), Row(pts[static_cast<std::size_t>(i)].y))]
                .push_back(i);
        }
    }

    // Calls visit(i) for every point whose cell meets the box; stops when
    // visit returns false.
    template <typename F>
    bool ForEachIn(double x0, double y0, double x1, double y1, F visit) const {
        const int c0 = Column(x0), c1 = Column(x1), r0 = Row(y0), r1 = Row(y1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (int i : cells[Cell(c, r)]) {
                    if (!visit(i))
                        return false;
                }
            }
        }
        return true;
    }

  private:
    int Column(double x) const { return Clamp((x - minX) / cellW, columns); }
    int Row(double y) const { return Clamp((y - minY) / cellH, rows); }
    static int Clamp(double v, int count) {
        if (!(v > 0))
            return 0;  // also NaN
        return v >= count ? count - 1 : static_cast<int>(v);
    }
    std::size_t Cell(int c, int r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c);
    }

    const std::vector<TVector2d>& points;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double cellW = 1, cellH = 1;
    int columns = 1, rows = 1;
    std::vector<std::vector<int>> cells;
};

class TEarClipper {
  public:
    TEarClipper(const std::vector<TVector2d>& pts, const std::vector<int>& ring)
        : points(pts), corners(ring), grid(pts, ring) {
        const int n = static_cast<int>(corners.size());
        prev.resize(static_cast<std::size_t>(n));
        next.resize(static_cast<std::size_t>(n));
        alive.assign(static_cast<std::size_t>(n), true);
        version.assign(static_cast<std::size_t>(n), 0);
        double area = 0;
        const TVector2d& p0 = P(0);
        for (int k = 0; k < n; ++k) {
            prev[static_cast<std::size_t>(k)] = (k + n - 1) % n;
            next[static_cast<std::size_t>(k)] = (k + 1) % n;
            area += Cross(p0, P(k), P((k + 1) % n));
        }
        orientation = area >= 0;
        for (int k = 0; k < n; ++k) Consider(k);
    }

    bool Run(TIndexTripleArray& triangles) {
        int remaining = static_cast<int>(corners.size());
        int last = 0;
        while (remaining > 3) {
            const int ear = NextEar();
            if (ear < 0)
                return false;
            const int p = prev[static_cast<std::size_t>(ear)];
            const int q = next[static_cast<std::size_t>(ear)];
            triangles.push_back({Index(p), Index(ear), Index(q)});
            alive[static_cast<std::size_t>(ear)] = false;
            next[static_cast<std::size_t>(p)] = q;
            prev[static_cast<std::size_t>(q)] = p;
            --remaining;
            Consider(p);
            Consider(q);
            last = p;
        }
        const int p = prev[static_cast<std::size_t>(last)];
        triangles.push_back({Index(p), Index(last), Index(next[static_cast<std::size_t>(last)])});
        return true;
    }

  private:
    struct TCandidate {
        double cut;  // squared distance between the ear's neighbours
        int corner;
        int stamp;
        bool operator>(const TCandidate& o) const { return cut != o.cut ? cut > o.cut : corner > o.corner; }
    };

    const TVector2d& P(int k) const {
        return points[static_cast<std::size_t>(corners[static_cast<std::size_t>(k)])];
    }
    int Index(int k) const { return corners[static_cast<std::size_t>(k)]; }

    // A corner is an ear when it turns the outline's way and no other corner
    // (cut off already or not) lies inside the triangle it cuts off or on
    // its sides. A corner at the very place of one of the triangle's own
    // corners (an outline touching itself there) does not block it.
    bool IsEar(int k) const {
        const int p = prev[static_cast<std::size_t>(k)];
        const int q = next[static_cast<std::size_t>(k)];
        const TVector2d& a = P(p);
        const TVector2d& b = P(k);
        const TVector2d& c = P(q);
        const double turn = Cross(a, b, c);
        if (turn == 0 || (turn > 0) != orientation)
            return false;
        const double s = orientation ? 1 : -1;
        const int ia = Index(p), ib = Index(k), ic = Index(q);
        const double x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
        const double y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
        auto same = [](const TVector2d& u, const TVector2d& v) { return u.x == v.x && u.y == v.y; };
        return grid.ForEachIn(x0, y0, x1, y1, [&](int i) {
            if (i == ia || i == ib || i == ic)
                return true;
            const TVector2d& t = points[static_cast<std::size_t>(i)];
            if (t.x < x0 || t.x > x1 || t.y < y0 || t.y > y1)
                return true;
            if (same(t, a) || same(t, b) || same(t, c))
                return true;
            const bool inside = Cross(a, b, t) * s >= 0 && Cross(b, c, t) * s >= 0 && Cross(c, a, t) * s >= 0;
            return !inside;
        });
    }

    void Consider(int k) {
        const int stamp = ++version[static_cast<std::size_t>(k)];
        if (!IsEar(k))
            return;
        const TVector2d d =
            Vec2Sub(P(prev[static_cast<std::size_t>(k)]), P(next[static_cast<std::size_t>(k)]));
        heap.push({d.x * d.x + d.y * d.y, k, stamp});
    }

    int NextEar() {
        while (!heap.empty()) {
            const TCandidate c = heap.top();
            heap.pop();
            if (alive[static_cast<std::size_t>(c.corner)] &&
                version[static_cast<std::size_t>(c.corner)] == c.stamp) {
                return c.corner;
            }
        }
        return -1;
    }

    const std::vector<TVector2d>& points;
    const std::vector<int>& corners;
    TPointGrid grid;
    std::vector<int> prev;
    std::vector<int> next;
    std::vector<bool> alive;
    std::vector<int> version;
    bool orientation = true;
    std::priority_queue<TCandidate, std::vector<TCandidate>, std::greater<TCandidate>> heap;
};

}  // namespace

bool Triangulate(const std::vector<TVector2d>& points, TIndexTripleArray& triangles) {
    triangles.clear();
    if (points.size() < 3)
        return true;
    for (const TVector2d& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    if (points.size() == 3) {
        triangles.push_back({0, 1, 2});
        return true;
    }
    const std::vector<int> ring = OutlineCorners(points);
    if (ring.size() < 3)
        return false;
    if (ring.size() == 3) {
        // Three corners left: a real triangle, or nothing but a line.
        if (Cross(points[static_cast<std::size_t>(ring[0])], points[static_cast<std::size_t>(ring[1])],
                  points[static_cast<std::size_t>(ring[2])]) == 0) {
            return false;
        }
        triangles.push_back({ring[0], ring[1], ring[2]});
        return true;
    }
    TEarClipper clipper(points, ring);
    const bool ok = clipper.Run(triangles);
    if (!ok)
        triangles.clear();
    return ok;
}
