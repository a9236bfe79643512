#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UElements.h"
#include "UModelEditor.h"
#include "UVectors.h"

// Flexible track: turning a placed flex piece into a reference that carries
// its own bendable rail, moving the ends of such a piece, and the automatic
// flex, a tangent-continuous run of straights and arcs between two directed
// points laid as flex pieces.

// A point the automatic flex starts or ends at, with the direction pointing
// into the gap to be bridged (for a connector of a piece: out of the piece).
struct TDirectedPoint {
    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
};

// One straight or arc of a connection, in plan coordinates, as a "LSeg"
// (pos, dir, up, len) or a "CSeg" (pos, dir, up, rad, arc in degrees)
// places it.
struct TFlexSegment {
    bool isArc = false;
    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
    double len = 0;
    double rad = 0;
    double arcDeg = 0;
};

enum class TFlexFailure {
    None,
    SameDirection,   // both points face the same way: no single arc turns by 180 degrees
    Coincide,        // the two points lie on top of each other
    FacingAway,      // the curves would have to run behind one of the points
    RadiusTooSmall,  // the arc needed is tighter than the minimal radius
};

struct TFlexConnection {
    bool possible = false;
    TFlexFailure failure = TFlexFailure::None;
    // Segments in laying order: for each half the arc before the straight.
    std::vector<TFlexSegment> segments;
    // The tightest arc needed (also when it was too tight); 0 without an arc.
    double tightestRadius = 0;
    // Built from two halves through the middle of the two points.
    bool twoArcs = false;
};

// The one-arc construction (with at most one straight before it), and the
// two-arc construction through the middle of the two points.
TFlexConnection ConnectByLineAndArc(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius);
TFlexConnection ConnectByTwoArcs(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius);
// The line-and-arc connection when it is possible, else the two-arc one;
// when neither is, the failure of the two-arc attempt unless the first one
// failed for a reason the second cannot mend.
TFlexConnection PlanAutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius);
bool CanAutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius);
// A message for the user about a connection that is not possible.
std::string FlexFailureText(const TFlexConnection& c, double minRadius);

// A point of the plan the automatic flex can join: a free connector of a
// placed piece, or a reference point (whose direction is reversed when it
// stands for a connector).
TDirectedPoint DirectedPointOf(const TPosDir& connector);
TDirectedPoint DirectedPointOfReferencePoint(const TElement* referencePoint);

// The segment as a "LSeg" or "CSeg" element.
std::unique_ptr<TElement> FlexSegmentElement(const TFlexSegment& s);

// Sets the connectors "c0" and "c1" of a flex rail (created when missing) to
// the two ends of the first segment of its path, directions pointing out.
void UpdateFlexConnectors(TElement* rail);

// A modified reference of the catalogue piece refName in module mod holding
// segment (which it takes over) as its only route.
std::unique_ptr<TElement> MakeFlexReference(std::unique_ptr<TElement> segment, const std::string& refName,
                                            const std::string& mod, double minRadius, int vm, int bc, int sc);

// The only segment of a modified reference's one path; nullptr when the
// rail does not hold exactly one path with exactly one segment.
TElement* FlexSegmentOf(const TElement* reference);

// Moves edit point index of a modified reference to planPos in place, with
// no undo step (the live feedback of a drag); false when it cannot be bent.
bool BendFlexReference(TElement* reference, int index, const TVector3d& planPos);

// Plan operations; each is one undo step of the editor.
class TFlexTrack {
  public:
    explicit TFlexTrack(TModelEditor& anEditor) : editor(anEditor) {}

    // Exactly one unmodified reference to a catalogue piece of kind "flex" is
    // selected.
    bool CanConvertToFlex() const;
    // Replaces the selected flex piece by a modified reference of the same
    // piece and place and selects it; nullptr when it cannot be converted.
    TElement* ConvertToFlex(double minRadius);

    // Moves edit point index of a modified reference to planPos (plan
    // coordinates): a straight's end follows the point with the other end
    // kept, a Bézier point moves. False (plan unchanged) when the reference
    // cannot be bent or the index is out of range.
    bool MoveFlexEditPoint(TElement* reference, int index, const TVector3d& planPos);

    // A Bézier flex whose first or last curve point (edit point 1 or
    // count - 2) was dropped on a free connector: that point takes the
    // connector's position and the turning handle beyond it (edit point 0
    // or count - 1) goes kBezierHandleLength into the neighbour, so the
    // flex leaves the neighbour without a kink. False (plan unchanged) when
    // the reference is not a Bézier flex or index is not such a point.
    bool SnapBezierFlexToConnector(TElement* reference, int index, const TVector3d& connectorPos,
                                   const TVector3d& connectorOut);
    static constexpr double kBezierHandleLength = 100;

    // Lays the automatic flex between a and b: flex pieces of piece (in
    // module mod) when given, else plain track segments. The connection
    // tells what was laid or why nothing was.
    TFlexConnection AutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius,
                             const TElement* piece, const std::string& mod);

    int defaultvm = 100;
    int defaultbc = 11193565;
    int defaultsc = 11145489;

    // Ends of laid pieces closer than this are the only ones joined while a
    // two-arc connection is inserted.
    static constexpr double kExactJoinTolerance = 0.00001;

  private:
    TElement* ReplaceReference(TElement* old, std::unique_ptr<TElement> replacement);

    TModelEditor& editor;
};
