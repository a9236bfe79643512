/*
 * Checks the reader that turns track parameter text into a library of systems, pieces, ends and
 * routes, and the import-xtp command that writes such libraries as catalogue files. Small pieces
 * are given in inches, and their converted ends, headings, arcs and lengths are checked in
 * millimetres. Other tests cover lines that are skipped or refused, how pieces are grouped into
 * systems, and how catalogue file names are formed. A run of the command is then loaded back
 * through the catalogue loader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "CliTestSupport.h"
#include "ScopedEnv.h"
#include "TestFiles.h"
#include "UImportXtpCommand.h"
#include "UXtpImport.h"
#include "UXtpReader.h"

// Track parameter files of the free layout CAD program converted into
// catalogues: small hand-made files whose figures are worked out here, and
// every library Debian ships in xtrkcad-common.

namespace {

// Millimetres per inch: the figures in the piece texts are inches, so the expected values are
// multiplied by this.
constexpr double kInch = 25.4;

// A left turnout in inches: the straight route 10 long; the diverging one an
// arc of radius 20 about (0, 20) from (0, 0) through 30 degrees to
// (10, 2.679492), then 2 straight on at 60 degrees clockwise from north to
// (11.732051, 3.679492). The diverging straight is written backwards and
// travelled as "-3". The file's arc runs clockwise from 150 to 180 degrees.
const std::string kTurnout =
    "TURNOUT HO \"Maker\tLH Turnout\tT-1\"\n"
    "\tU \"Regular Turnout\" \"\" \"Maker\" \"LH Turnout\" \"T-1\"\n"
    "\tP \"Normal\" 1\n"
    "\tP \"Reverse\" 2 -3\n"
    "\tE 0.000000 0.000000 270.000000\n"
    "\tE 10.000000 0.000000 90.000000\n"
    "\tE 11.732051 3.679492 60.000000\n"
    "\tS 0 0.000000 0.000000 0.000000 10.000000 0.000000\n"
    "\tC 0 0.000000 -20.000000 0.000000 20.000000 150.000000 30.000000\n"
    "\tS 0 0.000000 11.732051 3.679492 10.000000 2.679492\n"
    "\tL3 0 0.040000 0.000000 0.800000 0 10.000000 0.800000 0\n"
    "\tEND\n";

// A straight drawn from (5, 5) northwards to (5, 15): it is moved and turned
// so that its first end lies at the origin facing -x.
const std::string kNorthwardStraight =
    "TURNOUT HO \"Maker\tStraight 254\tS-254\"\n"
    "\tP \"Normal\" 1\n"
    "\tE 5.000000 5.000000 180.000000\n"
    "\tE 5.000000 15.000000 0.000000\n"
    "\tS 0 0.000000 5.000000 5.000000 5.000000 15.000000\n"
    "\tEND\n";

// Two straights of 10 crossing at 30 degrees in (5, 0), switched together
// as one path with two tracks.
const std::string kCrossing =
    "TURNOUT HO \"Maker\tCrossing 30\tX-30\"\n"
    "\tP \"Normal\" 1 0 2\n"
    "\tE 0.000000 0.000000 270.000000\n"
    "\tE 10.000000 0.000000 90.000000\n"
    "\tE 0.669873 -2.500000 240.000000\n"
    "\tE 9.330127 2.500000 60.000000\n"
    "\tS 0 0.000000 0.000000 0.000000 10.000000 0.000000\n"
    "\tS 0 0.000000 0.669873 -2.500000 9.330127 2.500000\n"
    "\tEND\n";

// One end only: the route stops inside the piece.
const std::string kBuffer =
    "TURNOUT HO \"Maker\tBuffer Stop\tB-1\"\n"
    "\tP \"Normal\" 1\n"
    "\tE 0.000000 0.000000 270.000000\n"
    "\tS 0 0.000000 0.000000 0.000000 3.000000 0.000000\n"
    "\tEND\n";

// Parses under the name "test.xtp", which is the name that problem lines such as "test.xtp:3:"
// carry. A failed parse is recorded as a test failure, but the partly filled library is still
// returned.
TXtpLibrary Read(const std::string& text) {
    TXtpLibrary library;
    std::string error;
    EXPECT_TRUE(ReadXtpText(text, "test.xtp", library, error)) << error;
    return library;
}

// Expects exactly one system holding one piece; at() throws instead of reading past an empty list.
const TTrackPiece& OnlyPiece(const TXtpLibrary& library) {
    EXPECT_EQ(library.systems.size(), 1u);
    EXPECT_EQ(library.systems.at(0).pieces.size(), 1u);
    return library.systems.at(0).pieces.at(0);
}

// Positions must match within 0.001 mm. The heading difference is taken modulo 360 into [-180,
// 180], so 180 against -180 gives remainder(360, 360) = 0 and passes.
void ExpectEnd(const TTrackEnd& end, double x, double y, double heading) {
    EXPECT_NEAR(end.pos.x, x, 1e-3);
    EXPECT_NEAR(end.pos.y, y, 1e-3);
    EXPECT_NEAR(std::remainder(end.heading - heading, 360.0), 0, 1e-4);
}

}  // namespace

TEST(XtpReader, TurnoutInInchesBecomesALeftTurnoutInMillimetres) {
    const TXtpLibrary library = Read("CONTENTS Test Track\n" + kTurnout);
    const TTrackPiece& p = OnlyPiece(library);
    EXPECT_EQ(library.systems[0].system, "Test Track");
    EXPECT_EQ(library.systems[0].manufacturer, "Maker");
    EXPECT_EQ(library.systems[0].scale, "1:87 HO");
    EXPECT_DOUBLE_EQ(library.systems[0].gaugeMm, 16.5);
    EXPECT_EQ(p.partNo.value_or(""), "T-1");
    EXPECT_EQ(p.description, "LH Turnout");
    EXPECT_EQ(p.kind, "turnout-left");
    ASSERT_EQ(p.ends.size(), 3u);
    // The file's headings are compass degrees, clockwise from north, and they come out as 90 minus
    // the compass value: 270 becomes 180, 90 becomes 0 and 60 becomes 30.
    ExpectEnd(p.ends[0], 0, 0, 180);
    ExpectEnd(p.ends[1], 10 * kInch, 0, 0);
    // 11.732051 in is about 297.994 mm and 3.679492 in is about 93.459 mm.
    ExpectEnd(p.ends[2], 11.732051 * kInch, 3.679492 * kInch, 30);
    ASSERT_EQ(p.routes.size(), 2u);
    const TTrackRoute& diverging = p.routes[1];
    EXPECT_EQ(diverging.name, "Reverse");
    // Path "Reverse" lists segments 2 and -3, running from end 0 to end 2. The arc comes first,
    // then the straight travelled against its written direction.
    EXPECT_EQ(diverging.first, 0);
    EXPECT_EQ(diverging.last.value_or(-1), 2);
    ASSERT_EQ(diverging.segments.size(), 2u);
    EXPECT_TRUE(diverging.segments[0].isArc);
    EXPECT_NEAR(diverging.segments[0].radius, 20 * kInch, 1e-9);
    EXPECT_NEAR(diverging.segments[0].sweepDeg, 30, 1e-9);  // a left turn
    // The arc is 20 × π/6 ≈ 10.472 in and the straight is 2 in, so about 12.472 in, or roughly
    // 316.79 mm.
    EXPECT_NEAR(diverging.Length(), (20 * std::numbers::pi / 6 + 2) * kInch, 1e-3);
    EXPECT_EQ(library.piecesRead, 1);
    EXPECT_TRUE(library.problems.empty());
}

TEST(XtpReader, PiecesAreMovedToStartAtTheOriginFacingLeft) {
    // The piece is 10 in long, so once it is moved it runs from the origin to x 254 mm.
    const TXtpLibrary library = Read(kNorthwardStraight);
    const TTrackPiece& p = OnlyPiece(library);
    EXPECT_EQ(p.kind, "straight");
    ExpectEnd(p.ends[0], 0, 0, 180);
    ExpectEnd(p.ends[1], 254, 0, 0);
    EXPECT_NEAR(p.routes.at(0).segments.at(0).to.x, 254, 1e-9);
}

TEST(XtpReader, PathWithSeveralTracksGivesOneRoutePerTrack) {
    // Path "Normal" names segments 1 and 2 with a 0 between them; it becomes two routes, named
    // with /1 and /2 after the path.
    const TXtpLibrary library = Read(kCrossing);
    const TTrackPiece& p = OnlyPiece(library);
    EXPECT_EQ(p.kind, "crossing");
    ASSERT_EQ(p.routes.size(), 2u);
    EXPECT_EQ(p.routes[0].name, "Normal/1");
    EXPECT_EQ(p.routes[1].name, "Normal/2");
    // The second track may be travelled either way round, so its two ends are compared as a set.
    EXPECT_EQ(std::set<int>({p.routes[1].first, p.routes[1].last.value_or(-1)}), std::set<int>({2, 3}));
}

TEST(XtpReader, RouteEndingInsideThePieceIsABufferStop) {
    const TXtpLibrary library = Read(kBuffer);
    const TTrackPiece& p = OnlyPiece(library);
    EXPECT_EQ(p.kind, "buffer");
    EXPECT_FALSE(p.routes.at(0).last.has_value());
}

// What is not track, or not readable, is counted or named with its line;
// the rest of the file is still converted.
TEST(XtpReader, SkipsAndCountsWhatIsNotTrack) {
    // One kind of line that is skipped or left out, and the counts it must produce.
    struct TCase {
        const char* name;
        std::string text;
        const char* skipped;  // the count that must be 1
        const char* problem;  // in the problem line, or empty
        int pieces;           // converted, besides the turnout
    };
    const std::string broken = "TURNOUT HO \"Maker\tBroken\tBR-1\"\n\tE 0 0 27x0\n\tEND\n";
    // In "end missed" the second end lies at 2.1 in while the segment stops at 2, so the path
    // meets no end. In "unknown piece line" only the W line is skipped, and the piece is still
    // converted.
    const TCase cases[] = {
        {"structure", "STRUCTURE HO \"Maker\tStation\tST-1\"\n\tL 0 0.1 0 0 1 1\n\tEND\n", "structure", "",
         0},
        {"car part", "CARPART HO \"Maker\tBoxcar\" 0 0 0\n", "rolling stock", "", 0},
        {"any scale", "TURNOUT * \"Maker\tPanel\tP-1\"\n\tEND\n", "not track (any scale)", "", 0},
        {"unknown scale", "TURNOUT RMC \"Maker\tOdd\tO-1\"\n\tEND\n", "unknown scale RMC", "", 0},
        {"unknown top line", "WIDGET 1 2 3\n", "unknown line type WIDGET", "", 0},
        {"unknown piece line",
         "TURNOUT HO \"Maker\tS2\tS-2\"\n\tW 1 2\n\tP \"N\" 1\n\tE 0 0 270\n\tE 2 0 90\n"
         "\tS 0 0 0 0 2 0\n\tEND\n",
         "unknown line type W", "", 1},
        {"malformed number", broken, "malformed line",
         "test.xtp:3: \"Broken BR-1\" left out: malformed number \"27x0\"", 0},
        {"path to a missing segment",
         "TURNOUT HO \"Maker\tGap\tG-1\"\n\tP \"N\" 1 4\n\tE 0 0 270\n\tE 2 0 90\n"
         "\tS 0 0 0 0 2 0\n\tEND\n",
         "path N names segment 4, which does not exist", "test.xtp:2: \"Gap G-1\" left out", 0},
        {"end missed",
         "TURNOUT HO \"Maker\tShort\tSH-1\"\n\tP \"N\" 1\n\tE 0 0 270\n\tE 2.1 0 90\n"
         "\tS 0 0 0 0 2 0\n\tEND\n",
         "a path misses an end point", "\"Short SH-1\" left out: path N ends at no end point", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The turnout follows each case, so converting it shows that reading continues past
        // whatever the case skipped or left out.
        const TXtpLibrary library = Read("CONTENTS Mixed\n" + c.text + kTurnout);
        // A name missing from the skipped counts is taken as 0 instead of throwing from at().
        EXPECT_EQ(library.skipped.count(c.skipped) ? library.skipped.at(c.skipped) : 0, 1);
        EXPECT_EQ(library.piecesRead, 1 + c.pieces);
        // An empty problem text means the case must report no problem at all.
        if (*c.problem != '\0') {
            ASSERT_EQ(library.problems.size(), 1u);
            EXPECT_NE(library.problems[0].find(c.problem), std::string::npos) << library.problems[0];
        } else {
            EXPECT_TRUE(library.problems.empty());
        }
    }
}

TEST(XtpReader, RefusesWhatIsNotAParameterFile) {
    // The length 16 keeps the embedded NUL byte and the text after it, up to the closing quote,
    // which the char-pointer constructor would cut off.
    const std::string cases[] = {"", "hello world\n", std::string("TURNOUT HO \"a\0b\"\n", 16),
                                 "<Module name=\"x\"/>\n", "# only a comment\n"};
    for (const std::string& text : cases) {
        TXtpLibrary library;
        std::string error;
        EXPECT_FALSE(ReadXtpText(text, "odd.xtp", library, error)) << text;
        // The error starts with the file name that was passed in.
        EXPECT_NE(error.find("odd.xtp: not a track parameter file"), std::string::npos) << error;
    }
}

TEST(XtpReader, EveryMakerAndScaleGetsItsOwnSystemButSpellingsOfOneMakerShareOne) {
    std::string text = "CONTENTS Several\n" + kTurnout;
    // The differently spelled maker in HO joins the first system, which holds two pieces as a
    // result. The N piece and the Other maker each get a system of their own.
    text +=
        "TURNOUT HO \"MAKER Code 100\tStraight\tS-9\"\n\tP \"N\" 1\n\tE 0 0 270\n\tE 2 0 90\n\tS 0 0 0 0 2 "
        "0\n\tEND\n";
    text +=
        "TURNOUT N \"Maker\tStraight\tS-9\"\n\tP \"N\" 1\n\tE 0 0 270\n\tE 2 0 90\n\tS 0 0 0 0 2 0\n\tEND\n";
    text +=
        "TURNOUT HO \"Other\tStraight\tS-9\"\n\tP \"N\" 1\n\tE 0 0 270\n\tE 2 0 90\n\tS 0 0 0 0 2 0\n\tEND\n";
    const TXtpLibrary library = Read(text);
    ASSERT_EQ(library.systems.size(), 3u);
    EXPECT_EQ(library.systems[0].pieces.size(), 2u);
    // With more than one system in a file, each one is titled with the CONTENTS title followed by
    // maker and scale. A file with one system keeps the bare title, as in the first test.
    EXPECT_EQ(library.systems[0].system, "Several (Maker, 1:87 HO)");
    EXPECT_EQ(library.systems[1].system, "Several (Maker, 1:160 N)");
    EXPECT_EQ(library.systems[2].system, "Several (Other, 1:87 HO)");
}

TEST(XtpImport, CatalogueFileNamesStayInTheirFolder) {
    // Path separators and colons become underscores and leading dots are dropped, so "../../etc/x"
    // turns into "_.._etc_x". A name left empty becomes "catalogue". Names are cut to 120 bytes,
    // and the two bytes after 119 that would cross that limit are dropped together rather than
    // split.
    const std::pair<std::string, std::string> cases[] = {
        {"Peco HO Scale", "Peco HO Scale.arf"},
        {"a/b\\c:d", "a_b_c_d.arf"},
        {"../../etc/x", "_.._etc_x.arf"},
        {"", "catalogue.arf"},
        {"...", "catalogue.arf"},
        {std::string(200, 'x'), std::string(120, 'x') + ".arf"},
        {std::string(119, 'x') + "\xC3\xA4", std::string(119, 'x') + ".arf"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(CatalogueFileName(name), file) << name;
}

// The command writes a catalogue the planner reads without a message, whose
// routes the planner drives from connector to connector, and keeps a second
// file of the same title apart instead of overwriting the first.
TEST(XtpImport, CommandWritesCataloguesThePlannerDrivesThrough) {
    TTempFolder home;
    // Points the command's home and documents folders into the temporary folder.
    TScopedEnv homeEnv("HOME", home.path.string());
    TScopedEnv documents("XDG_DOCUMENTS_DIR", (home.path / "Documents").string());
    const std::filesystem::path input = home.path / "test.xtp";
    WriteFileBytes(input, "CONTENTS Test Track\n" + kTurnout + kCrossing + kBuffer +
                              "STRUCTURE HO \"Maker\tHouse\tH-1\"\n\tEND\n");
    const std::filesystem::path out = home.path / "out";
    const TCliRun run = RunCli({"import-xtp", input.string(), "--out", out.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    // Three pieces give five routes (two from the turnout, two from the crossing and one from the
    // buffer stop), and the structure is the one skipped entry.
    EXPECT_NE(run.out.find("1 catalogue, 3 pieces and 5 routes converted; skipped: 1 structure"),
              std::string::npos)
        << run.out;
    const TLoadedCatalogue c = LoadCatalogue((out / "Test Track.arf").string());
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.root->GetAttributeValue("system"), "1:87 HO");
    const std::map<std::string, std::string> kinds = {
        {"T-1", "switch"}, {"X-30", "crossing"}, {"B-1", "special"}};
    for (const auto& [name, kind] : kinds) {
        TElement* piece = nullptr;
        ASSERT_TRUE(c.root->FindElement(name, piece)) << name;
        EXPECT_EQ(piece->GetAttributeValue("kind"), kind);
    }

    // A second file with the same CONTENTS title is written under that title plus the input file's
    // name in brackets. The first catalogue keeps its three pieces.
    WriteFileBytes(home.path / "other.xtp", "CONTENTS Test Track\n" + kBuffer);
    const TCliRun second = RunCli({"import-xtp", (home.path / "other.xtp").string(), "--out", out.string()});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(std::filesystem::exists(out / "Test Track (other).arf")) << second.out;
    EXPECT_EQ(LoadCatalogue((out / "Test Track.arf").string()).root->GetNofSubElements(), 3);
}

TEST(XtpImport, CommandRefusesBadArgumentsAndFiles) {
    TTempFolder home;
    TScopedEnv homeEnv("HOME", home.path.string());
    WriteFileBytes(home.path / "plan.xtp", "<Plan/>\n");
    // Argument errors, such as a missing input or an input file that does not exist, end with 2. A
    // file that exists but is not a parameter file ends with 1 and is named on standard error.
    EXPECT_EQ(RunCli({"import-xtp"}).code, 2);
    EXPECT_EQ(RunCli({"import-xtp", (home.path / "missing.xtp").string()}).code, 2);
    const TCliRun notParameters =
        RunCli({"import-xtp", (home.path / "plan.xtp").string(), "--out", home.path.string()});
    EXPECT_EQ(notParameters.code, 1);
    EXPECT_NE(notParameters.err.find("not a track parameter file"), std::string::npos);
}
