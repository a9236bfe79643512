#pragma once

#include <string>

#include "UTrackLayer.h"

// The pieces of the Piko A catalogue the sample plans are laid with, and the
// runs of them every plan repeats.

inline const std::string kPikoModule = "Piko A track";

inline const std::string kStraight = "55200";      // kStraightLength
inline const std::string kStraightFit = "55201";   // 230.93 mm: switch plus this is two switch lengths
inline const std::string kSwitchLeft = "55220";    // diverging 15 degrees to the left at "c"
inline const std::string kSwitchRight = "55221";   // diverging 15 degrees to the right at "c"
inline const std::string kCounterCurve = "55219";  // R9 15 degrees, turns right from "a"
inline const std::string kCurveR1 = "55211";       // 30 degrees of 360 mm radius
inline const std::string kCurveR2 = "55212";       // 30 degrees of 421.88 mm radius
inline const std::string kCurveR3 = "55213";       // 30 degrees of 483.75 mm radius
inline const std::string kCurveR4 = "55214";       // 30 degrees of 546 mm radius

inline constexpr double kStraightLength = 239.07;     // mm
inline constexpr double kStraightFitLength = 230.93;  // mm
inline constexpr double kCurveR3Radius = 483.75;      // mm
// A switch's diverging route followed by the counter-curve ends this far
// beside the straight route, level with a switch plus kStraightFit; the R2
// and R3 curves lie as far apart, so double track keeps it round the bends.
inline constexpr double kTrackSpacing = 61.87;  // mm

// The side a fan of tracks branches to, seen along the track as it is laid.
// Curves entered at "a" turn right, so a loop laid from "a" to "b" has its
// outside on the left. Both switches have their diverging end on that side:
// one laid from "a" to branch off, one laid from "b" to take a track back in.
struct TTrackSide {
    const std::string& branchSwitch;
    const std::string& mergeSwitch;
    // How a counter-curve is laid to turn from that side back to parallel.
    const char* counterIn;
    const char* counterOut;
};

inline const TTrackSide kLeftSide{kSwitchLeft, kSwitchRight, "a", "b"};
inline const TTrackSide kRightSide{kSwitchRight, kSwitchLeft, "b", "a"};

inline TLaidEnd LayStraights(TTrackLayer& layer, TLaidEnd end, int count) {
    for (int i = 0; i < count; ++i) end = layer.Attach(end, kStraight, "a", "b");
    return end;
}

// Pairs of straights each as long as a switch with its fitting straight.
inline TLaidEnd LayPairs(TTrackLayer& layer, TLaidEnd end, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        end = layer.Attach(end, kStraight, "a", "b");
        end = layer.Attach(end, kStraightFit, "a", "b");
    }
    return end;
}

inline TLaidEnd LayCurves(TTrackLayer& layer, TLaidEnd end, const std::string& curve, int count) {
    for (int i = 0; i < count; ++i) end = layer.Attach(end, curve, "a", "b");
    return end;
}

// The entry switch ladder of track `track` of a fan of `tracks` parallel
// tracks: a switch whose diverging end starts the next track outwards, then
// straights up to where the outermost track begins. The diverging end goes
// to branch. Every track's ladder is (tracks - 1) pairs long.
TLaidEnd LayEntryLadder(TTrackLayer& layer, TLaidEnd end, const TTrackSide& side, int track, int tracks,
                        TLaidEnd& branch);
// The mirror image at the far end of a station: a switch laid backwards,
// whose diverging end the next track outwards reaches with its
// counter-curve and is joined to when it gets there.
TLaidEnd LayExitLadder(TTrackLayer& layer, TLaidEnd end, const TTrackSide& side, int track, int tracks);
// The outer tracks 1 .. tracks - 1 of a through station, each from the
// diverging end of the track inside it back to the exit switch of that
// track; branch is the diverging end of the main line's entry switch.
void LayStationTracks(TTrackLayer& layer, TLaidEnd branch, const TTrackSide& side, int tracks, int straights);
// Dead-end tracks fanned out from the main line's entry switch at branch,
// after lead pairs of single track; the free end of the outermost one.
TLaidEnd LayYardTracks(TTrackLayer& layer, TLaidEnd branch, const TTrackSide& side, int tracks, int straights,
                       int lead = 0);
