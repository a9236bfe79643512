/*
 * Reads a track parameter file into a TXtpLibrary of track systems, each holding catalogue pieces
 * in millimetres and table angles. ReadXtpFile checks the file's size and reads it, then
 * ReadXtpText rejects binary or overlong text, converts text that is not UTF-8 with AnsiToUtf8,
 * and hands the lines to TXtpParser. The parser collects each TURNOUT block's end points, segments
 * and paths in a TPieceBlock. At END, PieceOf chains the paths into routes, moves the first end to
 * the origin and checks the routes, and AddPiece files the piece under a system keyed by scale
 * label and maker. Whatever is left out is counted in skipped; broken pieces are also described in
 * problems.
 */
#include "UXtpReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "UCodePage.h"
#include "UTrackPieceKind.h"
#include "UVectors.h"

namespace {

// File coordinates and radii are in inches; Mm and Arc scale them to millimetres by this factor.
constexpr double kMmPerInch = 25.4;
// The largest library Debian ships is well under a megabyte.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;
// A line longer than this is not part of a parameter file.
constexpr std::size_t kMaxLineLength = 64 * 1024;
// Path ends are matched to the piece's end points within this (mm).
constexpr double kEndMatchMm = 0.05;
// Straights shorter than this have no direction.
constexpr double kNoLengthMm = 1e-6;

// The scales the libraries use, as the plan scale label of their ratio and
// their gauge. "*" marks things for every scale (panels, symbols), which are
// not track.
struct TScaleInfo {
    // Stored as the system's scale, and AddPiece groups pieces by it, so "1" and "1/32" pieces of
    // one maker land in one system.
    const char* label;
    // Copied to gaugeMm only when AddPiece opens a new system for this label.
    double gaugeMm;
};

// Keyed by the exact scale word after TURNOUT. FinishBlock leaves out a piece whose word is
// missing here, counting it as "unknown scale" or, for "*", as not track.
const std::map<std::string, TScaleInfo>& Scales() {
    static const std::map<std::string, TScaleInfo> scales = {
        {"HO", {"1:87 HO", 16.5}},     {"HOn3", {"1:87 HOn3", 10.5}}, {"HOn30", {"1:87 HOn30", 9}},
        {"HOm", {"1:87 HOm", 12}},     {"HOf", {"1:87 HOf", 6.5}},    {"N", {"1:160 N", 9}},
        {"N(JP)", {"1:150 N", 9}},     {"Nn3", {"1:160 Nn3", 6.5}},   {"Nm", {"1:160 Nm", 6.5}},
        {"TT", {"1:120 TT", 12}},      {"Z", {"1:220 Z", 6.5}},       {"T", {"1:450 T", 3}},
        {"OO", {"1:76 OO", 16.5}},     {"EM", {"1:76 EM", 18.2}},     {"P4", {"1:76 P4", 18.83}},
        {"OO9", {"1:76 OO9", 9}},      {"S", {"1:64 S", 22.43}},      {"O", {"1:48 O", 31.75}},
        {"On30", {"1:48 On30", 16.5}}, {"On3", {"1:48 On3", 19.05}},  {"1", {"1:32 1", 45}},
        {"1/32", {"1:32 1", 45}},      {"G", {"1:22.5 G", 45}},       {"Gn15", {"1:22.5 Gn15", 16.5}},
        {"F", {"1:20.3 F", 45}},
    };
    return scales;
}

// Lines that only draw (outlines, fills, circles, texts) and do not belong
// to any track.
bool IsDrawingLine(const std::string& kind) {
    // Compared exactly, with case, against a line's first token; ReadPieceLine passes over these
    // lines without counting them.
    static const char* const kinds[] = {"L",  "L3", "A",  "A3", "F",  "F3", "F4", "G",
                                        "G3", "Q",  "Q3", "Y",  "Y3", "Z",  "B3", "H3"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; });
}

// Thrown for one bad line or piece. TXtpParser catches it and turns its message into a skipped
// count and a problem line, so one bad piece never stops the rest of the file.
class ELineProblem : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- tokens

// Splits a line at blanks and tabs; a double-quoted token may hold blanks,
// tabs and doubled quotes standing for one quote.
std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size())
            break;
        std::string token;
        // After an opening quote the token runs to the next lone quote, or to the line's end when
        // none follows. Thus "a ""b""" gives a "b", and "" gives an empty token.
        if (line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

double Number(const std::vector<std::string>& t, std::size_t index) {
    if (index >= t.size())
        throw ELineProblem("a number is missing");
    // The NaN default marks text StrToFloatDefault cannot read, so that and infinities both fail
    // the finiteness test.
    const double value = StrToFloatDefault(t[index], std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value))
        throw ELineProblem("malformed number \"" + t[index] + "\"");
    return value;
}

int Integer(const std::vector<std::string>& t, std::size_t index) {
    const double value = Number(t, index);
    // Only whole values within ±1e6 pass, so the cast to int cannot overflow; 2.5 or 1e7 throw.
    if (value != std::floor(value) || std::fabs(value) > 1e6)
        throw ELineProblem("malformed segment number \"" + t[index] + "\"");
    return static_cast<int>(value);
}

// ---------------------------------------------------------------- text

bool IsUtf8(std::string_view s) {
    // Checks lead bytes and the number of continuation bytes (10xxxxxx) after them, with a lead
    // byte needing more bytes than remain failing. C3 A4 passes; C3 at the end, or C3 41, fails.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int follow = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (follow < 0 || i + follow >= s.size() + (follow == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop runs while start <= size, so text ending in a newline yields a last empty line, and
    // empty input yields one empty line.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // The CR of CRLF files and trailing blanks are cut, so the last token of a line never
        // carries them, and the length check sees the trimmed line.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------- pieces

struct TRawSegment {
    // Chooses which fields hold: a and b for a straight, or center, radius and the two angles for
    // an arc.
    bool isArc = false;
    TTablePoint a, b;  // straight as written
    TTablePoint center;
    double radius = 0;
    double startDeg = 0;  // table angle of the arc's first point as written
    double sweepDeg = 0;  // table sweep as written (clockwise in the file)
};

// Scales file inches to millimetres: (1, 2) becomes (25.4, 50.8).
TTablePoint Mm(double x, double y) {
    return {x * kMmPerInch, y * kMmPerInch};
}

double TableAngle(double fileAngle) {
    // The angle is taken as 90 minus the file angle and wrapped into (-180, 180]. So 0 gives 90,
    // 90 gives 0, 180 gives -90, and 270 gives -180, which turns into 180.
    double a = std::fmod(90 - fileAngle, 360);
    if (a <= -180)
        a += 360;
    if (a > 180)
        a -= 360;
    return a;
}

TTrackSegment Oriented(const TRawSegment& raw, bool reversed) {
    TTrackSegment s;
    s.isArc = raw.isArc;
    if (!raw.isArc) {
        s.from = reversed ? raw.b : raw.a;
        s.to = reversed ? raw.a : raw.b;
        return s;
    }
    s.center = raw.center;
    s.radius = raw.radius;
    // A reversed arc starts at its old end angle and sweeps back: start 0 with sweep -30 becomes
    // start -30 with sweep 30, the same arc run the other way.
    s.startDeg = reversed ? raw.startDeg + raw.sweepDeg : raw.startDeg;
    s.sweepDeg = reversed ? -raw.sweepDeg : raw.sweepDeg;
    return s;
}

double Gap(const TTablePoint& a, const TTablePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The end point nearest p within kEndMatchMm, or -1.
int EndAt(const std::vector<TTrackEnd>& ends, const TTablePoint& p) {
    int best = -1;
    // Starting bestGap at the tolerance means no end farther than 0.05 mm ever matches; of ends at
    // equal distance the later one wins, since <= replaces.
    double bestGap = kEndMatchMm;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const double g = Gap(ends[i].pos, p);
        if (g <= bestGap) {
            best = static_cast<int>(i);
            bestGap = g;
        }
    }
    return best;
}

// One track through the piece: its segments oriented so that each starts
// where the one before ends, the first chosen by its neighbour or, alone,
// by the end points.
std::vector<TTrackSegment> Chain(const std::vector<TRawSegment>& raw, const std::vector<TTrackEnd>& ends) {
    std::vector<TTrackSegment> chained;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const TTrackSegment forward = Oriented(raw[i], false);
        const TTrackSegment backward = Oriented(raw[i], true);
        if (i == 0) {
            bool useBackward = false;
            // With a neighbour, the first segment is turned so that its end lies nearest either
            // end of the next segment, whichever way that one runs.
            if (raw.size() > 1) {
                const TTrackSegment nf = Oriented(raw[1], false);
                const TTablePoint ends1[] = {nf.StartPoint(), nf.EndPoint()};
                auto near = [&](const TTablePoint& p) {
                    return std::min(Gap(p, ends1[0]), Gap(p, ends1[1]));
                };
                useBackward = near(backward.EndPoint()) < near(forward.EndPoint());
            } else {
                // A lone segment is reversed only when its written start is at no end point but
                // its written end is at one; otherwise it stays as written, and WithEnds may still
                // turn the whole route.
                useBackward =
                    EndAt(ends, forward.StartPoint()) < 0 && EndAt(ends, backward.StartPoint()) >= 0;
            }
            chained.push_back(useBackward ? backward : forward);
            continue;
        }
        const TTablePoint at = chained.back().EndPoint();
        // Each later segment takes the orientation whose start is nearer the end of the one
        // before; how far apart they are is not checked here.
        chained.push_back(Gap(backward.StartPoint(), at) < Gap(forward.StartPoint(), at) ? backward
                                                                                         : forward);
    }
    return chained;
}

// Order and direction are turned round as Oriented does for each segment; only name and segments
// are copied, as WithEnds sets first and last afterwards.
TTrackRoute Reversed(const TTrackRoute& r) {
    TTrackRoute out;
    out.name = r.name;
    for (auto it = r.segments.rbegin(); it != r.segments.rend(); ++it) {
        TTrackSegment s = *it;
        if (s.isArc) {
            s.startDeg += s.sweepDeg;
            s.sweepDeg = -s.sweepDeg;
        } else {
            std::swap(s.from, s.to);
        }
        out.segments.push_back(s);
    }
    return out;
}

// Gives the route its end indices: where it starts and where it stops. A
// route that ends nowhere stops inside the piece, which only a buffer stop
// or catch point may do (a piece of one end, or one its description calls
// so); one that starts nowhere but ends somewhere is turned round first.
TTrackRoute WithEnds(TTrackRoute r, const std::vector<TTrackEnd>& ends, bool mayStopInside) {
    // Needs at least one segment, which Routes ensures by dropping empty tracks before it calls
    // here.
    int first = EndAt(ends, r.segments.front().StartPoint());
    int last = EndAt(ends, r.segments.back().EndPoint());
    // A route whose written start is loose but whose end meets an end point is turned round, so
    // first is always an end point from here on.
    if (first < 0 && last >= 0) {
        r = Reversed(r);
        std::swap(first, last);
    }
    if (first < 0)
        throw ELineProblem("path " + r.name + " starts at no end point");
    if (last < 0 && !mayStopInside)
        throw ELineProblem("path " + r.name + " ends at no end point");
    r.first = first;
    // A route that stops inside the piece keeps the default last that TTrackRoute gives it.
    if (last >= 0)
        r.last = last;
    return r;
}

// Raw contents of one TURNOUT block: ReadPieceLine fills it line by line, and PieceOf turns it
// into a TTrackPiece at END.
struct TPieceBlock {
    int line = 0;  // of the TURNOUT line
    std::string scale;
    std::string maker;
    std::string description;
    std::string partNo;
    std::vector<TTrackEnd> ends;
    std::vector<TRawSegment> segments;
    // Each path's name with its segment numbers as written: 1-based, sign ignored, and 0 starting
    // a separate track.
    std::vector<std::pair<std::string, std::vector<int>>> paths;
    bool adjustable = false;
};

void ReadTitle(const std::string& title, TPieceBlock& block) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Fields are split at tabs. "Peco\tcurve\tST-225" gives maker, description and part number;
    // two fields give maker and description, and one gives only the description. Fields past the
    // third are ignored.
    for (std::size_t tab = title.find('\t'); tab != std::string::npos; tab = title.find('\t', start)) {
        fields.push_back(title.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(title.substr(start));
    if (fields.size() >= 3) {
        block.maker = fields[0];
        block.description = fields[1];
        block.partNo = fields[2];
    } else if (fields.size() == 2) {
        block.maker = fields[0];
        block.description = fields[1];
    } else {
        block.description = fields[0];
    }
}

TRawSegment Straight(const std::vector<std::string>& t) {
    TRawSegment s;
    // Tokens 3 to 6 are the two end points, x then y, in inches.
    s.a = Mm(Number(t, 3), Number(t, 4));
    s.b = Mm(Number(t, 5), Number(t, 6));
    return s;
}

TRawSegment Arc(const std::vector<std::string>& t) {
    TRawSegment s;
    s.isArc = true;
    // Token 3 is the radius (its sign ignored), 4 and 5 the centre, 6 the start angle and 7 the
    // sweep.
    const double radius = std::fabs(Number(t, 3));
    s.center = Mm(Number(t, 4), Number(t, 5));
    const double a0 = Number(t, 6);
    const double sweep = Number(t, 7);
    // The negated test also refuses a NaN radius; a sweep of a full turn or more is refused as
    // well.
    if (!(radius > 0) || sweep == 0 || std::fabs(sweep) >= 360)
        throw ELineProblem("an arc of no radius or no turn");
    s.radius = radius * kMmPerInch;
    // Both angles are turned into the table's sense: a start of 0 with a sweep of 90 becomes a
    // start of 90 with a sweep of -90.
    s.startDeg = 90 - a0;
    s.sweepDeg = -sweep;
    return s;
}

// One line inside a TURNOUT block.
void ReadPieceLine(const std::vector<std::string>& t, TPieceBlock& block, TXtpLibrary& library) {
    const std::string& kind = t[0];
    if (kind == "E" || kind == "T") {
        // The position of an end in ends is the index that EndAt returns, and so the index routes
        // store as first and last.
        block.ends.push_back({Mm(Number(t, 1), Number(t, 2)), TableAngle(Number(t, 3))});
    } else if (kind == "S") {
        block.segments.push_back(Straight(t));
    } else if (kind == "C") {
        block.segments.push_back(Arc(t));
    } else if (kind == "P") {
        if (t.size() < 2)
            throw ELineProblem("a path without a name");
        std::vector<int> numbers;
        for (std::size_t i = 2; i < t.size(); ++i) numbers.push_back(Integer(t, i));
        block.paths.emplace_back(t[1], std::move(numbers));
    } else if (kind == "X") {
        block.adjustable = t.size() > 1 && t[1] == "adjustable";
    } else if (kind == "U" || kind == "D" || IsDrawingLine(kind) || kind[0] == '-' || kind[0] == '.' ||
               (kind[0] >= '0' && kind[0] <= '9')) {
        // Descriptions for the other program's dialogs, drawings and the
        // point lists that follow them.
    } else {
        // Only the line is passed over; the piece is still read, and each unknown kind gets its
        // own skipped entry with its count.
        ++library.skipped["unknown line type " + kind];
    }
}

// Catch points derail what runs through them the wrong way: their open
// route ends in the piece.
bool NamesABufferStop(const std::string& description) {
    // DescriptionMentions ignores case, so "Buffer Stop" and "PRELLBOCK" both match.
    return DescriptionMentions(description,
                               {"buffer", "bumper", "prellbock", "butoir", "end piece", "endstück", "catch"});
}

std::vector<TTrackRoute> Routes(const TPieceBlock& block) {
    // A piece of one end may stop inside it whatever its description says.
    const bool mayStopInside = block.ends.size() == 1 || NamesABufferStop(block.description);
    std::vector<TTrackRoute> routes;
    for (std::size_t p = 0; p < block.paths.size(); ++p) {
        const auto& [name, numbers] = block.paths[p];
        // Tracks starts with one empty track, so a path without a 0 forms exactly one track.
        std::vector<std::vector<TRawSegment>> tracks(1);
        for (int n : numbers) {
            if (n == 0) {
                // For example, "P Main 1 2 0 3" gives "Main/1" from segments 1 and 2 and "Main/2"
                // from segment 3.
                tracks.emplace_back();
                continue;
            }
            // The sign of a segment number is dropped; direction comes from Chain alone.
            const int index = std::abs(n) - 1;
            if (index >= static_cast<int>(block.segments.size()))
                throw ELineProblem("path " + name + " names segment " + std::to_string(std::abs(n)) +
                                   ", which does not exist");
            const TRawSegment& segment = block.segments[static_cast<std::size_t>(index)];
            // Some libraries hold straights of no length; they add nothing to a route.
            if (!segment.isArc && Gap(segment.a, segment.b) < kNoLengthMm)
                continue;
            tracks.back().push_back(segment);
        }
        // Tracks left empty, by a path of no numbers, repeated 0s, or only zero-length straights,
        // give no route at all.
        std::erase_if(tracks, [](const auto& t) { return t.empty(); });
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            TTrackRoute r;
            r.name = tracks.size() > 1 ? name + "/" + std::to_string(k + 1) : name;
            r.segments = Chain(tracks[k], block.ends);
            routes.push_back(WithEnds(std::move(r), block.ends, mayStopInside));
        }
    }
    return routes;
}

// Moves and turns the piece so that its first end lies at the origin facing
// -x, as every catalogue piece does; libraries draw some pieces far from
// their origin or turned.
class TPlacement {
  public:
    // turnDeg = 180 - heading brings the first end's heading to 180. For heading 90 the turn is
    // 90, and Point takes (0, 1) relative to the origin to (-1, 0).
    explicit TPlacement(const TTrackEnd& first) : origin(first.pos), turnDeg(180 - first.heading) {
        c = std::cos(turnDeg * std::numbers::pi / 180);
        s = std::sin(turnDeg * std::numbers::pi / 180);
    }
    TTablePoint Point(const TTablePoint& p) const {
        const double x = p.x - origin.x, y = p.y - origin.y;
        return {c * x - s * y, s * x + c * y};
    }
    // std::remainder keeps the result within [-180, 180]: 90 + 90 stays 180.
    double Heading(double h) const { return std::remainder(h + turnDeg, 360.0); }
    // All three points are moved whatever the segment kind, and only startDeg turns, since a sweep
    // is the same in every frame; startDeg is not wrapped.
    void Apply(TTrackSegment& seg) const {
        seg.from = Point(seg.from);
        seg.to = Point(seg.to);
        seg.center = Point(seg.center);
        seg.startDeg += turnDeg;
    }

  private:
    TTablePoint origin;
    double turnDeg;
    double c = 1, s = 0;
};

void PlaceFirstEndAtOrigin(TTrackPiece& piece) {
    // Uses ends.front(), which PieceOf has already made sure exists.
    const TPlacement placement(piece.ends.front());
    for (TTrackEnd& e : piece.ends) {
        e.pos = placement.Point(e.pos);
        e.heading = placement.Heading(e.heading);
    }
    for (TTrackRoute& r : piece.routes)
        for (TTrackSegment& seg : r.segments) placement.Apply(seg);
}

TTrackPiece PieceOf(const TPieceBlock& block) {
    if (block.ends.empty())
        throw ELineProblem("no end points");
    if (block.paths.empty() || block.segments.empty())
        throw ELineProblem("no track");
    TTrackPiece piece;
    if (!block.partNo.empty())
        piece.partNo = block.partNo;
    piece.description = block.description;
    piece.ends = block.ends;
    piece.routes = Routes(block);
    // Straights are merged before placement, and the routes are checked only afterwards, in the
    // catalogue frame; a problem throws and leaves the whole piece out.
    for (TTrackRoute& r : piece.routes) MergeCollinearStraights(r);
    PlaceFirstEndAtOrigin(piece);
    if (const auto problem = RouteProblem(piece, kXtpPositionToleranceMm, kXtpHeadingToleranceDeg))
        throw ELineProblem(*problem);
    // The kind is judged last, from the placed and checked geometry.
    piece.kind = PieceKindFromGeometry(piece);
    return piece;
}

// ---------------------------------------------------------------- the file

// Libraries name one maker in several ways within one file ("Peco",
// "PECO", "Peco Code 100", "Peco-55"; "Marklin", "Märklin C-Track"): the
// maker is the first word, without case and umlauts.
std::string MakerKey(const std::string& maker) {
    // The key is the maker up to the first blank, dash, underscore or slash, in lower case: "Peco
    // Code 100" and "Peco-55" both give "peco".
    std::string key;
    for (std::size_t i = 0; i < maker.size(); ++i) {
        const auto c = static_cast<unsigned char>(maker[i]);
        if (c == ' ' || c == '-' || c == '_' || c == '/')
            break;
        // A byte 0xC3 and the byte after it are looked up in plain, so "Marklin" and "Märklin
        // C-Track" share a key; a pair not in plain adds '?'.
        if (c == 0xC3 && i + 1 < maker.size()) {
            const auto next = static_cast<unsigned char>(maker[++i]);
            static const std::map<unsigned char, char> plain = {{0xA4, 'a'}, {0x84, 'a'}, {0xB6, 'o'},
                                                                {0x96, 'o'}, {0xBC, 'u'}, {0x9C, 'u'}};
            const auto found = plain.find(next);
            key += found != plain.end() ? found->second : '?';
            continue;
        }
        key += static_cast<char>(std::tolower(c));
    }
    return key;
}

class TXtpParser {
  public:
    TXtpParser(const std::string& aName, TXtpLibrary& aLibrary) : name(aName), library(aLibrary) {}

    // Lines are numbered from 1 for messages. Inside a block every line, blank or comment alike,
    // goes to ReadBlockLine. A block still open at the end of the file is finished as if END had
    // closed it.
    void Parse(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            const std::vector<std::string> t = Tokens(lines[i]);
            if (inBlock) {
                ReadBlockLine(t, lineNo);
                continue;
            }
            if (t.empty() || t[0][0] == '#')
                continue;
            ReadTopLine(t, lineNo);
        }
        if (inBlock)
            FinishBlock();
    }

  private:
    void ReadTopLine(const std::vector<std::string>& t, int lineNo) {
        const std::string& kind = t[0];
        if (kind == "CONTENTS") {
            // Only the first CONTENTS line names the library; later ones are ignored.
            if (library.title.empty())
                library.title = Rest(t, 1);
        } else if (kind == "SUBCONTENTS" || kind == "END" || kind == "ENDCONTENTS" || kind == "REQUIRE") {
        } else if (kind == "TURNOUT") {
            // Each TURNOUT starts a fresh block, with token 1 as the scale and token 2 as the
            // tab-separated title.
            inBlock = true;
            blockKind = BlockKind::Piece;
            block = TPieceBlock();
            block.line = lineNo;
            block.scale = t.size() > 1 ? t[1] : "";
            ReadTitle(t.size() > 2 ? t[2] : "", block);
        } else if (kind == "STRUCTURE" || kind == "CARPROTO") {
            // Structure and rolling-stock blocks are read past until END and counted once when
            // they finish.
            inBlock = true;
            blockKind = kind == "STRUCTURE" ? BlockKind::Structure : BlockKind::RollingStock;
        } else if (kind == "CARPART") {
            ++library.skipped["rolling stock"];
        } else {
            ++library.skipped["unknown line type " + kind];
        }
    }

    void ReadBlockLine(const std::vector<std::string>& t, int lineNo) {
        if (t.empty())
            return;
        // END closes a block of any kind, even a broken one.
        if (t[0] == "END") {
            FinishBlock();
            return;
        }
        // After one bad line, the rest of the block is passed over and the piece is never built.
        if (blockKind != BlockKind::Piece || blockBroken)
            return;
        try {
            ReadPieceLine(t, block, library);
        } catch (const ELineProblem& e) {
            LeaveOut(lineNo, e.what());
        }
    }

    void FinishBlock() {
        inBlock = false;
        const bool broken = blockBroken;
        blockBroken = false;
        if (blockKind == BlockKind::Structure) {
            ++library.skipped["structure"];
            return;
        }
        if (blockKind == BlockKind::RollingStock) {
            ++library.skipped["rolling stock"];
            return;
        }
        // A broken piece was already counted and reported by LeaveOut, so it is only dropped here.
        if (broken)
            return;
        const auto scale = Scales().find(block.scale);
        if (scale == Scales().end()) {
            ++library.skipped[block.scale == "*" ? std::string("not track (any scale)")
                                                 : "unknown scale " + block.scale];
            return;
        }
        try {
            AddPiece(PieceOf(block), scale->second);
        } catch (const ELineProblem& e) {
            ++library.skipped[Reason(e.what())];
            library.problems.push_back(name + ":" + std::to_string(block.line) + ": " + Label() +
                                       " left out: " + e.what());
        }
    }

    // The count groups messages by their wording without the figures.
    static std::string Reason(const std::string& message) {
        // Messages naming figures or paths are folded into a few fixed wordings, so skipped counts
        // like problems together; any other message counts under its own text.
        if (message.find("does not start") != std::string::npos ||
            message.find("does not end") != std::string::npos)
            return "a path misses an end point";
        if (message.find("at an angle") != std::string::npos)
            return "a path meets an end point at an angle";
        if (message.find("gap") != std::string::npos)
            return "a path has a gap";
        if (message.find("starts at no end point") != std::string::npos ||
            message.find("ends at no end point") != std::string::npos)
            return "a path misses an end point";
        return message;
    }

    void LeaveOut(int lineNo, const std::string& why) {
        // blockBroken is set only for pieces, as only piece lines are read and can throw.
        blockBroken = blockKind == BlockKind::Piece;
        ++library.skipped["malformed line"];
        library.problems.push_back(name + ":" + std::to_string(lineNo) + ": " + Label() +
                                   " left out: " + why);
    }

    std::string Label() const {
        // The description is shown in quotes with the part number, if any, after a blank, for
        // example "Settrack curve ST-225".
        return "\"" + block.description + (block.partNo.empty() ? "" : " " + block.partNo) + "\"";
    }

    void AddPiece(TTrackPiece piece, const TScaleInfo& scale) {
        auto found = std::find_if(library.systems.begin(), library.systems.end(), [&](const TTrackSystem& s) {
            // A system matches on the exact scale label and the maker key; the first spelling of a
            // maker met names the system.
            return s.scale == scale.label && MakerKey(s.manufacturer) == MakerKey(block.maker);
        });
        if (found == library.systems.end()) {
            TTrackSystem system;
            system.manufacturer = block.maker;
            system.scale = scale.label;
            system.gaugeMm = scale.gaugeMm;
            library.systems.push_back(std::move(system));
            // found is taken anew after push_back, which may move the vector's elements.
            found = std::prev(library.systems.end());
        }
        found->pieces.push_back(std::move(piece));
        ++library.piecesRead;
    }

    static std::string Rest(const std::vector<std::string>& t, std::size_t from) {
        std::string text;
        // Tokens are joined with single blanks, so quotes and runs of blanks in the title are
        // lost.
        for (std::size_t i = from; i < t.size(); ++i) text += (i > from ? " " : "") + t[i];
        return text;
    }

    enum class BlockKind { Piece, Structure, RollingStock };
    const std::string& name;
    TXtpLibrary& library;
    bool inBlock = false;
    // Set by LeaveOut and cleared by FinishBlock, so it never outlasts one block.
    bool blockBroken = false;
    BlockKind blockKind = BlockKind::Piece;
    TPieceBlock block;
};

// A parameter file starts, after comments and blank lines, with one of the
// words that open its definitions.
bool LooksLikeParameterFile(const std::vector<std::string>& lines) {
    // Only the first line that is neither blank nor a comment decides; a file of only comments
    // gives false.
    for (const std::string& line : lines) {
        const std::vector<std::string> t = Tokens(line);
        if (t.empty() || t[0][0] == '#')
            continue;
        static const char* const openers[] = {"CONTENTS",  "SUBCONTENTS", "TURNOUT",
                                              "STRUCTURE", "CARPART",     "CARPROTO"};
        return std::any_of(std::begin(openers), std::end(openers), [&](const char* o) { return t[0] == o; });
    }
    return false;
}

// Names the systems: the file's title, with maker and scale added when the
// file holds several.
void NameSystems(TXtpLibrary& library, const std::string& fallback) {
    // The file's CONTENTS title names the systems when present, else the fallback, which
    // ReadXtpText sets to the file's stem.
    const std::string title = library.title.empty() ? fallback : library.title;
    for (TTrackSystem& s : library.systems) {
        s.system = library.systems.size() == 1
                       ? title
                       : title + " (" + (s.manufacturer.empty() ? "" : s.manufacturer + ", ") + s.scale + ")";
    }
}

}  // namespace

bool ReadXtpText(std::string_view bytes, const std::string& displayName, TXtpLibrary& library,
                 std::string& error) {
    // The library is cleared before any check, so a failed read leaves it empty rather than
    // holding an earlier file.
    library = TXtpLibrary();
    // A NUL byte alone marks the input as binary and stops the read.
    if (bytes.find('\0') != std::string_view::npos) {
        error = displayName + ": not a track parameter file (it holds binary data)";
        return false;
    }
    // Text that passes the UTF-8 check is kept as it is; anything else goes through AnsiToUtf8, so
    // all later steps see UTF-8.
    const std::string text = IsUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Checked on the trimmed lines, and the message gives the 1-based number of the first line
        // that is too long.
        if (lines[i].size() > kMaxLineLength) {
            error = displayName + ":" + std::to_string(i + 1) + ": not a track parameter file (a line of " +
                    std::to_string(lines[i].size()) + " bytes)";
            return false;
        }
    }
    if (!LooksLikeParameterFile(lines)) {
        error = displayName +
                ": not a track parameter file (it does not start with CONTENTS, TURNOUT or STRUCTURE)";
        return false;
    }
    TXtpParser(displayName, library).Parse(lines);
    // The stem of displayName, "Peco" for "libs/Peco.xtp", names the systems when the file has no
    // title.
    NameSystems(library, std::filesystem::path(displayName).stem().string());
    return true;
}

bool ReadXtpFile(const std::string& fileName, TXtpLibrary& library, std::string& error) {
    std::error_code ec;
    // A directory, a missing path or a path that cannot be checked all report "no such file".
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        error = fileName + ": no such file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    // The size is checked before reading, so a file over kMaxFileSize is never loaded into memory.
    if (ec || size > kMaxFileSize) {
        error = fileName + ": " + (ec ? ec.message() : "too large for a track parameter file");
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof along with fail, so only a failure before the end counts as
    // unreadable.
    if (!in.good() && !in.eof()) {
        error = fileName + ": cannot be read";
        return false;
    }
    return ReadXtpText(bytes, fileName, library, error);
}
