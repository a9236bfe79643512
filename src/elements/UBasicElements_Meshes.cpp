/*
 * Builds triangle meshes in a TIntermediate from simple shapes, passing every point through the
 * caller's matrix before it becomes a vertex. FillBetweenRows stitches two equal-length vertex
 * rows into a band. RevolveProfile places a polyline profile as rows turned about an axis,
 * stitches each neighbouring pair and closes the last row onto the first. The sphere, arrow and
 * tree helpers only build a profile for RevolveProfile, while AddBoxMesh emits its triangles
 * directly.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "UBasicElements.h"
#include "UIntermediate.h"
#include "UPath.h"

// Rows of n+1 vertices give n quads of two triangles each. Rows of 3 therefore give 4 triangles,
// or 3 when the last entries are the same vertex. Sameness is pointer equality, not position.
void FillBetweenRows(TIntermediate* tl, const std::vector<TVertex*>& L, const std::vector<TVertex*>& R, bool culled,
                     int colour) {
    if (tl == nullptr || L.size() != R.size() || L.size() < 2) return;
    const std::size_t n = L.size() - 1;
    const bool sharedFirst = L[0] == R[0];
    const bool sharedLast = L[n] == R[n];
    for (std::size_t k = 0; k < n; ++k) {
        // Where both rows meet in one vertex (a pointed end) the quad is a
        // single triangle.
        if (k == n - 1 && sharedLast) {
            tl->AddTriangle(L[n], L[n - 1], R[n - 1], colour, culled, nullptr, false);
            continue;
        }
        tl->AddTriangle(L[k + 1], L[k], R[k + 1], colour, culled, nullptr, false);
        // A shared first vertex would make this quad's second triangle degenerate.
        if (k == 0 && sharedFirst) continue;
        tl->AddTriangle(R[k], R[k + 1], L[k], colour, culled, nullptr, false);
    }
}

// The box is centred on the local origin, each axis spanning half its dimension either way.
// Corners 0 to 3 lie at negative z and 4 to 7 at positive z, and each face is two culled
// triangles.
void AddBoxMesh(const TMatrix4x4& M, TIntermediate* tl, int colour, double a, double b, double c) {
    if (tl == nullptr) return;
    const double x = a / 2;
    const double y = b / 2;
    const double z = c / 2;
    const TVector3d corners[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                                  {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    TVertex* v[8];
    for (int i = 0; i < 8; ++i) v[i] = tl->AddVertex(TransformPoint(M, corners[i]));
    static constexpr int kFaces[12][3] = {{1, 0, 2}, {2, 0, 3}, {5, 1, 6}, {6, 1, 2}, {4, 5, 7}, {7, 5, 6},
                                          {0, 4, 3}, {3, 4, 7}, {2, 3, 6}, {7, 6, 3}, {1, 5, 0}, {0, 5, 4}};
    for (const auto& f : kFaces) tl->AddTriangle(v[f[0]], v[f[1]], v[f[2]], colour, true, nullptr, false);
}

namespace {

// The corners of a polyline path in order.
std::vector<TVector3d> ProfilePoints(const TNewPath& profile) {
    std::vector<TVector3d> points;
    const int n = profile.GetNofLSegPoints();
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) points.push_back(profile.GetLSegPoint(i));
    return points;
}

// With shareEnds the first and last points go through GetVertex rather than AddVertex. Where that
// yields one vertex per position, rows ending on the axis share their ends and FillBetweenRows
// drops the degenerate triangles.
std::vector<TVertex*> ProfileRow(const std::vector<TVector3d>& points, const TMatrix4x4& m, bool shareEnds,
                                 TIntermediate* tl) {
    std::vector<TVertex*> row(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TVector3d p = TransformPoint(m, points[i]);
        const bool end = i == 0 || i + 1 == points.size();
        row[i] = (shareEnds && end) ? tl->GetVertex(p) : tl->AddVertex(p);
    }
    return row;
}

// Revolving more finely than this only comes from damaged values.
constexpr int kMaxRevolveSegments = 1024;

}  // namespace

// With segments = 4 the rows sit at 0, 90, 180 and 270 degrees, four bands are stitched, and the
// last band joins the 270 degree row to the unrotated first. The turn is applied in profile
// coordinates before M, and counts above the limit are clamped.
void RevolveProfile(const TMatrix4x4& M, const TNewPath& profile, const TVector3d& axis, int colour, bool shareEnds,
                    TIntermediate* tl, int segments) {
    if (tl == nullptr || segments < 1) return;
    segments = std::min(segments, kMaxRevolveSegments);
    const std::vector<TVector3d> points = ProfilePoints(profile);
    if (points.size() < 2) return;
    const std::vector<TVertex*> first = ProfileRow(points, M, shareEnds, tl);
    std::vector<TVertex*> previous = first;
    for (int k = 1; k < segments; ++k) {
        const TMatrix4x4 turn = AxisRotationMatrix(axis, 2 * M_PI * k / segments);
        std::vector<TVertex*> next = ProfileRow(points, MatrixMultiply(M, turn), shareEnds, tl);
        FillBetweenRows(tl, previous, next, true, colour);
        previous = std::move(next);
    }
    FillBetweenRows(tl, previous, first, true, colour);
}

namespace {

TNewPath Polyline(std::initializer_list<TVector3d> points) {
    TNewPath path;
    for (const TVector3d& p : points) path.AddPoint(p);
    return path;
}

}  // namespace

// The profile is a half circle of segments + 1 points from (0, r, 0) through negative x to (0, -r,
// 0), revolved about y, so both ends lie on the axis.
void AddSphereMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double r) {
    if (segments < 1) return;
    segments = std::min(segments, kMaxRevolveSegments);
    TNewPath profile;
    for (int k = 0; k <= segments; ++k) {
        const double a = M_PI * k / segments;
        profile.AddPoint({-r * std::sin(a), r * std::cos(a), 0});
    }
    RevolveProfile(M, profile, {0, 1, 0}, colour, true, tl, segments);
}

// The profile starts with the tip on the x axis, goes out to the head radius, in to the shaft
// radius and back to x = 0, so the revolved arrow's back end stays open.
void AddArrowMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double tip, double headBase,
                  double headRadius, double shaftRadius) {
    const TNewPath profile =
        Polyline({{tip, 0, 0}, {headBase, headRadius, 0}, {headBase, shaftRadius, 0}, {0, shaftRadius, 0}});
    RevolveProfile(M, profile, {1, 0, 0}, colour, true, tl, segments);
}

// Three cone tiers of radius r/2, 3r/4 and r, each stepping in to r/4, stand over a trunk of
// radius r/4 that flares to r/2 at the ground.
void AddTreeMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double r, double h) {
    const double q = r / 4;
    const TNewPath profile = Polyline({{0, h, 0},
                                       {2 * q, 0.8 * h, 0},
                                       {q, 0.8 * h, 0},
                                       {3 * q, 0.6 * h, 0},
                                       {q, 0.6 * h, 0},
                                       {4 * q, 0.3 * h, 0},
                                       {q, 0.3 * h, 0},
                                       {q, 0.1 * h, 0},
                                       {2 * q, 0, 0},
                                       {0, 0, 0}});
    RevolveProfile(M, profile, {0, 1, 0}, colour, true, tl, segments);
}
