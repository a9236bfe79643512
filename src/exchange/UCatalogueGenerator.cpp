#include "UCatalogueGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "UBasicElements.h"
#include "UElements.h"
#include "UModules.h"
#include "URegisterElements.h"
#include "UTrackGeometry.h"
#include "UVectors.h"

namespace {

// Figures shown in piece lists: a hundredth of a millimetre or degree is
// finer than any catalogue states.
constexpr double kInfoStep = 0.01;
// Geometry is written to a millionth of a millimetre (the tables hold
// thousandths), which also drops the noise of the trigonometry.
constexpr double kPositionStep = 1e-6;
constexpr double kDirectionStep = 1e-12;
// Turns and crossing angles below this are straight running.
constexpr double kMinAngle = 0.005;
// A plan scale label fits a table's scale when its ratio is this close.
constexpr double kScaleRatioTolerance = 0.05;

// Approximate width of the track bed as each system is sold or, for track without a bed,
// of the ballast shoulder a modeller lays under it (millimetres).
const std::map<std::string, double>& BeddingWidths() {
    static const std::map<std::string, double> widths = {
        {"Märklin C track (C-Gleis, 3-rail)", 40},
        {"Märklin M track (M-Gleis, 3-rail)", 35},
        {"Roco geoLine", 38},
        {"Roco Line (code 83, without bedding)", 34},
        {"Fleischmann Profi track", 36},
        {"Piko A track", 34},
        {"Peco Setrack (HO/OO, code 100)", 34},
        {"Peco Streamline (HO/OO, code 100)", 34},
        {"Tillig Elite (HO, code 83)", 34},
        {"Kato Unitrack (N)", 25},
        {"Fleischmann Piccolo (N)", 20},
        {"Minitrix (N)", 20},
        {"Peco Setrack (N, code 80)", 20},
        {"Tillig TT model track (Modellgleis)", 26},
        {"Märklin mini-club (Z)", 15},
        {"LGB (G)", 75},
    };
    return widths;
}

// Systems not in the table get a bed a little over twice their gauge, which
// is what the listed systems have on average.
constexpr double kBeddingPerGauge = 2.2;

double RoundTo(double value, double step) {
    const double r = std::round(value / step) * step;
    return r == 0 ? 0 : r;  // no "-0" in the files
}

std::string InfoText(double value) {
    return FloatToStrG(RoundTo(value, kInfoStep));
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

TVector3d PiecePoint(const TTablePoint& p) {
    return {RoundTo(p.x, kPositionStep), 0, RoundTo(p.y, kPositionStep)};
}

TVector3d PieceDirection(double headingDeg) {
    return {RoundTo(std::cos(Radians(headingDeg)), kDirectionStep), 0,
            RoundTo(std::sin(Radians(headingDeg)), kDirectionStep)};
}

using TAttributes = std::vector<std::pair<const char*, std::string>>;

// A new element of the registered class for tag; empty values stay unset, as
// the writer would drop them anyway.
std::unique_ptr<TElement> NewElement(const std::string& tag, const TAttributes& attributes) {
    std::unique_ptr<TElement> e(CreateElement(tag));
    for (const auto& [name, value] : attributes) {
        if (!value.empty())
            e->SetAttribute(name, value);
    }
    e->EndUpdate();
    return e;
}

void Adopt(TElement* parent, std::unique_ptr<TElement> child) {
    parent->AddSubElement(child.release());
}

// ---------------------------------------------------------------- scale and gauge

struct TScale {
    double ratio = 0;
    std::string letters;
};

// "1:87 HO" -> 87 and "HO"; nothing for texts of another form.
std::optional<TScale> ParseScale(const std::string& text) {
    if (text.rfind("1:", 0) != 0)
        return std::nullopt;
    const std::size_t blank = text.find(' ');
    const std::string number = text.substr(2, blank == std::string::npos ? std::string::npos : blank - 2);
    const double ratio = StrToFloatDefault(number, 0);
    if (!(ratio > 0) || !std::isfinite(ratio))
        return std::nullopt;
    return TScale{ratio, blank == std::string::npos ? std::string() : text.substr(blank + 1)};
}

// The label itself when plans offer it; otherwise the label of the nearest
// ratio, preferring the same letters, since the ratio decides how large the
// models are.
std::optional<std::string> GaugeLabelFor(const std::string& scaleText,
                                         const std::vector<std::string>& labels) {
    if (std::find(labels.begin(), labels.end(), scaleText) != labels.end())
        return scaleText;
    const std::optional<TScale> scale = ParseScale(scaleText);
    if (!scale)
        return std::nullopt;
    std::optional<std::string> best;
    double bestScore = 0;
    for (const std::string& label : labels) {
        const std::optional<TScale> candidate = ParseScale(label);
        if (!candidate)
            continue;
        const double off = std::fabs(candidate->ratio - scale->ratio) / scale->ratio;
        if (off > kScaleRatioTolerance)
            continue;
        const double score = off + (candidate->letters == scale->letters ? 0 : kScaleRatioTolerance);
        if (!best || score < bestScore) {
            best = label;
            bestScore = score;
        }
    }
    return best;
}

double BeddingWidth(const TTrackSystem& system) {
    const auto found = BeddingWidths().find(system.system);
    if (found != BeddingWidths().end())
        return found->second;
    return std::round(system.gaugeMm * kBeddingPerGauge);
}

// ---------------------------------------------------------------- kinds

const std::map<std::string, std::string>& KindMap() {
    static const std::map<std::string, std::string> kinds = {
        {"straight", "straight"},       {"curve", "curve"},           {"flex", "flex"},
        {"turnout-left", "switch"},     {"turnout-right", "switch"},  {"turnout-wye", "switch"},
        {"turnout-3way", "switch"},     {"curved-turnout", "switch"}, {"crossing", "crossing"},
        {"double-slip", "crossswitch"}, {"single-slip", "special"},   {"buffer", "special"},
        {"other", "special"},
    };
    return kinds;
}

bool AllRoutesEndAtConnectors(const TTrackPiece& piece) {
    return std::all_of(piece.routes.begin(), piece.routes.end(),
                       [](const TTrackRoute& r) { return r.last.has_value(); });
}

// Routes that are one straight segment: the crossing lines of a double slip.
int NofSingleStraightRoutes(const TTrackPiece& piece) {
    return static_cast<int>(std::count_if(piece.routes.begin(), piece.routes.end(), [](const TTrackRoute& r) {
        return r.segments.size() == 1 && !r.segments.front().isArc;
    }));
}

// Whether the piece has the connectors and routes the planner expects of the
// kind; for "special" anything goes.
bool FitsKind(const TTrackPiece& piece, const std::string& kind) {
    const std::size_t ends = piece.ends.size();
    const std::size_t routes = piece.routes.size();
    if (kind == "special")
        return true;
    if (!AllRoutesEndAtConnectors(piece))
        return false;
    if (kind == "switch")
        return (ends == 3 && routes == 2) || (ends == 4 && routes == 3);
    if (kind == "crossing")
        return ends == 4 && routes == 2;
    if (kind == "crossswitch")
        return ends == 4 && routes == 4 && NofSingleStraightRoutes(piece) == 2;
    return ends == 2 && routes == 1;
}

std::string CatalogueKind(const TTrackPiece& piece, const std::string& name,
                          std::vector<std::string>& notes) {
    const auto mapped = KindMap().find(piece.kind);
    if (mapped == KindMap().end()) {
        notes.push_back(name + ": unknown kind \"" + piece.kind + "\", written as special");
        return "special";
    }
    if (!FitsKind(piece, mapped->second)) {
        notes.push_back(name + ": " + std::to_string(piece.ends.size()) + " ends and " +
                        std::to_string(piece.routes.size()) + " routes do not make a " + mapped->second +
                        ", written as special");
        return "special";
    }
    return mapped->second;
}

// ---------------------------------------------------------------- names

// The name a piece would have on its own: its part number, else its
// description, else its place in the table.
std::string BaseName(const TTrackPiece& piece, std::size_t index) {
    if (piece.partNo && !piece.partNo->empty())
        return *piece.partNo;
    if (!piece.description.empty())
        return piece.description;
    return "piece " + std::to_string(index + 1);
}

// Kits sold under one number for both hands are told apart by their hand.
std::string HandSuffix(const TTrackPiece& piece) {
    if (piece.kind == "turnout-left")
        return " left";
    if (piece.kind == "turnout-right")
        return " right";
    return "";
}

std::vector<std::string> AssignPieceNames(const std::vector<TTrackPiece>& pieces,
                                          std::vector<std::string>& notes) {
    std::map<std::string, int> uses;
    for (std::size_t i = 0; i < pieces.size(); ++i) ++uses[BaseName(pieces[i], i)];
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string base = BaseName(pieces[i], i);
        std::string name = uses[base] > 1 ? base + HandSuffix(pieces[i]) : base;
        for (int n = 2; taken.count(name) > 0; ++n) {
            name = base + HandSuffix(pieces[i]) + " (" + std::to_string(n) + ")";
        }
        if (!pieces[i].partNo || pieces[i].partNo->empty()) {
            notes.push_back("piece " + std::to_string(i + 1) + " has no part number, named \"" + name + "\"");
        } else if (name != base) {
            notes.push_back("part number " + base + " is used by " + std::to_string(uses[base]) +
                            " pieces, this one is named \"" + name + "\"");
        }
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

// ---------------------------------------------------------------- piece figures

const TTrackRoute& MainRoute(const TTrackPiece& piece) {
    for (const TTrackRoute& r : piece.routes) {
        if (r.IsAllStraight())
            return r;
    }
    return piece.routes.front();
}

std::optional<double> SmallestRadius(const TTrackPiece& piece) {
    std::optional<double> smallest;
    for (const TTrackRoute& r : piece.routes) {
        for (const TTrackSegment& s : r.segments) {
            if (s.isArc && (!smallest || s.radius < *smallest))
                smallest = s.radius;
        }
    }
    return smallest;
}

// The angle at which the first two straight routes cross, 0..90 degrees.
double CrossingAngle(const TTrackPiece& piece) {
    std::vector<double> headings;
    for (const TTrackRoute& r : piece.routes) {
        if (r.IsAllStraight())
            headings.push_back(r.segments.front().StartHeading());
    }
    if (headings.size() < 2)
        return 0;
    const double d = std::fabs(HeadingDifference(headings[0], headings[1]));
    return d > 90 ? 180 - d : d;
}

// The largest turn of any route, or else the crossing angle of its straight
// routes: what a catalogue states as a piece's angle.
std::optional<double> PieceAngle(const TTrackPiece& piece) {
    double turn = 0;
    for (const TTrackRoute& r : piece.routes) turn = std::max(turn, std::fabs(r.Turn()));
    if (turn < kMinAngle)
        turn = CrossingAngle(piece);
    if (turn < kMinAngle)
        return std::nullopt;
    return turn;
}

TAttributes PieceAttributes(const TTrackPiece& piece, const std::string& name, const std::string& kind) {
    const std::optional<double> radius = SmallestRadius(piece);
    const std::optional<double> angle = PieceAngle(piece);
    return {{"name", name},
            {"kind", kind},
            {"info0", radius ? InfoText(*radius) : ""},
            {"info1", InfoText(MainRoute(piece).Length())},
            {"info2", angle ? InfoText(*angle) : ""},
            {"remark", piece.description},
            {"lflex", kind == "flex" ? "true" : ""}};
}

// ---------------------------------------------------------------- connectors and paths

void AddConnectors(TElement* rail, const TTrackPiece& piece) {
    for (std::size_t i = 0; i < piece.ends.size(); ++i) {
        const TTrackEnd& end = piece.ends[i];
        Adopt(rail, NewElement("Connector", {{"name", ConnectorName(static_cast<int>(i))},
                                             {"pos", Vector3dToStr(PiecePoint(end.pos))},
                                             {"dir", Vector3dToStr(PieceDirection(end.heading))}}));
    }
}

// An arc starts at its start point along the direction of travel and turns
// towards dir x up. A clockwise arc gets up (0, -1, 0), which mirrors it to
// the right while keeping its start and direction; a negative radius would
// instead turn the arc about its start and send it backwards.
std::unique_ptr<TElement> SegmentElement(const TTrackSegment& s) {
    if (!s.isArc) {
        return NewElement("LSeg", {{"pos", Vector3dToStr(PiecePoint(s.from))},
                                   {"dir", Vector3dToStr(PieceDirection(s.StartHeading()))},
                                   {"len", FloatToStrG(RoundTo(s.Length(), kPositionStep))}});
    }
    // An arc element always turns left. A right-turning arc is the same arc
    // travelled backwards, so it is placed at its end, pointing back along
    // it; routes still run from "a" to "b" because every segment is entered
    // at its nearer end. Up stays up, so sleepers and vehicles stay on top.
    const bool clockwise = s.sweepDeg < 0;
    const TTablePoint start = clockwise ? s.EndPoint() : s.StartPoint();
    const double heading = clockwise ? s.EndHeading() + 180.0 : s.StartHeading();
    return NewElement("CSeg", {{"pos", Vector3dToStr(PiecePoint(start))},
                               {"dir", Vector3dToStr(PieceDirection(heading))},
                               {"rad", FloatToStrG(RoundTo(s.radius, kPositionStep))},
                               {"arc", FloatToStrG(RoundTo(std::fabs(s.sweepDeg), kDirectionStep))}});
}

std::string PathEnd(const std::optional<int>& end) {
    return end ? ConnectorName(*end) : std::string();
}

void AddPaths(TElement* rail, const TTrackPiece& piece) {
    for (std::size_t i = 0; i < piece.routes.size(); ++i) {
        const TTrackRoute& route = piece.routes[i];
        std::unique_ptr<TElement> path = NewElement("Path", {{"name", "p" + std::to_string(i)},
                                                             {"a", ConnectorName(route.first)},
                                                             {"b", PathEnd(route.last)}});
        for (const TTrackSegment& s : route.segments) Adopt(path.get(), SegmentElement(s));
        Adopt(rail, std::move(path));
    }
}

// ---------------------------------------------------------------- settings

// Collects the open routes of one switch position.
class TSettingBuilder {
  public:
    explicit TSettingBuilder(int index)
        : setting(NewElement("Setting", {{"name", "s" + std::to_string(index)}})) {}

    void Open(const std::string& from, const std::string& to) { OpenAs(next++, from, to); }
    void OpenBothWays(const TTrackRoute& r) {
        Open(ConnectorName(r.first), PathEnd(r.last));
        // A route that stops inside the piece cannot be entered from its end.
        if (r.last)
            Open(PathEnd(r.last), ConnectorName(r.first));
    }
    void OpenAs(int number, const std::string& from, const std::string& to) {
        Adopt(setting.get(),
              NewElement("AP", {{"name", "ap" + std::to_string(number)}, {"from", from}, {"to", to}}));
    }
    void SkipNumber() { ++next; }
    void AddTo(TElement* rail) { Adopt(rail, std::move(setting)); }

  private:
    std::unique_ptr<TElement> setting;
    int next = 0;
};

// A switch has one position per route.
void AddSwitchSettings(TElement* rail, const TTrackPiece& piece) {
    for (std::size_t i = 0; i < piece.routes.size(); ++i) {
        TSettingBuilder s(static_cast<int>(i));
        s.OpenBothWays(piece.routes[i]);
        s.AddTo(rail);
    }
}

// A crossing has one position with both routes open; its numbering leaves out
// "ap2", as the planner's own derivation of crossing settings does.
void AddCrossingSettings(TElement* rail, const TTrackPiece& piece) {
    TSettingBuilder s(0);
    s.OpenBothWays(piece.routes[0]);
    s.SkipNumber();
    s.OpenBothWays(piece.routes[1]);
    s.AddTo(rail);
}

// A double slip: "s0" opens the two crossing lines, "s1" the slip routes.
void AddCrossSwitchSettings(TElement* rail, const TTrackPiece& piece) {
    TSettingBuilder crossing(0);
    TSettingBuilder slips(1);
    for (const TTrackRoute& r : piece.routes) {
        const bool line = r.segments.size() == 1 && !r.segments.front().isArc;
        (line ? crossing : slips).OpenBothWays(r);
    }
    crossing.AddTo(rail);
    slips.AddTo(rail);
}

// The tables number the tracks that one position of a special piece opens
// together "Normal/1", "Normal/2", ...; each such group is one position.
std::string RouteGroup(const TTrackRoute& route, std::size_t index) {
    const std::size_t slash = route.name.rfind('/');
    const bool numbered = slash != std::string::npos && slash + 1 < route.name.size() &&
                          route.name.find_first_not_of("0123456789", slash + 1) == std::string::npos;
    if (numbered)
        return route.name.substr(0, slash);
    return route.name.empty() ? "#" + std::to_string(index) : route.name;
}

void AddSpecialSettings(TElement* rail, const TTrackPiece& piece) {
    std::vector<std::string> groups;
    std::map<std::string, TSettingBuilder> settings;
    for (std::size_t i = 0; i < piece.routes.size(); ++i) {
        const std::string group = RouteGroup(piece.routes[i], i);
        if (settings.count(group) == 0) {
            settings.emplace(group, TSettingBuilder(static_cast<int>(groups.size())));
            groups.push_back(group);
        }
        settings.at(group).OpenBothWays(piece.routes[i]);
    }
    for (const std::string& group : groups) settings.at(group).AddTo(rail);
}

void AddSettings(TElement* rail, const TTrackPiece& piece, const std::string& kind) {
    if (kind == "switch") {
        AddSwitchSettings(rail, piece);
    } else if (kind == "crossing") {
        AddCrossingSettings(rail, piece);
    } else if (kind == "crossswitch") {
        AddCrossSwitchSettings(rail, piece);
    } else if (kind == "special") {
        AddSpecialSettings(rail, piece);
    } else {
        TSettingBuilder s(0);
        s.OpenBothWays(piece.routes.front());
        s.AddTo(rail);
    }
}

std::unique_ptr<TElement> BuildRail(TTrackPiece piece, const std::string& name,
                                    std::vector<std::string>& notes) {
    for (TTrackRoute& r : piece.routes) MergeCollinearStraights(r);
    const std::string kind = CatalogueKind(piece, name, notes);
    std::unique_ptr<TElement> rail = NewElement("Rail", PieceAttributes(piece, name, kind));
    AddConnectors(rail.get(), piece);
    AddPaths(rail.get(), piece);
    AddSettings(rail.get(), piece, kind);
    return rail;
}

}  // namespace

std::string ConnectorName(int index) {
    std::string name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('a' + (n - 1) % 26));
    }
    return name;
}

TElement* BuildCatalogue(const TTrackSystem& system, const std::vector<std::string>& gaugeLabels,
                         const std::string& sourceName, std::vector<std::string>& notes, std::string& error) {
    RegisterElementClasses();
    const std::optional<std::string> label = GaugeLabelFor(system.scale, gaugeLabels);
    const std::optional<TScale> scale = ParseScale(system.scale);
    if (!label || !scale) {
        error = "the scale \"" + system.scale + "\" fits none of the plan scales";
        return nullptr;
    }
    std::unique_ptr<TElement> root =
        NewElement("Module", {{"name", system.system},
                              {"manufacturer", system.manufacturer},
                              {"system", *label},
                              {"tracksize", FloatToStrG(system.gaugeMm)},
                              {"bedding", FloatToStrG(BeddingWidth(system))},
                              {"size", FloatToStrG(scale->ratio)},
                              {"remarks", "Generated from the track geometry table " + sourceName}});
    const std::vector<std::string> names = AssignPieceNames(system.pieces, notes);
    for (std::size_t i = 0; i < system.pieces.size(); ++i) {
        Adopt(root.get(), BuildRail(system.pieces[i], names[i], notes));
    }
    return root.release();
}
