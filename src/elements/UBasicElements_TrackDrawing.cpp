/*
 * Draws a placed track piece into a TIntermediate. TRefExt::ToIntermediate finds the piece
 * definition, and DrawPiece builds each Path route as a TNewPath. Depending on the vm bit mask,
 * each route is drawn as filled bedding, outlined bands, sleepers or a centre line, followed by
 * connector marks and the catalogue piece's scenery. Bands are built from points sampled every
 * degree of turn and offset sideways in the horizontal x-z plane. CurveRadius checks three
 * neighbouring samples, so band segments bending tighter than the "minrad" attribute are drawn in
 * the signal colour.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "UBasicElements.h"
#include "UIntermediate.h"
#include "UPath.h"

namespace {

// Fallback track width and bedding width, used when neither the catalogue module nor a route sets
// "tracksize" or "bedding".
constexpr double kDefaultTrackSize = 17;
constexpr double kDefaultBedding = 40;
constexpr double kOneDegree = M_PI / 180;
// Sentinel radius for collinear points, i.e. straight track.
constexpr double kStraight = 1e31;
// Up is +y, so plans lie in the x-z plane.
const TVector3d kUp{0, 1, 0};

// A missing element, empty text or unparsable text all give the fallback.
double NumberOr(const TElement* e, const char* attribute, double fallback) {
    if (e == nullptr) return fallback;
    const std::string text = e->GetAttributeValue(attribute);
    return text.empty() ? fallback : StrToFloatDefault(text, fallback);
}

TVector3d VectorOr(const TElement* e, const char* attribute, const TVector3d& fallback) {
    // Unlike NumberOr, this needs a non-null e.
    return e->HasAttribute(attribute) ? StrToVector3d(e->GetAttributeValue(attribute)) : fallback;
}

std::vector<TVector3d> QualityPoints(const TNewPath* path, double angleStep) {
    // The vector is sized by the estimated count, then trimmed to the number of points
    // GetQualityPoints actually wrote.
    std::vector<TVector3d> points(static_cast<std::size_t>(path->GetNofQualityPoints(angleStep)));
    points.resize(static_cast<std::size_t>(path->GetQualityPoints(points, angleStep)));
    return points;
}

// Side vectors of a band: the mean of the neighbouring segment normals inside,
// the segment normal at the ends.
std::vector<TVector3d> SideVectors(const std::vector<TVector3d>& q) {
    // Needs at least two points; DrawPathBand returns earlier when there are fewer.
    const std::size_t n = q.size();
    std::vector<TVector3d> side(n);
    // Two points form a single segment, so both ends share its normal.
    if (n == 2) {
        side[0] = side[1] = Vec3Normalize(Vec3Cross(Vec3Sub(q[1], q[0]), kUp));
        return side;
    }
    side[0] = Vec3Cross(Vec3Normalize(Vec3Sub(q[1], q[0])), kUp);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Averaging the unit normals splits the bend evenly. Example: segments along +x and then
        // +z give a side vector at 45° to both normals.
        side[i] = Vec3Normalize(Vec3Add(Vec3Normalize(Vec3Cross(Vec3Sub(q[i], q[i - 1]), kUp)),
                                        Vec3Normalize(Vec3Cross(Vec3Sub(q[i + 1], q[i]), kUp))));
    }
    side[n - 1] = Vec3Normalize(Vec3Cross(Vec3Sub(q[n - 1], q[n - 2]), kUp));
    return side;
}

// An "AP" child opens a route when its from and to name the route's connectors, in either order. A
// null setting opens none.
bool SettingOpensRoute(const TElement* setting, const std::string& a, const std::string& b) {
    if (setting == nullptr) return false;
    for (int i = 0; i < setting->GetNofSubElements(); ++i) {
        const TElement* ap = setting->GetSubElement(i);
        if (ap->className != "AP") continue;
        const std::string from = ap->GetAttributeValue("from");
        const std::string to = ap->GetAttributeValue("to");
        if ((from == a && to == b) || (from == b && to == a)) return true;
    }
    return false;
}

std::vector<const TElement*> Routes(const TElement* piece) {
    std::vector<const TElement*> routes;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        if (piece->GetSubElement(i)->className == "Path") routes.push_back(piece->GetSubElement(i));
    }
    return routes;
}

}  // namespace

// The centre of the circle through the three points is where the
// perpendicular bisectors of the chords AB and BC meet. (Perpendiculars raised
// at the outer points A and C instead would meet about twice as far away and
// let curves of half the limit pass unflagged.)
double CurveRadius(const TVector3d& a, const TVector3d& b, const TVector3d& c) {
    // Only x and z count, so height differences do not change the radius.
    const TVector2d a2{a.x, a.z};
    const TVector2d b2{b.x, b.z};
    const TVector2d c2{c.x, c.z};
    const TVector2d midAB = Vec2Scale(Vec2Add(a2, b2), 0.5);
    const TVector2d midBC = Vec2Scale(Vec2Add(b2, c2), 0.5);
    const TVector2d onBisectorBC = Vec2Add(midBC, Vec2Perp(Vec2Sub(c2, b2)));
    const TVector2d onBisectorAB = Vec2Add(midAB, Vec2Perp(Vec2Sub(b2, a2)));
    TVector2d centre;
    // Parallel bisectors mean the points are collinear, which is reported as kStraight. Example: A
    // (1,0,0), B (0,0,1), C (-1,0,0) give midAB (0.5,0.5) and midBC (-0.5,0.5); the bisectors meet
    // at the origin, so the radius is 1.
    if (!LineIntersection2d(midBC, onBisectorBC, midAB, onBisectorAB, centre)) return kStraight;
    const double radius = Vec2Dist(a2, centre);
    return std::isfinite(radius) ? radius : kStraight;
}

void DrawPathBand(const TNewPath* path, TIntermediate* tl, bool lines, double minRadius, int colour, bool fill,
                  double width, double angleStep) {
    if (path == nullptr || tl == nullptr) return;
    const std::vector<TVector3d> q = QualityPoints(path, angleStep);
    const std::size_t n = q.size();
    if (n < 2) return;
    // Each edge lies half the width to one side of the centre line; width 0 puts both edges on the
    // centre line.
    const double w = width / 2;
    const std::vector<TVector3d> side = SideVectors(q);
    std::vector<TVertex*> left(n);
    std::vector<TVertex*> right(n);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = tl->AddVertex(Vec3Sub(q[i], Vec3Scale(side[i], w)));
        right[i] = tl->AddVertex(Vec3Add(q[i], Vec3Scale(side[i], w)));
    }
    if (fill && w > 0) FillBetweenRows(tl, left, right, false, colour);
    if (!lines) return;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        int c = colour;
        // A segment takes the signal colour when the circle through its start, its end and the
        // next sample has a radius of at most minRadius. The last segment has no third point and
        // keeps its colour, and minRadius 0 turns the check off.
        if (minRadius > 0 && i + 2 < n && CurveRadius(q[i], q[i + 1], q[i + 2]) <= minRadius) c = kSignalColour;
        // With zero width the left and right edges coincide, so a single line is drawn for the
        // centre.
        if (w > 0) tl->AddLine(left[i], left[i + 1], c);
        tl->AddLine(right[i], right[i + 1], c);
    }
}

void DrawSleepers(const TNewPath* path, TIntermediate* tl, int colour, double spacing, double width, double length) {
    // Zero or negative spacing is rejected up front, because d would never pass the path's end.
    if (path == nullptr || tl == nullptr || !(spacing > 0)) return;
    const double total = path->GetLength();
    // A damaged piece could ask for billions of sleepers; no real route needs
    // more than this many.
    constexpr int kMaxSleepers = 100000;
    int count = 0;
    // The first sleeper sits one sleeper width in from the start. Example: with DrawPiece's values
    // for track size 17, spacing is 8.5 and width about 2.83, so sleepers lie at 2.83, 11.33,
    // 19.83 and onwards while below the length.
    for (double d = width; d < total && count < kMaxSleepers; d += spacing, ++count) {
        TVector3d pos, dir, up;
        if (!path->GetPosDirUp(d, pos, dir, up)) break;
        // across is perpendicular to both dir and up. Each sleeper is a rectangle, width long
        // along the path and length long across it, shifted by the up vector and drawn as two
        // triangles that share c1 and c3.
        const TVector3d across = Vec3Cross(dir, up);
        auto corner = [&](double along, double sideways) {
            return tl->AddVertex(Vec3Add(Vec3Add(Vec3Add(pos, up), Vec3Scale(dir, along * width / 2)),
                                         Vec3Scale(across, sideways * length / 2)));
        };
        TVertex* c1 = corner(-1, +1);
        TVertex* c2 = corner(-1, -1);
        TVertex* c3 = corner(+1, -1);
        TVertex* c4 = corner(+1, +1);
        tl->AddTriangle(c1, c2, c3, colour, false, nullptr, false);
        tl->AddTriangle(c1, c3, c4, colour, false, nullptr, false);
    }
}

void TRefExt::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    // A reference without a definition draws nothing, but the layer is still set.
    const TElement* piece = GetRailDefinition(this);
    if (piece != nullptr) {
        DrawPiece(mat, tl, piece);
    }
    tl->SetLayer(layer);
}

void TRefExt::DrawPiece(const TMatrix4x4& mat, TIntermediate* tl, const TElement* piece) {
    // Default widths come from the parent of the catalogue piece. minrad is read from this
    // reference, and 0 turns the curve check off.
    const TElement* moduleRoot = ref != nullptr ? ref->parent : nullptr;
    const double h = NumberOr(moduleRoot, "tracksize", kDefaultTrackSize);
    const double g = NumberOr(moduleRoot, "bedding", kDefaultBedding);
    const double r = NumberOr(this, "minrad", 0);
    // m is used for connectors and scenery. BuildConnectorPath receives mat because it applies
    // trans itself, so passing m would apply trans twice.
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    TElement* setting = nullptr;
    // The setting named by this reference is looked up among the piece's children; an empty or
    // unknown name leaves none.
    if (!piece->FindElement(GetAttributeValue("setting"), setting)) setting = nullptr;
    const std::vector<const TElement*> routes = Routes(piece);
    const int routeColour = static_cast<int>(color);

    // Bedding fill for every route is emitted before any line, so all lines follow the fills in
    // the output.
    if (vm & vmBeddingFill) {
        for (const TElement* route : routes) {
            std::unique_ptr<TNewPath> path(
                BuildConnectorPath(mat, this, route->GetAttributeValue("a"), true, route->GetAttributeValue("b")));
            DrawPathBand(path.get(), tl, false, r, static_cast<int>(bc), true, NumberOr(route, "bedding", g),
                         kOneDegree);
        }
    }
    if (vm & (vmCentreLine | vmRails | vmBeddingOutline | vmSleepers)) {
        for (const TElement* route : routes) {
            const std::string a = route->GetAttributeValue("a");
            const std::string b = route->GetAttributeValue("b");
            // A route opened by the current setting gets the signal colour; other routes get the
            // reference's colour.
            const int colour = SettingOpensRoute(setting, a, b) ? kSignalColour : routeColour;
            std::unique_ptr<TNewPath> path(BuildConnectorPath(mat, this, a, true, b));
            const double hr = NumberOr(route, "tracksize", h);
            const double gr = NumberOr(route, "bedding", g);
            // Sleeper spacing is half the track size and sleeper width is a sixth of it; sleeper
            // length is the mean of track and bedding width, e.g. (17 + 40) / 2 = 28.5 with the
            // defaults.
            if (vm & vmSleepers) DrawSleepers(path.get(), tl, static_cast<int>(sc), hr / 2, hr / 6, (hr + gr) / 2);
            if (vm & vmBeddingOutline) DrawPathBand(path.get(), tl, true, r, colour, false, gr, kOneDegree);
            if (vm & vmRails) DrawPathBand(path.get(), tl, true, r, colour, false, hr, kOneDegree);
            if (vm & vmCentreLine) DrawPathBand(path.get(), tl, true, r, colour, false, 0, kOneDegree);
        }
    }
    if (vm & (vmConnectorCross | vmJoinTick)) {
        DrawConnectors(m, tl, piece, h, g);
    }
    // A modified reference draws only its own copy. The catalogue piece's non-Path children, its
    // scenery and markings, are added only for unmodified references.
    if (GetAttributeValue("modified") != "true" && ref != nullptr) {
        // Scenery and markings that come with the catalogue piece.
        for (int i = 0; i < ref->GetNofSubElements(); ++i) {
            TElement* part = ref->GetSubElement(i);
            if (part->className != "Path") part->ToIntermediate(m, tl);
        }
    }
}

void TRefExt::DrawConnectors(const TMatrix4x4& m, TIntermediate* tl, const TElement* piece, double h, double g) {
    const int colour = static_cast<int>(color);
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className != "Connector") continue;
        const double hc = NumberOr(connector, "tracksize", h);
        const double gc = NumberOr(connector, "bedding", g);
        // Marks span the bedding when bedding is shown and the track otherwise. Example: track
        // size 17 gives w 8.5, a cross 17 long and a tick 2.125 long.
        const double w = ((vm & (vmBeddingOutline | vmBeddingFill)) ? gc : hc) / 2;
        const TVector3d p = TransformPoint(m, VectorOr(connector, "pos", {0, 0, 0}));
        const TVector3d d = VectorOr(connector, "dir", {1, 0, 0});
        const TVector3d u = VectorOr(connector, "up", {0, 1, 0});
        // dir and up default to +x and +y, so their cross product, turned by m, points across the
        // track at the connector.
        const TVector3d s = TransformDirection(m, Vec3Cross(d, u));
        if (vm & vmConnectorCross) {
            tl->AddLine(tl->GetVertex(Vec3Add(p, Vec3Scale(s, w))), tl->GetVertex(Vec3Sub(p, Vec3Scale(s, w))), colour);
        }
        TElement* join = nullptr;
        // The tick appears only when this reference has a child named like the connector whose
        // "to" is set. It points back against dir.
        if ((vm & vmJoinTick) && FindElement(connector->name, join) && !join->GetAttributeValue("to").empty()) {
            const TVector3d dWorld = TransformDirection(m, d);
            tl->AddLine(tl->GetVertex(p), tl->GetVertex(Vec3Sub(p, Vec3Scale(dWorld, w / 4))), colour);
        }
    }
}
