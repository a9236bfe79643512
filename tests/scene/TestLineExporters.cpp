/*
 * Tests the HP-GL, DXF and SVG line exporters by building worlds of plain line objects, rendering
 * them through `RenderToLineExporter` into a string stream and comparing the exact text written.
 * Some tests call the exporter directly and inspect its state, such as `Pen` or `polyLine`. The
 * `ExportedFiles` fixture writes the same drawings into a temporary folder for each test and opens
 * them with outside programs (`rsvg-convert`, Python with `ezdxf`, `hp2xx`, `chromium`). Each of
 * those tests is skipped when its program is missing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "UDefaultI3d.h"
#include "ULineExporter.h"
#include "USVGExporter.h"

namespace {

namespace fs = std::filesystem;

// One line to add, from `a` to `b`; the y coordinate is the height, and x and z span the plan.
struct TSegment {
    TVector3d a;
    TVector3d b;
};

// Adds one object with the given lines on a layer.
void AddLines(TDefaultWorld& world, int layer, const std::vector<TSegment>& segments) {
    // Each segment gets two vertices of its own, so any joining seen in the output comes from
    // matching coordinates, not from shared vertices.
    T3dObj* obj = world.CreateIntermediate();
    for (const TSegment& s : segments) {
        obj->AddLine(obj->AddVertex(s.a), obj->AddVertex(s.b), 0);
    }
    obj->SetLayer(layer);
    world.AddObject(obj);
}

// A small scene: two touching lines on layer 0, one line on layer 2 at a
// height, and a hidden object on layer 5 that only widens the box to
// x 0..200, z -20..80.
void BuildSmallScene(TDefaultWorld& world) {
    world.SetLayerDrawMode(5, kDrawModeHidden);
    AddLines(world, 0, {{{0, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {100, 0, 50}}});
    AddLines(world, 2, {{{0, 5, 50}, {50, 7, 25}}});
    // This diagonal sets the box corners, x 0 and z -20 to x 200 and z 80, though its line is
    // never written.
    AddLines(world, 5, {{{0, 0, -20}, {200, 0, 80}}});
}

// Call order matters: `Open` writes the header, the render writes entities, `extra` can add more
// (such as text) before `Close` writes the footer. The default `extra` is empty and is skipped.
std::string Export(TDefaultWorld& world, TLineExport& exporter,
                   const std::function<void(TLineExport&)>& extra = {}) {
    std::ostringstream stream;
    exporter.Open(stream);
    world.RenderToLineExporter(&exporter);
    if (extra) {
        extra(exporter);
    }
    exporter.Close();
    return stream.str();
}

// The values joined as DXF lines, each ended by a carriage return.
std::string DxfLines(const std::vector<std::string>& values) {
    // Lines end in a carriage return alone, so the expected text has no '\n' anywhere.
    std::string text;
    for (const std::string& v : values) {
        text += v + '\r';
    }
    return text;
}

// Everything a DXF drawing holds before its first entity.
std::string DxfHeader() {
    // The list ends on " 0", so each loop entry begins with "LAYER" and ends with " 0" for the
    // next; after the loop, "ENDTAB" follows the last " 0".
    std::vector<std::string> v = {" 0",  "SECTION",    " 2",  "HEADER", " 0",  "ENDSEC",     " 0",  "SECTION",
                                  " 2",  "TABLES",     " 0",  "TABLE",  " 2",  "VPORT",      " 0",  "ENDTAB",
                                  " 0",  "TABLE",      " 2",  "LTYPE",  " 70", "1",          " 0",  "LTYPE",
                                  " 2",  "CONTINUOUS", " 70", "64",     " 3",  "Solid line", " 72", "65",
                                  " 73", "0",          " 40", "0.0",    " 0",  "ENDTAB",     " 0",  "TABLE",
                                  " 2",  "LAYER",      " 70", "300",    " 0"};
    // Layers 0 through 300 inclusive give 301 layer records after the table's count of 300.
    for (int n = 0; n <= 300; ++n) {
        v.insert(v.end(),
                 {"LAYER", " 2", std::to_string(n), " 70", "0", " 62", "7", " 6", "CONTINUOUS", " 0"});
    }
    v.insert(v.end(), {"ENDTAB",   " 0",  "TABLE", " 2",  "STYLE", " 70", "1",   " 0",  "STYLE", " 2",
                       "STANDARD", " 70", "64",    " 40", "0.0",   " 41", "1.0", " 50", "0.0",   " 71",
                       "0",        " 42", "0.5",   "\t3", "txt",   " 4",  "",    " 0",  "ENDTAB"});
    // The remaining four tables are written empty, each as just TABLE, its name and ENDTAB.
    for (const char* table : {"VIEW", "DIMSTYLE", "UCS", "APPID"}) {
        v.insert(v.end(), {" 0", "TABLE", " 2", table, " 0", "ENDTAB"});
    }
    // The header stops inside the open ENTITIES section; `kDxfFooter` closes it and ends the file.
    v.insert(v.end(), {" 0", "ENDSEC", " 0", "SECTION", " 2", "ENTITIES"});
    return DxfLines(v);
}

const std::string kDxfFooter = DxfLines({" 0", "ENDSEC", " 0", "EOF"});
// Each style starts with the closing quote of the last coordinate attribute, so tests append it
// straight after a value.
const std::string kSvgLineStyle =
    R"(" vector-effect="non-scaling-stroke" style="stroke:rgb(0,0,0);stroke-width:1" />)";
const std::string kPolylineStyle =
    R"(" vector-effect="non-scaling-stroke" style="fill:none;stroke:rgb(0,0,0);stroke-width:1" />)";

// ------------------------------------------------------------------ HP-GL

TEST(HpglExport, SmallSceneStretchesTheBoxOverThePlotAndJoinsTouchingLines) {
    // Traced: z 0 maps to (0 + 20) * 75 = 1500 and z 50 to 70 * 75 = 5250; x 100 maps to 5000.
    // Layer 2 plots with `SP3`, and the final `SP0` puts the pen away.
    TDefaultWorld world;
    BuildSmallScene(world);
    THPGL hpgl;
    // x: 50 units per mm; z: 75 units per mm from z = -20. The second line
    // continues the first, so it is a single absolute move; the hidden object
    // is left out.
    EXPECT_EQ(Export(world, hpgl),
              "IN;SP1;IW 0,0,10000,7500;"
              "SP1;PU0,1500;PD;PA5000,1500;PA5000,5250;"
              "SP3;PU0,5250;PD;PA2500,3375;"
              "SP0;");
}

// The expected pens fit the rule layer mod 9 plus 1; for example, 1023 = 113 * 9 + 6 gives `SP7`.
TEST(HpglExport, PensFollowTheLayerAndStayDigits) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "SP1;"}, {7, "SP8;"}, {8, "SP9;"}, {9, "SP1;"}, {1023, "SP7;"}};
    for (const auto& [layer, expected] : cases) {
        std::ostringstream stream;
        THPGL hpgl;
        hpgl.Open(stream);
        // Skips what `Open` wrote, so only the output of `SetPen` is compared.
        const std::size_t start = stream.str().size();
        hpgl.SetPen(layer);
        EXPECT_EQ(stream.str().substr(start), expected) << layer;
    }
}

// The box has no extent in z (10 to 10), so the line sits at y 0; x -50..50 is stretched to
// 0..10000.
TEST(HpglExport, ARectangleWithoutHeightPutsTheLineOnTheBottomEdge) {
    TDefaultWorld world;
    AddLines(world, 0, {{{-50, 0, 10}, {50, 0, 10}}});
    THPGL hpgl;
    EXPECT_EQ(Export(world, hpgl), "IN;SP1;IW 0,0,10000,7500;SP1;PU0,0;PD;PA10000,0;SP0;");
}

// ------------------------------------------------------------------ DXF

TEST(DxfExport, SmallSceneWritesOneLineEntityPerSegmentOnItsLayer) {
    // The text's CR LF comes out as two spaces, and its height 30 goes into group 40.
    TDefaultWorld world;
    BuildSmallScene(world);
    TDXF dxf;
    const std::string text =
        Export(world, dxf, [](TLineExport& l) { l.TextOut(5, 40, 0.3, 1, "Bf\r\nA", 30); });
    // DXF y is plan z shifted by the box's smaller z (-20), DXF z the height.
    const std::string entities =
        DxfLines({" 0",    "LINE",  " 8",    "0",   " 10",  "0.0",   " 20",  "-20.0", " 30", "0.0", " 11",
                  "100.0", " 21",   "-20.0", " 31", "0.0",  " 0",    "LINE", " 8",    "0",   " 10", "100.0",
                  " 20",   "-20.0", " 30",   "0.0", " 11",  "100.0", " 21",  "30.0",  " 31", "0.0", " 0",
                  "LINE",  " 8",    "2",     " 10", "0.0",  " 20",   "30.0", " 30",   "5.0", " 11", "50.0",
                  " 21",   "5.0",   " 31",   "7.0", " 0",   "TEXT",  " 8",   "0",     " 10", "5.0", " 20",
                  "-8.0",  " 30",   "0.0",   " 40", "30.0", " 1",    "Bf  A"});
    // Traced: the layer 2 line from (0, 5, 50) becomes 10 = 0, 20 = 50 - 20 = 30 and 30 = 5, its
    // height. No entity appears for hidden layer 5.
    EXPECT_EQ(text, DxfHeader() + entities + kDxfFooter);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Each tuple holds the pen number, the colour set, the `Pen` index expected to change (number
// minus one) and the name stored there; a colour with no name stores "0".
TEST(DxfExport, PenColoursKeepThePlatformsColourNames) {
    const std::vector<std::tuple<int, int, std::size_t, std::string>> cases = {
        {1, 0xFF0000, 0, "RED"},     {2, 0x008000, 1, "GREEN"},    {3, 0xFFFF00, 2, "YELLOW"},
        {4, 0x800080, 3, "MAGENTA"}, {5, 0x808080, 4, "DARKGRAY"}, {6, 0x0000FF, 5, "BLUE"},
        {7, 0x00FFFF, 6, "CYAN"},    {8, 0x123456, 7, "0"}};
    TDXF dxf;
    // Checked before any `SetPenColor` call, so this is the name the exporter starts with.
    EXPECT_EQ(dxf.Pen[1], "RED");
    for (const auto& [nr, color, index, name] : cases) {
        dxf.SetPenColor(nr, color);
        EXPECT_EQ(dxf.Pen[index], name) << nr;
    }
    // Pens outside 1..8 have no name to keep.
    const auto before = dxf.Pen;
    dxf.SetPenColor(0, 0xFF0000);
    dxf.SetPenColor(9, 0xFF0000);
    EXPECT_EQ(dxf.Pen, before);
}

// ------------------------------------------------------------------ SVG

TEST(SvgExport, AChainBecomesOnePolylineAndASegmentElsewhereStartsANewOne) {
    // The third segment starts 0.05 away from the second's end and still joins the chain. Each
    // segment's two points are kept, so joints appear twice. SVG y is -z; the box of x 0..60 and y
    // -50..0, plus a 1 mm margin, gives the view box -1 -51 62 52.
    TDefaultWorld world;
    AddLines(world, 0,
             {{{0, 0, 0}, {10, 0, 0}},
              {{10, 0, 0}, {10, 0, 20}},
              {{10.05, 0, 20}, {0, 0, 20}},
              {{50, 0, 50}, {60, 0, 50}}});
    TSVGExporter svg;
    EXPECT_EQ(
        Export(world, svg),
        R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="62.00mm" height="52.00mm" viewBox="-1.00 -51.00 62.00 52.00">)"
        "\r"
        R"(<polyline points="0.00, 0.00, 10.00, 0.00, 10.00, 0.00, 10.00, -20.00, 10.05, -20.00, 0.00, -20.00)" +
            kPolylineStyle + "\r" + R"(<line x1="50.00" y1="-50.00" x2="60.00" y2="-50.00)" + kSvgLineStyle +
            "\r</svg>");
}

// `polyLine` holds plan coordinates with y = z unflipped; the sign flip is applied only when it is
// written out.
TEST(SvgExport, SegmentsJoinAtEitherEndOfThePolyline) {
    struct TCase {
        TSegment segment;
        std::vector<TVector2d> expected;
    };
    // The open polyline runs from (0, 0) to (10, 0).
    const std::vector<TCase> cases = {
        {{{10, 0, 0}, {10, 0, 5}}, {{0, 0}, {10, 0}, {10, 0}, {10, 5}}},
        {{{10, 0, 5}, {10.09, 0, 0}}, {{0, 0}, {10, 0}, {10.09, 0}, {10, 5}}},
        {{{0, 0, 0}, {0, 0, 5}}, {{0, 5}, {0, 0}, {0, 0}, {10, 0}}},
        {{{0, 0, 5}, {0, 0, 0}}, {{0, 5}, {0, 0}, {0, 0}, {10, 0}}},
        {{{20, 0, 0}, {30, 0, 0}}, {{20, 0}, {30, 0}}},
    };
    for (const TCase& c : cases) {
        std::ostringstream stream;
        TSVGExporter svg;
        svg.Open(stream);
        svg.Line3d({0, 0, 0}, {10, 0, 0});
        svg.Line3d(c.segment.a, c.segment.b);
        ASSERT_EQ(svg.polyLine.size(), c.expected.size()) << c.segment.a.x << "," << c.segment.a.z;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(svg.polyLine[i].x, c.expected[i].x) << i;
            EXPECT_DOUBLE_EQ(svg.polyLine[i].y, c.expected[i].y) << i;
        }
    }
}

// Setting pen 1 to colour 0 writes nothing and keeps the open polyline; 0xFF0000 flushes it. A
// one-segment polyline is written as a `<line>` stroked black, in the colour it was drawn with.
TEST(SvgExport, ANewColourEndsTheOpenPolyline) {
    std::ostringstream stream;
    TSVGExporter svg;
    svg.Open(stream);
    svg.Line3d({0, 0, 0}, {1, 0, 0});
    svg.SetPenColor(1, 0);
    EXPECT_EQ(stream.str(), "");
    svg.SetPenColor(1, 0xFF0000);
    EXPECT_EQ(stream.str(), R"(<line x1="0.00" y1="0.00" x2="1.00" y2="0.00)" + kSvgLineStyle + "\r");
    EXPECT_TRUE(svg.polyLine.empty());
}

// The text first flushes the open line. Its y of -20 combines position 50 with height 30. The
// characters <, &, > and " are escaped, and CR LF becomes two spaces. Empty text and zero height
// write nothing.
TEST(SvgExport, TextsAreEscapedTextElementsOnTheirBaseline) {
    std::ostringstream stream;
    TSVGExporter svg;
    svg.Open(stream);
    svg.Line3d({0, 0, 0}, {1, 0, 0});
    svg.TextOut(10, 50, 0, 0, "Bf <A & B>\r\n\"1\"", 30);
    svg.TextOut(10, 50, 0, 0, "", 30);
    svg.TextOut(10, 50, 0, 0, "no height", 0);
    EXPECT_EQ(stream.str(),
              R"(<line x1="0.00" y1="0.00" x2="1.00" y2="0.00)" + kSvgLineStyle + "\r" +
                  R"(<text x="10.00" y="-20.00" font-family="Liberation Sans, Arial, sans-serif" )"
                  R"(font-size="30.00">Bf &lt;A &amp; B&gt;  &quot;1&quot;</text>)"
                  "\r");
}

// ------------------------------------------------------------------ empty plans

TEST(LineExport, AnEmptySceneWritesAnEmptyDrawingInEveryFormat) {
    // With no lines, HP-GL writes only its set-up and `SP0`, DXF writes just header and footer,
    // and SVG gets a 2 x 2 mm drawing from the margins alone.
    TDefaultWorld world;
    THPGL hpgl;
    TDXF dxf;
    TSVGExporter svg;
    EXPECT_EQ(Export(world, hpgl), "IN;SP1;IW 0,0,10000,7500;SP0;");
    EXPECT_EQ(Export(world, dxf), DxfHeader() + kDxfFooter);
    EXPECT_EQ(Export(world, svg),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"2.00mm\" height=\"2.00mm\" "
              "viewBox=\"-1.00 -1.00 2.00 2.00\">\r</svg>");
}

// HP-GL lacks codes 900, 1000 and 1100, which DXF has; both formats report 8 pens.
TEST(LineExport, CapabilitiesOfEachFormat) {
    THPGL hpgl;
    TDXF dxf;
    for (const int code : {100, 200, 300, 600, 700, 800}) {
        EXPECT_TRUE(hpgl.HasDeviceCaps(code)) << code;
        EXPECT_TRUE(dxf.HasDeviceCaps(code)) << code;
    }
    for (const int code : {900, 1000, 1100}) {
        EXPECT_FALSE(hpgl.HasDeviceCaps(code)) << code;
        EXPECT_TRUE(dxf.HasDeviceCaps(code)) << code;
    }
    EXPECT_FALSE(hpgl.HasDeviceCaps(400));
    EXPECT_FALSE(dxf.HasDeviceCaps(0));
    EXPECT_EQ(hpgl.GetPenCount(), 8);
    EXPECT_EQ(dxf.GetPenCount(), 8);
}

// ------------------------------------------------------------------ the programs people open them with

bool HasCommand(const std::string& name) {
    // The shell's `command -v` exits with 0 only when it finds the name; its output is discarded.
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A Python that can import the DXF library; empty when none can.
std::string PythonWithDxfLibrary() {
    // The fixed path is tried before the one found on `PATH`; the first that can import `ezdxf` is
    // returned.
    for (const std::string python : {"/usr/bin/python3", "python3"}) {
        if (std::system((python + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) {
            return python;
        }
    }
    return {};
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes at `at`, most significant first; the caller must ensure `at` + 4 does not
// exceed the size.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// Width and height from a PNG file's header; (0, 0) when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& p) {
    // Width sits at bytes 16..19 and height at 20..23, so at least 24 bytes are needed. Only bytes
    // 1..3 of the signature are compared.
    const std::string bytes = ReadBytes(p);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    return {BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
}

// Each test gets a folder named by process id and test name, so concurrent runs don't share files.
// `scene` holds a closed triangle on layer 0 and a raised line on layer 12; `empty` has nothing.
class ExportedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("loxel-export-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // x 0..300, z 0..100: the SVG's view box is 302 x 102.
        AddLines(scene, 0,
                 {{{0, 0, 0}, {300, 0, 0}}, {{300, 0, 0}, {300, 0, 100}}, {{300, 0, 100}, {0, 0, 0}}});
        AddLines(scene, 12, {{{20, 3, 80}, {120, 3, 80}}});
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writing in binary keeps the carriage returns as they are.
    fs::path Write(TDefaultWorld& world, TLineExport& exporter, const std::string& name) {
        std::ofstream(dir / name, std::ios::binary) << Export(world, exporter);
        return dir / name;
    }
    static int Run(const std::string& command) { return std::system(command.c_str()); }
    // Wraps the path in single quotes for the shell command line.
    static std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

    fs::path dir;
    TDefaultWorld scene;
    TDefaultWorld empty;
};

// At 25.4 dots per inch one pixel is one millimetre: the picture has the
// drawing's size in millimetres, the view box plus its margin.
TEST_F(ExportedFiles, SvgRendersAtItsSizeInMillimetres) {
    if (!HasCommand("rsvg-convert")) {
        GTEST_SKIP() << "rsvg-convert is not installed";
    }
    TSVGExporter svg;
    TSVGExporter emptySvg;
    const std::vector<std::tuple<fs::path, std::uint32_t, std::uint32_t>> cases = {
        {Write(scene, svg, "scene.svg"), 302, 102}, {Write(empty, emptySvg, "empty.svg"), 2, 2}};
    for (const auto& [file, width, height] : cases) {
        const fs::path png = file.string() + ".png";
        // At 25.4 dots per inch, one pixel is one millimetre, so the PNG size equals the drawing's
        // size in millimetres.
        ASSERT_EQ(
            Run("rsvg-convert --dpi-x 25.4 --dpi-y 25.4 -o " + Quoted(png) + " " + Quoted(file) + " 2>&1"), 0)
            << file;
        EXPECT_EQ(PngSize(png), std::make_pair(width, height)) << file;
    }
}

TEST_F(ExportedFiles, DxfOpensAndPassesTheAuditOfADrawingLibrary) {
    const std::string python = PythonWithDxfLibrary();
    if (python.empty()) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    TDXF dxf;
    TDXF emptyDxf;
    // Prints the number of lines so that the check sees the entities were read.
    const std::string script =
        "import ezdxf, sys\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "auditor = doc.audit()\n"
        "lines = doc.modelspace().query('LINE')\n"
        "open(sys.argv[2], 'w').write(str(len(lines)) + ' ' + ','.join(sorted({l.dxf.layer for l in "
        "lines})))\n"
        "sys.exit(1 if auditor.has_errors else 0)\n";
    std::ofstream(dir / "check.py") << script;
    // The three triangle sides on layer 0 and the line on layer 12 give "4 0,12". With no lines
    // the layer list is empty, leaving "0 ".
    const std::vector<std::pair<fs::path, std::string>> cases = {{Write(scene, dxf, "scene.dxf"), "4 0,12"},
                                                                 {Write(empty, emptyDxf, "empty.dxf"), "0 "}};
    for (const auto& [file, expected] : cases) {
        const fs::path result = file.string() + ".txt";
        EXPECT_EQ(Run(python + " " + Quoted(dir / "check.py") + " " + Quoted(file) + " " + Quoted(result)), 0)
            << file;
        EXPECT_EQ(ReadBytes(result), expected) << file;
    }
}

TEST_F(ExportedFiles, HpglPlotsWithoutIgnoredCommands) {
    if (!HasCommand("hp2xx")) {
        GTEST_SKIP() << "hp2xx is not installed";
    }
    THPGL hpgl;
    THPGL emptyHpgl;
    for (const fs::path& file : {Write(scene, hpgl, "scene.plt"), Write(empty, emptyHpgl, "empty.plt")}) {
        const fs::path png = file.string() + ".png";
        const fs::path log = file.string() + ".log";
        // All of hp2xx's output goes to the log, which is then searched for its report counters.
        ASSERT_EQ(Run("hp2xx -m png -f " + Quoted(png) + " " + Quoted(file) + " >" + Quoted(log) + " 2>&1"),
                  0)
            << file;
        EXPECT_TRUE(fs::exists(png)) << file;
        const std::string report = ReadBytes(log);
        EXPECT_NE(report.find("HPGL command(s) ignored: 0"), std::string::npos) << report;
        EXPECT_NE(report.find("Unexpected event(s):  0"), std::string::npos) << report;
    }
}

// The planner's HTML export is the SVG drawing in a file named .html.
TEST_F(ExportedFiles, HtmlShowsInABrowser) {
    if (!fs::exists("/usr/bin/chromium")) {
        GTEST_SKIP() << "chromium is not installed";
    }
    TSVGExporter svg;
    const fs::path html = Write(scene, svg, "scene.html");
    const fs::path png = dir / "scene.png";
    // This checks only that a 400 x 300 screenshot of the page was written, not what it shows.
    ASSERT_EQ(Run("/usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-background-networking "
                  "--window-size=400,300 --screenshot=" +
                  Quoted(png) + " " + Quoted(html) + " >/dev/null 2>&1"),
              0);
    EXPECT_EQ(PngSize(png), std::make_pair(400u, 300u));
}

}  // namespace
