/*
 * Drives the planner-cli render and export commands through RunCli inside an installation folder
 * that holds one shipped catalogue, then reads the results back: 16-bit bitmaps through a small
 * BMP reader, and drawings as raw bytes. The fixture writes a plan of four straights in a row, and
 * Render gives every call its own output file and returns the decoded picture. The tests cover
 * framing, the default size, perspective and wire-frame views, camera placement, each export
 * format, hidden layers, empty and damaged plans, missing catalogues, exit codes 0 to 3 for each
 * kind of outcome, what goes to stderr, help text, and the exit status of the installed binary.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliInstallation.h"
#include "CliTestSupport.h"
#include "UPlannerCli.h"
#include "USettings.h"
#include "UTextures.h"

// planner-cli render and export, run on plans made of pieces of a catalogue
// the planner ships.

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts newline characters, so a one-line message that ends in \n counts as 1.
int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A 16-bit bitmap file as the planner writes it, read back for the checks.
struct TBitmap {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<std::uint16_t> pixels;  // row 0 is the bottom row

    // Indexes row-major from the bottom row up, in the order the file stores its rows.
    std::uint16_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Only the low 15 bits are compared, so the top bit does not matter: 0xFFFF and 0x7FFF are
    // both white.
    static bool IsWhite(std::uint16_t p) { return (p & 0x7FFF) == 0x7FFF; }
    // Counts the non-white pixels in rows y0 up to, but not including, y1.
    int CountDrawn(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < width; ++x) {
                n += IsWhite(At(x, y)) ? 0 : 1;
            }
        }
        return n;
    }
    int CountDrawn() const { return CountDrawn(0, height); }
};

// Reads n bytes starting at at as a little-endian number, building it from the last byte down: the
// bytes 36 00 00 00 give 0x36 = 54.
std::uint32_t Little(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::optional<TBitmap> ReadBitmap(const fs::path& p) {
    const std::string b = ReadBytes(p);
    // 54 bytes cover the file and info headers read below; anything shorter, or without the BM
    // signature, is rejected.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) {
        return std::nullopt;
    }
    TBitmap bmp;
    // Offsets 10, 18, 22 and 28 hold the pixel-data offset, width, height and bits per pixel of
    // the standard BMP header.
    const std::size_t offset = Little(b, 10, 4);
    bmp.width = static_cast<int>(Little(b, 18, 4));
    bmp.height = static_cast<int>(Little(b, 22, 4));
    bmp.bits = static_cast<int>(Little(b, 28, 2));
    // Each row is padded to a multiple of 4 bytes: 801 pixels take 1602 bytes and are stored in
    // 1604.
    const std::size_t rowBytes = (static_cast<std::size_t>(bmp.width) * 2 + 3) / 4 * 4;
    // The file must hold every padded row, or the pixel reads below would run past its end.
    if (bmp.bits != 16 || b.size() < offset + rowBytes * static_cast<std::size_t>(bmp.height)) {
        return std::nullopt;
    }
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            bmp.pixels.push_back(static_cast<std::uint16_t>(Little(
                b, offset + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * 2, 2)));
        }
    }
    return bmp;
}

// Straight pieces of 239.07 mm in a row along plan x, drawn with rails,
// filled bedding and sleepers.
std::string PieceRow(int count, const std::string& layerAttribute = {}) {
    std::string plan = "<Plan>\r";
    // Each piece starts 239.07 mm after the previous one and heads +x; layerAttribute, when given,
    // is added to every piece.
    for (int i = 0; i < count; ++i) {
        plan += "\t<RefExt name=\"" + std::to_string(i + 1) +
                "\" mod=\"Piko A track\" refname=\"55200\" pos=\"" + std::to_string(239.07 * i) +
                ",0,0\" dir=\"1,0,0\" up=\"0,1,0\" vm=\"26\"" + layerAttribute + "/>\r";
    }
    return plan + "</Plan>\r";
}

// An installation folder with the shipped Piko A catalogue and a documents
// folder, both the test's own.
class PlannerCliRender : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh installation with the named catalogue file and writes a row of
        // four pieces.
        install = std::make_unique<TCliInstallation>("loxel-render-", "piko-a.arf");
        dir = install->dir;
        plan = Write("row.arf", PieceRow(4));
    }
    void TearDown() override { install.reset(); }
    fs::path Write(const std::string& name, const std::string& bytes) { return install->Write(name, bytes); }
    // Renders with the extra arguments and reads the picture back.
    TBitmap Render(const fs::path& planFile, const std::vector<std::string>& extra, int expectedCode = 0) {
        // The counter gives every render a new file, so a failed render cannot read back an older
        // picture.
        const fs::path out = dir / ("render" + std::to_string(renders++) + ".bmp");
        std::vector<std::string> args = {"render", planFile.string(), out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, expectedCode) << r.err;
        const std::optional<TBitmap> bmp = ReadBitmap(out);
        EXPECT_TRUE(bmp.has_value()) << out;
        // A file that cannot be read gives an empty bitmap, with width 0 and no pixels, so the
        // later checks fail instead of crashing.
        return bmp.value_or(TBitmap{});
    }
    // The per-user settings folder inside the test's own documents folder, checked for files that
    // must not appear.
    fs::path UserSettings() const { return dir / "documents" / "Tarvik" / "Loxel4" / "Settings"; }

    fs::path dir;
    fs::path plan;
    int renders = 0;
    std::unique_ptr<TCliInstallation> install;
};

TEST_F(PlannerCliRender, PlanViewShowsTheTrackAcrossTheMiddleOfThePicture) {
    const TBitmap bmp = Render(plan, {"--width", "800", "--height", "500"});
    ASSERT_EQ(bmp.width, 800);
    ASSERT_EQ(bmp.height, 500);
    // The row of pieces is fitted to the width: the middle row is covered
    // nearly end to end, the upper and lower thirds are background.
    const int middle = bmp.CountDrawn(bmp.height / 2, bmp.height / 2 + 1);
    // At least 720 of the 800 pixels in the middle row must be drawn.
    EXPECT_GT(middle, 0.9 * bmp.width);
    EXPECT_EQ(bmp.CountDrawn(0, bmp.height / 3), 0);
    EXPECT_EQ(bmp.CountDrawn(2 * bmp.height / 3, bmp.height), 0);
    // Reading the catalogues leaves the planner's cache and settings alone.
    EXPECT_FALSE(fs::exists(UserSettings() / "MCache.ini"));
    EXPECT_FALSE(fs::exists(UserSettings() / "loxel.ini"));
}

TEST_F(PlannerCliRender, DefaultSizeIsSixteenHundredByThousand) {
    const TBitmap bmp = Render(plan, {});
    EXPECT_EQ(bmp.width, 1600);
    EXPECT_EQ(bmp.height, 1000);
}

TEST_F(PlannerCliRender, PerspectiveViewShowsThePlanAndWireFrameDiffers) {
    const TBitmap solid = Render(plan, {"--view", "3d", "--width", "400", "--height", "250"});
    const TBitmap wire = Render(plan, {"--view", "3d", "--width", "400", "--height", "250", "--wireframe"});
    // More than two distinct colours shows shading, not just background and a single line colour.
    const std::set<std::uint16_t> colours(solid.pixels.begin(), solid.pixels.end());
    EXPECT_GT(colours.size(), 2u);
    // More than 1 % of the 100000 pixels must be drawn.
    EXPECT_GT(solid.CountDrawn(), 400 * 250 / 100);
    ASSERT_EQ(wire.pixels.size(), solid.pixels.size());
    EXPECT_NE(wire.pixels, solid.pixels);
    EXPECT_GT(wire.CountDrawn(), 0);
}

TEST_F(PlannerCliRender, CameraAndLookPointChooseTheView) {
    const std::vector<std::string> size = {"--view", "3d", "--width", "300", "--height", "200"};
    auto with = [&size](std::vector<std::string> more) {
        more.insert(more.begin(), size.begin(), size.end());
        return more;
    };
    // All three use a camera above and in front of the row's middle at x = 478: looking at the
    // row, looking up and away from it, and with no look point.
    const TBitmap towards = Render(plan, with({"--camera", "478,600,-600", "--look", "478,0,0"}));
    const TBitmap away = Render(plan, with({"--camera", "478,600,-600", "--look", "478,600,-2000"}));
    const TBitmap centred = Render(plan, with({"--camera", "478,600,-600"}));
    EXPECT_GT(towards.CountDrawn(), 300);
    // Looking away from the plan must draw nothing at all.
    EXPECT_EQ(away.CountDrawn(), 0);
    // Without --look the camera looks at the middle of the plan, which lies
    // a few millimetres above the look point given here.
    EXPECT_NEAR(centred.CountDrawn(), towards.CountDrawn(), towards.CountDrawn() / 10);
}

TEST_F(PlannerCliRender, ExportWritesTheDrawingTheExtensionNames) {
    struct TCase {
        std::string file;
        std::string start;
        std::string inside;
        std::string end;
    };
    // The extension picks the format regardless of case, as .DXF shows; for the bitmap only the BM
    // signature is checked, since an empty inside or end always matches.
    const std::vector<TCase> cases = {
        {"plan.plt", "IN;SP1;IW 0,0,10000,7500;", "PD;PA", "SP0;"},
        {"plan.DXF", " 0\rSECTION\r", "\rLINE\r 8\r0\r", " 0\rEOF\r"},
        {"plan.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"",
         "style=\"stroke:rgb(0,0,0);stroke-width:1\" />", "</svg>"},
        {"plan.html", "<!DOCTYPE html>\n<html>", "<body>\n<svg xmlns=\"http://www.w3.org/2000/svg\"",
         "</svg>\n</body>\n</html>\n"},
        {"plan.bmp", "BM", "", ""},
    };
    for (const TCase& c : cases) {
        const TCliRun r = RunCli({"export", plan.string(), (dir / c.file).string()});
        EXPECT_EQ(r.code, 0) << c.file << r.err;
        const std::string text = ReadBytes(dir / c.file);
        EXPECT_TRUE(text.starts_with(c.start)) << c.file;
        EXPECT_NE(text.find(c.inside), std::string::npos) << c.file;
        EXPECT_TRUE(text.ends_with(c.end)) << c.file;
    }
}

TEST_F(PlannerCliRender, HiddenLayersAreNeitherDrawnNorExported) {
    // Two pieces on layer 4, and a layer list that gives layer 4 mode 0, inserted before the
    // closing tag.
    std::string hidden = PieceRow(2, " layer=\"4\"");
    hidden.insert(hidden.rfind("</Plan>"),
                  "\t<Layers name=\"Layers\">\r\t\t<Layer name=\"4\" mode=\"0\"/>\r\t</Layers>\r");
    const fs::path file = Write("hidden.arf", hidden);
    EXPECT_EQ(Render(file, {"--width", "200", "--height", "100"}).CountDrawn(), 0);
    ASSERT_EQ(RunCli({"export", file.string(), (dir / "hidden.svg").string()}).code, 0);
    const std::string svg = ReadBytes(dir / "hidden.svg");
    // Neither a line nor a polyline may appear in the SVG.
    EXPECT_EQ(svg.find("<line"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("<polyline"), std::string::npos) << svg;
}

TEST_F(PlannerCliRender, AnEmptyPlanGivesABlankPictureAndAnEmptyDrawing) {
    const fs::path empty = Write("empty.arf", "<Plan>\r</Plan>\r");
    // Both views draw nothing, yet keep the requested size.
    for (const std::string view : {"2d", "3d"}) {
        const TBitmap bmp = Render(empty, {"--view", view, "--width", "120", "--height", "80"});
        EXPECT_EQ(bmp.width, 120);
        EXPECT_EQ(bmp.CountDrawn(), 0) << view;
    }
    // An empty plan has no extent to export (the plotter's scale would be
    // infinite): it is refused and no file appears.
    for (const std::string name : {"empty.svg", "empty.plt", "empty.bmp"}) {
        const TCliRun r = RunCli({"export", empty.string(), (dir / name).string()});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_NE(r.err.find("is empty"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The drawings carry the plan's size in millimetres and its texts; the web
// page is valid HTML; the bitmap opens in an image program; no temporary file
// stays behind.
TEST_F(PlannerCliRender, ExportsCarrySizeAndTextsAndOpenInOtherPrograms) {
    std::string withText = PieceRow(4);
    // The text holds an escaped ampersand, which the SVG must keep escaped.
    withText.insert(withText.rfind("</Plan>"),
                    "\t<Text name=\"9\" text=\"Bahnhof &amp; Lok\" size=\"-40\" pos=\"100,0,200\"/>\r");
    const fs::path file = Write("texts.arf", withText);
    for (const std::string name : {"texts.svg", "texts.html", "texts.dxf", "texts.bmp", "texts.emf"}) {
        const TCliRun r = RunCli({"export", file.string(), (dir / name).string()});
        ASSERT_EQ(r.code, 0) << name << r.err;
    }
    const std::string svg = ReadBytes(dir / "texts.svg");
    // The SVG's width is given in millimetres.
    EXPECT_NE(svg.find("width=\"958.28mm\""), std::string::npos) << svg.substr(0, 200);
    EXPECT_NE(svg.find(">Bahnhof &amp; Lok</text>"), std::string::npos);
    // In DXF group codes, the text sits on layer 0 (code 8) with x = 100.0 (code 10).
    EXPECT_NE(ReadBytes(dir / "texts.dxf").find("\rTEXT\r 8\r0\r 10\r100.0\r"), std::string::npos);
    // The web page embeds the SVG drawing byte for byte.
    EXPECT_NE(ReadBytes(dir / "texts.html").find(svg), std::string::npos);
    if (HasProgram("xmllint")) {
        EXPECT_EQ(std::system(
                      ("xmllint --html --noout '" + (dir / "texts.html").string() + "' 2>/dev/null").c_str()),
                  0);
    }
    // identify prints the width and height; the exported bitmap must be 1024 by 768.
    if (HasProgram("/usr/bin/identify")) {
        const std::string command =
            "/usr/bin/identify -format '%w %h' '" + (dir / "texts.bmp").string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char size[64] = {};
        const std::size_t n = std::fread(size, 1, sizeof size - 1, pipe);
        ::pclose(pipe);
        EXPECT_EQ(std::string(size, n), "1024 768");
    }
    const std::string emf = ReadBytes(dir / "texts.emf");
    ASSERT_GT(emf.size(), 88u);
    // The file must be longer than 88 bytes and carry the signature " EMF" at byte 40 of its
    // header.
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    // Converting to SVG and then to PNG shows that other programs can read the EMF, and that it
    // holds paths and the text.
    if (HasProgram("emf2svg-conv") && HasProgram("rsvg-convert")) {
        const std::string converted = (dir / "texts.emf.svg").string();
        ASSERT_EQ(std::system(("emf2svg-conv -i '" + (dir / "texts.emf").string() + "' -o '" + converted +
                               "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const std::string drawing = ReadBytes(converted);
        EXPECT_NE(drawing.find("<path"), std::string::npos);
        EXPECT_NE(drawing.find("Bahnhof"), std::string::npos);
        EXPECT_EQ(
            std::system(
                ("rsvg-convert -o '" + converted + ".png' '" + converted + "' >/dev/null 2>&1").c_str()),
            0);
        EXPECT_GT(fs::file_size(converted + ".png"), 0u);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Names starting with a dot would be temporary files left over from writing; none may
        // remain.
        if (entry.is_regular_file() && entry.path().filename().string().starts_with(".")) {
            names.push_back(entry.path().filename().string());
        }
    }
    EXPECT_TRUE(names.empty());
}

TEST_F(PlannerCliRender, NotANumberCoordinatesNeverCrashAndTheRestIsDrawn) {
    std::string damaged = PieceRow(1);
    // Piece 7 has a NaN position, piece 8 a NaN and infinite direction and no position, and
    // segment 9 a NaN height and length.
    damaged.insert(
        damaged.rfind("</Plan>"),
        "\t<RefExt name=\"7\" mod=\"Piko A track\" refname=\"55200\" pos=\"nan,0,nan\" vm=\"26\"/>\r"
        "\t<RefExt name=\"8\" mod=\"Piko A track\" refname=\"55200\" dir=\"nan,inf,0\" vm=\"26\"/>\r"
        "\t<LSeg name=\"9\" pos=\"0,nan,0\" dir=\"1,0,0\" len=\"nan\"/>\r");
    const fs::path file = Write("nan.arf", damaged);
    // Both views must still draw the one intact piece.
    EXPECT_GT(Render(file, {"--width", "200", "--height", "100"}).CountDrawn(), 0);
    EXPECT_GT(Render(file, {"--view", "3d", "--width", "200", "--height", "100"}).CountDrawn(), 0);
    for (const std::string name : {"nan.plt", "nan.dxf", "nan.svg"}) {
        EXPECT_EQ(RunCli({"export", file.string(), (dir / name).string()}).code, 0) << name;
        const std::string text = ReadBytes(dir / name);
        // No non-finite number may reach the exported text.
        EXPECT_EQ(text.find("nan"), std::string::npos) << name;
        EXPECT_EQ(text.find("inf"), std::string::npos) << name;
    }
}

TEST_F(PlannerCliRender, APlanWithErrorsIsDrawnAndExitsWithOne) {
    std::string damaged = PieceRow(2);
    // With the closing tag renamed the plan does not parse cleanly, yet the pieces read before it
    // are still drawn, the exit code is 1, and the export file is still written.
    damaged.replace(damaged.rfind("</Plan>"), 7, "</Plane>");
    const fs::path file = Write("damaged.arf", damaged);
    const TBitmap bmp = Render(file, {"--width", "200", "--height", "100"}, 1);
    EXPECT_GT(bmp.CountDrawn(), 0);
    const TCliRun r = RunCli({"export", file.string(), (dir / "damaged.plt").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(fs::exists(dir / "damaged.plt"));
}

// A script must notice that pieces are missing from the drawing: the
// catalogues are named once, and the exit code is 3.
TEST_F(PlannerCliRender, CataloguesThatAreNotInstalledAreNamedOnceAndExitWithThree) {
    std::string mixed = PieceRow(3);
    for (const char* module : {"Missing Track", "Other Missing", "Missing Track"}) {
        // The name uses the plan's current length, which grows with each insert, so each added
        // element gets a distinct name; Missing Track is used twice.
        mixed.insert(mixed.rfind("</Plan>"), "\t<RefExt name=\"m" + std::to_string(mixed.size()) +
                                                 "\" mod=\"" + module +
                                                 "\" refname=\"1\" pos=\"0,0,500\"/>\r");
    }
    const fs::path file = Write("mixed.arf", mixed);
    // Each catalogue is named once, in the order shown, even though one of them is used twice.
    const std::string expected =
        "planner-cli: " + file.string() +
        " uses catalogues that are not installed; their pieces are not drawn: Missing "
        "Track, Other Missing\n";
    const TCliRun exported = RunCli({"export", file.string(), (dir / "mixed.svg").string()});
    EXPECT_EQ(exported.code, 3);
    EXPECT_NE(exported.err.find(expected), std::string::npos) << exported.err;
    // The first and last match are at the same place, so the message appears exactly once.
    EXPECT_EQ(exported.err.find(expected), exported.err.rfind(expected));
    // Render gives the same code 3 while still drawing the installed pieces.
    const TBitmap bmp = Render(file, {"--width", "200", "--height", "100"}, 3);
    EXPECT_GT(bmp.CountDrawn(), 0);
    // A plan whose catalogues are all installed still exits with 0.
    EXPECT_EQ(RunCli({"export", plan.string(), (dir / "row.svg").string()}).code, 0);
}

TEST_F(PlannerCliRender, BadArgumentsExitWithTwoAndOneLine) {
    const std::string p = plan.string();
    const std::string bmp = (dir / "x.bmp").string();
    // The cases are a missing plan, a missing or extra argument, bad or out-of-range sizes, an
    // unknown view, a camera with two coordinates, a camera without the 3d view, a look point with
    // NaN, a camera and look point at the same place, unknown options, and an export extension
    // with no format.
    const std::vector<std::vector<std::string>> cases = {
        {"render", (dir / "missing.arf").string(), bmp},
        {"render", p},
        {"render", p, bmp, "extra"},
        {"render", p, bmp, "--width", "0"},
        {"render", p, bmp, "--width", "12x"},
        {"render", p, bmp, "--height", "100000"},
        {"render", p, bmp, "--height"},
        {"render", p, bmp, "--view", "4d"},
        {"render", p, bmp, "--camera", "1,2"},
        {"render", p, bmp, "--camera", "1,2,3"},
        {"render", p, bmp, "--view", "3d", "--look", "1,nan,3"},
        {"render", p, bmp, "--view", "3d", "--camera", "1,2,3", "--look", "1,2,3"},
        {"render", p, bmp, "--shiny"},
        {"export", p, (dir / "x.png").string()},
        {"export", (dir / "missing.arf").string(), (dir / "x.svg").string()},
        {"export", p},
        {"export", p, (dir / "x.svg").string(), "--loud"},
    };
    for (const auto& args : cases) {
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, 2) << args.back();
        // Each refusal is a single stderr line that begins with the program name.
        EXPECT_EQ(LineCount(r.err), 1) << r.err;
        EXPECT_TRUE(r.err.starts_with("planner-cli: ")) << r.err;
    }
    // No case may create the bitmap file.
    EXPECT_FALSE(fs::exists(bmp));
}

TEST_F(PlannerCliRender, AnOutputThatCannotBeWrittenExitsWithOne) {
    for (const std::string name : {"no/such/folder/x.bmp", "no/such/folder/x.svg"}) {
        // The command is chosen from the extension, so both render and export meet a folder that
        // does not exist.
        const std::string command = name.ends_with(".bmp") ? "render" : "export";
        const TCliRun r = RunCli({command, plan.string(), (dir / name).string()});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
}

// stderr is for what needs attention: a plan with a textured fir loads the
// texture, which the log notes; render and export keep that note to
// themselves unless asked with --verbose, while a missing catalogue piece,
// a problem, is reported either way.
TEST_F(PlannerCliRender, StderrHoldsProblemsAndVerboseAddsTheLogsNotes) {
    // The fir texture is copied into the installation's Pictures folder, so loading it succeeds
    // and the log records the load.
    fs::create_directories(dir / "install" / "Pictures");
    fs::copy_file(fs::path(LOXEL_SOURCE_DATA_DIR) / "Pictures" / "Tanne.r16",
                  dir / "install" / "Pictures" / "Tanne.r16");
    std::string scenic = PieceRow(2);
    scenic.insert(scenic.rfind("</Plan>"),
                  "\t<BillboardTree name=\"20\" tex=\"Tanne.r16\" seg=\"3\" r=\"40\" h=\"160\" "
                  "pos=\"200,0,300\"/>\r");
    const fs::path file = Write("scenic.arf", scenic);
    struct TCase {
        std::vector<std::string> args;
        bool noted;
    };
    const std::string bmp = (dir / "scenic.bmp").string();
    const std::string svg = (dir / "scenic.svg").string();
    // noted says whether the texture note must reach stderr, which happens only with --verbose,
    // whether it is given before the plan or after the output.
    const std::vector<TCase> cases = {
        {{"render", file.string(), bmp, "--width", "200", "--height", "100"}, false},
        {{"render", file.string(), bmp, "--view", "3d", "--width", "200", "--height", "100"}, false},
        {{"render", "--verbose", file.string(), bmp, "--view", "3d", "--width", "200", "--height", "100"},
         true},
        {{"export", file.string(), svg}, false},
        {{"export", file.string(), svg, "--verbose"}, true},
    };
    for (const TCase& c : cases) {
        // Each run loads the texture afresh, as each call of the tool does.
        FreeTextureCache();
        const TCliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, 0) << c.args[0] << r.err;
        EXPECT_EQ(r.err.find("Texture loaded : Tanne.r16") != std::string::npos, c.noted)
            << c.args[0] << ": " << r.err;
        if (!c.noted) {
            // Without --verbose a clean run leaves stderr completely empty.
            EXPECT_EQ(r.err, "") << c.args[0];
        }
    }
    // A piece missing from its catalogue is reported once per process, so
    // each command gets a piece of its own.
    for (const std::string command : {"render", "export"}) {
        const std::string piece = command == "render" ? "99998" : "99999";
        std::string missing = PieceRow(1);
        missing.insert(missing.rfind("</Plan>"), "\t<RefExt name=\"9\" mod=\"Piko A track\" refname=\"" +
                                                     piece + "\" pos=\"0,0,300\"/>\r");
        const fs::path unknown = Write(command + ".arf", missing);
        const std::string out = (dir / (command == "render" ? "unknown.bmp" : "unknown.svg")).string();
        const TCliRun r = RunCli({command, unknown.string(), out});
        // The missing piece number is reported even without --verbose.
        EXPECT_NE(r.err.find(piece), std::string::npos) << command << ": " << r.err;
    }
}

TEST_F(PlannerCliRender, EachCommandHasHelp) {
    for (const std::string command : {"render", "export"}) {
        const TCliRun r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, 0);
        // Help goes to stdout with code 0, starts with the usage line, and mentions --verbose.
        EXPECT_TRUE(r.out.starts_with("Usage: planner-cli " + command + " PLAN")) << r.out;
        EXPECT_NE(r.out.find("--verbose"), std::string::npos) << r.out;
    }
}

TEST_F(PlannerCliRender, TheInstalledProgramExitsWithTheCommandsCode) {
    // The built binary is run through the shell, not RunCli, so the real process exit status is
    // checked.
    const std::string exe = std::string(LOXEL_BIN_DIR) + "/planner-cli";
    ASSERT_TRUE(fs::exists(exe));
    const std::string out = (dir / "row.svg").string();
    // WEXITSTATUS takes the program's exit code from the status that system returns.
    EXPECT_EQ(WEXITSTATUS(std::system(
                  (exe + " export '" + plan.string() + "' '" + out + "' >/dev/null 2>&1").c_str())),
              0);
    EXPECT_TRUE(ReadBytes(out).ends_with("</svg>"));
    // A plan file that does not exist gives the usage code 2.
    EXPECT_EQ(WEXITSTATUS(std::system(
                  (exe + " render '" + (dir / "none.arf").string() + "' x.bmp 2>/dev/null").c_str())),
              2);
}

}  // namespace
