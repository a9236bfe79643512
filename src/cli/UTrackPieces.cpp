/*
 * Builds the switch fans of stations and yards from Attach calls. Entry and exit ladders are laid
 * along a track, and the loops lay each outer track from the diverging end of the track inside it.
 */
#include "UTrackPieces.h"

TLaidEnd LayEntryLadder(TTrackLayer& layer, TLaidEnd end, const TTrackSide& side, int track, int tracks,
                        TLaidEnd& branch) {
    // The outermost track (track = tracks - 1) has no ladder. For example, with 3 tracks, track 0
    // lays a switch, a fit and 1 pair, track 1 a switch, a fit and 0 pairs, and track 2 nothing.
    if (track + 1 >= tracks)
        return end;
    end = layer.Attach(end, side.branchSwitch, "a", "b");
    branch = TTrackLayer::Other(end, "c");
    end = layer.Attach(end, kStraightFit, "a", "b");
    return LayPairs(layer, end, tracks - 2 - track);
}

TLaidEnd LayExitLadder(TTrackLayer& layer, TLaidEnd end, const TTrackSide& side, int track, int tracks) {
    if (track + 1 >= tracks)
        return end;
    end = LayPairs(layer, end, tracks - 2 - track);
    end = layer.Attach(end, kStraightFit, "a", "b");
    return layer.Attach(end, side.mergeSwitch, "b", "a");
}

void LayStationTracks(TTrackLayer& layer, TLaidEnd branch, const TTrackSide& side, int tracks,
                      int straights) {
    for (int track = 1; track < tracks; ++track) {
        TLaidEnd end = layer.Attach(branch, kCounterCurve, side.counterIn, side.counterOut);
        // The entry ladder overwrites branch, so the next track starts from the switch just laid.
        end = LayEntryLadder(layer, end, side, track, tracks, branch);
        end = LayStraights(layer, end, straights);
        end = LayExitLadder(layer, end, side, track, tracks);
        layer.Attach(end, kCounterCurve, side.counterIn, side.counterOut);
    }
}

TLaidEnd LayYardTracks(TTrackLayer& layer, TLaidEnd branch, const TTrackSide& side, int tracks, int straights,
                       int lead) {
    TLaidEnd end;
    for (int track = 1; track < tracks; ++track) {
        end = layer.Attach(branch, kCounterCurve, side.counterIn, side.counterOut);
        // Only the first yard track gets the lead pairs of single track.
        if (track == 1)
            end = LayPairs(layer, end, lead);
        end = LayEntryLadder(layer, end, side, track, tracks, branch);
        end = LayStraights(layer, end, straights);
    }
    return end;
}
