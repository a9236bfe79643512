#pragma once

#include <string>
#include <vector>

#include "UVectors.h"

class TModelEditor;

// The check a modeller runs before buying track: ends left open beside each
// other or lying on another piece, curves tighter than the plan allows,
// gradients steeper than the limit, and pieces of catalogues that are not
// installed. Each finding names the piece it is about, so a click on it in
// the list selects the piece.

enum class TLayoutFindingKind { OpenEnds, EndOnPiece, TightCurve, SteepGrade, MissingCatalogue };

struct TLayoutFinding {
    TLayoutFindingKind kind = TLayoutFindingKind::OpenEnds;
    std::string element;    // name of the plan element (the piece)
    std::string connector;  // its connector, for the kinds about ends
    std::string other;      // the other piece (open ends, end on a piece)
    std::string otherConnector;
    std::string module;  // the catalogue that is missing
    TVector3d pos{0, 0, 0};
    // mm between open ends, the radius in mm, the gradient in percent.
    double value = 0;
};

struct TLayoutCheckOptions {
    // Curves below this radius (mm) are found; 0 leaves curves unchecked.
    double minRadius = 360;
    // Gradients above this (percent) are found; 0 leaves gradients unchecked.
    double maxGrade = 3.0;
    // Open ends closer than this (mm) were meant to be joined; an open end
    // closer than this to another piece's track lies on it.
    double nearDistance = 5.0;
};

// The plan's own smallest radius (the one new flex track keeps to) when the
// plan stores one, else def.
double PlanMinimumRadius(const TModelEditor& editor, double def);

// Every finding, in plan order (by kind within a piece).
std::vector<TLayoutFinding> CheckLayout(const TModelEditor& editor, const TLayoutCheckOptions& options);

// One line about the finding for the list and the command line:
// "Gleis 12 (b): offenes Ende 2.3 mm neben Gleis 40 (a)".
std::string LayoutFindingText(const TLayoutFinding& finding);
