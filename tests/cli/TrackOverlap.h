#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "UModelEditor.h"

// Finds track laid over other track: the centre lines of two pieces that are
// not joined to each other come closer in plan than any two tracks of a
// layout may, while their heights differ by less than the clearance a track
// needs under another. Each route of a piece runs from its connector "a" to
// one of its other connectors; between their end points it is drawn as the
// curve that leaves and enters along the connectors' directions (a straight,
// or for a curve the parabola through the crossing of both tangents, which
// keeps within a millimetre of a 30 degree arc).

struct TCentreSample {
    TVector3d pos;
    std::size_t piece;
};

struct TOverlap {
    std::string first;
    std::string second;
    TVector3d at;
};

class TTrackOverlapFinder {
  public:
    // minDistance: nearest two unjoined centre lines may come in plan, mm;
    // clearance: height difference at which one may pass over the other.
    TTrackOverlapFinder(double aMinDistance, double aClearance)
        : minDistance(aMinDistance), clearance(aClearance) {}

    // Every pair of overlapping pieces once, with a point where they do.
    std::vector<TOverlap> Find(const TModelEditor& editor) {
        CollectRoutes(editor);
        return Overlaps();
    }

  private:
    static constexpr double kSampleStep = 5;  // mm along a route

    static std::string Name(const TPosDir& p) { return p.refcon != nullptr ? p.refcon->name : ""; }
    static std::string LinkOf(const TPosDir& p) {
        return p.con != nullptr ? p.con->GetAttributeValue("to") : "";
    }

    void CollectRoutes(const TModelEditor& editor) {
        std::map<const TElement*, std::vector<TPosDir>> byPiece;
        for (const TPosDir& p : editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false)) {
            byPiece[p.element].push_back(p);
        }
        for (const auto& [element, connectors] : byPiece) {
            const std::size_t index = names.size();
            names.push_back(element->name);
            for (const TPosDir& c : connectors) {
                if (!LinkOf(c).empty())
                    joined.insert({element->name, LinkOf(c)});
            }
            const TPosDir* a = nullptr;
            for (const TPosDir& c : connectors) a = Name(c) == "a" ? &c : a;
            if (a == nullptr)
                continue;
            for (const TPosDir& c : connectors) {
                if (&c != a)
                    SampleRoute(*a, c, index);
            }
        }
    }

    // Points along the route from p to q, both connectors pointing out of
    // the piece.
    void SampleRoute(const TPosDir& p, const TPosDir& q, std::size_t piece) {
        const TVector3d in = Vec3Neg(p.dir);
        const TVector3d back = Vec3Neg(q.dir);
        // Where the tangents cross in plan; halfway for a straight.
        TVector3d control = Vec3Scale(Vec3Add(p.pos, q.pos), 0.5);
        const double det = in.x * (-back.z) - in.z * (-back.x);
        if (std::abs(det) > 1e-9) {
            const double dx = q.pos.x - p.pos.x;
            const double dz = q.pos.z - p.pos.z;
            const double s = (dx * (-back.z) - dz * (-back.x)) / det;
            control = {p.pos.x + s * in.x, 0.5 * (p.pos.y + q.pos.y), p.pos.z + s * in.z};
        }
        const double length = Vec3Dist(p.pos, control) + Vec3Dist(control, q.pos);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kSampleStep)));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const TVector3d pos =
                Vec3Add(Vec3Add(Vec3Scale(p.pos, (1 - t) * (1 - t)), Vec3Scale(control, 2 * t * (1 - t))),
                        Vec3Scale(q.pos, t * t));
            samples.push_back({pos, piece});
        }
    }

    std::int64_t Cell(double v) const { return static_cast<std::int64_t>(std::floor(v / minDistance)); }
    static std::int64_t Key(std::int64_t x, std::int64_t z) { return x * 1000003 + z; }

    std::vector<TOverlap> Overlaps() const {
        std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            grid[Key(Cell(samples[i].pos.x), Cell(samples[i].pos.z))].push_back(i);
        }
        std::set<std::pair<std::size_t, std::size_t>> reported;
        std::vector<TOverlap> overlaps;
        for (const TCentreSample& s : samples) {
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto cell = grid.find(Key(Cell(s.pos.x) + dx, Cell(s.pos.z) + dz));
                    if (cell == grid.end())
                        continue;
                    for (std::size_t k : cell->second) {
                        const TCentreSample& o = samples[k];
                        if (o.piece <= s.piece || !Overlapping(s, o))
                            continue;
                        if (reported.insert({s.piece, o.piece}).second)
                            overlaps.push_back({names[s.piece], names[o.piece], s.pos});
                    }
                }
            }
        }
        return overlaps;
    }

    bool Overlapping(const TCentreSample& s, const TCentreSample& o) const {
        const double planDistance = std::hypot(s.pos.x - o.pos.x, s.pos.z - o.pos.z);
        if (planDistance >= minDistance || std::abs(s.pos.y - o.pos.y) >= clearance)
            return false;
        // Joined pieces meet at their joint by design.
        return joined.count({names[s.piece], names[o.piece]}) == 0;
    }

    double minDistance;
    double clearance;
    std::vector<std::string> names;
    std::set<std::pair<std::string, std::string>> joined;
    std::vector<TCentreSample> samples;
};
