#include "UClubLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UTrackPieces.h"

namespace {

// ------------------------------------------------------------------ design

enum class TSectionKind { Plain, Station, Yard, CrossToOuter, CrossToInner, GradientFoot, BranchFoot };

// A stretch of one straight side of the layout. It is as long on every track
// that runs along that side, so that the corners of all tracks stay
// concentric and the loops close.
struct TSection {
    TSectionKind kind = TSectionKind::Plain;
    int pairs = 0;        // Plain: pairs of straights
    int straights = 0;    // Plain: straights; Station: platform straights; Yard: straights of each siding
    int outerTracks = 1;  // Station, Yard: tracks fanned out from the outer main, the main included
    int innerTracks = 1;  // ... and from the inner main (or the upper line) towards the room
    int lead = 0;         // Yard: pairs of single track before its fan
    bool merge = false;   // GradientFoot: the gradient comes down to the main line, laid against it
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

// Where a gradient leaves the inner main line towards the room: a switch and
// two fitting straights, as long as the switch's diverging route with a
// straight and the counter-curve that bring the gradient two track spacings
// beside the main line.
TSection GradientFoot(bool merge) {
    TSection s{TSectionKind::GradientFoot};
    s.merge = merge;
    return s;
}

// Where the branch line leaves the inner main line towards the room.
TSection BranchFoot() {
    return {TSectionKind::BranchFoot};
}

// A run of track counted in the two lengths that make up every side: the
// straight (a switch is as long) and the fitting straight.
struct TRunLength {
    int straights = 0;
    int fits = 0;
    bool operator==(const TRunLength&) const = default;
    TRunLength& operator+=(const TRunLength& o) {
        straights += o.straights;
        fits += o.fits;
        return *this;
    }
};

TRunLength Pairs(int n) {
    return {n, n};
}

// Every ladder of a fan of n tracks is n - 1 pairs long.
TRunLength LengthOf(const TSection& s) {
    const int fan = std::max(s.outerTracks, s.innerTracks) - 1;
    switch (s.kind) {
        case TSectionKind::Plain:
            return {s.pairs + s.straights, s.pairs};
        case TSectionKind::Station:
            return {2 * fan + s.straights, 2 * fan};
        case TSectionKind::Yard:
            return {fan + s.lead + s.straights, fan + s.lead};
        case TSectionKind::GradientFoot:
            return {1, 2};
        default:
            return Pairs(1);
    }
}

TRunLength LengthOf(const std::vector<TSection>& side) {
    TRunLength total;
    for (const TSection& s : side) total += LengthOf(s);
    return total;
}

// The four sides of the room in the order they are laid: north (eastwards),
// east (southwards), south (westwards) and west (northwards). Curves turn
// right, so the room lies on the right of every track.
enum TWall { kNorthWall, kEastWall, kSouthWall, kWestWall };
using TLoopDesign = std::array<std::vector<TSection>, 4>;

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
    void LayCurves(const std::string& curve, int count) {
        for (int i = 0; i < count; ++i) Lay(curve);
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

// A through station on one track: its fan of tracks on side, padded with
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

// Dead-end sidings fanned out from one track, which runs on past them. The
// catalogue has no buffer stop, so the sidings end plain.
void LayYard(TTrackCursor& track, const TSection& s, const TTrackSide& side, int tracks) {
    const TRunLength length = LengthOf(s);
    int pairs = length.fits;
    if (tracks > 1) {
        const TLaidEnd toe = track.Lay(side.branchSwitch);
        track.Lay(kStraightFit);
        LayYardTracks(track.Layer(), TTrackLayer::Other(toe, "c"), side, tracks, s.straights, s.lead);
        --pairs;
    }
    track.LayPairs(pairs);
    track.LayStraights(length.straights - length.fits);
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

enum class TTrackRole { OuterMain, InnerMain, UpperLine };

// The diverging ends the inner main line leaves for the gradients and the
// branch line, in the order laid.
struct TFeet {
    std::vector<TLaidEnd> gradients;
    std::vector<TLaidEnd> branches;
};

void LayCrossover(TTrackCursor& track, TSectionKind kind, TTrackRole role) {
    // The inner main branches off towards the outer one, which takes it in
    // with a switch laid backwards (or the other way round); the track laid
    // second meets the other's diverging end and is joined there.
    const bool outer = role == TTrackRole::OuterMain;
    if (role == TTrackRole::UpperLine) {
        track.LayPairs(1);
    } else if (kind == TSectionKind::CrossToOuter) {
        outer ? LaySwitchPair(track, kRightSide, true, false) : LaySwitchPair(track, kLeftSide, false, true);
    } else {
        outer ? LaySwitchPair(track, kRightSide, false, true) : LaySwitchPair(track, kLeftSide, true, false);
    }
}

void LayFoot(TTrackCursor& track, const TSection& s, TTrackRole role, TFeet& feet) {
    if (role != TTrackRole::InnerMain) {
        track.LayPairs(1);
        if (s.kind == TSectionKind::GradientFoot)
            track.Lay(kStraightFit);
        return;
    }
    if (s.kind == TSectionKind::BranchFoot) {
        feet.branches.push_back(LaySwitchPair(track, kRightSide, false, true));
    } else if (s.merge) {
        track.Lay(kStraightFit);
        feet.gradients.push_back(LaySwitchPair(track, kRightSide, true, false));
    } else {
        feet.gradients.push_back(LaySwitchPair(track, kRightSide, false, true));
        track.Lay(kStraightFit);
    }
}

// One section on one track. The outer main fans out towards the wall, the
// inner main and the upper line towards the room.
void LaySection(TTrackCursor& track, const TSection& s, TTrackRole role, TFeet& feet) {
    const bool outer = role == TTrackRole::OuterMain;
    const TTrackSide& fanSide = outer ? kLeftSide : kRightSide;
    const int tracks = outer ? s.outerTracks : s.innerTracks;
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
        case TSectionKind::CrossToInner:
            LayCrossover(track, s.kind, role);
            break;
        case TSectionKind::GradientFoot:
        case TSectionKind::BranchFoot:
            LayFoot(track, s, role, feet);
            break;
    }
}

// A corner of the room: a quarter circle of three 30 degree curves. The
// upper line, two track spacings inside the inner main, turns on R1, which is
// exactly concentric with R3.
constexpr int kCurvesPerCorner = 3;

const std::string& CornerCurve(TTrackRole role) {
    switch (role) {
        case TTrackRole::OuterMain:
            return kCurveR4;
        case TTrackRole::InnerMain:
            return kCurveR3;
        default:
            return kCurveR1;
    }
}

// One main line round the room; the last corner ends where the track began
// and is joined there, closing the loop.
TFeet LayMainLine(TTrackCursor track, const TLoopDesign& d, TTrackRole role) {
    TFeet feet;
    for (const std::vector<TSection>& side : d) {
        for (const TSection& s : side) LaySection(track, s, role, feet);
        track.LayCurves(CornerCurve(role), kCurvesPerCorner);
    }
    return feet;
}

// ------------------------------------------------------------------ gradients

// The pieces of a gradient up a side of the room, from its foot: as many
// straights and fitting straights as the main line has beside it after the
// foot, so that the gradient ends where the side does. The fitting straights
// go into the steady middle; the last piece lies level on the upper level.
std::vector<std::string> GradientPieces(const TRunLength& side) {
    const TRunLength climb{side.straights - 1, side.fits - 2};
    if (climb.straights < 2 * kGradientEasing + 1 || climb.fits < 0)
        throw std::logic_error("a side of the club layout is too short for a gradient");
    std::vector<std::string> pieces(static_cast<std::size_t>(climb.straights - 1), kStraight);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(pieces.size() / 2),
                  static_cast<std::size_t>(climb.fits), kStraightFit);
    pieces.push_back(kStraight);
    return pieces;
}

double LengthOfPiece(const std::string& piece) {
    return piece == kStraightFit ? kStraightFitLength : kStraightLength;
}

// Pitch of each piece of a gradient but its level top: growing over
// kGradientEasing pieces to the full pitch, steady, and shrinking again, so
// no joint bends by more than a fraction of a degree. The full pitch is found
// so that the gradient rises by exactly rise; it must not be steeper than
// kClubGradient.
std::vector<double> GradientPitches(const std::vector<std::string>& pieces, double rise) {
    const int n = static_cast<int>(pieces.size()) - 1;
    std::vector<double> fractions;
    for (int i = 0; i < n; ++i) {
        const double easeIn = (i + 1) / (kGradientEasing + 1.0);
        const double easeOut = (n - i) / (kGradientEasing + 1.0);
        fractions.push_back(std::min({1.0, easeIn, easeOut}));
    }
    auto riseAt = [&](double pitch) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += LengthOfPiece(pieces[static_cast<std::size_t>(i)]) *
                   std::sin(pitch * fractions[static_cast<std::size_t>(i)]);
        return sum;
    };
    const double steepest = std::atan(kClubGradient);
    if (riseAt(steepest) < rise)
        throw std::logic_error("a gradient of the club layout would be steeper than allowed");
    // The rise grows with the pitch: halve the interval down to rounding.
    double low = 0;
    double high = steepest;
    for (int i = 0; i < 200 && low < high; ++i) {
        const double mid = 0.5 * (low + high);
        (riseAt(mid) < rise ? low : high) = mid;
    }
    for (double& f : fractions) f *= high;
    return fractions;
}

// A gradient from the diverging end from of a foot switch: a straight and a
// counter-curve that bring it two track spacings beside the main line, on
// the main line's side (seen along the gradient), then the climb to
// topLevel. Returns the free end of its level top piece.
TLaidEnd LayGradient(TTrackLayer& layer, const TLaidEnd& from, const TTrackSide& side,
                     const std::vector<std::string>& pieces, double topLevel) {
    const double rise = topLevel - layer.PositionOf(from).y;
    TLaidEnd end = layer.Attach(from, kStraight, "a", "b");
    end = layer.Attach(end, kCounterCurve, side.counterIn, side.counterOut);
    const std::vector<double> pitches = GradientPitches(pieces, rise);
    for (std::size_t i = 0; i < pitches.size(); ++i)
        end = layer.AttachPitched(end, pieces[i], "a", "b", pitches[i]);
    return layer.AttachPitched(end, pieces.back(), "a", "b", 0, topLevel);
}

// ------------------------------------------------------------------ branch line

// The branch line turns from its foot on the east wall into the room, runs
// out on the peninsula and ends in a terminus with a run-round loop and a
// headshunt, and a goods siding beside it.
constexpr int kBranchApproach = 3;   // straights onto the peninsula
constexpr int kBranchPlatform = 4;   // straights of the terminus
constexpr int kBranchHeadshunt = 2;  // straights beyond it

void LayBranchLine(TTrackLayer& layer, const TLaidEnd& foot) {
    TTrackCursor track(layer, foot);
    // The switch turned 15 degrees; a counter-curve and two curves make 90.
    track.Lay(kCounterCurve);
    track.LayCurves(kCurveR2, 2);
    track.LayStraights(kBranchApproach);
    TSection terminus = Station(1, 2, kBranchPlatform);
    LayStation(track, terminus, kRightSide, 2);
    TSection goods = Yard(1, 2, kBranchHeadshunt);
    LayYard(track, goods, kLeftSide, 2);
}

// ------------------------------------------------------------------ the layout

const TVector3d kEast{1, 0, 0};

// Straights from the north-east corner to the branch line's foot, and how far
// south of its foot switch's start the branch line runs west once turned.
constexpr int kBranchFootStraights = 3;
constexpr double kBranchTurnDepth = 664.93;

// Beside a track laid along heading, towards the room.
TVector3d Inside(const TVector3d& heading) {
    return {heading.z, 0, -heading.x};
}

// The main lines. North: the through station fanned out towards the wall,
// crossovers both ways before and after it, and at the east end the foot of
// the gradient that comes down from the upper level. East: the branch line's
// foot. South: the foot of the gradient up at its east end and the goods
// yard towards the wall. West: plain double track beside the upper level's
// station. The crossovers are all on the north side, where both main lines
// begin: the outer main turns on R4, whose radius (546 mm) is not quite a
// track spacing more than R3's, so past the first corner the main lines lie a
// fraction of a millimetre further apart than two switches can join.
TLoopDesign MainLines() {
    return {{
        {Plain(0, 1), Crossover(TSectionKind::CrossToOuter), Station(3, 1, 6),
         Crossover(TSectionKind::CrossToInner), GradientFoot(true)},
        {Plain(0, kBranchFootStraights), BranchFoot(), Plain(2, 2)},
        {GradientFoot(false), Plain(1), Yard(5, 1, 7), Plain(1)},
        {Plain(0, 1), Plain(2), Plain(1, 4)},
    }};
}

// The upper line along the west wall: a passing station and a goods siding
// towards the room.
std::vector<TSection> UpperWestSide() {
    return {Station(1, 2, 4), Yard(1, 2, 1)};
}

void CheckLoopCloses(const TLoopDesign& d) {
    if (!(LengthOf(d[kNorthWall]) == LengthOf(d[kSouthWall])) ||
        !(LengthOf(d[kEastWall]) == LengthOf(d[kWestWall])))
        throw std::logic_error("opposite sides of the club layout differ in length");
    if (!(LengthOf(UpperWestSide()) == LengthOf(d[kWestWall])))
        throw std::logic_error("the upper line of the club layout differs in length from the west side");
}

}  // namespace

void LayClubLayout(TTrackLayer& layer) {
    const TLoopDesign mains = MainLines();
    CheckLoopCloses(mains);

    // The inner main first; the outer one a track spacing nearer the wall.
    const TVector3d origin{0, 0, 0};
    const TFeet feet = LayMainLine(TTrackCursor(layer, origin, kEast), mains, TTrackRole::InnerMain);
    const TVector3d outerOrigin = Vec3Add(origin, Vec3Scale(Inside(kEast), -kTrackSpacing));
    LayMainLine(TTrackCursor(layer, outerOrigin, kEast), mains, TTrackRole::OuterMain);
    if (feet.gradients.size() != 2 || feet.branches.size() != 1)
        throw std::logic_error("the club layout needs two gradient feet and a branch line foot");

    // Up along the south wall, round the south-west corner, along the west
    // wall past the upper station and round the north-west corner.
    const std::vector<std::string> pieces = GradientPieces(LengthOf(mains[kSouthWall]));
    const TLaidEnd top = LayGradient(layer, feet.gradients[1], kRightSide, pieces, kClubUpperLevel);
    TTrackCursor upper(layer, top);
    TFeet none;
    upper.LayCurves(CornerCurve(TTrackRole::UpperLine), kCurvesPerCorner);
    for (const TSection& s : UpperWestSide()) LaySection(upper, s, TTrackRole::UpperLine, none);
    upper.LayCurves(CornerCurve(TTrackRole::UpperLine), kCurvesPerCorner);

    // Down along the north wall: laid from its foot up, against the way a
    // train runs down it, so it rises as the first one does and its top
    // meets the upper line where the north-west corner ends.
    LayGradient(layer, feet.gradients[0], kLeftSide, GradientPieces(LengthOf(mains[kNorthWall])),
                kClubUpperLevel);

    LayBranchLine(layer, feet.branches[0]);
}

namespace {

double Millimetres(const TRunLength& run) {
    return run.straights * kStraightLength + run.fits * kStraightFitLength;
}

// Where the boards end beyond the outermost track towards the wall, and
// how far into the room the shelves reach from the inner main line.
constexpr double kWallMargin = 75;
constexpr double kShelfDepth = 360;
constexpr double kBoardTop = -4;  // below the ballast, clear of it in the depth test
constexpr double kBoardThickness = 19;
constexpr double kUpperLineOffset = 2 * kTrackSpacing;
const char* const kGroundColour = "CBD9AC";
const char* const kHillColour = "AFC28A";
const char* const kStoneColour = "D2C4A8";
const char* const kBrickColour = "B5735A";

TBaseboard Board(double west, double south, double east, double north, double bottom, double top,
                 const char* colour) {
    return {{west, bottom, south}, {east, top, north}, colour};
}

TBaseboard GroundBoard(double west, double south, double east, double north) {
    return Board(west, south, east, north, kBoardTop - kBoardThickness, kBoardTop, kGroundColour);
}

}  // namespace

// The inner main line runs round the rectangle from (-R3, -lengthEast - 2 R3)
// to (lengthNorth + R3, 0); the station fans out two tracks beyond the outer
// main towards the north wall, the yard four towards the south wall.
TSceneryPlaces ClubScenery() {
    const TLoopDesign mains = MainLines();
    const double north = Millimetres(LengthOf(mains[kNorthWall]));
    const double east = Millimetres(LengthOf(mains[kEastWall]));
    const double r = kCurveR3Radius;
    const double westEdge = -r - kTrackSpacing - kWallMargin;
    const double eastEdge = north + r + kTrackSpacing + kWallMargin;
    const double northEdge = 3 * kTrackSpacing + kWallMargin;
    const double southMain = -east - 2 * r;
    const double southEdge = southMain - 5 * kTrackSpacing - kWallMargin;
    // The peninsula carries the branch line, which runs out from the east
    // wall along the middle of the room.
    const double branch = -r - kBranchFootStraights * kStraightLength - kBranchTurnDepth;
    TSceneryPlaces s;
    s.boards = {
        GroundBoard(westEdge, -kShelfDepth, eastEdge, northEdge),
        GroundBoard(westEdge, southEdge, eastEdge, southMain + kShelfDepth),
        GroundBoard(westEdge, southEdge, -r + kShelfDepth, northEdge),
        GroundBoard(north + r - kShelfDepth, southEdge, eastEdge, northEdge),
        GroundBoard(1400, branch - 400, north + r - kShelfDepth, branch + 420),
        // The hill under the upper line's straight along the west wall, its
        // foot beside the main line.
        Board(-r + 60, -east - r, -r + kShelfDepth, -r, kBoardTop, kClubUpperLevel + kBoardTop, kHillColour),
    };
    const double hillX = -r + kUpperLineOffset + kTrackSpacing + 90;
    s.label = {2300, 0, branch + 250};
    s.trees = {{{1550, 0, branch - 250}, {250, 0, 0}, {0, 0, -60}, 4},
               {{hillX + 40, kClubUpperLevel, -r - 250}, {0, 0, -300}, {-50, 0, 0}, 4},
               {{hillX + 40, kClubUpperLevel, -east - r + 250}, {0, 0, 300}, {-50, 0, 0}, 2}};
    s.buildings = {{{3400, 0, branch + 180}, {300, 120, 100}, kStoneColour},
                   {{hillX, kClubUpperLevel, -r - east / 2 - 250}, {80, 90, 240}, kBrickColour}};
    return s;
}
