/*
 * Implements the placed elements that produce line geometry: a base that parses pos, dir, up,
 * layer and color into fields, plus straight, circular-arc and Bézier centre-line segments.
 * SetAttribute updates the fields at once, while the placement matrix trans follows only in
 * EndUpdate, so multi-attribute edits are bracketed by BeginUpdate and EndUpdate. Each segment
 * draws lines into a TIntermediate after multiplying the caller's matrix by trans, hands itself to
 * a TNewPath oriented away from a given point, and offers drag handles whose moves are written
 * back as attributes or point positions. GetSegmentEnds reports segment ends for joining, and
 * RegisterSegmentElements adds the three classes to the factory.
 */
#include "UBasicElements.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "UHelper.h"
#include "UIntermediate.h"
#include "UPath.h"
#include "UStandardElements.h"

namespace {

constexpr double kBezierSteps = 80;
// Distance below which a point counts as lying on a curve's start in TBezSeg::AddPathFrom; also
// the tolerance of the normal check in ProjectOntoControlPlane.
constexpr double kTiny = 1.6e-8;
// Arc drawing step: 2.25 degrees.
constexpr double kArcStep = M_PI / 80;
// More than ten full turns in one arc only comes from damaged files; drawing
// stops there instead of looping for ever.
constexpr int kMaxArcSteps = 1600;

double DegToRad(double degrees) { return degrees * M_PI / 180.0; }

bool IsFinite(const TVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------- TBasicElement

TBasicElement::TBasicElement() {
    // Computes trans from the default pos, dir and up so the matrix matches the fields before any
    // attribute arrives.
    graphical = true;
    trans = PlacementMatrix(pos, dir, up);
}

// SetAttribute changes pos, dir and up but not trans, so several changes between BeginUpdate and
// EndUpdate rebuild the matrix once, here.
void TBasicElement::EndUpdate() {
    trans = PlacementMatrix(pos, dir, up);
    TElement::EndUpdate();
}

// Each known name is parsed into its field, and the text is still stored through TElement. A layer
// of "2000" is clamped to 1023, and one of "x" becomes 0.
void TBasicElement::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "pos") {
        pos = StrToVector3d(value);
    } else if (aName == "dir") {
        dir = StrToVector3d(value);
    } else if (aName == "up") {
        up = StrToVector3d(value);
    } else if (aName == "layer") {
        layer = Clamp(StrToIntDef(value, 0), 0, kMaxLayer);
    } else if (aName == "color") {
        color = HexStrToUIntDef(value, 0);
    }
    TElement::SetAttribute(aName, std::move(value));
}

// Moves pos and turns dir and up, then writes them back as text so the stored attributes agree
// with the fields; the bracket recomputes trans once at the end.
void TBasicElement::ApplyTransform(const TMatrix4x4& aTrans) {
    BeginUpdate();
    pos = TransformPoint(aTrans, pos);
    dir = TransformDirection(aTrans, dir);
    up = TransformDirection(aTrans, up);
    SetAttribute("pos", Vector3dToStr(pos));
    SetAttribute("dir", Vector3dToStr(dir));
    SetAttribute("up", Vector3dToStr(up));
    EndUpdate();
}

bool TBasicElement::CanScale() const { return false; }

void TBasicElement::Scale(const TVector3d&, double) {}

// Parsed from the attribute text on every call, as hex, giving 0 when it does not parse.
std::uint32_t TBasicElement::DrawColor() const { return HexStrToUIntDef(GetAttributeValue2("color"), 0); }

// ---------------------------------------------------------------- TLSeg

void TLSeg::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "len") {
        len = StrToFloatDefault(value, 100);
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

void TLSeg::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    TVertex* a = tl->AddVertex(TransformPoint(m, {0, 0, 0}));
    TVertex* b = tl->AddVertex(TransformPoint(m, {len, 0, 0}));
    // The colour goes to the line as an int; the layer is set after the line is added.
    tl->AddLine(a, b, static_cast<int>(DrawColor()));
    tl->SetLayer(layer);
}

void TLSeg::AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool, TNewPath* path) {
    if (path == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const double d1 = Vec3Dist(p, TransformPoint(m, {0, 0, 0}));
    const double d2 = Vec3Dist(p, TransformPoint(m, {len, 0, 0}));
    // The last flag is true when p is nearer the segment's start, so the path runs away from p.
    // The path gets pos, dir and up carried by mat alone, because they are what trans is built
    // from.
    path->AddLSeg(TransformPoint(mat, pos), TransformDirection(mat, dir), TransformDirection(mat, up), len, d1 < d2);
}

int TLSeg::GetNofEditPoints() const { return 2; }

TVector3d TLSeg::GetEditPointPos(int index) const {
    if (index == 0) return pos;
    if (index == 1) return Vec3Add(pos, Vec3Scale(dir, len));
    return {};
}

void TLSeg::SetEditPointPos(int index, const TVector3d& newpos) {
    if (index == 0) {
        // The far end stays; the start slides along the segment's line.
        const TVector3d endPoint = Vec3Add(pos, Vec3Scale(dir, len));
        BeginUpdate();
        // len is set first so that the next line's pos uses the new length: pos (0,0,0), dir
        // (1,0,0), len 100 and newpos (30,50,0) give len ≈ 86.02 and pos (13.98,0,0), with the end
        // staying at (100,0,0).
        SetAttribute("len", FloatToStrG(Vec3Dist(endPoint, newpos)));
        SetAttribute("pos", Vector3dToStr(Vec3Sub(endPoint, Vec3Scale(dir, len))));
        EndUpdate();
    } else if (index == 1) {
        // Only the length changes and dir stays, so the end lands on the segment's own line at
        // that distance from pos, not at newpos.
        SetAttribute("len", FloatToStrG(Vec3Dist(pos, newpos)));
    }
}

bool TLSeg::CanScale() const { return true; }

// Scales the position about origin and the length by factor; dir and up stay as they are.
void TLSeg::Scale(const TVector3d& origin, double factor) {
    BeginUpdate();
    SetAttribute("pos", Vector3dToStr(Vec3Add(origin, Vec3Scale(Vec3Sub(pos, origin), factor))));
    SetAttribute("len", FloatToStrG(len * factor));
    EndUpdate();
}

// ---------------------------------------------------------------- TCSeg

void TCSeg::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "rad") {
        rad = StrToFloatDefault(value, 100);
    } else if (aName == "arc") {
        arc = StrToFloatDefault(value, 45);
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

TVector3d TCSeg::LocalEndPoint() const {
    // phi is measured from the lowest point of the circle: arc 90 with rad 100 gives phi 0 and end
    // (100, 0, 100), and arc 0 gives the start (0, 0, 0).
    const double phi = DegToRad(arc) - M_PI / 2;
    return {rad * std::cos(phi), 0, rad + rad * std::sin(phi)};
}

TVector3d TCSeg::LocalEndDirection() const {
    const double phi = DegToRad(arc) - M_PI / 2;
    // A unit tangent that does not depend on rad: arc 90 gives (0, 0, 1), arc 0 gives (1, 0, 0).
    return {-std::sin(phi), 0, std::cos(phi)};
}

void TCSeg::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    // A radius or angle that is not finite draws nothing.
    if (tl == nullptr || !std::isfinite(rad) || !std::isfinite(arc)) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const int colour = static_cast<int>(DrawColor());
    const TVector3d centre{0, 0, rad};
    auto pointAt = [&](double cosPhi, double sinPhi) {
        return TransformPoint(m, Vec3Add(centre, {rad * cosPhi, 0, rad * sinPhi}));
    };
    // The running sine and cosine advance by the angle-sum formulas.
    const double cosStep = std::cos(kArcStep);
    const double sinStep = std::sin(kArcStep);
    double cosPhi = 0;  // phi = -pi/2
    double sinPhi = -1;
    TVertex* previous = tl->AddVertex(pointAt(cosPhi, sinPhi));
    const double arcRad = DegToRad(arc);
    double s = 0;
    // The loop stops short of the arc's end. An arc of 10 degrees makes vertices at 2.25, 4.5,
    // 6.75 and 9 degrees, and the end vertex adds the last degree. A zero or negative arc skips
    // the loop, leaving one straight line from start to end.
    for (int steps = 0; arcRad - kArcStep > s && steps < kMaxArcSteps; ++steps) {
        const double c = cosPhi * cosStep - sinPhi * sinStep;
        sinPhi = sinPhi * cosStep + cosPhi * sinStep;
        cosPhi = c;
        TVertex* next = tl->AddVertex(pointAt(cosPhi, sinPhi));
        tl->AddLine(previous, next, colour);
        previous = next;
        s += kArcStep;
    }
    const double phiEnd = arcRad - M_PI / 2;
    // The end is computed directly, not taken from the running values, so rounding in the
    // recurrence cannot move it off LocalEndPoint.
    TVertex* last = tl->AddVertex(pointAt(std::cos(phiEnd), std::sin(phiEnd)));
    tl->AddLine(previous, last, colour);
    tl->SetLayer(layer);
}

void TCSeg::AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool, TNewPath* path) {
    if (path == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const double d1 = Vec3Dist(p, TransformPoint(m, {0, 0, 0}));
    const double d2 = Vec3Dist(p, TransformPoint(m, LocalEndPoint()));
    // Same direction rule as TLSeg; the path receives the angle in radians.
    path->AddCSeg(TransformPoint(mat, pos), TransformDirection(mat, dir), TransformDirection(mat, up), rad,
                  DegToRad(arc), d1 < d2);
}

// ---------------------------------------------------------------- TBezSeg

TVector3d BezierPoint(const std::vector<TVector3d>& points, double t) {
    // A single point comes back unchanged, because the level loop then never runs.
    if (points.empty()) return {};
    // Evaluated 81 times per curve on every scene rebuild: curves of up to
    // this many control points work on the stack.
    constexpr std::size_t kOnStack = 16;
    TVector3d stackWork[kOnStack];
    std::vector<TVector3d> heapWork;
    TVector3d* work = stackWork;
    if (points.size() > kOnStack) {
        heapWork = points;
        work = heapWork.data();
    } else {
        std::copy(points.begin(), points.end(), stackWork);
    }
    // Each level replaces point i by the blend toward i + 1. With (0,0,0), (1,2,0), (2,0,0) and t
    // 0.5, the first level gives (0.5,1,0) and (1.5,1,0), and the second gives (1,1,0).
    for (std::size_t level = points.size() - 1; level > 0; --level) {
        for (std::size_t i = 0; i < level; ++i) {
            work[i] = Vec3Add(work[i], Vec3Scale(Vec3Sub(work[i + 1], work[i]), t));
        }
    }
    return work[0];
}

std::vector<TPoint*> TBezSeg::ControlPoints() const {
    std::vector<TPoint*> points;
    for (int i = 0; i < GetNofSubElements(); ++i) {
        // Only TPoint children count; any other sub-element is skipped without shifting the
        // numbering.
        if (auto* p = dynamic_cast<TPoint*>(GetSubElement(i))) points.push_back(p);
    }
    return points;
}

namespace {

std::vector<TVector3d> Positions(const std::vector<TPoint*>& points) {
    std::vector<TVector3d> positions;
    positions.reserve(points.size());
    for (const TPoint* p : points) positions.push_back(p->p);
    return positions;
}

}  // namespace

void TBezSeg::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    const std::vector<TVector3d> control = Positions(ControlPoints());
    // Fewer than two control points have no shape: nothing to draw.
    if (tl == nullptr || control.size() < 2) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const int colour = static_cast<int>(DrawColor());
    TVertex* previous = nullptr;
    // There are 81 samples, at t = 0, 1/80, …, 1, each joined to the previous one, so 80 lines.
    for (int k = 0; k <= static_cast<int>(kBezierSteps); ++k) {
        TVertex* v = tl->AddVertex(TransformPoint(m, BezierPoint(control, k / kBezierSteps)));
        if (previous != nullptr) tl->AddLine(previous, v, colour);
        previous = v;
    }
    tl->SetLayer(layer);
}

void TBezSeg::AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool, TNewPath* path) {
    const std::vector<TVector3d> control = Positions(ControlPoints());
    if (path == nullptr || control.size() < 2) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const double d1 = Vec3Dist(p, TransformPoint(m, control.front()));
    const double d2 = Vec3Dist(p, TransformPoint(m, control.back()));
    // Approximates the curve by 80 straight pieces in path order. The pieces run from t = 1 down
    // to 0 when p is at least as near the last control point, and each takes a fixed up of (0, 1,
    // 0).
    const bool backwards = d1 >= d2;
    TVector3d previous = TransformPoint(m, backwards ? control.back() : control.front());
    // The k = 0 piece, from the start to its own first sample, is added only when p is farther
    // than kTiny from that start.
    const bool includeFirst = Vec3Dist(p, previous) > kTiny;
    for (int k = 0; k <= static_cast<int>(kBezierSteps); ++k) {
        const double t = backwards ? 1.0 - k / kBezierSteps : k / kBezierSteps;
        const TVector3d q = TransformPoint(m, BezierPoint(control, t));
        if (k > 0 || includeFirst) {
            path->AddLSeg(previous, Vec3Normalize(Vec3Sub(q, previous)), {0, 1, 0}, Vec3Dist(q, previous), true);
        }
        previous = q;
    }
}

// Edit point 0 is the start handle, 1 to n are the control points, and n + 1 is the end handle.
int TBezSeg::GetNofEditPoints() const { return 2 + static_cast<int>(ControlPoints().size()); }

TVector3d TBezSeg::GetEditPointPos(int index) const {
    const std::vector<TVector3d> c = Positions(ControlPoints());
    const int n = static_cast<int>(c.size());
    if (n == 0 || index < 0 || index > n + 1) return {};
    if (index >= 1 && index <= n) return c[static_cast<std::size_t>(index - 1)];
    if (n < 2) return c.front();
    // Handles lie 100 units beyond each end, on the line from the neighbouring control point
    // through the end point.
    if (index == 0) return Vec3Add(c[0], Vec3Scale(Vec3Normalize(Vec3Sub(c[0], c[1])), 100));
    return Vec3Add(c[static_cast<std::size_t>(n - 1)],
                   Vec3Scale(Vec3Normalize(Vec3Sub(c[static_cast<std::size_t>(n - 1)], c[static_cast<std::size_t>(n - 2)])), 100));
}

namespace {

// Projects newpos onto the plane through the first three control points that
// are not being moved, so that dragging keeps the curve in its plane.
TVector3d ProjectOntoControlPlane(const std::vector<TVector3d>& c, int movedIndex, const TVector3d& newpos) {
    // Defaults fill the places left when fewer than three points stay put; with a single control
    // point being moved they give the ground plane, normal (0, 1, 0).
    TVector3d plane[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    int found = 0;
    for (int i = 0; i < static_cast<int>(c.size()) && found < 3; ++i) {
        // Edit index k is control point k - 1, so a handle index skips no point.
        if (i + 1 != movedIndex) plane[found++] = c[static_cast<std::size_t>(i)];
    }
    const TVector3d across = Vec3Normalize(Vec3Sub(plane[2], plane[0]));
    TVector3d normal = Vec3Normalize(Vec3Cross(across, Vec3Normalize(Vec3Sub(plane[1], plane[0]))));
    // A normal that is not perpendicular to across is replaced by the vertical.
    if (std::fabs(Vec3Dot(normal, across)) > kTiny) normal = {0, 1, 0};
    const double distance = Vec3Dot(Vec3Sub(newpos, plane[0]), normal);
    return Vec3Sub(newpos, Vec3Scale(normal, distance));
}

}  // namespace

void TBezSeg::SetEditPointPos(int index, const TVector3d& requested) {
    const std::vector<TPoint*> points = ControlPoints();
    const int n = static_cast<int>(points.size());
    // Drags that are not finite are ignored, so no NaN reaches the points.
    if (n == 0 || index < 0 || index > n + 1 || !IsFinite(requested)) return;
    std::vector<TVector3d> c = Positions(points);
    const TVector3d newpos = ProjectOntoControlPlane(c, index, requested);
    auto at = [&](int k) -> TVector3d& { return c[static_cast<std::size_t>(k - 1)]; };  // 1-based
    // With one control point both handles report it, and only index 1 moves it.
    if (n < 2) {
        if (index == 1) at(1) = newpos;
    } else if (index == 0) {
        // The start handle swings the second point about the first, keeping its distance, so that
        // it lies opposite the handle: first (0,0,0), second (10,0,0) and a handle dragged to
        // (0,0,-5) put the second point at (0,0,10).
        at(2) = Vec3Add(at(1), Vec3Scale(Vec3Normalize(Vec3Sub(at(1), newpos)), Vec3Dist(at(1), at(2))));
    } else if (index == n + 1) {
        at(n - 1) = Vec3Add(at(n), Vec3Scale(Vec3Normalize(Vec3Sub(at(n), newpos)), Vec3Dist(at(n), at(n - 1))));
    } else if (index == 1) {
        // The neighbour moves by the same offset, keeping the end tangent, and is computed before
        // at(1) is overwritten; with n = 2 both points move, so the whole curve shifts.
        at(2) = Vec3Add(newpos, Vec3Sub(at(2), at(1)));
        at(1) = newpos;
    } else if (index == n) {
        at(n - 1) = Vec3Add(newpos, Vec3Sub(at(n - 1), at(n)));
        at(n) = newpos;
    } else if (index == 2) {
        // The start's neighbour stays on its current line from the start; only its distance
        // changes, to that of newpos.
        at(2) = Vec3Add(at(1), Vec3Scale(Vec3Normalize(Vec3Sub(at(2), at(1))), Vec3Dist(at(1), newpos)));
    } else if (index == n - 1) {
        at(n - 1) = Vec3Add(at(n), Vec3Scale(Vec3Normalize(Vec3Sub(at(n - 1), at(n))), Vec3Dist(at(n), newpos)));
    } else {
        at(index) = newpos;
    }
    // The points' fields receive all positions at once, after the whole edit has been computed.
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)]->p = c[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- ends

bool GetSegmentEnds(const TElement* segment, TVector3d& startPos, TVector3d& startOut, TVector3d& endDir,
                    TVector3d& endPos) {
    // A straight segment's ends come from pos, dir and len without trans; since dir is not
    // normalised, the end is pos plus dir times len.
    if (const auto* l = dynamic_cast<const TLSeg*>(segment)) {
        startPos = l->pos;
        startOut = Vec3Neg(l->dir);
        endDir = l->dir;
        endPos = Vec3Add(l->pos, Vec3Scale(l->dir, l->len));
        return true;
    }
    if (const auto* a = dynamic_cast<const TCSeg*>(segment)) {
        startPos = a->pos;
        startOut = Vec3Neg(a->dir);
        // The arc's end goes through trans because LocalEndPoint is in local coordinates.
        endPos = TransformPoint(a->trans, a->LocalEndPoint());
        endDir = TransformDirection(a->trans, a->LocalEndDirection());
        return true;
    }
    // Bézier ends are the first and last control points, with directions taken from the
    // neighbouring control point; a curve without points gives false.
    if (const auto* b = dynamic_cast<const TBezSeg*>(segment)) {
        const std::vector<TVector3d> c = Positions(b->ControlPoints());
        if (c.empty()) return false;
        const std::size_t n = c.size();
        startPos = TransformPoint(b->trans, c.front());
        endPos = TransformPoint(b->trans, c.back());
        startOut = TransformDirection(b->trans, Vec3Normalize(Vec3Sub(c[0], c[n > 1 ? 1 : 0])));
        endDir = TransformDirection(b->trans, Vec3Normalize(Vec3Sub(c[n - 1], c[n > 1 ? n - 2 : 0])));
        return true;
    }
    return false;
}

namespace {
TElement* NewLSeg() { return new TLSeg(); }
TElement* NewCSeg() { return new TCSeg(); }
TElement* NewBezSeg() { return new TBezSeg(); }
}  // namespace

// Each name maps to a factory that returns a new instance with `new`, leaving ownership to the
// caller.
void RegisterSegmentElements() {
    RegisterElementClass("LSeg", NewLSeg);
    RegisterElementClass("CSeg", NewCSeg);
    RegisterElementClass("BezSeg", NewBezSeg);
}
