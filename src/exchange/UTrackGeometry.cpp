/*
 * Loads a track system's JSON geometry table into a TTrackSystem and supplies the geometry of its
 * segments and routes. The typed accessors below throw EPieceData with a one-line reason when a
 * value is missing or has the wrong type or range. ReadTrackSystem loads and parses the file and
 * checks the header first; a file or header problem fails the whole read. It then reads each piece
 * on its own, so a throw inside one piece only turns into a note and that piece is left out. Every
 * route that is read must have joined segments that reach its named ends in both position and
 * heading.
 */
#include "UTrackGeometry.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "UVectors.h"

namespace {

using nlohmann::json;

// The tables promise that routes meet their end points within 0.01 mm and
// 0.01°; the small extra absorbs the rounding of the printed figures.
constexpr double kPositionTolerance = 0.01 + 1e-6;
constexpr double kHeadingTolerance = 0.01 + 1e-6;
// Shorter straights have no direction worth the name.
constexpr double kMinStraightLength = 1e-6;
// Real tables are well below a megabyte; anything this large is not one.
constexpr std::uintmax_t kMaxTableFileSize = 64u << 20;
// Joined straights may bend by no more than this at their joint (mm).
constexpr double kCollinearTolerance = 1e-3;

// A piece whose data cannot be used; the message says why, in one line.
class EPieceData : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}
double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

double Distance(const TTablePoint& a, const TTablePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Angles are measured counter-clockwise from +x, so angle 90 with radius 5 about (0,0) gives
// (0,5).
TTablePoint OnCircle(const TTablePoint& center, double radius, double angleDeg) {
    return {center.x + radius * std::cos(Radians(angleDeg)), center.y + radius * std::sin(Radians(angleDeg))};
}

// Messages show a thousandth of a millimetre or degree, the tables' precision.
std::string FormatMm(double value) {
    // Rounds to three decimals before formatting, so 0.01234 is shown from 0.012.
    return FloatToStrG(std::round(value * 1000) / 1000);
}

// ---------------------------------------------------------------- typed access

const json& Member(const json& object, const char* key) {
    // A missing key ends up as an EPieceData naming the key, not as a json exception. find also
    // returns end() on a non-object, which then reads as "missing".
    const auto found = object.find(key);
    if (found == object.end())
        throw EPieceData(std::string("\"") + key + "\" is missing");
    return *found;
}

double Number(const json& value, const std::string& what) {
    if (!value.is_number())
        throw EPieceData(what + " is not a number");
    // is_number accepts integers as well as floats, so 12 and 12.0 both read as 12.0.
    const double d = value.get<double>();
    if (!std::isfinite(d))
        throw EPieceData(what + " is not a finite number");
    return d;
}

double NumberMember(const json& object, const char* key) {
    return Number(Member(object, key), std::string("\"") + key + "\"");
}

std::string Text(const json& value, const char* what) {
    if (!value.is_string())
        throw EPieceData(std::string(what) + " is not a text");
    return value.get<std::string>();
}

// Needs exactly two finite numbers; the same label is used for either coordinate.
TTablePoint Point(const json& value, const char* what) {
    if (!value.is_array() || value.size() != 2)
        throw EPieceData(std::string(what) + " is not a pair of numbers");
    return {Number(value[0], what), Number(value[1], what)};
}

// An empty list is rejected too, so every piece has at least one end, one route and one segment
// per route.
const json& Array(const json& value, const char* what) {
    if (!value.is_array() || value.empty())
        throw EPieceData(std::string(what) + " is not a list with entries");
    return value;
}

// ---------------------------------------------------------------- pieces

TTrackEnd ReadEnd(const json& value) {
    if (!value.is_object())
        throw EPieceData("an end is not an object");
    return {{NumberMember(value, "x"), NumberMember(value, "y")}, NumberMember(value, "heading")};
}

TTrackSegment ReadSegment(const json& value) {
    if (!value.is_object())
        throw EPieceData("a segment is not an object");
    TTrackSegment s;
    // Any type other than exactly "straight" or "arc" is rejected, including a different
    // capitalisation.
    const std::string type = Text(Member(value, "type"), "\"type\"");
    if (type == "straight") {
        s.from = Point(Member(value, "from"), "\"from\"");
        s.to = Point(Member(value, "to"), "\"to\"");
        // A straight needs a real length because StartHeading takes its direction from atan2 of
        // from to to.
        if (Distance(s.from, s.to) < kMinStraightLength)
            throw EPieceData("a straight segment has no length");
    } else if (type == "arc") {
        s.isArc = true;
        s.center = Point(Member(value, "center"), "\"center\"");
        s.radius = NumberMember(value, "radius");
        s.startDeg = NumberMember(value, "startDeg");
        s.sweepDeg = NumberMember(value, "sweepDeg");
        if (!(s.radius > 0))
            throw EPieceData("an arc has a radius that is not positive");
        // A sweep of ±360 or more is rejected, as is 0; for example 359.9 is accepted and 360 is
        // not.
        if (s.sweepDeg == 0 || std::fabs(s.sweepDeg) >= 360)
            throw EPieceData("an arc turns by 0° or a full turn");
    } else {
        throw EPieceData("unknown segment type \"" + type + "\"");
    }
    return s;
}

int EndIndex(const json& value, std::size_t nofEnds) {
    // Only JSON integers count as end indices, so 1.0 is refused. The range check on the long long
    // runs before the narrowing to int.
    if (!value.is_number_integer())
        throw EPieceData("a route end is not an end index");
    const auto index = value.get<long long>();
    if (index < 0 || index >= static_cast<long long>(nofEnds))
        throw EPieceData("a route names an end that does not exist");
    return static_cast<int>(index);
}

TTrackRoute ReadRoute(const json& value, std::size_t nofEnds) {
    if (!value.is_object())
        throw EPieceData("a route is not an object");
    TTrackRoute r;
    const auto name = value.find("name");
    // The name is optional; a missing or non-string name becomes empty, and RouteName then prints
    // "(unnamed)".
    r.name = name != value.end() && name->is_string() ? name->get<std::string>() : std::string();
    const json& ends = Member(value, "ends");
    if (!ends.is_array() || ends.size() != 2)
        throw EPieceData("a route's \"ends\" is not a pair");
    r.first = EndIndex(ends[0], nofEnds);
    // A null second end leaves last unset, which makes this a route that stops inside the piece.
    if (!ends[1].is_null())
        r.last = EndIndex(ends[1], nofEnds);
    for (const json& s : Array(Member(value, "segments"), "\"segments\""))
        r.segments.push_back(ReadSegment(s));
    return r;
}

std::string RouteName(const TTrackRoute& route) {
    return route.name.empty() ? "(unnamed)" : route.name;
}

struct TTolerance {
    double position = kPositionTolerance;
    double heading = kHeadingTolerance;
};

void CheckEndMeets(const TTrackRoute& route, const TTrackEnd& end, int index, const TTablePoint& p,
                   double travel, bool atStart, const TTolerance& tolerance) {
    // The position check runs before the heading check, so a route that misses its end and also
    // points the wrong way reports only the gap.
    const double gap = Distance(p, end.pos);
    const char* where = atStart ? "start" : "end";
    if (gap > tolerance.position) {
        throw EPieceData("route " + RouteName(route) + " does not " + where + " at end " +
                         std::to_string(index) + " (" + FormatMm(gap) + " mm away)");
    }
    // Travel leaves the piece through its last end and enters it against the
    // first end's outward heading.
    const double expected = atStart ? end.heading + 180 : end.heading;
    // The end's heading points outward, so at the start travel must point the opposite way. For an
    // end with heading 180, travel heading 0 gives HeadingDifference(0, 360) = 0 and passes.
    const double off = std::fabs(HeadingDifference(travel, expected));
    if (off > tolerance.heading) {
        throw EPieceData("route " + RouteName(route) + " meets end " + std::to_string(index) +
                         " at an angle of " + FormatMm(off) + "°");
    }
}

void CheckRoute(const TTrackRoute& route, const std::vector<TTrackEnd>& ends,
                const TTolerance& tolerance = {}) {
    const std::vector<TTrackSegment>& segs = route.segments;
    // An empty route cannot reach CheckEndMeets, which reads front() and back().
    if (segs.empty())
        throw EPieceData("route " + RouteName(route) + " has no segment");
    // Only positions are compared at the joints between segments; a kink between segments is not
    // checked here and shows up in TTrackRoute::Turn. For example, a gap between segs[0] and
    // segs[1] is reported as "after segment 1".
    for (std::size_t i = 1; i < segs.size(); ++i) {
        const double gap = Distance(segs[i - 1].EndPoint(), segs[i].StartPoint());
        if (gap > tolerance.position) {
            throw EPieceData("route " + RouteName(route) + " has a gap of " + FormatMm(gap) +
                             " mm after segment " + std::to_string(i));
        }
    }
    // ends is indexed without a bounds check, so route.first and route.last must already be valid.
    // ReadRoute and RouteProblem make sure of that.
    CheckEndMeets(route, ends[static_cast<std::size_t>(route.first)], route.first, segs.front().StartPoint(),
                  segs.front().StartHeading(), true, tolerance);
    if (route.last) {
        CheckEndMeets(route, ends[static_cast<std::size_t>(*route.last)], *route.last, segs.back().EndPoint(),
                      segs.back().EndHeading(), false, tolerance);
    }
}

TTrackPiece ReadPiece(const json& value) {
    if (!value.is_object())
        throw EPieceData("not an object");
    TTrackPiece p;
    // "partNo" must be present but may be null; then partNo stays empty and Label falls back to
    // the description.
    const json& partNo = Member(value, "partNo");
    if (!partNo.is_null())
        p.partNo = Text(partNo, "\"partNo\"");
    const auto description = value.find("description");
    if (description != value.end() && !description->is_null())
        p.description = Text(*description, "\"description\"");
    p.kind = Text(Member(value, "kind"), "\"kind\"");
    // The ends are read before the routes because ReadRoute checks its end indices against the
    // number of ends.
    for (const json& e : Array(Member(value, "ends"), "\"ends\"")) p.ends.push_back(ReadEnd(e));
    for (const json& r : Array(Member(value, "routes"), "\"routes\""))
        p.routes.push_back(ReadRoute(r, p.ends.size()));
    // The checks run only after every route has been read, so a malformed route is reported before
    // any geometric mismatch.
    for (const TTrackRoute& r : p.routes) CheckRoute(r, p.ends);
    return p;
}

// The label of a piece that could not be read, from whatever it offers.
std::string RawLabel(const json& value, std::size_t index) {
    // The numbering is 1-based, so pieces[0] is reported as "piece 1".
    std::string label = "piece " + std::to_string(index + 1);
    if (value.is_object()) {
        const auto partNo = value.find("partNo");
        if (partNo != value.end() && partNo->is_string())
            label += " (" + partNo->get<std::string>() + ")";
    }
    return label;
}

// ---------------------------------------------------------------- the file

bool LoadJson(const std::string& fileName, json& document, std::string& error) {
    std::error_code ec;
    // The error_code forms of the filesystem calls report a failure through ec instead of
    // throwing.
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        error = "no such file: " + fileName;
        return false;
    }
    // A failed size query is also reported as "too large"; both cases stop the read before the
    // file is opened.
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec || size > kMaxTableFileSize) {
        error = fileName + ": too large for a geometry table";
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and also failbit. Only a stream that is neither good nor at eof
    // counts as a read error.
    if (!in.good() && !in.eof()) {
        error = fileName + ": cannot be read";
        return false;
    }
    // Passing false for exceptions makes parse return a discarded value instead of throwing on bad
    // JSON.
    document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = fileName + ": not valid JSON";
        return false;
    }
    return true;
}

void ReadHeader(const json& document, TTrackSystem& system) {
    if (!document.is_object())
        throw EPieceData("the table is not a JSON object");
    system.system = Text(Member(document, "system"), "\"system\"");
    if (system.system.empty())
        throw EPieceData("\"system\" is empty");
    const auto manufacturer = document.find("manufacturer");
    if (manufacturer != document.end() && !manufacturer->is_null()) {
        system.manufacturer = Text(*manufacturer, "\"manufacturer\"");
    }
    system.scale = Text(Member(document, "scale"), "\"scale\"");
    system.gaugeMm = NumberMember(document, "gaugeMm");
    if (!(system.gaugeMm > 0))
        throw EPieceData("\"gaugeMm\" is not positive");
    // Only the type of "pieces" is checked here; an empty list passes and later becomes "no usable
    // piece".
    if (!Member(document, "pieces").is_array())
        throw EPieceData("\"pieces\" is not a list");
}

}  // namespace

// ---------------------------------------------------------------- segments and routes

TTablePoint TTrackSegment::StartPoint() const {
    // For an arc, the start and end points come from the centre, radius and angles; from and to
    // are unused.
    return isArc ? OnCircle(center, radius, startDeg) : from;
}

TTablePoint TTrackSegment::EndPoint() const {
    return isArc ? OnCircle(center, radius, startDeg + sweepDeg) : to;
}

double TTrackSegment::StartHeading() const {
    // The tangent of a counter-clockwise arc is its radius angle plus 90. An arc starting at -90
    // (centre above) with a positive sweep heads 0, along +x.
    if (isArc)
        return startDeg + (sweepDeg > 0 ? 90 : -90);
    return Degrees(std::atan2(to.y - from.y, to.x - from.x));
}

double TTrackSegment::EndHeading() const {
    if (isArc)
        return startDeg + sweepDeg + (sweepDeg > 0 ? 90 : -90);
    // A straight keeps its direction, so its end heading equals its start heading.
    return StartHeading();
}

double TTrackSegment::Length() const {
    // The arc length uses the absolute sweep, so left and right turns give the same length: radius
    // 100 with sweep -30 gives about 52.36.
    return isArc ? radius * Radians(std::fabs(sweepDeg)) : Distance(from, to);
}

double TTrackRoute::Length() const {
    double total = 0;
    for (const TTrackSegment& s : segments) total += s.Length();
    return total;
}

bool TTrackRoute::IsAllStraight() const {
    for (const TTrackSegment& s : segments) {
        if (s.isArc)
            return false;
    }
    return true;
}

double TTrackRoute::Turn() const {
    if (segments.empty())
        return 0;
    // Summed per segment, so that a route turning through more than half a
    // circle is not folded back.
    double turn = 0;
    // Straights add nothing themselves; only arc sweeps and the heading jumps at joints count.
    for (const TTrackSegment& s : segments) {
        if (s.isArc)
            turn += s.sweepDeg;
    }
    // Each joint adds the folded jump from the previous end heading to the next start heading, so
    // a kink between two straights counts as a turn.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        turn += HeadingDifference(segments[i].StartHeading(), segments[i - 1].EndHeading());
    }
    return turn;
}

std::string TTrackPiece::Label() const {
    if (partNo)
        return *partNo;
    return description.empty() ? "(no part number)" : description;
}

double HeadingDifference(double a, double b) {
    // fmod keeps the sign of a - b, so d lies in (-360, 360) before folding. For example, a = 350
    // and b = 10 gives 340, folded to -20; a = 10 and b = 190 gives -180, which becomes +180.
    double d = std::fmod(a - b, 360.0);
    if (d <= -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return d;
}

void MergeCollinearStraights(TTrackRoute& route) {
    std::vector<TTrackSegment> merged;
    for (const TTrackSegment& s : route.segments) {
        // Arcs are never merged; a straight joins only the directly preceding straight.
        if (!merged.empty() && !s.isArc && !merged.back().isArc) {
            // merged.back() may already be the result of earlier joins, so a chain of parts
            // collapses into one segment running from the first start to the latest end.
            TTrackSegment joined = merged.back();
            joined.to = s.to;
            // The joint must lie on the line from the first start to the last
            // end, and both parts must run the same way along it.
            const double len = Distance(joined.from, joined.to);
            // The candidate joint is the previous part's end, not s.from. Any gap between the two
            // parts is not looked at here.
            const TTablePoint joint = merged.back().to;
            const double dx = (joined.to.x - joined.from.x) / len;
            const double dy = (joined.to.y - joined.from.y) / len;
            const double along = (joint.x - joined.from.x) * dx + (joint.y - joined.from.y) * dy;
            const double aside = std::fabs(-(joint.x - joined.from.x) * dy + (joint.y - joined.from.y) * dx);
            // along must lie strictly between 0 and len, which keeps a part that doubles back from
            // merging. For example, (0,0)-(10,0) followed by (10,0)-(5,0) gives len 5 and along
            // 10, so the two stay apart. If the new end returns to the start, len is 0 and the
            // divisions give NaN. Every comparison then fails, so nothing is merged.
            if (aside < kCollinearTolerance && along > 0 && along < len) {
                merged.back() = joined;
                continue;
            }
        }
        merged.push_back(s);
    }
    route.segments = std::move(merged);
}

bool ReadTrackSystem(const std::string& fileName, TTrackSystem& system, std::string& error,
                     std::vector<std::string>& notes) {
    json document;
    // On a load failure, error has already been set by LoadJson.
    if (!LoadJson(fileName, document, error))
        return false;
    try {
        ReadHeader(document, system);
    } catch (const EPieceData& e) {
        error = fileName + ": " + e.what();
        return false;
    }
    // ReadHeader has already confirmed that "pieces" exists and is an array, so this operator[]
    // finds the member.
    const json& pieces = document["pieces"];
    // Pieces are appended to system.pieces, and a failure in one does not stop the loop.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        try {
            system.pieces.push_back(ReadPiece(pieces[i]));
        } catch (const EPieceData& e) {
            // A json exception that escapes the typed accessors, for example from a get on a value
            // of the wrong kind, is turned into a generic note instead of ending the read.
            notes.push_back(RawLabel(pieces[i], i) + " left out: " + e.what());
        } catch (const json::exception&) {
            notes.push_back(RawLabel(pieces[i], i) + " left out: unreadable data");
        }
    }
    // A table whose pieces were all left out fails, even though each reason has already gone into
    // notes.
    if (system.pieces.empty()) {
        error = fileName + ": no usable piece";
        return false;
    }
    return true;
}

std::optional<std::string> RouteProblem(const TTrackPiece& piece, double positionTolerance,
                                        double headingTolerance) {
    try {
        for (const TTrackRoute& route : piece.routes) {
            // The piece may not have come from ReadTrackSystem, so the indices are checked here
            // before CheckRoute reads ends without a bounds check.
            if (route.first < 0 || route.first >= static_cast<int>(piece.ends.size()) ||
                (route.last && (*route.last < 0 || *route.last >= static_cast<int>(piece.ends.size()))))
                throw EPieceData("route " + RouteName(route) + " names an end that does not exist");
            CheckRoute(route, piece.ends, {positionTolerance, headingTolerance});
        }
    } catch (const EPieceData& e) {
        return e.what();
    }
    return std::nullopt;
}
