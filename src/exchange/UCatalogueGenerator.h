#pragma once

#include <string>
#include <vector>

class TElement;
struct TTrackSystem;

// Generates the built-in track catalogues ("Module" element trees) from the
// sectional track geometry tables (UTrackGeometry.h).
//
// Every table piece becomes a "Rail" named by its part number, with one
// "Connector" per end ("a", "b", ... by end index), one "Path" per route
// holding its straights and arcs in travel order, and the "Setting" elements
// that the piece's kind asks for. Table point (x, y) becomes piece point
// (x, 0, y) and heading h the direction (cos h, 0, sin h), so that the plan
// view, which draws z upwards, shows a left turnout turning left.

// Builds the catalogue of a track system; the caller owns the result.
// gaugeLabels are the scale labels plans offer; the catalogue's "system" is
// the one that fits the table's scale. Returns nullptr with a one-line reason
// in error when none fits. notes receives a line for every decision worth
// knowing: renamed pieces, pieces written as "special".
TElement* BuildCatalogue(const TTrackSystem& system, const std::vector<std::string>& gaugeLabels,
                         const std::string& sourceName, std::vector<std::string>& notes, std::string& error);

// The connector name of end index i: "a" .. "z", then "aa", "ab", ...
std::string ConnectorName(int index);
