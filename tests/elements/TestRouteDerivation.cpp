/*
 * Tests that BuildRoutes and BuildSettings turn the loose connectors and centre-line segments of
 * each rail in an in-memory module into Path elements and Setting elements. Each test converts
 * pieces by name through the fixture, and Structure flattens a converted piece into strings that
 * are compared with the expected layout. The fixture points HOME and XDG_DOCUMENTS_DIR at a
 * per-test temporary folder. Failed checks can then be read back from its conversion.log. SetUp
 * must succeed in loading kPieces before any test can call Convert.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "URegisterElements.h"

// Routes and switch settings derived from pieces made of loose connectors
// and centre-line segments.

namespace {

namespace fs = std::filesystem;

// R = 100 / tan(7.5 deg): an arc of 15 degrees from (-100, 0, 0) heading +x
// ends at 100 (cos 15, 0, sin 15), where the crossing's second line leaves.
const std::string kSlipRadius = "759.5754113";

// Builds one tab-indented Connector tag ending in \r, the same line end used by every other line
// of kPieces.
std::string Connector(const std::string& name, const std::string& pos, const std::string& dir) {
    return "\t\t<Connector name=\"" + name + "\" pos=\"" + pos + "\" dir=\"" + dir + "\"/>\r";
}

// One module holding every test piece. S, C, W, K and DKW have connectors that match their segment
// ends. Gap, Near and Stray each bend one rule about segments meeting connectors. X has an
// unhandled kind. W2 is a switch with only two connectors.
const std::string kPieces =
    "<Module name=\"Loose\" size=\"87\">\r"
    "\t<Rail name=\"S\" kind=\"straight\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"100\" track=\"true\" tracksize=\"16.5\"/>\r"
    "\t\t<Box a=\"1\" b=\"1\" c=\"1\"/>\r"
    "\t</Rail>\r"
    // Radius 360, 30 degrees: ends at (360 sin 30, 0, 360 (1 - cos 30)).
    "\t<Rail name=\"C\" kind=\"curve\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "180,0,48.2308546376", "0.8660254038,0,0.5") +
    "\t\t<CSeg rad=\"360\" arc=\"30\" track=\"true\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"W\" kind=\"switch\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    Connector("c", "180,0,48.2308546376", "0.8660254038,0,0.5") +
    "\t\t<LSeg len=\"100\" track=\"true\"/>\r"
    "\t\t<CSeg rad=\"360\" arc=\"30\" track=\"true\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"K\" kind=\"crossing\">\r" +
    Connector("a", "-50,0,0", "-1,0,0") + Connector("b", "50,0,0", "1,0,0") +
    Connector("c", "0,0,-50", "0,0,-1") + Connector("d", "0,0,50", "0,0,1") +
    "\t\t<LSeg pos=\"-50,0,0\" len=\"100\" track=\"true\"/>\r"
    "\t\t<LSeg pos=\"0,0,-50\" dir=\"0,0,1\" len=\"100\" track=\"true\"/>\r"
    "\t</Rail>\r"
    // A double slip: two straights crossing at 15 degrees and the two
    // slip arcs a-d and b-c.
    "\t<Rail name=\"DKW\" kind=\"crossswitch\">\r" +
    Connector("a", "-100,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    Connector("c", "-96.5925826289,0,-25.8819045103", "-0.9659258263,0,-0.2588190451") +
    Connector("d", "96.5925826289,0,25.8819045103", "0.9659258263,0,0.2588190451") +
    "\t\t<LSeg pos=\"-100,0,0\" len=\"200\" track=\"true\"/>\r"
    "\t\t<LSeg pos=\"-96.5925826289,0,-25.8819045103\" dir=\"0.9659258263,0,0.2588190451\" len=\"200\" "
    "track=\"true\"/>\r"
    "\t\t<CSeg pos=\"-100,0,0\" rad=\"" +
    kSlipRadius +
    "\" arc=\"15\" track=\"true\"/>\r"
    "\t\t<CSeg pos=\"100,0,0\" dir=\"-1,0,0\" rad=\"" +
    kSlipRadius +
    "\" arc=\"15\" track=\"true\"/>\r"
    "\t</Rail>\r"
    // The segment stops 5 short of "b": within 30 times the tolerance.
    "\t<Rail name=\"Gap\" kind=\"straight\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"95\" track=\"true\"/>\r"
    "\t</Rail>\r"
    // Two halves 0.3 apart: closer than the tolerance of 0.5.
    "\t<Rail name=\"Near\" kind=\"straight\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"50\" track=\"true\"/>\r"
    "\t\t<LSeg pos=\"50.3,0,0\" len=\"49.7\" track=\"true\"/>\r"
    "\t</Rail>\r"
    // A stray segment far from any route.
    "\t<Rail name=\"Stray\" kind=\"straight\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"100\" track=\"true\"/>\r"
    "\t\t<LSeg pos=\"0,0,500\" len=\"100\" track=\"true\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"X\" kind=\"special\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"100\" track=\"true\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"W2\" kind=\"switch\">\r" +
    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "100,0,0", "1,0,0") +
    "\t\t<LSeg len=\"100\" track=\"true\"/>\r"
    "\t</Rail>\r"
    "</Module>\r";

// "Path p0 a-b [LSeg]" for each path, "Setting s0: ap0 a-b, ..." for each
// setting, and the class names of everything else, in order.
std::vector<std::string> Structure(const TElement* piece) {
    // Lines are built in sub-element order, so a converted piece must keep connectors first, then
    // its paths, then leftover elements, then settings, for the expected vectors to match.
    std::vector<std::string> lines;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* e = piece->GetSubElement(i);
        // Unnamed elements leave a trailing space, which is why the expectations read "Box " and
        // "LSeg ".
        std::string line = e->className + " " + e->name;
        if (e->className == "Path") {
            // A path names its end connectors through its "a" and "b" attributes, followed by the
            // class of each segment it took over.
            line += " " + e->GetAttributeValue("a") + "-" + e->GetAttributeValue("b");
            for (int k = 0; k < e->GetNofSubElements(); ++k) line += " " + e->GetSubElement(k)->className;
        } else if (e->className == "Setting") {
            for (int k = 0; k < e->GetNofSubElements(); ++k) {
                const TElement* ap = e->GetSubElement(k);
                // Each passage of a setting is written as its own name, then its from-to
                // connectors, e.g. "ap1:b-a".
                line +=
                    " " + ap->name + ":" + ap->GetAttributeValue("from") + "-" + ap->GetAttributeValue("to");
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Each test gets a private folder, environment and freshly loaded module, so conversions in one
// test never show up in another's log.
class RouteDerivation : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        // The process id and the test name keep concurrent runs and separate tests from sharing a
        // folder.
        dir = fs::temp_directory_path() / ("loxel-routes-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "documents");
        // Both variables are replaced for the fixture's lifetime, so the conversion log lands
        // under dir instead of the real user folders.
        home = std::make_unique<TScopedEnv>("HOME", (dir / "home").string());
        documents = std::make_unique<TScopedEnv>("XDG_DOCUMENTS_DIR", (dir / "documents").string());
        TElement* root = nullptr;
        // On failure the test stops here and module stays empty.
        ASSERT_TRUE(LoadElementBytes(kPieces, root));
        module.reset(root);
    }
    void TearDown() override {
        // Teardown undoes SetUp in reverse order: the module first, then the two variables, and
        // the folder last.
        module.reset();
        documents.reset();
        home.reset();
        fs::remove_all(dir);
    }
    // Converts a piece in place inside module and returns it, or nullptr if the name is not found.
    // EXPECT_TRUE is used rather than ASSERT_TRUE because this helper returns a value.
    TElement* Convert(const std::string& name) {
        TElement* piece = nullptr;
        EXPECT_TRUE(module->FindElement(name, piece)) << name;
        if (piece == nullptr)
            return nullptr;
        // Routes are built before settings; the settings listed in the tests name passages that
        // match the paths just added.
        BuildRoutes(piece);
        BuildSettings(piece);
        return piece;
    }
    std::string ConversionLog() const {
        // If nothing was logged the file does not exist, the stream fails, and the result is an
        // empty string.
        std::ifstream in(dir / "documents" / "Tarvik" / "Loxel4" / "conversion.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    std::unique_ptr<TScopedEnv> home;
    std::unique_ptr<TScopedEnv> documents;
    std::unique_ptr<TElement> module;
};

}  // namespace

TEST_F(RouteDerivation, PiecesGetTheirRoutesAndSettings) {
    struct TCase {
        std::string piece;
        std::vector<std::string> expected;
    };
    // Each case lists the whole flattened structure a piece should have after conversion.
    const std::vector<TCase> cases = {
        // One route, recorded in one direction only; the box stays behind.
        {"S", {"Connector a", "Connector b", "Path p0 a-b LSeg", "Box ", "Setting s0 ap0:a-b ap1:b-a"}},
        {"C", {"Connector a", "Connector b", "Path p0 a-b CSeg", "Setting s0 ap0:a-b ap1:b-a"}},
        {"W",
         {"Connector a", "Connector b", "Connector c", "Path p0 a-b LSeg", "Path p1 a-c CSeg",
          "Setting s0 ap0:a-b ap1:b-a", "Setting s1 ap0:a-c ap1:c-a"}},
        // A crossing's one setting opens both lines; there is no "ap2".
        {"K",
         {"Connector a", "Connector b", "Connector c", "Connector d", "Path p0 a-b LSeg", "Path p1 c-d LSeg",
          "Setting s0 ap0:a-b ap1:b-a ap3:c-d ap4:d-c"}},
        // From a: the straight to b and the slip arc to d; from b: the other
        // slip arc to c (b-a is known); from c: the straight to d.
        {"DKW",
         {"Connector a", "Connector b", "Connector c", "Connector d", "Path p0 a-b LSeg", "Path p1 a-d CSeg",
          "Path p2 b-c CSeg", "Path p3 c-d LSeg", "Setting s0 ap0:a-b ap1:b-a ap2:c-d ap3:d-c",
          "Setting s1 ap0:a-d ap1:d-a ap2:b-c ap3:c-b"}},
        {"Near", {"Connector a", "Connector b", "Path p0 a-b LSeg LSeg", "Setting s0 ap0:a-b ap1:b-a"}},
    };
    for (const TCase& t : cases) {
        // Tags any failure inside the loop with the piece's name.
        SCOPED_TRACE(t.piece);
        const TElement* piece = Convert(t.piece);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(Structure(piece), t.expected);
    }
    // None of these pieces may log a failed check.
    EXPECT_EQ(ConversionLog(), "");
}

// The path copies tracksize from the LSeg (16.5) but adds no bedding, since the segment has none.
TEST_F(RouteDerivation, PathsTakeTrackSizeFromTheirSegments) {
    const TElement* piece = Convert("S");
    TElement* path = nullptr;
    ASSERT_TRUE(piece->FindElement("p0", path));
    EXPECT_EQ(path->GetAttributeValue("tracksize"), "16.5");
    EXPECT_FALSE(path->HasAttribute("bedding"));
}

// The 95-long LSeg ends 5 short of connector b at x = 100, on the same line, so a bridging LSeg is
// appended to the same path.
TEST_F(RouteDerivation, AGapInLineWithAConnectorIsBridged) {
    const TElement* piece = Convert("Gap");
    ASSERT_EQ(Structure(piece),
              (std::vector<std::string>{"Connector a", "Connector b", "Path p0 a-b LSeg LSeg",
                                        "Setting s0 ap0:a-b ap1:b-a"}));
    TElement* path = nullptr;
    ASSERT_TRUE(piece->FindElement("p0", path));
    // The bridge follows the original segment, starting where it stopped (95,0,0) and running the
    // 5 that were missing.
    const TElement* bridge = path->GetSubElement(1);
    EXPECT_EQ(bridge->GetAttributeValue("autofixed"), "true");
    EXPECT_EQ(bridge->GetAttributeValue("pos"), "95,0,0");
    EXPECT_EQ(bridge->GetAttributeValue("len"), "5");
}

// The second LSeg at z = 500 is on no route, so both segments stay loose under the piece and no
// Path or Setting is added.
TEST_F(RouteDerivation, ASegmentOffEveryRouteLeavesThePieceFlat) {
    const TElement* piece = Convert("Stray");
    EXPECT_EQ(Structure(piece), (std::vector<std::string>{"Connector a", "Connector b", "LSeg ", "LSeg "}));
    // Without paths the kind's check fails.
    EXPECT_EQ(ConversionLog(), "Stray inconsistent path data, expected 2 connectors, 1 path\n");
}

// Each failure adds one line naming the piece, in the order of conversion.
TEST_F(RouteDerivation, FailedChecksGoToTheConversionLog) {
    Convert("X");
    Convert("W2");
    const std::string log = ConversionLog();
    EXPECT_EQ(log,
              "X was not processed (special elements must be processed manually)\n"
              "W2 3 or 4 connectors expected\n");
    // The special piece is left unconverted, with no Setting added.
    TElement* special = nullptr;
    ASSERT_TRUE(module->FindElement("X", special));
    for (int i = 0; i < special->GetNofSubElements(); ++i)
        EXPECT_NE(special->GetSubElement(i)->className, "Setting");
}
