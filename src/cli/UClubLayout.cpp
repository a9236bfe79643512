#include "UClubLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UTrackPieces.h"

namespace {

// ------------------------------------------------------------------ design

enum class TSectionKind { Plain, Station, Yard, CrossToOuter, CrossToInner, Junction };

// A stretch of one straight side of a double-track oval. It is as long on
// the outer track as on the inner one, so that both half circles of each
// track stay concentric and every loop closes.
struct TSection {
    TSectionKind kind = TSectionKind::Plain;
    int pairs = 0;            // Plain: pairs of straights
    int straights = 0;        // Plain: straights; Station: platform straights; Yard: straights of each siding
    int outerTracks = 1;      // Station, Yard: tracks fanned out from the outer main, the main included
    int innerTracks = 1;      // ... and from the inner main towards the inside of the oval
    int lead = 0;             // Yard: pairs of single track before its fan
    bool behind = false;      // Junction: the gradient leaves against the direction the track is laid
    bool switchFirst = true;  // Junction: the switch comes before its fitting straight
};

TSection Plain(int pairs, int straights = 0) {
    return {TSectionKind::Plain, pairs, straights};
}

TSection Station(int outerTracks, int innerTracks, int platformStraights) {
    return {TSectionKind::Station, 0, platformStraights, outerTracks, innerTracks};
}

TSection Yard(int outerTracks, int innerTracks, int sidingStraights, int lead = 0) {
    return {TSectionKind::Yard, 0, sidingStraights, outerTracks, innerTracks, lead};
}

TSection Crossover(TSectionKind towards) {
    return {towards};
}

// Where a gradient leaves the outer main line to the outside.
TSection Junction(bool behind, bool switchFirst) {
    TSection s{TSectionKind::Junction};
    s.behind = behind;
    s.switchFirst = switchFirst;
    return s;
}

struct TRunLength {
    int pairs = 0;
    int straights = 0;
    bool operator==(const TRunLength&) const = default;
};

// Every ladder of a fan of n tracks is n - 1 pairs long.
TRunLength LengthOf(const TSection& s) {
    const int fan = std::max(s.outerTracks, s.innerTracks) - 1;
    switch (s.kind) {
        case TSectionKind::Plain:
            return {s.pairs, s.straights};
        case TSectionKind::Station:
            return {2 * fan, s.straights};
        case TSectionKind::Yard:
            return {fan + s.lead, s.straights};
        default:
            return {1, 0};
    }
}

TRunLength LengthOf(const std::vector<TSection>& side) {
    TRunLength total;
    for (const TSection& s : side) {
        total.pairs += LengthOf(s).pairs;
        total.straights += LengthOf(s).straights;
    }
    return total;
}

// A double-track oval: the front side laid along the oval's heading, the
// back side after the first half circle, back towards the start.
struct TOvalDesign {
    std::vector<TSection> front;
    std::vector<TSection> back;
};

// ------------------------------------------------------------------ laying

// Where the next piece of a track goes: after a free end or, before the
// track's first piece, at a place along a heading.
class TTrackCursor {
  public:
    TTrackCursor(TTrackLayer& aLayer, const TVector3d& aPos, const TVector3d& aHeading)
        : layer(aLayer), pos(aPos), heading(aHeading) {}
    TTrackCursor(TTrackLayer& aLayer, const TLaidEnd& anEnd) : layer(aLayer), end(anEnd) {}

    TLaidEnd Lay(const std::string& piece, const std::string& in = "a", const std::string& out = "b") {
        end = end ? layer.Attach(*end, piece, in, out) : layer.Start(piece, in, out, pos, heading);
        return *end;
    }
    void LayStraights(int count) {
        for (int i = 0; i < count; ++i) Lay(kStraight);
    }
    void LayPairs(int pairs) {
        for (int i = 0; i < pairs; ++i) {
            Lay(kStraight);
            Lay(kStraightFit);
        }
    }
    // The ladder helpers work on free ends: the track must have begun.
    TLaidEnd& End() {
        if (!end)
            throw std::logic_error("a track of the club layout must begin with plain track");
        return *end;
    }
    TTrackLayer& Layer() { return layer; }

  private:
    TTrackLayer& layer;
    TVector3d pos{0, 0, 0};
    TVector3d heading{1, 0, 0};
    std::optional<TLaidEnd> end;
};

// A through station on one main line: its fan of tracks on side, padded with
// plain track at both ends when the other main's fan is wider.
void LayStation(TTrackCursor& track, const TSection& s, const TTrackSide& side, int tracks) {
    const int padding = std::max(s.outerTracks, s.innerTracks) - tracks;
    track.LayPairs(padding);
    if (tracks > 1) {
        TLaidEnd branch;
        track.End() = LayEntryLadder(track.Layer(), track.End(), side, 0, tracks, branch);
        track.LayStraights(s.straights);
        track.End() = LayExitLadder(track.Layer(), track.End(), side, 0, tracks);
        LayStationTracks(track.Layer(), branch, side, tracks, s.straights);
    } else {
        track.LayStraights(s.straights);
    }
    track.LayPairs(padding);
}

// Dead-end sidings fanned out from one main line; the main runs on past
// them. The catalogue has no buffer stop, so the sidings end plain.
void LayYard(TTrackCursor& track, const TSection& s, const TTrackSide& side, int tracks) {
    const TRunLength length = LengthOf(s);
    int pairs = length.pairs;
    if (tracks > 1) {
        const TLaidEnd toe = track.Lay(side.branchSwitch);
        track.Lay(kStraightFit);
        LayYardTracks(track.Layer(), TTrackLayer::Other(toe, "c"), side, tracks, s.straights, s.lead);
        --pairs;
    }
    track.LayPairs(pairs);
    track.LayStraights(length.straights);
}

// A switch that leaves its track to the side, or that takes a track coming
// from the side back in, followed or preceded by its fitting straight.
TLaidEnd LaySwitchPair(TTrackCursor& track, const TTrackSide& side, bool merge, bool switchFirst) {
    if (!switchFirst)
        track.Lay(kStraightFit);
    const TLaidEnd laid =
        merge ? track.Lay(side.mergeSwitch, "b", "a") : track.Lay(side.branchSwitch, "a", "b");
    if (switchFirst)
        track.Lay(kStraightFit);
    return TTrackLayer::Other(laid, "c");
}

struct TOvalTrack {
    bool outer = true;
    // The outer track of an oval laid up from a gradient begins with the
    // junction switch the gradient arrived at.
    bool junctionLaid = false;
};

// One section on one of the two main lines. The diverging ends of gradient
// junctions are added to junctions.
void LaySection(TTrackCursor& track, const TSection& s, const TOvalTrack& which, bool firstSection,
                std::vector<TLaidEnd>& junctions) {
    // The outer main fans out to the outside, the inner one to the inside.
    const TTrackSide& fanSide = which.outer ? kLeftSide : kRightSide;
    const int tracks = which.outer ? s.outerTracks : s.innerTracks;
    switch (s.kind) {
        case TSectionKind::Plain:
            track.LayPairs(s.pairs);
            track.LayStraights(s.straights);
            break;
        case TSectionKind::Station:
            LayStation(track, s, fanSide, tracks);
            break;
        case TSectionKind::Yard:
            LayYard(track, s, fanSide, tracks);
            break;
        case TSectionKind::CrossToOuter:
            // The inner main branches off towards the outer one, which takes
            // it in with a switch laid backwards; whichever is laid second
            // meets the other's diverging end and is joined there.
            if (which.outer)
                LaySwitchPair(track, kRightSide, true, false);
            else
                LaySwitchPair(track, kLeftSide, false, true);
            break;
        case TSectionKind::CrossToInner:
            if (which.outer)
                LaySwitchPair(track, kRightSide, false, true);
            else
                LaySwitchPair(track, kLeftSide, true, false);
            break;
        case TSectionKind::Junction:
            if (!which.outer) {
                track.LayPairs(1);
            } else if (firstSection && which.junctionLaid) {
                track.Lay(kStraightFit);
            } else {
                junctions.push_back(LaySwitchPair(track, kLeftSide, s.behind, s.switchFirst));
            }
            break;
    }
}

constexpr int kCurvesPerHalfCircle = 6;

// One track of an oval round both sides and half circles; the last half
// circle ends where the track began and is joined there, closing the loop.
// Returns the diverging ends of the gradient junctions in the order laid.
std::vector<TLaidEnd> LayOvalTrack(TTrackCursor track, const TOvalDesign& d, const TOvalTrack& which) {
    const std::string& curve = which.outer ? kCurveR3 : kCurveR2;
    std::vector<TLaidEnd> junctions;
    for (std::size_t i = 0; i < d.front.size(); ++i) LaySection(track, d.front[i], which, i == 0, junctions);
    track.End() = LayCurves(track.Layer(), track.End(), curve, kCurvesPerHalfCircle);
    for (const TSection& s : d.back) LaySection(track, s, which, false, junctions);
    LayCurves(track.Layer(), track.End(), curve, kCurvesPerHalfCircle);
    return junctions;
}

void CheckOvalCloses(const TOvalDesign& d) {
    if (!(LengthOf(d.front) == LengthOf(d.back)))
        throw std::logic_error("the sides of an oval of the club layout differ in length");
}

// Beside a track laid along heading, towards the inside of its oval.
TVector3d Inside(const TVector3d& heading) {
    return {heading.z, 0, -heading.x};
}

// ------------------------------------------------------------------ gradients

// Pitch of each straight of a gradient: growing over kGradientEasing
// straights to the full pitch, steady, and shrinking again, so no joint bends
// by more than a fraction of a degree. The full pitch is found so that the
// gradient rises by exactly rise.
std::vector<double> GradientPitches(double rise) {
    const double easingSum = kGradientEasing;  // sum of the easing fractions of both ends
    const double steadyRise = kStraightLength * std::sin(std::atan(kClubGradient));
    const int steady = std::max(0, static_cast<int>(std::ceil(rise / steadyRise - easingSum)));
    std::vector<double> fractions;
    for (int i = 1; i <= kGradientEasing; ++i) fractions.push_back(i / (kGradientEasing + 1.0));
    fractions.insert(fractions.end(), static_cast<std::size_t>(steady), 1.0);
    for (int i = kGradientEasing; i >= 1; --i) fractions.push_back(i / (kGradientEasing + 1.0));
    auto riseAt = [&fractions](double pitch) {
        double sum = 0;
        for (double f : fractions) sum += kStraightLength * std::sin(pitch * f);
        return sum;
    };
    // The rise grows with the pitch: halve the interval down to rounding.
    double low = 0;
    double high = std::atan(kClubGradient);
    for (int i = 0; i < 200 && low < high; ++i) {
        const double mid = 0.5 * (low + high);
        (riseAt(mid) < rise ? low : high) = mid;
    }
    for (double& f : fractions) f *= high;
    return fractions;
}

// A gradient from the diverging end from of a junction switch: a
// counter-curve to run beside the main line, the climb, one level straight on
// topLevel and a counter-curve back towards the main line above. side is the
// side of the main line the gradient runs on, seen along the gradient.
// Returns the free end of the top counter-curve.
TLaidEnd LayGradient(TTrackLayer& layer, const TLaidEnd& from, const TTrackSide& side, double topLevel) {
    const double rise = topLevel - layer.PositionOf(from).y;
    TLaidEnd end = layer.Attach(from, kCounterCurve, side.counterIn, side.counterOut);
    for (double pitch : GradientPitches(rise)) end = layer.AttachPitched(end, kStraight, "a", "b", pitch);
    end = layer.AttachPitched(end, kStraight, "a", "b", 0, topLevel);
    return layer.Attach(end, kCounterCurve, side.counterIn, side.counterOut);
}

// ------------------------------------------------------------------ the layout

const TVector3d kEast{1, 0, 0};

// The ground level: the through station on the front, double track past it
// with crossovers both ways, the gradient up branching off the outer main
// and climbing beside it. On the back the second gradient, the goods yard
// outside and the branch line inside, which runs beside the main line before
// its terminus fans out.
constexpr int kBesideGradient = 12;  // pairs the gradients climb beside the ground main line

TOvalDesign GroundLevel() {
    return {{Plain(1), Station(10, 5, 18), Crossover(TSectionKind::CrossToOuter),
             Crossover(TSectionKind::CrossToInner), Plain(4), Junction(false, true), Plain(kBesideGradient)},
            {Plain(kBesideGradient), Junction(true, false), Yard(16, 1, 14), Yard(1, 6, 4, 3),
             Crossover(TSectionKind::CrossToInner), Crossover(TSectionKind::CrossToOuter)}};
}

// The upper level, laid from the first gradient's junction on the front; the
// second gradient arrives at the west end of the back. A through station and
// a small goods yard on the front, a second station and sidings inside on the
// back.
TOvalDesign UpperLevel() {
    return {{Junction(true, true), Plain(1), Station(8, 4, 14), Crossover(TSectionKind::CrossToOuter),
             Crossover(TSectionKind::CrossToInner), Yard(5, 1, 4)},
            {Plain(2), Station(7, 1, 12), Yard(1, 5, 6), Crossover(TSectionKind::CrossToInner),
             Crossover(TSectionKind::CrossToOuter), Plain(1), Junction(false, false)}};
}

}  // namespace

void LayClubLayout(TTrackLayer& layer) {
    const TOvalDesign ground = GroundLevel();
    const TOvalDesign upper = UpperLevel();
    CheckOvalCloses(ground);
    CheckOvalCloses(upper);

    // The inner main first; the outer one one track spacing outside it.
    const TVector3d origin{0, 0, 0};
    LayOvalTrack(TTrackCursor(layer, origin, kEast), ground, {false, false});
    const TVector3d outerOrigin = Vec3Add(origin, Vec3Scale(Inside(kEast), -kTrackSpacing));
    const std::vector<TLaidEnd> feet =
        LayOvalTrack(TTrackCursor(layer, outerOrigin, kEast), ground, {true, false});
    if (feet.size() != 2)
        throw std::logic_error("the ground level of the club layout needs two gradient junctions");

    // The first gradient runs on the outside of the front, left of its way
    // up; the upper oval's outer main begins with the switch it arrives at.
    const TLaidEnd top = LayGradient(layer, feet[0], kLeftSide, kClubUpperLevel);
    const TLaidEnd junction = layer.Attach(top, kLeftSide.mergeSwitch, "c", "a");
    TVector3d upperOrigin = layer.PositionOf(TTrackLayer::Other(junction, "b"));
    upperOrigin.y = kClubUpperLevel;
    LayOvalTrack(TTrackCursor(layer, junction), upper, {true, true});
    LayOvalTrack(TTrackCursor(layer, Vec3Add(upperOrigin, Vec3Scale(Inside(kEast), kTrackSpacing)), kEast),
                 upper, {false, false});

    // The second gradient leaves the back backwards, so it runs on the right
    // of its way up, and its top counter-curve meets the junction switch at
    // the end of the upper oval's back.
    LayGradient(layer, feet[1], kRightSide, kClubUpperLevel);
}
