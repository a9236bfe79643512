// The catalogue generator: a hand-written geometry table in, a catalogue the
// planner can drive out; damaged tables give clear messages and never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "CliTestSupport.h"
#include "CatalogueTestSupport.h"
#include "UCatalogueGenerator.h"
#include "UPlannerCli.h"
#include "UTrackGeometry.h"

namespace {

namespace fs = std::filesystem;

// Tolerance for positions and lengths, in the table's millimetres: connector W1 "c" is printed as
// 180,0,48.231, the table's own millimetre figures.
constexpr double kMm = 0.01;
// Every fixture test regenerates its catalogue from this one table, so a change to the table moves
// the expected names, counts and figures below.
const std::string kFixture = std::string(LOXEL_TEST_DATA_DIR) + "/track-geometry-fixture.json";
// Plan scale labels handed to BuildCatalogue; the generator picks one of these by ratio for the
// root's "system".
const std::vector<std::string> kGaugeLabels = {"*",       "1:87 HO", "1:43.5 O", "1:22 II",
                                               "1:32 I",  "1:32 1",  "1:64 S",   "1:120 TT",
                                               "1:160 N", "1:220 Z", "1:32 G"};

// std::getline drops the final newline without adding an empty entry, so "one\n" counts as one
// line and empty text as none; tests use this to count error lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives every test a scratch folder of its own, named after the process id and the test, so tests
// and parallel runs never share output files.
class CatalogueGenerator : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("loxel-catgen-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Removes the table, catalogue and any other file the test wrote.
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, so it is flushed and closed before the path is returned and the
    // command-line tool reads a complete file.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // Generates the fixture's catalogue and loads it back.
    TLoadedCatalogue GenerateFixture() {
        // Runs the tool exactly as a user would; stderr is printed when the code is not 0, and a
        // clean run must leave stderr empty.
        const TCliRun r = RunCli({"make-catalogue", kFixture, (dir / "test.arf").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return LoadCatalogue((dir / "test.arf").string());
    }

    // FindElement fills the pointer as an out-parameter; it stays null when no piece has that
    // name, so callers assert on it before use.
    TElement* Piece(const TLoadedCatalogue& c, const std::string& name) {
        TElement* piece = nullptr;
        c.root->FindElement(name, piece);
        return piece;
    }

    fs::path dir;
};

TEST_F(CatalogueGenerator, FixtureRootDescribesTheSystem) {
    const TLoadedCatalogue c = GenerateFixture();
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.log.empty());
    const TElement* root = c.root.get();
    EXPECT_EQ(root->className, "Module");
    EXPECT_EQ(root->GetAttributeValue("name"), "Test Track H0");
    EXPECT_EQ(root->GetAttributeValue("manufacturer"), "Test Works");
    EXPECT_EQ(root->GetAttributeValue("system"), "1:87 HO");
    EXPECT_EQ(root->GetAttributeValue("tracksize"), "16.5");
    // 16.5 mm gauge times 2.2 is 36.3, written rounded to 36.
    EXPECT_EQ(root->GetAttributeValue("bedding"), "36");  // an unknown system: 2.2 times the gauge
    EXPECT_EQ(root->GetAttributeValue("size"), "87");
    // One child per piece of the fixture, the six listed in the next test.
    EXPECT_EQ(root->GetNofSubElements(), 6);
}

TEST_F(CatalogueGenerator, FixturePiecesGetKindFiguresConnectorsRoutesAndSettings) {
    struct TCase {
        std::string name, kind, info0, info1, info2;
        std::size_t connectors, paths, settings;
    };
    // For the curves info0 matches the arc radius 360 and info2 its sweep 30; 188.5 is the arc
    // length 360·π/6 ≈ 188.496 rounded.
    const TCase cases[] = {
        {"G100", "straight", "", "100", "", 2, 1, 1},     {"R30L", "curve", "360", "188.5", "30", 2, 1, 1},
        {"R30R", "curve", "360", "188.5", "30", 2, 1, 1}, {"W1", "switch", "360", "188", "30", 3, 2, 2},
        {"P1", "special", "", "50", "", 1, 1, 1},         {"F500", "flex", "", "500", "", 2, 1, 1},
    };
    const TLoadedCatalogue c = GenerateFixture();
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        const TElement* piece = Piece(c, t.name);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->className, "Rail");
        EXPECT_EQ(piece->GetAttributeValue("kind"), t.kind);
        EXPECT_EQ(piece->GetAttributeValue("info0"), t.info0);
        EXPECT_EQ(piece->GetAttributeValue("info1"), t.info1);
        EXPECT_EQ(piece->GetAttributeValue("info2"), t.info2);
        // Only a flex piece carries lflex, and then as "true".
        EXPECT_EQ(piece->GetAttributeValue("lflex"), t.kind == "flex" ? "true" : "");
        EXPECT_EQ(Children(piece, "Connector").size(), t.connectors);
        EXPECT_EQ(Children(piece, "Path").size(), t.paths);
        EXPECT_EQ(Children(piece, "Setting").size(), t.settings);
    }
    // Table point (x, y) is piece point (x, 0, y); heading h the direction (cos h, 0, sin h).
    const TElement* c2 = FindConnector(Piece(c, "W1"), "c");
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->GetAttributeValue("pos"), "180,0,48.231");
    // Heading 30 becomes (cos 30, 0, sin 30) = (√3/2, 0, 0.5).
    EXPECT_LT(AngleBetweenDeg(ConnectorDir(c2), {std::sqrt(3.0) / 2, 0, 0.5}), 1e-9);
}

// Arc elements always turn left: a clockwise arc is written as the same arc
// travelled backwards, placed at its far end with up still up. Driven either
// way, both curves end at their connectors and turn to their own side.
TEST_F(CatalogueGenerator, CurvesTurnToTheirSideAndRunBetweenTheirConnectors) {
    const TLoadedCatalogue c = GenerateFixture();
    // side is +1 for the left curve and −1 for the right, so one sign flip checks both.
    for (const auto& [name, side] : {std::pair<std::string, double>{"R30L", 1}, {"R30R", -1}}) {
        SCOPED_TRACE(name);
        TElement* piece = Piece(c, name);
        ASSERT_NE(piece, nullptr);
        const TElement* arc = Children(Children(piece, "Path").front(), "CSeg").front();
        // An empty "up" means the arc keeps the default up even when written backwards for the
        // right curve.
        EXPECT_EQ(arc->GetAttributeValue("up"), "");
        EXPECT_EQ(arc->GetAttributeValue("rad"), "360");
        EXPECT_EQ(arc->GetAttributeValue("arc"), "30");
        const TElement* a = FindConnector(piece, "a");
        const TElement* b = FindConnector(piece, "b");
        // Deriving routes from loose segments reads the arc's ends the same way:
        // one end of the segment sits at each connector, leaving the piece.
        TVector3d startPos, startOut, endDir, endPos;
        ASSERT_TRUE(GetSegmentEnds(arc, startPos, startOut, endDir, endPos));
        // The left curve's arc runs a to b; the right curve's arc is stored reversed, so its
        // segment starts at b and ends at a.
        const TElement* atStart = side > 0 ? a : b;
        const TElement* atEnd = side > 0 ? b : a;
        EXPECT_LT(Vec3Dist(startPos, ConnectorPos(atStart)), kMm);
        EXPECT_LT(AngleBetweenDeg(startOut, ConnectorDir(atStart)), 0.01);
        EXPECT_LT(Vec3Dist(endPos, ConnectorPos(atEnd)), kMm);
        EXPECT_LT(AngleBetweenDeg(endDir, ConnectorDir(atEnd)), 0.01);
        const std::unique_ptr<TNewPath> forward = DriveThrough(piece, "a", "b");
        ASSERT_NE(forward, nullptr);
        EXPECT_LT(Vec3Dist(PathEnd(*forward).pos, ConnectorPos(b)), kMm);
        // The curve's far end lies about 48.231 off the axis, on the positive z side for left and
        // negative for right; the sign check proves the turn side.
        EXPECT_GT(side * PathEnd(*forward).pos.z, 48);
        const std::unique_ptr<TNewPath> backward = DriveThrough(piece, "b", "a");
        ASSERT_NE(backward, nullptr);
        EXPECT_LT(Vec3Dist(PathStart(*backward).pos, ConnectorPos(b)), kMm);
        // Driving b to a must come back to the origin, where the reference places the piece's
        // start.
        EXPECT_LT(Vec3Length(PathEnd(*backward).pos), kMm);
    }
}

// Collects each AP child's (from, to) in document order; a route that stops inside a piece shows
// as an empty "to".
std::vector<std::pair<std::string, std::string>> OpenRoutes(const TElement* setting) {
    std::vector<std::pair<std::string, std::string>> routes;
    for (const TElement* ap : Children(setting, "AP")) {
        routes.emplace_back(ap->GetAttributeValue("from"), ap->GetAttributeValue("to"));
    }
    return routes;
}

using TOpen = std::vector<std::pair<std::string, std::string>>;

// Settings come out in route order, s0 for the first route and s1 for the second, each opening its
// route in both directions.
TEST_F(CatalogueGenerator, TurnoutHasOnePositionPerRoute) {
    const TLoadedCatalogue c = GenerateFixture();
    const TElement* w1 = Piece(c, "W1");
    ASSERT_NE(w1, nullptr);
    const std::vector<const TElement*> settings = Children(w1, "Setting");
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0]->name, "s0");
    EXPECT_EQ(OpenRoutes(settings[0]), (TOpen{{"a", "b"}, {"b", "a"}}));
    EXPECT_EQ(settings[1]->name, "s1");
    EXPECT_EQ(OpenRoutes(settings[1]), (TOpen{{"a", "c"}, {"c", "a"}}));
}

TEST_F(CatalogueGenerator, BufferStopHasOneConnectorAndARouteThatStopsInside) {
    const TLoadedCatalogue c = GenerateFixture();
    TElement* p1 = Piece(c, "P1");
    ASSERT_NE(p1, nullptr);
    const std::vector<const TElement*> paths = Children(p1, "Path");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->GetAttributeValue("a"), "a");
    EXPECT_FALSE(paths[0]->HasAttribute("b"));
    EXPECT_EQ(OpenRoutes(Children(p1, "Setting").front()), (TOpen{{"a", ""}}));
    // An empty target connector lets the route stop inside the piece; its length must equal the
    // stated 50.
    const std::unique_ptr<TNewPath> path = DriveThrough(p1, "a", "");
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->GetLength(), 50, kMm);
}

// ---------------------------------------------------------------- names and scales

TTrackPiece StraightPiece(std::optional<std::string> partNo, const std::string& kind,
                          const std::string& text) {
    // A 100 mm straight whose end headings point outward: 180 at the start, 0 at the far end; only
    // part number, kind and description vary between calls.
    TTrackPiece p;
    p.partNo = std::move(partNo);
    p.kind = kind;
    p.description = text;
    p.ends = {{{0, 0}, 180}, {{100, 0}, 0}};
    TTrackRoute r;
    r.first = 0;
    r.last = 1;
    TTrackSegment s;
    // Only the segment's end point is set; its start keeps the member's default.
    s.to = {100, 0};
    r.segments = {s};
    p.routes = {r};
    return p;
}

// Wraps pieces into a table with a 16.5 mm gauge; only the scale can be changed.
TTrackSystem SystemOf(std::vector<TTrackPiece> pieces, const std::string& scale = "1:87 HO") {
    TTrackSystem system;
    system.system = "Names";
    system.scale = scale;
    system.gaugeMm = 16.5;
    system.pieces = std::move(pieces);
    return system;
}

TEST(CatalogueNames, SharedAndMissingPartNumbersGetUniqueReadableNames) {
    std::vector<std::string> notes;
    std::string error;
    const std::unique_ptr<TElement> root(BuildCatalogue(
        SystemOf({StraightPiece("W3", "turnout-left", "kit left"),
                  StraightPiece("W3", "turnout-right", "kit right"), StraightPiece("K1", "straight", ""),
                  StraightPiece("K1", "straight", ""), StraightPiece(std::nullopt, "straight", "Loose piece"),
                  StraightPiece(std::nullopt, "straight", "")}),
        kGaugeLabels, "names.json", notes, error));
    ASSERT_NE(root, nullptr) << error;
    // A shared part number takes the turnout side as suffix, a repeated one gets " (2)", a missing
    // one the description, and without a description "piece N" with N the 1-based position, 6
    // here.
    const std::vector<std::string> expected = {"W3 left", "W3 right",    "K1",
                                               "K1 (2)",  "Loose piece", "piece 6"};
    ASSERT_EQ(root->GetNofSubElements(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(root->GetSubElement(static_cast<int>(i))->name, expected[i]);
        if (i == 2)
            continue;  // the first "K1" keeps its number as it is
        // Each renamed piece must be reported in the notes with its new name in double quotes.
        const bool noted = std::any_of(notes.begin(), notes.end(), [&](const std::string& n) {
            return n.find('"' + expected[i] + '"') != std::string::npos;
        });
        EXPECT_TRUE(noted) << expected[i];
    }
}

TEST(CatalogueScales, SystemIsThePlanScaleLabelThatFitsTheTable) {
    struct TCase {
        std::string scale;
        std::optional<std::string> label;
        std::string size;
    };
    // The label is chosen by the nearest ratio, while "size" keeps the table's own ratio (22.5,
    // 45); a ratio too far from every label, or a scale without a ratio, yields no catalogue.
    const TCase cases[] = {
        {"1:87 HO", "1:87 HO", "87"},    {"1:160 N", "1:160 N", "160"},
        {"1:22.5 G", "1:22 II", "22.5"},  // the nearest ratio, not the letter
        {"1:45 O", "1:43.5 O", "45"},     // close enough to be the same models
        {"1:50 Q", std::nullopt, ""},    {"HO", std::nullopt, ""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.scale);
        std::vector<std::string> notes;
        std::string error;
        const std::unique_ptr<TElement> root(
            BuildCatalogue(SystemOf({StraightPiece("G1", "straight", "")}, t.scale), kGaugeLabels,
                           "scales.json", notes, error));
        if (!t.label) {
            // A rejected scale returns no root and leaves the reason in error.
            EXPECT_EQ(root, nullptr);
            EXPECT_NE(error.find("fits none of the plan scales"), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(root, nullptr) << error;
        EXPECT_EQ(root->GetAttributeValue("system"), *t.label);
        EXPECT_EQ(root->GetAttributeValue("size"), t.size);
    }
}

TEST(CatalogueConnectors, AreNamedByEndIndexBeyondTheAlphabet) {
    // Names count in bijective base 26: 26 is "aa", 27 is "ab", 47 is "a" followed by letter 21,
    // "v"; 701 = 26 + 26·26 − 1 is the last two-letter name "zz", so 702 starts three letters.
    const std::pair<int, std::string> cases[] = {{0, "a"},   {2, "c"},   {25, "z"},   {26, "aa"},
                                                 {27, "ab"}, {47, "av"}, {701, "zz"}, {702, "aaa"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(ConnectorName(index), name) << index;
}

// ---------------------------------------------------------------- damaged tables

const std::string kHeader = R"("system": "Bad", "manufacturer": "M", "scale": "1:87 HO", "gaugeMm": 16.5)";
// A valid 100 mm straight, so that damage to another piece still leaves one usable piece to write.
const std::string kGoodPiece =
    R"({"partNo": "G1", "description": "", "kind": "straight",
        "ends": [{"x": 0, "y": 0, "heading": 180}, {"x": 100, "y": 0, "heading": 0}],
        "routes": [{"name": "Normal", "ends": [0, 1],
                    "segments": [{"type": "straight", "from": [0, 0], "to": [100, 0]}]}]})";

// Builds a whole table around the given piece list; a replacement header can drop or corrupt
// header fields.
std::string Table(const std::string& pieces, const std::string& header = kHeader) {
    return "{" + header + ", \"pieces\": [" + pieces + "]}";
}

// The unaltered curve ends at (180, 48.231), which the arc reaches; endY, lastEnd and x each let
// one case damage a single field.
std::string CurvePiece(const std::string& endY, const std::string& lastEnd = "1",
                       const std::string& x = "0") {
    return R"({"partNo": "R5", "kind": "curve",
        "ends": [{"x": )" +
           x + R"(, "y": 0, "heading": 180}, {"x": 180, "y": )" + endY + R"(, "heading": 30}],
        "routes": [{"name": "Normal", "ends": [0, )" +
           lastEnd + R"(],
            "segments": [{"type": "arc", "center": [0, 360], "radius": 360, "startDeg": 270, "sweepDeg": 30}]}]})";
}

// A missing file exits with code 2 and every other damage with 1; whole-table damage writes
// nothing, while damage to one piece leaves that piece out and still writes the rest.
TEST_F(CatalogueGenerator, DamagedTablesGiveOneClearLineAndNeverACrash) {
    struct TCase {
        std::string what;
        std::optional<std::string> table;  // none: the file does not exist
        int code;
        std::string message;
        std::size_t errLines;
        int written;  // pieces in the catalogue written, -1: none written
    };
    // 53.231 instead of 48.231 puts the curve's end 5 mm from where its arc ends, which the
    // message reports; "nothing usable" is the one case with two error lines.
    const TCase cases[] = {
        {"missing file", std::nullopt, 2, "no such file", 1, -1},
        {"not JSON", "{\"system\": ", 1, "not valid JSON", 1, -1},
        {"not an object", "[1, 2]", 1, "not a JSON object", 1, -1},
        {"no piece list", "{" + kHeader + "}", 1, "\"pieces\" is missing", 1, -1},
        {"gauge not a number", Table(kGoodPiece, R"("system": "S", "scale": "1:87 HO", "gaugeMm": "16.5")"),
         1, "\"gaugeMm\" is not a number", 1, -1},
        {"nothing usable", Table(R"({"partNo": 5})"), 1, "no usable piece", 2, -1},
        {"route misses its end", Table(kGoodPiece + "," + CurvePiece("53.231")), 1,
         "R5) left out: route Normal does not end at end 1 (5 mm away)", 1, 1},
        {"end that does not exist", Table(kGoodPiece + "," + CurvePiece("48.231", "7")), 1,
         "a route names an end that does not exist", 1, 1},
        {"number as text", Table(kGoodPiece + "," + CurvePiece("48.231", "1", "\"0\"")), 1,
         "\"x\" is not a number", 1, 1},
        {"unknown scale", Table(kGoodPiece, R"("system": "S", "scale": "1:50 Q", "gaugeMm": 16.5)"), 1,
         "fits none of the plan scales", 1, -1},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        // absent.json is never written, which gives the missing-file case.
        const fs::path table = t.table ? Write("table.json", *t.table) : dir / "absent.json";
        const fs::path out = dir / "out.arf";
        // Removing the output first keeps a catalogue from an earlier case from passing as written
        // by this one.
        fs::remove(out);
        const TCliRun r = RunCli({"make-catalogue", table.string(), out.string()});
        EXPECT_EQ(r.code, t.code);
        EXPECT_NE(r.err.find(t.message), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err).size(), t.errLines) << r.err;
        if (t.written < 0) {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        const TLoadedCatalogue c = LoadCatalogue(out.string());
        ASSERT_NE(c.root, nullptr);
        // The count checks that only the damaged piece was dropped: in the piece-level cases the
        // good straight remains.
        EXPECT_EQ(c.root->GetNofSubElements(), t.written);
    }
}

TEST_F(CatalogueGenerator, PieceThatFitsNoKindOfItsTableIsWrittenAsSpecial) {
    // A "crossing" with only two ends cannot take a crossing's settings.
    const std::string odd = R"({"partNo": "X1", "kind": "crossing",
        "ends": [{"x": 0, "y": 0, "heading": 180}, {"x": 100, "y": 0, "heading": 0}],
        "routes": [{"name": "Normal", "ends": [0, 1],
                    "segments": [{"type": "straight", "from": [0, 0], "to": [100, 0]}]}]})";
    const fs::path out = dir / "out.arf";
    // A mismatched kind is not an error: exit code 0, one note on stderr, and the piece is still
    // written.
    const TCliRun r = RunCli({"make-catalogue", Write("odd.json", Table(odd)).string(), out.string()});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("X1: 2 ends and 1 routes do not make a crossing, written as special"),
              std::string::npos)
        << r.err;
    const TLoadedCatalogue c = LoadCatalogue(out.string());
    ASSERT_NE(c.root, nullptr);
    // The piece keeps its place in the catalogue but with kind "special".
    EXPECT_EQ(c.root->GetSubElement(0)->GetAttributeValue("kind"), "special");
}

}  // namespace
