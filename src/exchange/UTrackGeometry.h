#pragma once

#include <optional>
#include <string>
#include <vector>

// The sectional track geometry tables from which the built-in catalogues are
// generated: one JSON file per track system, listing every piece with its end
// points and the centre line of every route through it. Table coordinates are
// two-dimensional (x right, y up, angles in degrees counter-clockwise from +x);
// the catalogue generator maps them into piece coordinates.

struct TTablePoint {
    double x = 0;
    double y = 0;
};

// An end point of a piece; heading points out of the piece.
struct TTrackEnd {
    TTablePoint pos;
    double heading = 0;
};

// A piece of centre line in travel order: a straight from `from` to `to`, or an
// arc about `center` that starts at angle startDeg and turns through sweepDeg
// (positive: counter-clockwise, a left turn).
struct TTrackSegment {
    bool isArc = false;
    TTablePoint from;
    TTablePoint to;
    TTablePoint center;
    double radius = 0;
    double startDeg = 0;
    double sweepDeg = 0;

    TTablePoint StartPoint() const;
    TTablePoint EndPoint() const;
    // Direction of travel in degrees at the start and at the end.
    double StartHeading() const;
    double EndHeading() const;
    double Length() const;
};

// A way through the piece from end `first` to end `last`; a route without a
// last end stops inside the piece (a buffer stop).
struct TTrackRoute {
    std::string name;
    int first = 0;
    std::optional<int> last;
    std::vector<TTrackSegment> segments;

    double Length() const;
    bool IsAllStraight() const;
    // Net change of the travel direction from the first to the last segment,
    // in degrees, -180 < turn <= 180.
    double Turn() const;
};

struct TTrackPiece {
    std::optional<std::string> partNo;
    std::string description;
    std::string kind;
    std::vector<TTrackEnd> ends;
    std::vector<TTrackRoute> routes;
    // What the table's wording names the piece by in messages.
    std::string Label() const;
};

struct TTrackSystem {
    std::string system;
    std::string manufacturer;
    std::string scale;
    double gaugeMm = 0;
    std::vector<TTrackPiece> pieces;
};

// Reads a geometry table. Returns false with a one-line reason in error when
// the file is missing, is not JSON or lacks what every catalogue needs. A
// piece that is damaged or whose routes do not meet its end points is left
// out, with one line in notes saying why; the others are kept.
bool ReadTrackSystem(const std::string& fileName, TTrackSystem& system, std::string& error,
                     std::vector<std::string>& notes);

// Why a piece's routes do not run from their first end to their last one
// (a gap, an end missed by more than positionTolerance mm, met at an angle
// of more than headingTolerance degrees); nothing when they all do.
std::optional<std::string> RouteProblem(const TTrackPiece& piece, double positionTolerance,
                                        double headingTolerance);

// Joins consecutive straight segments that continue in one line, so that a
// straight route drawn in several parts becomes one straight segment.
void MergeCollinearStraights(TTrackRoute& route);

// The difference a - b of two headings, folded into -180 < d <= 180.
double HeadingDifference(double a, double b);
