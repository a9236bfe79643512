/*
 * Turns a track piece's Connector children and track segments into Path elements and then Setting
 * elements. BuildRoutes runs a TRouteSearch from every connector: a depth-first walk that follows
 * segments whose ends meet in position and direction within tolerance, widens the tolerances and
 * inserts bridging straights where the walk stalls, and keeps each connector-to-connector chain
 * once. Only when every segment lies on some route are the piece's children rebuilt as connectors,
 * one Path per route holding copies of its segments, then the rest. BuildSettings reads those
 * Connector and Path children and adds settings by the piece's kind, reporting each failed check
 * through LogConversion.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "USettings.h"

// Older catalogues and hand-drawn pieces describe a track piece as loose
// connectors and centre-line segments. Driving and drawing need routes from
// connector to connector and, for switches and crossings, settings; this
// unit derives both and leaves a line in the conversion log for every check
// that fails, for the person converting the catalogue.

namespace {

// Distance tolerance at 1:87; other scales scale it.
constexpr double kToleranceAt87 = 0.5;
constexpr double kDefaultScale = 87;
// Two unit directions are opposite when their dot product lies this close to -1.
constexpr double kDirectionTolerance = 0.005;
// Where no segment goes on, the tolerances widen this much to look for a gap.
constexpr double kGapDirectionFactor = 10;
// Widened, a stall at 1:87 looks up to 15 units away and accepts about 18 degrees of misalignment.
constexpr double kGapDistanceFactor = 30;
// Deeper than this a search is given up: the segments must run in a loop.
constexpr int kMaxSearchDepth = 10;

TVector3d VectorOr(const TElement* e, const std::string& aName, const TVector3d& def) {
    return e->HasAttribute(aName) ? StrToVector3d(e->GetAttributeValue(aName)) : def;
}

bool Opposite(const TVector3d& u, const TVector3d& v, double delta) {
    return std::abs(Vec3Dot(Vec3Normalize(u), Vec3Normalize(v)) + 1) < delta;
}

bool IsTrackSegment(const TElement* e) {
    return (dynamic_cast<const TLSeg*>(e) != nullptr || dynamic_cast<const TCSeg*>(e) != nullptr ||
            dynamic_cast<const TBezSeg*>(e) != nullptr) &&
           e->GetAttributeValue("track") == "true";
}

// 0.5 at 1:87, scaled by the catalogue's "size"; 0.5 outside a catalogue.
double DistanceTolerance(const TElement* piece) {
    // Example: a catalogue of size 160 gives 0.5 * 87 / 160, about 0.27, and size 45 gives about
    // 0.97. A zero, negative or non-finite size falls back to 87 and so to 0.5.
    const TElement* root = piece;
    while (root->parent != nullptr) root = root->parent;
    if (root == piece)
        return kToleranceAt87;
    const double size = StrToFloatDefault(root->GetAttributeValue("size"), kDefaultScale);
    return kToleranceAt87 * kDefaultScale / (size > 0 && std::isfinite(size) ? size : kDefaultScale);
}

// One connector-to-connector chain, whose segments are the piece's own elements in travel order,
// not copies.
struct TRoute {
    const TElement* from = nullptr;
    std::vector<TElement*> segments;
    const TElement* to = nullptr;
};

// A segment that can be entered at the current point, with the position and direction at which the
// walk leaves it at its other end.
struct TEnterable {
    TElement* segment;
    TVector3d leavePos;
    TVector3d leaveDir;
};

class TRouteSearch {
  public:
    // segments is held by reference so that the bridging straights BridgeGaps appends also reach
    // the caller's list.
    TRouteSearch(TElement* aPiece, std::vector<TElement*> someConnectors,
                 std::vector<TElement*>& someSegments)
        : piece(aPiece),
          connectors(std::move(someConnectors)),
          segments(someSegments),
          t(DistanceTolerance(aPiece)) {}

    void SearchFrom(TElement* start) {
        c0 = start;
        depth = 0;
        aborted = false;
        chain.clear();
        // The walk starts at the connector heading against its dir, and ConnectorReached accepts a
        // connector whose dir matches the heading, so a route enters against one connector's dir
        // and leaves along another's.
        Step(VectorOr(start, "pos", {0, 0, 0}), Vec3Neg(VectorOr(start, "dir", {1, 0, 0})));
    }

    std::vector<TRoute> routes;

  private:
    // A segment end joins when it lies within t of p and the direction GetSegmentEnds gives for
    // that end opposes the heading d. The walk then goes on from the other end with that end's
    // direction. Segments whose ends cannot be read are skipped.
    std::vector<TEnterable> Enterable(const TVector3d& p, const TVector3d& d) const {
        std::vector<TEnterable> found;
        for (TElement* s : segments) {
            TVector3d startPos, startOut, endDir, endPos;
            if (!GetSegmentEnds(s, startPos, startOut, endDir, endPos))
                continue;
            if (Vec3Dist(startPos, p) < t && Opposite(d, startOut, delta))
                found.push_back({s, endPos, endDir});
            if (Vec3Dist(endPos, p) < t && Opposite(d, endDir, delta))
                found.push_back({s, startPos, startOut});
        }
        return found;
    }

    const TElement* ConnectorReached(const TVector3d& p, const TVector3d& d) const {
        for (const TElement* c : connectors) {
            if (Vec3Dist(VectorOr(c, "pos", {0, 0, 0}), p) < t &&
                Opposite(d, Vec3Neg(VectorOr(c, "dir", {1, 0, 0})), delta)) {
                return c;
            }
        }
        return nullptr;
    }

    // A straight from p to a connector in line ahead bridges a gap the
    // catalogue left between the last segment and the connector.
    void BridgeGaps(const TVector3d& p, const TVector3d& d) {
        for (const TElement* c : connectors) {
            const TVector3d cPos = VectorOr(c, "pos", {0, 0, 0});
            const double gap = Vec3Dist(cPos, p);
            // A connector exactly at p needs no bridge, and one beyond the widened distance is not
            // a gap.
            if (gap <= 0 || gap > t)
                continue;
            // The connector must face the same way as the heading and lie ahead of p, so only a
            // gap straight on is closed.
            if (std::abs(Vec3Dot(Vec3Normalize(VectorOr(c, "dir", {1, 0, 0})), Vec3Normalize(d)) - 1) >=
                delta)
                continue;
            if (!Opposite(Vec3Sub(p, cPos), d, delta))
                continue;
            TElement* bridge =
                CreateElementWith("LSeg", {{"pos", Vector3dToShortStr(p)},
                                           {"dir", Vector3dToStr(Vec3Normalize(Vec3Sub(cPos, p)))},
                                           {"len", FloatToStrG(gap)},
                                           {"track", "true"},
                                           {"autofixed", "true"}});
            piece->AddSubElement(bridge);
            segments.push_back(bridge);
        }
    }

    // The search runs from every connector, so each route is found once from each end. A route is
    // dropped when its reversed endpoint pair is already recorded, whatever segments either one
    // uses.
    bool RecordedBackwards(const TElement* from, const TElement* to) const {
        for (const TRoute& r : routes)
            if (r.from == to && r.to == from)
                return true;
        return false;
    }

    // Passing the depth limit sets aborted. That stops this start's whole search at once, keeps
    // the routes already recorded, and leaves depth as it is until SearchFrom resets it.
    void Step(const TVector3d& p, const TVector3d& d) {
        if (aborted)
            return;
        if (++depth > kMaxSearchDepth) {
            aborted = true;
            return;
        }
        const double keptT = t;
        const double keptDelta = delta;
        std::vector<TEnterable> next = Enterable(p, d);
        // Only a stall widens the tolerances. The wider values stay in force for the deeper steps
        // of this branch, because each level restores only the values it found on entry.
        if (next.empty()) {
            delta *= kGapDirectionFactor;
            t *= kGapDistanceFactor;
            BridgeGaps(p, d);
            next = Enterable(p, d);
        }
        for (const TEnterable& e : next) {
            chain.push_back(e.segment);
            if (const TElement* c1 = ConnectorReached(e.leavePos, e.leaveDir)) {
                if (!RecordedBackwards(c0, c1))
                    routes.push_back({c0, chain, c1});
            } else {
                Step(e.leavePos, e.leaveDir);
            }
            // chain mirrors the current walk, so each recorded route copies exactly the segments
            // from c0 to the connector reached.
            chain.pop_back();
            if (aborted)
                break;
        }
        t = keptT;
        delta = keptDelta;
        if (!aborted)
            --depth;
    }

    TElement* piece;
    std::vector<TElement*> connectors;
    std::vector<TElement*>& segments;
    double t;
    double delta = kDirectionTolerance;
    const TElement* c0 = nullptr;
    std::vector<TElement*> chain;
    int depth = 0;
    bool aborted = false;
};

std::vector<TElement*> SubElementsOfClass(const TElement* piece, const std::string& aClassName) {
    std::vector<TElement*> found;
    for (int i = 0; i < piece->GetNofSubElements(); ++i)
        if (piece->GetSubElement(i)->className == aClassName)
            found.push_back(piece->GetSubElement(i));
    return found;
}

// The path is named from its route index and joins connectors a and b. tracksize and bedding come
// from the last segment along the route that carries them, and an empty value counts as none.
TElement* NewPath(const TRoute& r, int index) {
    TElement* path = CreateElementWith(
        "Path", {{"name", "p" + std::to_string(index)}, {"a", r.from->name}, {"b", r.to->name}});
    std::string tracksize;
    std::string bedding;
    for (const TElement* s : r.segments) {
        path->AddSubElement(s->DeepCopy());
        if (s->HasAttribute("tracksize"))
            tracksize = s->GetAttributeValue("tracksize");
        if (s->HasAttribute("bedding"))
            bedding = s->GetAttributeValue("bedding");
    }
    if (!tracksize.empty())
        path->SetAttribute("tracksize", tracksize);
    if (!bedding.empty())
        path->SetAttribute("bedding", bedding);
    path->EndUpdate();
    return path;
}

// Takes every sub-element out of piece without destroying it.
std::vector<TElement*> TakeSubElements(TElement* piece) {
    std::vector<TElement*> taken;
    // Index 0 is removed each time, so the loop relies on RemoveSubElement shrinking the count.
    while (piece->GetNofSubElements() > 0) {
        TElement* e = piece->GetSubElement(0);
        taken.push_back(e);
        piece->RemoveSubElement(e);
    }
    return taken;
}

void AddAccessPoint(TElement* setting, int index, const std::string& from, const std::string& to) {
    setting->AddSubElement(
        CreateElementWith("AP", {{"name", "ap" + std::to_string(index)}, {"from", from}, {"to", to}}));
}

TElement* AddSetting(TElement* piece, const std::string& aName) {
    TElement* setting = CreateElementWith("Setting", {{"name", aName}});
    piece->AddSubElement(setting);
    return setting;
}

bool IsStraightLine(const TElement* path) {
    return path->GetNofSubElements() == 1 && dynamic_cast<const TLSeg*>(path->GetSubElement(0)) != nullptr;
}

// Of the first four paths, those made of a single LSeg count as the two crossed straights. Setting
// s0 opens both straights in both directions, and s1 opens every other path both ways. With the
// four paths the caller requires, s1 holds the two diverging paths as ap0 to ap3.
void BuildCrossSwitchSettings(TElement* piece, const std::vector<TElement*>& paths, const std::string& name) {
    std::vector<const TElement*> lines;
    for (std::size_t i = 0; i < paths.size() && i < 4; ++i)
        if (IsStraightLine(paths[i]))
            lines.push_back(paths[i]);
    if (!LogConversion(lines.size() == 2, name + " expected two crossed lines"))
        return;
    TElement* s0 = AddSetting(piece, "s0");
    int k = 0;
    for (const TElement* line : lines) {
        AddAccessPoint(s0, k++, line->GetAttributeValue("a"), line->GetAttributeValue("b"));
        AddAccessPoint(s0, k++, line->GetAttributeValue("b"), line->GetAttributeValue("a"));
    }
    TElement* s1 = AddSetting(piece, "s1");
    k = 0;
    for (const TElement* path : paths) {
        if (path == lines[0] || path == lines[1])
            continue;
        AddAccessPoint(s1, k++, path->GetAttributeValue("a"), path->GetAttributeValue("b"));
        AddAccessPoint(s1, k++, path->GetAttributeValue("b"), path->GetAttributeValue("a"));
    }
}

}  // namespace

// Returns condition unchanged so callers can test and log in one step. A false condition appends
// message to conversion.log in the root data folder, creating the folder first.
bool LogConversion(bool condition, const std::string& message) {
    if (!condition) {
        // Write errors are ignored: the log only helps the person converting.
        const std::string folder = GetDataFolder(dfRoot, false);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::ofstream log(folder + "conversion.log", std::ios::app | std::ios::binary);
        log << message << '\n';
    }
    return condition;
}

// Children are sorted into connectors, track segments and everything else, keeping their relative
// order.
void BuildRoutes(TElement* piece) {
    std::vector<TElement*> connectors;
    std::vector<TElement*> segments;
    std::vector<TElement*> others;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        TElement* e = piece->GetSubElement(i);
        if (e->className == "Connector")
            connectors.push_back(e);
        else if (IsTrackSegment(e))
            segments.push_back(e);
        else
            others.push_back(e);
    }
    TRouteSearch search(piece, connectors, segments);
    for (TElement* c : connectors) search.SearchFrom(c);

    // If any segment, bridges included, lies on no route, no Paths are built and the children stay
    // as they are, with the bridges added.
    for (const TElement* s : segments) {
        bool onRoute = false;
        for (const TRoute& r : search.routes)
            for (const TElement* x : r.segments) onRoute = onRoute || x == s;
        if (!onRoute)
            return;
    }
    std::vector<TElement*> paths;
    for (std::size_t r = 0; r < search.routes.size(); ++r)
        paths.push_back(NewPath(search.routes[r], static_cast<int>(r)));
    // Paths hold deep copies, so when the piece owns its children the original segments are
    // deleted. When it does not, they are dropped from the piece but left alive. The children end
    // up ordered connectors, paths, others.
    const bool owned = piece->freeSubElements;
    TakeSubElements(piece);
    for (TElement* c : connectors) piece->AddSubElement(c);
    for (TElement* p : paths) piece->AddSubElement(p);
    // Gap bridges were added to the piece after the sort; they are segments too.
    for (TElement* s : segments) {
        if (owned)
            delete s;
    }
    for (TElement* o : others) piece->AddSubElement(o);
}

// Every accepted case adds access points in both directions. A switch gets one setting s<i> per
// path, a crossing a single s0 over its two paths, and a crossswitch the straight and diverging
// pair. Any other kind except special is treated as plain track, with s0 between its two
// connectors.
void BuildSettings(TElement* piece) {
    const std::vector<TElement*> connectors = SubElementsOfClass(piece, "Connector");
    const std::vector<TElement*> paths = SubElementsOfClass(piece, "Path");
    const std::string name = piece->GetAttributeValue("name");
    const std::string kind = piece->GetAttributeValue("kind");
    const std::size_t nc = connectors.size();
    const std::size_t np = paths.size();
    if (kind == "switch") {
        if (!LogConversion(nc == 3 || nc == 4, name + " 3 or 4 connectors expected"))
            return;
        if (!LogConversion((nc == 3 && np == 2) || (nc == 4 && np == 3),
                           "3/4 connectors --> expected 2/3 paths !"))
            return;
        for (std::size_t i = 0; i < np; ++i) {
            TElement* s = AddSetting(piece, "s" + std::to_string(i));
            AddAccessPoint(s, 0, paths[i]->GetAttributeValue("a"), paths[i]->GetAttributeValue("b"));
            AddAccessPoint(s, 1, paths[i]->GetAttributeValue("b"), paths[i]->GetAttributeValue("a"));
        }
    } else if (kind == "crossing") {
        if (!LogConversion(nc == 4 && np == 2,
                           name + " inconsistent path data, expected 4 connectors, 2 path"))
            return;
        TElement* s = AddSetting(piece, "s0");
        AddAccessPoint(s, 0, paths[0]->GetAttributeValue("a"), paths[0]->GetAttributeValue("b"));
        AddAccessPoint(s, 1, paths[0]->GetAttributeValue("b"), paths[0]->GetAttributeValue("a"));
        AddAccessPoint(s, 3, paths[1]->GetAttributeValue("a"), paths[1]->GetAttributeValue("b"));
        AddAccessPoint(s, 4, paths[1]->GetAttributeValue("b"), paths[1]->GetAttributeValue("a"));
    } else if (kind == "crossswitch") {
        if (!LogConversion(nc == 4 && np == 4,
                           name + " inconsistent path data, expected 4 connectors, 4 path"))
            return;
        BuildCrossSwitchSettings(piece, paths, name);
    } else if (kind == "special") {
        LogConversion(false, name + " was not processed (special elements must be processed manually)");
    } else {
        if (!LogConversion(nc == 2 && np == 1,
                           name + " inconsistent path data, expected 2 connectors, 1 path"))
            return;
        TElement* s = AddSetting(piece, "s0");
        AddAccessPoint(s, 0, connectors[0]->name, connectors[1]->name);
        AddAccessPoint(s, 1, connectors[1]->name, connectors[0]->name);
    }
}
