#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UElements.h"
#include "UVectors.h"

// The drawn elements of a plan and the rules of the drawing toolbar, without
// any window: new polygons, regular polygons, tables, masts, texts and
// reference points; adding and removing polygon corners; the place of a mast
// beside the track; the drawing order. The plan window (TPlanEditor) runs
// them as undoable commands.

// Commands of the drawing toolbar as the plan window receives them.
enum TDrawCommand : int {
    dcNewPolygon = 0,
    dcAddPoint = 1,
    dcDeletePoint = 2,
    dcFillColor = 3,
    dcLineColor = 4,
    dcPolygonState = 5,
    dcTableThickness = 6,
    dcNewNEck = 7,
    dcGroup = 10,
    dcUngroup = 11,
    dcLevelUp = 20,
    dcLevelDown = 21,
    dcToBottom = 22,
    dcToTop = 23,
    dcNewText = 30,
    dcEditText = 31,
    dcTextFormat = 32,
    dcMoveRailName = 33,
    dcNewPole = '(',
    dcPoleDefaults = ')'
};

// The colour new polygons, regular polygons and tables are filled with.
inline constexpr const char* kPolygonFillColor = "eeeeaa";
inline constexpr const char* kReferencePointColor = "aa00ff";

// Field ranges of the drawing dialogs.
struct TRange {
    double min;
    double max;
    bool Contains(double v) const { return v >= min && v <= max; }
};
inline constexpr TRange kNEckRadiusRange{10, 10000};
inline constexpr TRange kNEckArcRange{1, 360};
inline constexpr TRange kNEckCornersRange{2, 356};
inline constexpr TRange kTableSizeRange{10, 100000};
inline constexpr TRange kArcRadiusRange{10, 100000};
inline constexpr TRange kArcAngleRange{0.01, 90};
inline constexpr TRange kStraightLengthRange{10, 10000};

// A container (tag "Base") holding element, ready for insertion.
std::unique_ptr<TElement> InsertionContainer(TElement* element);

// A triangle to be placed: the start of every drawn outline.
TElement* NewPolygonElement();
// A closed polygon of corners points on a circle of radius through arc
// degrees, starting on +x. Nothing for values outside the dialog's ranges.
TElement* NewRegularPolygon(double radius, double arcDegrees, int corners);
// The standard table: a closed, filled, dimensioned rectangle x by z with
// its corner at the origin. Nothing outside the ranges.
TElement* NewStandardTable(double x, double z);
TElement* NewReferencePointElement();
// A text at pos with the user's font defaults.
TElement* NewTextElement(const std::string& text, const TVector3d& pos);
// A straight and an arc segment, as the dialogs make them when flex is off;
// trackSegment marks them as part of a piece's route (the piece editor).
TElement* NewStraightSegment(double length, bool trackSegment);
TElement* NewArcSegment(double radius, double arcDegrees, bool trackSegment);
// A cubic Bézier segment from the origin along +x, 300 mm long.
TElement* NewBezierSegment(bool trackSegment);

// The mast defaults of the settings.
struct TPoleDefaults {
    double height = 120;
    double boom = 80;
    double socketWidth = 10;
    double socketHeight = 10;
    double bw = 3;
    double pw = 7;
    std::string stex;
    std::string htex;
    std::string btex;
    bool isDouble = false;
    bool isSimple = false;

    static TPoleDefaults Load();
    void Store() const;
};
// A mast with these values ("bw" and "pw" only for the prism form).
TElement* NewPoleElement(const TPoleDefaults& d);
// Sets the mast attributes of these values on an existing mast.
void ApplyPoleValues(TElement* pole, const TPoleDefaults& d);
// The values of a mast element.
TPoleDefaults PoleValuesOf(const TElement* pole);

// Where a mast stands: beside the nearest track point at distance from its
// centre, on the side of the pointer, facing the track.
struct TMastPlace {
    TVector3d pos;
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
    bool besideTrack = false;
};
TMastPlace FindMastPlace(const TElement* plan, const TVector3d& mouse, double distance);

// Polygon corners. The polygon's corner i (0-based) of the click's nearest
// edge; -1 when no edge has a length.
int NearestPolygonEdge(const TElement* polygon, const TVector3d& click);
// Inserts a corner at the click after the nearest edge's start; false when
// there is no edge.
bool AddPolygonPoint(TElement* polygon, const TVector3d& click);
// The corner nearest to the click, -1 for a polygon without corners.
int NearestPolygonCorner(const TElement* polygon, const TVector3d& click);
// Whether deleting a corner deletes the whole polygon (two corners or fewer).
bool DeletingPointDeletesPolygon(const TElement* polygon);
// Removes the corner nearest to the click; false when none was removed.
bool DeletePolygonPoint(TElement* polygon, const TVector3d& click);

// The polygon state buttons of the toolbar.
struct TPolygonState {
    bool filled = false;
    bool open = false;
    bool dimensioned = false;
};
TPolygonState PolygonStateOf(const TElement* polygon);
void ApplyPolygonState(TElement* polygon, const TPolygonState& state);

// The root index each selected element moves to for a drawing order command
// (up, down, to the bottom, to the top); count is the root's element count.
int DrawingOrderIndex(int command, int index, int count);
