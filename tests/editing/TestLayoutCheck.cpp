// The layout check on small plans with one fault each: open ends beside each
// other, an end lying on another piece, a curve below the plan's radius, a
// piece steeper than the limit, a catalogue that is not installed; and clean
// plans that must stay clean.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "ULayoutCheck.h"

namespace {

// The straight "G1" of the shared test catalogue and a 30° curve "K300" of
// 300 mm radius.
const std::string kCheckModule =
    "<Module name=\"Test H0\" tracksize=\"16.5\" bedding=\"30\">\r"
    "\t<Rail name=\"G1\" info1=\"188\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"K300\" kind=\"curve\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"150,0,40.1924\" dir=\"0.866025,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<CSeg rad=\"300\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

// Builds one RefExt line for a plan. The extra text is pasted as is after the pos attribute, so it
// must begin with a space, as in " dir=\"1,0.05,0\"". The module name defaults to the catalogue
// that kCheckModule defines.
std::string Piece(const std::string& name, const std::string& piece, const std::string& pos,
                  const std::string& extra = "", const std::string& module = "Test H0") {
    return "\t<RefExt name=\"" + name + "\" mod=\"" + module + "\" refname=\"" + piece + "\" pos=\"" + pos +
           "\"" + extra + "/>\r";
}

std::string Plan(const std::string& pieces) {
    return "<Plan>\r" + pieces + "</Plan>\r";
}

// One expected finding. The other field names the second piece of a pair and stays empty for
// findings about a single piece.
struct TFound {
    TLayoutFindingKind kind;
    std::string element;
    std::string other;
};

// A minRadius of 0 leaves curves unchecked, as the radiusUnchecked case shows. maxGrade is in
// percent: a 5 % climb is reported with a limit of 3 but not with a limit of 6.
struct CheckCase {
    const char* name;
    std::string plan;
    double minRadius;
    double maxGrade;
    std::vector<TFound> expected;
};

class LayoutCheckTest : public EditingTest, public ::testing::WithParamInterface<CheckCase> {
  protected:
    // The base fixture must be set up before kCheckModule is parsed into module, so that the
    // plans' G1 and K300 pieces can be looked up in it. The ASSERT ends the test if parsing fails.
    void SetUp() override {
        EditingTest::SetUp();
        module = ParseElement(kCheckModule);
        ASSERT_TRUE(module);
    }
};

using K = TLayoutFindingKind;

// Worked figures: G1 is 188 mm long. A second piece at x 190 leaves a 2 mm gap, which is reported.
// One at x 220 leaves 32 mm, which counts as a break. One at x 100 lies on the first piece, but
// raised by 80 mm it passes over as a bridge. Each fault between two pieces is expected twice,
// once from each side.
const std::vector<CheckCase> kCases = {
    {"joinedTrackIsClean", TrackPlanText(4), 360, 3, {}},
    {"lonePiecesFarApartAreClean",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "0,0,200") + Piece("3", "K300", "400,0,0")),
     300,
     3,
     {}},
    {"gapOfTwoMillimetres",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "190,0,0")),
     360,
     3,
     {{K::OpenEnds, "1", "2"}, {K::OpenEnds, "2", "1"}}},
    {"gapWiderThanTheCheckIsABreakNotAFault",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "220,0,0")),
     360,
     3,
     {}},
    {"heightStepBetweenEnds",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "188,3,0")),
     360,
     3,
     {{K::OpenEnds, "1", "2"}, {K::OpenEnds, "2", "1"}}},
    {"piecesLaidOverEachOther",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "100,0,0")),
     360,
     3,
     {{K::EndOnPiece, "1", "2"}, {K::EndOnPiece, "2", "1"}}},
    {"bridgeOverTrackIsNoOverlap",
     Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "100,80,0")),
     360,
     3,
     {}},
    {"curveBelowThePlansRadius", Plan(Piece("1", "K300", "0,0,0")), 360, 3, {{K::TightCurve, "1", ""}}},
    {"curveAtThePlansRadius", Plan(Piece("1", "K300", "0,0,0")), 300, 3, {}},
    {"radiusUnchecked", Plan(Piece("1", "K300", "0,0,0")), 0, 3, {}},
    {"fivePercentUphill",
     Plan(Piece("1", "G1", "0,0,0", " dir=\"1,0.05,0\"")),
     360,
     3,
     {{K::SteepGrade, "1", ""}}},
    {"fivePercentWithinAHigherLimit", Plan(Piece("1", "G1", "0,0,0", " dir=\"1,0.05,0\"")), 360, 6, {}},
    {"catalogueNotInstalled",
     Plan(Piece("1", "G1", "0,0,0", "", "Nowhere Track")),
     360,
     3,
     {{K::MissingCatalogue, "1", ""}}},
};

}  // namespace

// The findings are compared in order, so the order CheckLayout reports them in is part of what is
// tested.
TEST_P(LayoutCheckTest, FindsExactlyTheFault) {
    const CheckCase& c = GetParam();
    AdoptText(editor, c.plan);
    TLayoutCheckOptions options;
    options.minRadius = c.minRadius;
    options.maxGrade = c.maxGrade;
    const std::vector<TLayoutFinding> found = CheckLayout(editor, options);
    // Checking the size first keeps the loop below from indexing past the expected list.
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].kind, c.expected[i].kind) << i;
        EXPECT_EQ(found[i].element, c.expected[i].element) << i;
        EXPECT_EQ(found[i].other, c.expected[i].other) << i;
        EXPECT_FALSE(LayoutFindingText(found[i]).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, LayoutCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

class LayoutCheckValues : public LayoutCheckTest {};

// With default options, each of the five pieces yields one finding, in plan order. Piece 2 starts
// at x 190.5 and piece 1 ends at x 188, which gives the 2.5 mm gap between b and a. found[1] is
// the same gap seen from piece 2 and is not checked here. The direction 1,0.05,0 gives the 5 %
// grade in found[3].
TEST_F(LayoutCheckValues, FindingsCarryTheMeasureAndSayItInAWord) {
    AdoptText(editor, Plan(Piece("1", "G1", "0,0,0") + Piece("2", "G1", "190.5,0,0") +
                           Piece("3", "K300", "0,0,500") + Piece("4", "G1", "0,0,-500", " dir=\"1,0.05,0\"") +
                           Piece("5", "G1", "500,0,500", "", "Nowhere Track")));
    const std::vector<TLayoutFinding> found = CheckLayout(editor, TLayoutCheckOptions{});
    ASSERT_EQ(found.size(), 5u);
    EXPECT_NEAR(found[0].value, 2.5, 1e-6);
    EXPECT_EQ(found[0].connector, "b");
    EXPECT_EQ(found[0].otherConnector, "a");
    EXPECT_NEAR(found[0].pos.x, 188, 1e-6);
    EXPECT_EQ(LayoutFindingText(found[0]), "Gleis 1 (b): offenes Ende 2.5 mm neben Gleis 2 (a)");
    EXPECT_EQ(LayoutFindingText(found[2]), "Gleis 3: Radius 300 mm unter dem kleinsten Radius des Plans");
    EXPECT_NEAR(found[3].value, 5.0, 1e-6);
    EXPECT_EQ(LayoutFindingText(found[3]), "Gleis 4: Steigung 5 % über der Grenze");
    EXPECT_EQ(found[4].module, "Nowhere Track");
    EXPECT_EQ(LayoutFindingText(found[4]), "Gleis 5: Gleissystem nicht installiert: Nowhere Track");
}

// The minflexrad attribute under PlanProperties/EditorDeltas sets the plan's radius, here 420. A
// plan without it falls back to the value passed in, here 360.
TEST_F(LayoutCheckValues, PlansOwnRadiusComesFromItsFlexSetting) {
    AdoptText(editor,
              "<Plan>\r\t<PlanProperties name=\"1001\">\r\t\t<EditorDeltas name=\"ed\" "
              "minflexrad=\"420\"/>\r\t</PlanProperties>\r</Plan>\r");
    EXPECT_DOUBLE_EQ(PlanMinimumRadius(editor, 360), 420);
    AdoptText(editor, TrackPlanText(1));
    EXPECT_DOUBLE_EQ(PlanMinimumRadius(editor, 360), 360);
}
