/*
 * Names a piece's kind from the shape of its ends and routes, helped by words in its description.
 * PieceKindFromGeometry tests in a fixed order: buffer stops first, then plain two-end pieces,
 * then turnouts that share one common end, then four-end pieces whose routes cross. Turn signs
 * decide left, right, curved or wye turnouts, and crossings are found by sampling the routes into
 * polylines. Anything that fits none of these is "other".
 */
#include "UTrackPieceKind.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "UTrackGeometry.h"

namespace {

// A route that turns by less than this counts as straight through.
constexpr double kStraightTurnDeg = 0.5;
// Points per segment when two routes are tested for crossing.
constexpr int kSamplesPerSegment = 24;

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool TouchesEnd(const TTrackRoute& r, int end) {
    return r.first == end || (r.last && *r.last == end);
}

// The turn of a route travelled away from end.
double TurnFrom(const TTrackRoute& r, int end) {
    // When the route is travelled from its last end, its turn is reversed. Any end other than
    // first is taken as the last end.
    return r.first == end ? r.Turn() : -r.Turn();
}

// The one end all routes touch, or -1.
int CommonEnd(const TTrackPiece& piece) {
    // The lowest-index end touched by every route is returned.
    for (int e = 0; e < static_cast<int>(piece.ends.size()); ++e) {
        if (std::all_of(piece.routes.begin(), piece.routes.end(),
                        [e](const TTrackRoute& r) { return TouchesEnd(r, e); }))
            return e;
    }
    return -1;
}

std::vector<TTablePoint> Samples(const TTrackRoute& r) {
    std::vector<TTablePoint> points;
    for (const TTrackSegment& s : r.segments) {
        // A straight adds both of its points, so where segments join, the same point appears twice
        // in a row. That zero-length piece never counts as a crossing.
        if (!s.isArc) {
            points.push_back(s.from);
            points.push_back(s.to);
            continue;
        }
        // An arc gives kSamplesPerSegment + 1 points, so both of its ends are included.
        for (int i = 0; i <= kSamplesPerSegment; ++i) {
            const double a = (s.startDeg + s.sweepDeg * i / kSamplesPerSegment) * std::numbers::pi / 180;
            points.push_back({s.center.x + s.radius * std::cos(a), s.center.y + s.radius * std::sin(a)});
        }
    }
    return points;
}

double Cross(const TTablePoint& o, const TTablePoint& a, const TTablePoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Proper crossing of the open segments ab and cd.
bool SegmentsCross(const TTablePoint& a, const TTablePoint& b, const TTablePoint& c, const TTablePoint& d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // Strict signs mean that touching at an end point or overlapping on a common line is not a
    // crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool RoutesCross(const TTrackRoute& r1, const TTrackRoute& r2) {
    // Routes that share an end, such as the two legs of a turnout, are never counted as crossing.
    if (TouchesEnd(r2, r1.first) || (r1.last && TouchesEnd(r2, *r1.last)))
        return false;
    const std::vector<TTablePoint> p = Samples(r1), q = Samples(r2);
    for (std::size_t i = 1; i < p.size(); ++i)
        for (std::size_t j = 1; j < q.size(); ++j)
            if (SegmentsCross(p[i - 1], p[i], q[j - 1], q[j]))
                return true;
    return false;
}

bool AnyTwoCross(const std::vector<TTrackRoute>& routes) {
    for (std::size_t i = 0; i < routes.size(); ++i)
        for (std::size_t j = i + 1; j < routes.size(); ++j)
            if (RoutesCross(routes[i], routes[j]))
                return true;
    return false;
}

std::string TurnoutKind(const TTrackPiece& piece, int common) {
    const double a = TurnFrom(piece.routes[0], common);
    const double b = TurnFrom(piece.routes[1], common);
    // A leg counts as straight only if it turns by less than half a degree and also has no arcs.
    const bool aStraight = std::fabs(a) < kStraightTurnDeg && piece.routes[0].IsAllStraight();
    const bool bStraight = std::fabs(b) < kStraightTurnDeg && piece.routes[1].IsAllStraight();
    if (aStraight != bStraight) {
        const double turn = aStraight ? b : a;
        // With one straight leg, the other leg's sign gives the side: a positive
        // (counter-clockwise) turn is left.
        return turn > 0 ? "turnout-left" : "turnout-right";
    }
    if (aStraight && bStraight)
        return "other";
    // Two curved legs turning the same way make a curved turnout; opposite ways make a wye.
    return (a > 0) == (b > 0) ? "curved-turnout" : "turnout-wye";
}

}  // namespace

bool DescriptionMentions(const std::string& description, std::initializer_list<const char*> words) {
    // Only the description is lower-cased, so the words must be given in lower case. A match is
    // any substring, so "flexible" matches "flex".
    const std::string lower = Lower(description);
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return lower.find(w) != std::string::npos; });
}

std::string PieceKindFromGeometry(const TTrackPiece& piece) {
    const std::size_t ends = piece.ends.size();
    const std::vector<TTrackRoute>& routes = piece.routes;
    const bool stopsInside =
        std::any_of(routes.begin(), routes.end(), [](const TTrackRoute& r) { return !r.last; });
    // A route without a last end, or a buffer word in the description, makes a buffer before any
    // count of ends is looked at.
    if (stopsInside || DescriptionMentions(piece.description, {"buffer", "bumper", "prellbock", "butoir"}))
        return "buffer";
    if (ends == 2 && routes.size() == 1) {
        if (DescriptionMentions(piece.description, {"flex"}))
            return "flex";
        return routes[0].IsAllStraight() ? "straight" : "curve";
    }
    const int common = CommonEnd(piece);
    if (ends == 3 && routes.size() == 2 && common >= 0)
        return TurnoutKind(piece, common);
    // This test comes before the crossing tests, so a four-end, three-route piece with a common
    // end is always a three-way turnout and never a slip.
    if (ends == 4 && routes.size() == 3 && common >= 0)
        return "turnout-3way";
    if (ends == 4 && AnyTwoCross(routes)) {
        if (routes.size() == 2)
            return "crossing";
        if (routes.size() == 3)
            return "single-slip";
        if (routes.size() == 4)
            return "double-slip";
    }
    return "other";
}
