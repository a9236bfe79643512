/*
 * Plans flexible track between two directed connector points, turns a placed catalogue flex piece
 * into an editable flex reference, and bends such references by their edit points. The geometry
 * comes first: ConnectByLineAndArc tries one straight plus one arc, ConnectByTwoArcs splits the
 * gap at its midpoint and runs that construction on each half, and PlanAutoFlex picks between them
 * and chooses which failure to report. The planned segments then become LSeg or CSeg elements,
 * each wrapped as RefExt, then Rail, then Path "p0" from "c0" to "c1", whose connectors
 * UpdateFlexConnectors rebuilds from the path's first segment. The TFlexTrack methods change the
 * plan through the editor in undo groups, and ReplaceReference swaps a reference for a bent or
 * converted copy at its old list index.
 */
#include "UFlexTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UBasicElements.h"
#include "UHelper.h"
#include "UStandardElements.h"
#include "UTransAssi.h"

namespace {

// Directions closer than this (in cosine) count as equal, points closer than
// this as one point.
constexpr double kSameEpsilon = 1.6e-7;
// A point this close to the other's line of travel is reached by a straight.
constexpr double kStraightReach = 3;
// Straights up to this long are left out before an arc.
constexpr double kShortestStraight = 0.05;
// Without a straight in the catalogue piece a flex piece is this long.
constexpr double kDefaultFlexLength = 1000;
// Number of control points of the Bézier flex that ConvertedSegment lays evenly along the
// straight; for a length of 1000 they sit at x = 0, 250, 500, 750 and 1000.
constexpr int kBezierPoints = 5;

// Colours are stored as six hex digits, as the insertion writes them.
std::string SixHexDigits(int value) {
    char text[16];
    // Only the low 24 bits are written, zero-padded: 0xAACCDD gives "AACCDD" and 0x1234 gives
    // "001234".
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value) & 0xFFFFFFU);
    return text;
}

double Degrees(double radians) {
    return radians * 180.0 / M_PI;
}

// A connection holding no segments, carrying the failure reason and, where one was found, the
// radius that would have been needed; every other field keeps its default.
TFlexConnection Failed(TFlexFailure why, double radius = 0) {
    TFlexConnection c;
    c.failure = why;
    c.tightestRadius = radius;
    return c;
}

// The vertical plane through p along d, given by its unit normal.
TVector3d SideNormal(const TVector3d& d, const TVector3d& up) {
    // The cross product of travel and up is square to both, so with a vertical up it is the
    // horizontal sideways direction; a point's distance from the plane is its dot product with
    // this normal.
    return Vec3Normalize(Vec3Cross(d, up));
}

// A straight segment starting at from; isArc is left at its default.
TFlexSegment Straight(const TVector3d& from, const TVector3d& dir, const TVector3d& up, double len) {
    TFlexSegment s;
    s.pos = from;
    s.dir = dir;
    s.up = up;
    s.len = len;
    return s;
}

// The arc between s (travelling sDir) and n (travelling nDir into the arc)
// about centre c. A "CSeg" turns towards dir x up, so it starts at whichever
// end has the centre on that side.
TFlexSegment Arc(const TVector3d& s, const TVector3d& sDir, const TVector3d& n, const TVector3d& nDir,
                 const TVector3d& up, const TVector3d& c) {
    TFlexSegment a;
    a.isArc = true;
    a.up = up;
    // The radius is measured at n; both ends lie on the same circle because the centre was built
    // square to the travel at each of them.
    a.rad = Vec3Dist(n, c);
    const TVector3d fromC = Vec3Sub(s, c);
    const TVector3d toN = Vec3Sub(n, c);
    const double cosine = Vec3Dot(fromC, toN) / (Vec3Length(fromC) * Vec3Length(toN));
    // The cosine is clamped because rounding can push it just outside [-1, 1], where acos gives
    // NaN; the angle therefore always lies between 0 and 180 degrees.
    a.arcDeg = Degrees(std::acos(Clamp(cosine, -1.0, 1.0)));
    // Example: with sDir (1,0,0) and up (0,1,0), sDir x up is (0,0,1); a centre at s + (0,0,r)
    // gives a positive dot product, so the arc starts at s travelling sDir, and otherwise it
    // starts at n travelling nDir.
    if (Vec3Dot(Vec3Cross(sDir, up), Vec3Sub(c, s)) > 0) {
        a.pos = s;
        a.dir = sDir;
    } else {
        a.pos = n;
        a.dir = nDir;
    }
    return a;
}

// The segments of second are appended after those of first, and the smaller tightest radius is
// kept; possible, failure and twoArcs come from first.
TFlexConnection Joined(TFlexConnection first, const TFlexConnection& second) {
    first.segments.insert(first.segments.end(), second.segments.begin(), second.segments.end());
    first.tightestRadius = std::min(first.tightestRadius, second.tightestRadius);
    return first;
}

TVector3d VectorOr(const TElement* e, const std::string& aName, const TVector3d& def) {
    return e->HasAttribute(aName) ? StrToVector3d(e->GetAttributeValue(aName)) : def;
}

// Only direct children of the rail are searched; when no Connector has that name, a new one is
// appended, so calling this twice never duplicates a connector.
TElement* FindOrAddConnector(TElement* rail, const std::string& aName) {
    for (int i = 0; i < rail->GetNofSubElements(); ++i) {
        TElement* sub = rail->GetSubElement(i);
        if (sub->className == "Connector" && sub->name == aName)
            return sub;
    }
    TElement* connector = CreateElementWith("Connector", {{"name", aName}});
    rail->AddSubElement(connector);
    return connector;
}

// Returns the first direct child of that class or null, and when count is given stores how many
// direct children have the class (0 when none).
TElement* FirstOfClass(const TElement* e, const std::string& aClassName, int* count = nullptr) {
    TElement* found = nullptr;
    int n = 0;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        TElement* sub = e->GetSubElement(i);
        if (sub->className != aClassName)
            continue;
        if (found == nullptr)
            found = sub;
        ++n;
    }
    if (count != nullptr)
        *count = n;
    return found;
}

bool IsSegment(const TElement* e) {
    return dynamic_cast<const TLSeg*>(e) != nullptr || dynamic_cast<const TCSeg*>(e) != nullptr ||
           dynamic_cast<const TBezSeg*>(e) != nullptr;
}

// The name label sits amid the connectors.
void SetLabelPosition(TElement* reference) {
    // Averages the "pos" of the connectors of the rail definition, a missing pos counting as the
    // origin: connectors at (0,0,0) and (1000,0,0) put textpos at (500,0,0); without a definition
    // or connector, textpos is left untouched.
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr)
        return;
    TVector3d sum{0, 0, 0};
    int count = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className == "Connector") {
            sum = Vec3Add(sum, VectorOr(connector, "pos", {0, 0, 0}));
            ++count;
        }
    }
    if (count > 0)
        reference->SetAttribute("textpos", Vector3dToStr(Vec3Scale(sum, 1.0 / count)));
}

std::unique_ptr<TElement> NewFlexRail(std::unique_ptr<TElement> segment) {
    std::unique_ptr<TElement> rail(CreateElementWith("Rail", {}));
    TElement* path = CreateElementWith("Path", {{"name", "p0"}, {"a", "c0"}, {"b", "c1"}});
    // The segment goes into the path before UpdateFlexConnectors, which reads the path's first
    // segment to place c0 and c1.
    path->AddSubElement(segment.release());
    rail->AddSubElement(path);
    UpdateFlexConnectors(rail.get());
    return rail;
}

// The first straight segment of the catalogue piece's path and the
// transform that places it in the piece.
const TLSeg* CatalogueStraight(const TElement* piece) {
    const TElement* path = FirstOfClass(piece, "Path");
    if (path == nullptr)
        return nullptr;
    // Only direct children of the first Path are looked at; a Bézier or arc segment is skipped.
    for (int i = 0; i < path->GetNofSubElements(); ++i) {
        if (const auto* l = dynamic_cast<const TLSeg*>(path->GetSubElement(i)))
            return l;
    }
    return nullptr;
}

std::unique_ptr<TElement> ConvertedSegment(const TElement* piece) {
    const TLSeg* straight = CatalogueStraight(piece);
    // A piece without a straight in its path gets a flex of kDefaultFlexLength.
    const double len = straight != nullptr ? straight->len : kDefaultFlexLength;
    std::unique_ptr<TElement> segment;
    if (piece->GetAttributeValue("lflex") == "true") {
        segment.reset(CreateElementWith("LSeg", {{"len", FloatToStrG(len)}}));
    } else {
        segment.reset(CreateElementWith("BezSeg", {}));
        for (int i = 0; i < kBezierPoints; ++i) {
            segment->AddSubElement(
                CreateElementWith("P", {{"pos", Vector3dToStr({i * len / (kBezierPoints - 1), 0, 0})}}));
        }
    }
    // The catalogue straight's transform moves the new segment to where the straight lay in the
    // piece; without a straight it stays along x from the origin.
    if (straight != nullptr)
        segment->ApplyTransform(straight->trans);
    return segment;
}

// A straight flex keeps one end and turns and stretches so that the other
// lands on p (both in the rail's coordinates).
bool MoveStraightEnd(TLSeg* l, int index, const TVector3d& p) {
    // Index 0 moves the start and keeps the end, any other index keeps the start; e.g. start
    // (0,0,0), dir (1,0,0), len 100, index 1 and p (0,0,50) give dir (0,0,1) and len 50 with pos
    // unchanged. It fails, changing nothing, when p lies on the kept end.
    const TVector3d start = l->pos;
    const TVector3d end = Vec3Add(l->pos, Vec3Scale(l->dir, l->len));
    const TVector3d fixed = index == 0 ? end : start;
    const double len = Vec3Dist(fixed, p);
    if (len < kSameEpsilon)
        return false;
    const TVector3d dir = Vec3Normalize(index == 0 ? Vec3Sub(end, p) : Vec3Sub(p, start));
    // BeginUpdate and EndUpdate bracket the three attribute changes, so they are taken up
    // together.
    l->BeginUpdate();
    l->SetAttribute("pos", Vector3dToStr(index == 0 ? p : start));
    l->SetAttribute("dir", Vector3dToStr(dir));
    l->SetAttribute("len", FloatToStrG(len));
    l->EndUpdate();
    return true;
}

}  // namespace

// ------------------------------------------------------------------ constructions

TFlexConnection ConnectByLineAndArc(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius) {
    const TVector3d dA = Vec3Normalize(a.dir);
    const TVector3d dB = Vec3Normalize(b.dir);
    // Both points travelling the same way cannot be joined; the b.dir convention here points from
    // b back towards a, as the straight case below requires.
    if (std::abs(Vec3Dot(dA, dB) - 1) < kSameEpsilon)
        return Failed(TFlexFailure::SameDirection);
    if (Vec3Dist(a.pos, b.pos) < kSameEpsilon)
        return Failed(TFlexFailure::Coincide);

    const TVector3d nA = SideNormal(dA, a.up);
    const TVector3d nB = SideNormal(dB, b.up);
    const TVector3d ab = Vec3Sub(b.pos, a.pos);
    // Both points within kStraightReach of the other's sideways plane count as one line: a at the
    // origin travelling x with up y, and b at (500,0,2) travelling -x, lie 2 apart sideways, so
    // one straight of length |ab| is laid along dA.
    if (std::abs(Vec3Dot(ab, nA)) < kStraightReach && std::abs(Vec3Dot(ab, nB)) < kStraightReach) {
        // On one line: only a straight between two points facing each other;
        // one pointing away would need the track to run behind it.
        if (Vec3Dot(ab, dA) <= 0 || Vec3Dot(ab, dB) >= 0)
            return Failed(TFlexFailure::FacingAway);
        TFlexConnection c;
        c.possible = true;
        c.segments.push_back(Straight(a.pos, dA, a.up, Vec3Length(ab)));
        return c;
    }

    // Where B's line of travel crosses A's vertical plane.
    const double across = Vec3Dot(dB, nA);
    // A near-zero value means B travels parallel to A's sideways plane and never crosses it.
    if (std::abs(across) < kSameEpsilon)
        return Failed(TFlexFailure::FacingAway);
    // t solves (b.pos + t*dB - a.pos) . nA = 0, so h is where B's line meets A's plane; h must lie
    // ahead of a along dA and t must not be negative.
    const double t = Vec3Dot(Vec3Sub(a.pos, b.pos), nA) / across;
    const TVector3d h = Vec3Add(b.pos, Vec3Scale(dB, t));
    if (Vec3Dot(Vec3Sub(h, a.pos), dA) < 0 || t < 0)
        return Failed(TFlexFailure::FacingAway);

    const double tA = Vec3Dist(a.pos, h);
    const double tB = Vec3Dist(b.pos, h);
    // Both tangent lengths must be equal for one circle to touch both lines, so the farther point
    // first runs straight by the difference: with tA 800 and tB 500, a straight of 300 leaves a
    // and the arc begins at s, 300 along dA.
    const bool aFarther = tA >= tB;
    const TDirectedPoint& far = aFarther ? a : b;
    const TDirectedPoint& near = aFarther ? b : a;
    const TVector3d farDir = aFarther ? dA : dB;
    const TVector3d nearDir = aFarther ? dB : dA;
    const double straight = std::abs(tA - tB);
    const TVector3d s = Vec3Add(far.pos, Vec3Scale(farDir, straight));

    // The centre lies square to the travel at s and square to it at the
    // nearer point.
    const TVector3d w = SideNormal(farDir, far.up);
    const double wn = Vec3Dot(w, nearDir);
    if (std::abs(wn) < kSameEpsilon)
        return Failed(TFlexFailure::FacingAway);
    // u solves (s + u*w - near.pos) . nearDir = 0, so the centre is square to the travel at the
    // nearer point as well as at s.
    const double u = Vec3Dot(Vec3Sub(near.pos, s), nearDir) / wn;
    const TVector3d centre = Vec3Add(s, Vec3Scale(w, u));

    TFlexConnection c;
    // The arc is pushed before the straight, though the straight is the piece that starts at the
    // farther point.
    c.segments.push_back(Arc(s, farDir, near.pos, nearDir, a.up, centre));
    c.tightestRadius = c.segments.back().rad;
    // A leftover straight of kShortestStraight or less is dropped and the arc alone spans the gap.
    if (straight > kShortestStraight)
        c.segments.push_back(Straight(far.pos, farDir, far.up, straight));
    // The negated comparison also rejects a NaN radius; the segments are cleared but the radius is
    // kept, so the failure text can name it.
    if (!(c.tightestRadius >= minRadius) || c.tightestRadius < kSameEpsilon) {
        c.failure = TFlexFailure::RadiusTooSmall;
        c.segments.clear();
        return c;
    }
    c.possible = true;
    return c;
}

TFlexConnection ConnectByTwoArcs(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius) {
    const TVector3d dA = Vec3Normalize(a.dir);
    const TVector3d dB = Vec3Normalize(b.dir);
    // Only b lying ahead of a along dA is checked here; each half checks the rest.
    if (Vec3Dot(dA, Vec3Sub(b.pos, a.pos)) <= 0)
        return Failed(TFlexFailure::FacingAway);
    const TVector3d m = Vec3Scale(Vec3Add(a.pos, b.pos), 0.5);
    // m is the midpoint and p1, p2 lie a quarter of the gap ahead of each end; the line from p1 to
    // p2 sets the travel at m, so the two halves meet there smoothly.
    const double d = Vec3Dist(a.pos, b.pos) / 4;
    const TVector3d p1 = Vec3Add(a.pos, Vec3Scale(dA, d));
    const TVector3d p2 = Vec3Add(b.pos, Vec3Scale(dB, d));
    if (Vec3Dist(p1, p2) < kSameEpsilon)
        return Failed(TFlexFailure::Coincide);
    const TVector3d dM = Vec3Normalize(Vec3Sub(p2, p1));

    // For the first half m travels -dM, back towards a, as b does in ConnectByLineAndArc; the
    // second half starts at m travelling dM.
    const TFlexConnection first = ConnectByLineAndArc(a, {m, Vec3Neg(dM), a.up}, minRadius);
    const TFlexConnection second = ConnectByLineAndArc({m, dM, b.up}, b, minRadius);
    if (first.possible && second.possible) {
        TFlexConnection both = Joined(first, second);
        both.twoArcs = true;
        return both;
    }
    // Name the half that failed; its radius tells how tight it would be.
    const TFlexConnection& bad = first.possible ? second : first;
    // When both halves fail, the failure of the first half is reported.
    return Failed(bad.failure, bad.tightestRadius);
}

TFlexConnection PlanAutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius) {
    TFlexConnection one = ConnectByLineAndArc(a, b, minRadius);
    if (one.possible)
        return one;
    TFlexConnection two = ConnectByTwoArcs(a, b, minRadius);
    if (two.possible)
        return two;
    // A single arc that was merely too tight says more than the second try.
    if (one.failure == TFlexFailure::RadiusTooSmall &&
        (two.failure != TFlexFailure::RadiusTooSmall || one.tightestRadius > two.tightestRadius)) {
        return one;
    }
    if (one.failure == TFlexFailure::Coincide)
        return one;
    return two;
}

// Answers whether PlanAutoFlex would succeed, by running both constructions.
bool CanAutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius) {
    return ConnectByLineAndArc(a, b, minRadius).possible || ConnectByTwoArcs(a, b, minRadius).possible;
}

std::string FlexFailureText(const TFlexConnection& c, double minRadius) {
    switch (c.failure) {
        case TFlexFailure::None:
            return "";
        case TFlexFailure::SameDirection:
        // Same direction and facing away get one shared message.
        case TFlexFailure::FacingAway:
            return TranslateDef(
                "[FlexFacingAway]",
                "Die beiden Anschlüsse zeigen voneinander weg; Flexgleis kann sie nicht verbinden.");
        case TFlexFailure::Coincide:
            return TranslateDef("[FlexCoincide]", "Die beiden Anschlüsse liegen aufeinander.");
        case TFlexFailure::RadiusTooSmall: {
            std::string text = TranslateDef("[FlexRadiusTooSmall]",
                                            "Die Anschlüsse lassen sich nur enger verbinden als "
                                            "mit dem Minimalradius");
            text += " " + FloatToShortStr(minRadius) + " mm";
            // The needed radius is added only when one was measured: with a minimum of 360 and a
            // tightest radius of 250, both 360 mm and 250 mm are named.
            if (c.tightestRadius > 0) {
                text += TranslateDef("[FlexRadiusNeeded]", ", nötig wären") + " " +
                        FloatToShortStr(c.tightestRadius) + " mm";
            }
            return text + ".";
        }
    }
    return "";
}

TDirectedPoint DirectedPointOf(const TPosDir& connector) {
    return {connector.pos, connector.dir, connector.up};
}

TDirectedPoint DirectedPointOfReferencePoint(const TElement* referencePoint) {
    TDirectedPoint p;
    if (const auto* b = dynamic_cast<const TBasicElement*>(referencePoint)) {
        p = {b->pos, b->dir, b->up};
    }
    // A point marked as connector has its direction reversed; any element that is not a
    // TBasicElement yields a default point with only this flip applied.
    if (referencePoint->GetAttributeValue("isconnector") == "true")
        p.dir = Vec3Neg(p.dir);
    return p;
}

// ------------------------------------------------------------------ elements

std::unique_ptr<TElement> FlexSegmentElement(const TFlexSegment& s) {
    // Arcs become a CSeg with rad and the arc in degrees, straights an LSeg with len; both carry
    // pos, dir and up as text.
    std::vector<TAttribute> attributes{
        {"pos", Vector3dToStr(s.pos)}, {"dir", Vector3dToStr(s.dir)}, {"up", Vector3dToStr(s.up)}};
    if (s.isArc) {
        attributes.push_back({"rad", FloatToStrG(s.rad)});
        attributes.push_back({"arc", FloatToStrG(s.arcDeg)});
        return std::unique_ptr<TElement>(CreateElementWith("CSeg", attributes));
    }
    attributes.push_back({"len", FloatToStrG(s.len)});
    return std::unique_ptr<TElement>(CreateElementWith("LSeg", attributes));
}

void UpdateFlexConnectors(TElement* rail) {
    const TElement* path = FirstOfClass(rail, "Path");
    if (path == nullptr || path->GetNofSubElements() == 0)
        return;
    // Only the first segment of the path is read: c0 gets its start and outward start direction,
    // c1 its end and end direction; an empty path or unknown ends leave the connectors as they
    // are.
    TVector3d startPos, startOut, endDir, endPos;
    if (!GetSegmentEnds(path->GetSubElement(0), startPos, startOut, endDir, endPos))
        return;
    TElement* c0 = FindOrAddConnector(rail, "c0");
    TElement* c1 = FindOrAddConnector(rail, "c1");
    c0->SetAttribute("pos", Vector3dToStr(startPos));
    c0->SetAttribute("dir", Vector3dToStr(startOut));
    c1->SetAttribute("pos", Vector3dToStr(endPos));
    c1->SetAttribute("dir", Vector3dToStr(endDir));
}

std::unique_ptr<TElement> MakeFlexReference(std::unique_ptr<TElement> segment, const std::string& refName,
                                            const std::string& mod, double minRadius, int vm, int bc,
                                            int sc) {
    // The reference is marked modified so that FlexSegmentOf accepts it and CanConvertToFlex
    // refuses it.
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("modified", "true");
    reference->SetAttribute("minrad", FloatToStrG(minRadius));
    reference->SetAttribute("refname", refName);
    reference->SetAttribute("mod", mod);
    reference->SetAttribute("vm", std::to_string(vm));
    reference->SetAttribute("bc", SixHexDigits(bc));
    reference->SetAttribute("sc", SixHexDigits(sc));
    reference->AddSubElement(NewFlexRail(std::move(segment)).release());
    reference->EndUpdate();
    // The label is placed last, after the rail and its connectors exist.
    SetLabelPosition(reference.get());
    return reference;
}

TElement* FlexSegmentOf(const TElement* reference) {
    // Only a modified reference whose rail has exactly one Path holding exactly one LSeg, CSeg or
    // BezSeg counts as a flex; anything else gives null.
    if (reference == nullptr || reference->GetAttributeValue("modified") != "true")
        return nullptr;
    const TElement* rail = GetRailDefinition(reference);
    if (rail == nullptr)
        return nullptr;
    int paths = 0;
    const TElement* path = FirstOfClass(rail, "Path", &paths);
    if (paths != 1 || path->GetNofSubElements() != 1)
        return nullptr;
    TElement* segment = path->GetSubElement(0);
    return IsSegment(segment) ? segment : nullptr;
}

// ------------------------------------------------------------------ plan operations

bool TFlexTrack::CanConvertToFlex() const {
    // Allowed for exactly one selected placed piece, not yet converted, whose catalogue piece has
    // kind "flex".
    if (editor.GetNofSelected() != 1)
        return false;
    const auto* reference = dynamic_cast<const TRefExt*>(editor.GetSelection().front());
    return reference != nullptr && reference->GetAttributeValue("modified") != "true" &&
           reference->ref != nullptr && reference->ref->GetAttributeValue("kind") == "flex";
}

TElement* TFlexTrack::ConvertToFlex(double minRadius) {
    if (!CanConvertToFlex())
        return nullptr;
    const auto* old = dynamic_cast<const TRefExt*>(editor.GetSelection().front());
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("modified", "true");
    reference->SetAttribute("minrad", FloatToStrG(minRadius));
    // Only these attributes of the old reference are copied over; its children are replaced by the
    // new flex rail.
    for (const char* copied : {"refname", "mod", "pos", "dir", "up", "vm", "bc", "sc"}) {
        if (old->HasAttribute(copied))
            reference->SetAttribute(copied, old->GetAttributeValue(copied));
    }
    reference->AddSubElement(NewFlexRail(ConvertedSegment(old->ref)).release());
    reference->EndUpdate();
    SetLabelPosition(reference.get());
    // The old reference gives way to the new one at its list place, as one undo step, and the new
    // one ends up selected.
    return ReplaceReference(editor.GetSelection().front(), std::move(reference));
}

bool BendFlexReference(TElement* reference, int index, const TVector3d& planPos) {
    const auto* placed = dynamic_cast<const TRefExt*>(reference);
    TElement* segment = FlexSegmentOf(reference);
    // The edit point index is checked against the segment's count before anything is changed.
    if (placed == nullptr || segment == nullptr || index < 0 || index >= segment->GetNofEditPoints())
        return false;
    // The plan position is taken into the rail's coordinates with the inverse of the reference's
    // placement.
    const TVector3d inRail = TransformPoint(InvertMatrix(placed->trans), planPos);
    if (auto* l = dynamic_cast<TLSeg*>(segment)) {
        if (!MoveStraightEnd(l, index, inRail))
            return false;
    } else {
        // Edit points of a Bézier curve live in the segment's own frame.
        const auto* b = dynamic_cast<const TBasicElement*>(segment);
        const TVector3d local = b != nullptr ? TransformPoint(InvertMatrix(b->trans), inRail) : inRail;
        segment->SetEditPointPos(index, local);
        segment->EndUpdate();
    }
    // Moving a point moves the path's ends, so the connectors and the name label are rebuilt
    // afterwards.
    UpdateFlexConnectors(GetRailDefinition(reference));
    SetLabelPosition(reference);
    return true;
}

namespace {

// Links are made anew where the moved ends of a bent piece now lie.
void ForgetLinks(TElement* reference) {
    // Clears "to" of every direct Con child, so links are built anew where the ends now lie.
    for (int i = 0; i < reference->GetNofSubElements(); ++i) {
        TElement* con = reference->GetSubElement(i);
        if (con->className == "Con")
            con->SetAttribute("to", "");
    }
}

}  // namespace

bool TFlexTrack::MoveFlexEditPoint(TElement* reference, int index, const TVector3d& planPos) {
    if (FlexSegmentOf(reference) == nullptr)
        return false;
    // The bend is made on a deep copy, so a failed bend leaves the plan untouched and a successful
    // one is a single replacement.
    std::unique_ptr<TElement> moved(reference->DeepCopy());
    moved->EndUpdate();
    if (!BendFlexReference(moved.get(), index, planPos))
        return false;
    ForgetLinks(moved.get());
    return ReplaceReference(reference, std::move(moved)) != nullptr;
}

bool TFlexTrack::SnapBezierFlexToConnector(TElement* reference, int index, const TVector3d& connectorPos,
                                           const TVector3d& connectorOut) {
    const TElement* segment = FlexSegmentOf(reference);
    if (dynamic_cast<const TBezSeg*>(segment) == nullptr)
        return false;
    // With five points last is 4: index 1 pairs with point 0 and index 3 with point 4; other
    // indices and curves of fewer than four points are refused.
    const int last = segment->GetNofEditPoints() - 1;
    int handle = -1;
    if (index == 1)
        handle = 0;
    else if (index == last - 1)
        handle = last;
    if (handle < 0 || last < 3)
        return false;
    std::unique_ptr<TElement> moved(reference->DeepCopy());
    moved->EndUpdate();
    // The handle point goes kBezierHandleLength behind the connector, against its outward
    // direction, so the curve leaves the snapped point along the connector's line.
    const TVector3d handlePos =
        Vec3Sub(connectorPos, Vec3Scale(Vec3Normalize(connectorOut), kBezierHandleLength));
    if (!BendFlexReference(moved.get(), index, connectorPos) ||
        !BendFlexReference(moved.get(), handle, handlePos))
        return false;
    ForgetLinks(moved.get());
    return ReplaceReference(reference, std::move(moved)) != nullptr;
}

TElement* TFlexTrack::ReplaceReference(TElement* old, std::unique_ptr<TElement> replacement) {
    // An element not found in the plan's list gives null and no change.
    const int index = editor.base->IndexOf(old);
    if (index < 0)
        return nullptr;
    editor.ClearSelection();
    editor.Select(old);
    // Deleting the old element and inserting the replacement form one undo group.
    editor.BeginGroup();
    editor.Delete();
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->EndUpdate();
    // tag holds the old list index, the place where the replacement is meant to go.
    replacement->tag = index;
    TElement* added = replacement.release();
    container->AddSubElement(added);
    editor.InsertElements(IdentityMatrix, container.get(), true);
    editor.EndGroup();
    editor.ClearSelection();
    editor.Select(added);
    return added;
}

TFlexConnection TFlexTrack::AutoFlex(const TDirectedPoint& a, const TDirectedPoint& b, double minRadius,
                                     const TElement* piece, const std::string& mod) {
    TFlexConnection c = PlanAutoFlex(a, b, minRadius);
    if (!c.possible)
        return c;
    // The two halves meet in the middle, where the usual tolerance could join
    // a piece to the wrong neighbour: only exactly meeting ends are joined.
    const double keptTolerance = editor.distTol;
    // The editor's tolerance is lowered only for two-arc connections and put back after the group
    // ends.
    if (c.twoArcs)
        editor.SetDistTol(kExactJoinTolerance);
    editor.BeginGroup();
    editor.ClearSelection();
    // One by one, so that each new piece joins the ones laid before it.
    for (const TFlexSegment& s : c.segments) {
        std::unique_ptr<TElement> segment = FlexSegmentElement(s);
        std::unique_ptr<TElement> laid;
        // With a catalogue piece each segment becomes a modified flex reference carrying the
        // default display options; without one, the bare segment is laid and marked "track".
        if (piece != nullptr) {
            // The segment is laid in the reference's own frame, which is the plan's.
            laid = MakeFlexReference(std::move(segment), piece->name, mod, minRadius, defaultvm, defaultbc,
                                     defaultsc);
        } else {
            segment->SetAttribute("track", "true");
            laid = std::move(segment);
        }
        std::unique_ptr<TElement> container(CreateElement("Base"));
        container->EndUpdate();
        container->AddSubElement(laid.release());
        editor.InsertElements(IdentityMatrix, container.get(), false);
    }
    editor.EndGroup();
    editor.SetDistTol(keptTolerance);
    return c;
}
