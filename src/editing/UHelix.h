#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UGradient.h"

// A helix: copies of one curve piece laid round its circle, joined one after
// the other, climbing evenly over the given number of turns. It is laid flat
// from a free connector and then given the same even gradient as a ramp, so
// it climbs exactly as the gradient dialog would make it climb.

// The circle a two-connector curve piece runs on, and which of its connectors
// a helix turning the asked way enters and leaves it by.
struct THelixCurve {
    bool valid = false;
    double radius = 0;
    double angle = 0;        // radians turned over the piece
    double trackLength = 0;  // along the centre line: radius × angle
    // What a gradient runs over per piece: the shorter projection of the
    // chord on the two connector directions (radius × sin angle).
    double gradientLength = 0;
    std::string entry;
    std::string exit;
};
// The curve of a catalogue piece; invalid when it has not exactly two
// connectors or they do not lie on one circular arc of less than a half turn.
THelixCurve CurveOfPiece(const TElement* cataloguePiece, bool left);

struct THelixParameters {
    const TElement* curve = nullptr;  // a catalogue piece, not owned
    bool left = true;                 // turning anticlockwise as seen from above
    double turns = 2;
    double rise = 100;  // over the whole helix; negative goes down
    // From a turn's rail top to the underside of its bed: what the train
    // below must pass under besides the clearance.
    double deck = kDefaultDeck;
    double minClearance = kDefaultClearance;

    static constexpr double kDefaultDeck = 12;
    static constexpr double kDefaultClearance = 65;
};

// Result codes of HelixFigures.
inline constexpr int kHelixOk = 0;
inline constexpr int kHelixNoCurve = 1;    // the piece is no usable curve
inline constexpr int kHelixBadNumber = 2;  // turns, deck or clearance out of range
inline constexpr int kHelixTooSteep = 3;   // a piece would have to climb more than its length
inline constexpr int kHelixCollides = 4;   // the turns come closer than the clearance
inline constexpr int kHelixTooLong = 5;    // more pieces than a helix can sensibly hold

// What a helix of these parameters will be, worked out before it is laid.
struct THelixFigures {
    int code = kHelixNoCurve;
    THelixCurve curve;
    int pieces = 0;
    double turns = 0;  // laid: whole pieces, so a little off the asked turns
    double chainLength = 0;
    double trackLength = 0;
    double rise = 0;
    double risePerTurn = 0;
    double perMille = 0;       // over the gradient lengths, as the ramp counts
    double trackPerMille = 0;  // along the centre line
    // Free height between a turn's bed and the rail top below it; only
    // meaningful when the helix reaches over its own start.
    bool overlaps = false;
    double clearance = 0;
};
THelixFigures HelixFigures(const THelixParameters& p);
// The user's message for a refused helix, empty for kHelixOk.
std::string HelixRefusalText(const THelixFigures& f, const THelixParameters& p);

inline constexpr int kMaxHelixPieces = 2000;

// Lays the helix from the free connector start (its direction the way the
// track runs on) at start's height: joined pieces in
// track order, ready to go into the plan, where they get plan names. The
// name labels, display options and layer follow style when given. Empty
// when the figures refuse the helix.
std::vector<std::unique_ptr<TElement>> BuildHelix(const THelixParameters& p, const TChainConnector& start,
                                                  const TElement* style = nullptr);

// The curve pieces of a catalogue a helix can be laid from, in catalogue order.
std::vector<const TElement*> HelixCurvePieces(const TElement* module);

// The free height between the turns of a laid helix (chain holds its pieces
// in track order): the smallest rise between a joint and the joint one turn
// later, less the deck. Worked out from the figures when no joint lies
// exactly one turn after another.
double MeasuredClearance(const TGradientChain& chain, const THelixFigures& f, double deck);
