/*
 * Builds the elements the drawing toolbar inserts (outlines, regular polygons, tables, texts,
 * track segments, masts, reference points) as attribute lists handed to CreateElementWith, and
 * answers the toolbar's geometric questions. Mast and text defaults are read from and written to
 * LocalRegistry; no other state is kept between calls. The corner functions share CornersOf and
 * LocalPoint, so an edge or corner index always means a position in the polygon's Corners() list,
 * measured in the polygon's own frame on the ground plane. FindMastPlace searches the plan's
 * top-level placed pieces, and DrawingOrderIndex only maps a command to a target root index.
 */
#include "UDrawTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "UBasicElements.h"
#include "UElementOperations.h"
#include "UPolygon.h"
#include "USettings.h"
#include "UStandardElements.h"

namespace {

// A corner element whose only attribute is its position written as text.
TElement* Point(const TVector3d& p) {
    return CreateElementWith("P", {{"pos", Vector3dToStr(p)}});
}

// False becomes an empty value, not the text "false".
std::string TrueOrEmpty(bool b) {
    return b ? "true" : "";
}

// Maps a plan point into the element's own frame by the inverse of its placement matrix; an
// element that is not a TBasicElement has no matrix, so the point passes through unchanged.
TVector3d LocalPoint(const TElement* e, const TVector3d& p) {
    const auto* placed = dynamic_cast<const TBasicElement*>(e);
    return placed != nullptr ? TransformPoint(InvertMatrix(placed->trans), p) : p;
}

// Anything that is not a TPolygon yields no corners, which makes the edge and corner searches
// below return -1 for it.
std::vector<TPoint*> CornersOf(const TElement* polygon) {
    const auto* p = dynamic_cast<const TPolygon*>(polygon);
    return p != nullptr ? p->Corners() : std::vector<TPoint*>{};
}

// Drops the height: the plan's z becomes the 2D vector's y, so (3, 7, 5) gives (3, 5).
TVector2d Ground(const TVector3d& p) {
    return {p.x, p.z};
}

}  // namespace

// A container is returned even for a null element, and is then simply empty.
std::unique_ptr<TElement> InsertionContainer(TElement* element) {
    auto container = std::make_unique<TElement>();
    container->className = "Base";
    if (element != nullptr)
        container->AddSubElement(element);
    return container;
}

// Corners (0,0,0), (100,0,0) and (100,0,100); unlike the regular polygon and the table, no
// "closed" attribute is set.
TElement* NewPolygonElement() {
    TElement* polygon = CreateElementWith("Polygon", {{"fillcolor", kPolygonFillColor}});
    for (const TVector3d& p : {TVector3d{0, 0, 0}, TVector3d{100, 0, 0}, TVector3d{100, 0, 100}}) {
        polygon->AddSubElement(Point(p));
    }
    return polygon;
}

// Any value outside its range returns nullptr before an element is created.
TElement* NewRegularPolygon(double radius, double arcDegrees, int corners) {
    if (!kNEckRadiusRange.Contains(radius) || !kNEckArcRange.Contains(arcDegrees) ||
        !kNEckCornersRange.Contains(corners)) {
        return nullptr;
    }
    TElement* polygon = CreateElementWith("Polygon", {{"closed", "true"}, {"fillcolor", kPolygonFillColor}});
    const double arc = arcDegrees * std::numbers::pi / 180;
    for (int i = 0; i < corners; ++i) {
        // Corner i sits at i/corners of the arc, so the last corner stops one step short of the
        // arc's end: 4 corners over 360 degrees give 0, 90, 180 and 270; 4 over 180 give 0, 45, 90
        // and 135.
        const double a = static_cast<double>(i) / corners * arc;
        // Corners lie on the ground plane (y 0), with x from the cosine and z from the sine.
        polygon->AddSubElement(Point({radius * std::cos(a), 0, radius * std::sin(a)}));
    }
    return polygon;
}

// Both sides must lie in kTableSizeRange, or nullptr is returned.
TElement* NewStandardTable(double x, double z) {
    if (!kTableSizeRange.Contains(x) || !kTableSizeRange.Contains(z))
        return nullptr;
    TElement* table = CreateElementWith(
        "Polygon",
        {{"closed", "true"}, {"filled", "true"}, {"meter", "true"}, {"fillcolor", kPolygonFillColor}});
    // The four corners run around the rectangle in order, starting at the origin.
    for (const TVector3d& p :
         {TVector3d{0, 0, 0}, TVector3d{x, 0, 0}, TVector3d{x, 0, z}, TVector3d{0, 0, z}}) {
        table->AddSubElement(Point(p));
    }
    return table;
}

TElement* NewReferencePointElement() {
    return CreateElementWith("ReferencePoint", {{"color", kReferencePointColor}});
}

// Every text value comes from the UserFont settings: the font name only when it is not empty,
// colour 0 and size 30 when unset, and each style only when it is switched on.
TElement* NewTextElement(const std::string& text, const TVector3d& pos) {
    TLocalRegistry& r = *LocalRegistry;
    std::vector<TAttribute> attributes{{"text", text}, {"pos", Vector3dToStr(pos)}};
    const std::string font = r.GetStringValueDef("UserFont.fontName", "");
    if (!font.empty())
        attributes.push_back({"fontName", font});
    attributes.push_back(
        {"color", ColorToHexText(static_cast<std::uint32_t>(r.GetIntValueDef("UserFont.color", 0)))});
    attributes.push_back({"size", std::to_string(r.GetIntValueDef("UserFont.size", 30))});
    for (const char* style : {"bold", "italic", "underline", "strikeout"}) {
        if (r.GetBooleanValueDef(std::string("UserFont.") + style, false))
            attributes.push_back({style, "true"});
    }
    return CreateElementWith("Text", attributes);
}

// A length outside kStraightLengthRange gives nullptr; the "track" attribute is added only for a
// route segment.
TElement* NewStraightSegment(double length, bool trackSegment) {
    if (!kStraightLengthRange.Contains(length))
        return nullptr;
    std::vector<TAttribute> attributes{{"len", FloatToStrG(length)}};
    if (trackSegment)
        attributes.push_back({"track", "true"});
    return CreateElementWith("LSeg", attributes);
}

// Radius and angle are both checked against their dialog ranges before anything is created.
TElement* NewArcSegment(double radius, double arcDegrees, bool trackSegment) {
    if (!kArcRadiusRange.Contains(radius) || !kArcAngleRange.Contains(arcDegrees))
        return nullptr;
    std::vector<TAttribute> attributes{{"rad", FloatToStrG(radius)}, {"arc", FloatToStrG(arcDegrees)}};
    if (trackSegment)
        attributes.push_back({"track", "true"});
    return CreateElementWith("CSeg", attributes);
}

// Unlike the straight and arc segments this takes no dimensions, so there is nothing to check; its
// four control points are fixed.
TElement* NewBezierSegment(bool trackSegment) {
    std::vector<TAttribute> attributes;
    if (trackSegment)
        attributes.push_back({"track", "true"});
    TElement* segment = CreateElementWith("BezSeg", attributes);
    for (const TVector3d& p :
         {TVector3d{0, 0, 0}, TVector3d{100, 0, 0}, TVector3d{200, 0, 100}, TVector3d{300, 0, 100}}) {
        segment->AddSubElement(Point(p));
    }
    return segment;
}

// ---------------------------------------------------------------- masts

TPoleDefaults TPoleDefaults::Load() {
    // Each numeric field starts at the struct's default, so a key missing from the settings leaves
    // that default in place; the texture names default to empty.
    TLocalRegistry& r = *LocalRegistry;
    TPoleDefaults d;
    d.height = r.GetDoubleValueDef("Pole.height", d.height);
    d.boom = r.GetDoubleValueDef("Pole.boom", d.boom);
    d.socketWidth = r.GetDoubleValueDef("Pole.socketWidth", d.socketWidth);
    // The key's spelling is what earlier versions wrote into the settings.
    d.socketHeight = r.GetDoubleValueDef("Pole.socketHeigth", d.socketHeight);
    d.stex = r.GetStringValueDef("Pole.stex", "");
    d.htex = r.GetStringValueDef("Pole.htex", "");
    d.btex = r.GetStringValueDef("Pole.btex", "");
    d.isDouble = r.GetBooleanValueDef("Pole.double", false);
    d.isSimple = r.GetBooleanValueDef("Pole.simple", false);
    d.bw = r.GetDoubleValueDef("Pole.bw", d.bw);
    d.pw = r.GetDoubleValueDef("Pole.pw", d.pw);
    return d;
}

// Writes the same keys Load reads, including the height key's spelling, so a stored value is found
// again on the next Load.
void TPoleDefaults::Store() const {
    TLocalRegistry& r = *LocalRegistry;
    r.SetDoubleValue("Pole.height", height);
    r.SetDoubleValue("Pole.boom", boom);
    r.SetDoubleValue("Pole.socketWidth", socketWidth);
    r.SetDoubleValue("Pole.socketHeigth", socketHeight);
    r.SetStringValue("Pole.stex", stex);
    r.SetStringValue("Pole.htex", htex);
    r.SetStringValue("Pole.btex", btex);
    r.SetBooleanValue("Pole.double", isDouble);
    r.SetBooleanValue("Pole.simple", isSimple);
    r.SetDoubleValue("Pole.bw", bw);
    r.SetDoubleValue("Pole.pw", pw);
}

void ApplyPoleValues(TElement* pole, const TPoleDefaults& d) {
    // The attribute changes are bracketed by BeginUpdate and EndUpdate.
    pole->BeginUpdate();
    pole->SetAttribute("height", FloatToStrG(d.height));
    pole->SetAttribute("boom", FloatToStrG(d.boom));
    pole->SetAttribute("socketwidth", FloatToStrG(d.socketWidth));
    pole->SetAttribute("socketheight", FloatToStrG(d.socketHeight));
    pole->SetAttribute("stex", d.stex);
    pole->SetAttribute("htex", d.htex);
    pole->SetAttribute("btex", d.btex);
    pole->SetAttribute("double", TrueOrEmpty(d.isDouble));
    pole->SetAttribute("simple", TrueOrEmpty(d.isSimple));
    // For the simple form "bw" and "pw" are not written, so an existing mast keeps whatever values
    // those attributes already had.
    if (!d.isSimple) {
        pole->SetAttribute("bw", FloatToStrG(d.bw));
        pole->SetAttribute("pw", FloatToStrG(d.pw));
    }
    pole->EndUpdate();
}

TElement* NewPoleElement(const TPoleDefaults& d) {
    TElement* pole = CreateElementWith("Pole", {});
    ApplyPoleValues(pole, d);
    return pole;
}

// A non-mast element gives the struct defaults; the numbers come from the mast's fields, the
// texture names from its attributes.
TPoleDefaults PoleValuesOf(const TElement* e) {
    TPoleDefaults d;
    const auto* pole = dynamic_cast<const TPole*>(e);
    if (pole == nullptr)
        return d;
    d.height = pole->height;
    d.boom = pole->boom;
    d.socketWidth = pole->socketwidth;
    d.socketHeight = pole->socketheight;
    d.bw = pole->bw;
    d.pw = pole->pw;
    d.stex = pole->GetAttributeValue("stex");
    d.htex = pole->GetAttributeValue("htex");
    d.btex = pole->GetAttributeValue("btex");
    d.isDouble = pole->isDouble;
    d.isSimple = pole->isSimple;
    return d;
}

// Without a plan, or without any placed piece that yields a path point, the result is the pointer
// position with the default direction and besideTrack false.
TMastPlace FindMastPlace(const TElement* plan, const TVector3d& mouse, double distance) {
    TMastPlace place;
    place.pos = mouse;
    if (plan == nullptr)
        return place;
    double best = 1e31;
    TVector3d trackPos, trackDir, trackUp;
    // Only top-level TRefExt elements are searched, and they are compared by squared ground
    // distance, so height plays no part in which track point wins.
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        const auto* reference = dynamic_cast<const TRefExt*>(plan->GetSubElement(i));
        if (reference == nullptr)
            continue;
        TVector3d p, d, u;
        std::string a, b;
        if (!FindNearestPathPoint(reference, mouse, p, d, u, a, b))
            continue;
        const double dist = Vec2DistSq(Ground(p), Ground(mouse));
        if (dist < best) {
            best = dist;
            trackPos = p;
            trackDir = d;
            trackUp = u;
        }
    }
    // best still at its starting value means no piece reported a path point.
    if (best >= 1e31)
        return place;
    // A zero up vector from the path falls back to +y, so the cross product below has something to
    // work with.
    const TVector3d up = Vec3LengthSq(trackUp) > 0 ? Vec3Normalize(trackUp) : TVector3d{0, 1, 0};
    // side is perpendicular to both up and the track direction, so the two candidates lie at
    // distance on either side of the track point.
    const TVector3d side = Vec3Normalize(Vec3Cross(up, trackDir));
    const TVector3d left = Vec3Add(trackPos, Vec3Scale(side, distance));
    const TVector3d right = Vec3Sub(trackPos, Vec3Scale(side, distance));
    // The candidate nearer to the pointer in 3D wins, and a tie goes to the left one; dir points
    // from the chosen place back to the track.
    const bool first = Vec3DistSq(left, mouse) <= Vec3DistSq(right, mouse);
    place.pos = first ? left : right;
    place.dir = first ? Vec3Neg(side) : side;
    place.up = up;
    place.besideTrack = true;
    return place;
}

// ---------------------------------------------------------------- polygon corners

int NearestPolygonEdge(const TElement* polygon, const TVector3d& click) {
    // Edge i runs from corner i to corner i+1, and the last edge wraps back to corner 0 whether or
    // not the polygon is closed.
    const std::vector<TPoint*> corners = CornersOf(polygon);
    const TVector2d c = Ground(LocalPoint(polygon, click));
    const std::size_t n = corners.size();
    double best = 1e31;
    int edge = -1;
    // Fewer than two corners gives no edge and -1; with two corners both edges are the same
    // segment, and the strict comparison keeps edge 0.
    for (std::size_t i = 0; i < n && n >= 2; ++i) {
        const TVector2d a = Ground(corners[i]->p);
        const TVector2d b = Ground(corners[(i + 1) % n]->p);
        // A zero-length edge has no nearest point to speak of and is skipped, so a polygon whose
        // corners all coincide gives -1.
        if (a.x == b.x && a.y == b.y)
            continue;
        const double d = Vec2DistSq(NearestPointOnSegment2d(a, b, c), c);
        if (d < best) {
            best = d;
            edge = static_cast<int>(i);
        }
    }
    return edge;
}

// The new corner goes into the sub-element list right after the edge's start corner, so a click on
// the closing edge appends it after the last corner.
bool AddPolygonPoint(TElement* polygon, const TVector3d& click) {
    const int edge = NearestPolygonEdge(polygon, click);
    if (edge < 0)
        return false;
    const std::vector<TPoint*> corners = CornersOf(polygon);
    // Works in the polygon's own frame, so the stored position is relative to the polygon like the
    // other corners.
    TVector3d local = LocalPoint(polygon, click);
    // The new corner lies in the polygon's plane like its neighbours.
    local.y = corners[static_cast<std::size_t>(edge)]->p.y;
    polygon->InsertSubElement(polygon->IndexOf(corners[static_cast<std::size_t>(edge)]) + 1,
                              CreateElementWith("Point", {{"pos", Vector3dToStr(local)}}));
    return true;
}

// Compares squared ground distances; on a tie the earlier corner is kept, and an empty corner list
// gives -1.
int NearestPolygonCorner(const TElement* polygon, const TVector3d& click) {
    const std::vector<TPoint*> corners = CornersOf(polygon);
    const TVector2d c = Ground(LocalPoint(polygon, click));
    double best = 1e31;
    int nearest = -1;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const double d = Vec2DistSq(Ground(corners[i]->p), c);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// True for two corners or fewer, and also for a non-polygon, which has none.
bool DeletingPointDeletesPolygon(const TElement* polygon) {
    return CornersOf(polygon).size() <= 2;
}

// Removes the nearest corner even when two or fewer remain; it does not consult
// DeletingPointDeletesPolygon.
bool DeletePolygonPoint(TElement* polygon, const TVector3d& click) {
    const int k = NearestPolygonCorner(polygon, click);
    if (k < 0)
        return false;
    TPoint* corner = CornersOf(polygon)[static_cast<std::size_t>(k)];
    // The corner is taken out of the polygon before it is freed, so the polygon never holds the
    // deleted pointer.
    polygon->RemoveSubElement(corner);
    delete corner;
    return true;
}

// A non-polygon gives all three flags false.
TPolygonState PolygonStateOf(const TElement* e) {
    TPolygonState s;
    if (const auto* polygon = dynamic_cast<const TPolygon*>(e)) {
        s.filled = polygon->filled;
        s.open = !polygon->closed;
        s.dimensioned = polygon->meter;
    }
    return s;
}

void ApplyPolygonState(TElement* polygon, const TPolygonState& state) {
    polygon->BeginUpdate();
    polygon->SetAttribute("filled", TrueOrEmpty(state.filled));
    // The toolbar shows "open", the element stores "closed", so the flag is inverted both ways.
    polygon->SetAttribute("closed", TrueOrEmpty(!state.open));
    polygon->SetAttribute("meter", TrueOrEmpty(state.dimensioned));
    polygon->EndUpdate();
}

// With index 3 and count 5: up gives 4, down 2, bottom 0, top 5; up is not clamped at the top,
// while down stops at 0.
int DrawingOrderIndex(int command, int index, int count) {
    switch (command) {
        case dcLevelUp:
            return index + 1;
        case dcLevelDown:
            return std::max(index - 1, 0);
        case dcToBottom:
            return 0;
        case dcToTop:
            return count;
        // Any other command leaves the index unchanged.
        default:
            return index;
    }
}
