#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "UTrackGeometry.h"

// Reads the track parameter files of the free layout CAD program that Debian
// packages as xtrkcad-common ("*.xtp"): plain text, one definition per block
// ("TURNOUT <scale> "<maker>\t<description>\t<part number>"" ... "END"),
// with end points ("E x y angle"), track segments ("S" straights, "C" arcs)
// and paths ("P "name" 1 2 -3 0 4": segment numbers in travel order, a minus
// for a segment travelled backwards, 0 between separate tracks).
//
// The files measure in inches with x to the right, y upwards and angles
// clockwise from north (+y); an end point's angle points out of the piece.
// The tables we generate catalogues from measure in millimetres with angles
// counter-clockwise from +x, so a point (x, y) becomes (25.4 x, 25.4 y) and
// an angle a becomes 90 - a. An arc "C color width r cx cy a0 sweep" holds the
// points (cx + |r| sin t, cy + |r| cos t) for t from a0 clockwise through
// sweep. Each segment's direction of travel is taken from how the path
// chains it to its neighbours and to the piece's end points.
//
// Every track piece becomes a table piece of one track system per scale and
// maker; structures, rolling stock and drawing-only lines are counted and
// skipped.

struct TXtpLibrary {
    std::string title;                  // the file's CONTENTS line
    std::vector<TTrackSystem> systems;  // one per scale and maker, in file order
    int piecesRead = 0;                 // track pieces converted
    // What was skipped and why, counted: "structure", "rolling stock",
    // "unknown line type L9", "unknown scale RMC", ...
    std::map<std::string, int> skipped;
    // One line per piece left out, naming file, line and the reason.
    std::vector<std::string> problems;
};

// Reads a parameter file. False with a one-line reason in error when the
// file cannot be read or is not a parameter file; true otherwise, even when
// pieces were left out (see library.problems and library.skipped).
bool ReadXtpFile(const std::string& fileName, TXtpLibrary& library, std::string& error);

// The same for bytes already in memory; displayName names them in messages.
bool ReadXtpText(std::string_view bytes, const std::string& displayName, TXtpLibrary& library,
                 std::string& error);

// A route runs from its first end to its last within these; pieces the file
// describes less exactly are left out.
inline constexpr double kXtpPositionToleranceMm = 0.05;
inline constexpr double kXtpHeadingToleranceDeg = 0.05;
