#include <cmath>

#include "EditingTestSupport.h"
#include "UFlexTrack.h"
#include "UStandardElements.h"

// Flex pieces made bendable, their ends moved, and the automatic flex.

namespace {

// A bendable straight flex piece of 500 mm, a flex piece of 500 mm that is
// bent as a curve, and a straight of 188 mm to join flex to.
const std::string kFlexModule =
    "<Module name=\"Flex H0\" tracksize=\"16.5\" bedding=\"30\">\r"
    "\t<Rail name=\"F500\" kind=\"flex\" lflex=\"true\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"500,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"500\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"B500\" kind=\"flex\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"500,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"500\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"G1\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

constexpr double kPosTol = 0.01;
constexpr double kMinRad = 360;

bool Near(const TVector3d& a, const TVector3d& b, double tol) {
    return Vec3Dist(a, b) < tol;
}

struct TEnd {
    TVector3d pos;
    TVector3d out;  // pointing out of the segment
};

std::vector<TEnd> SegmentEnds(const TFlexConnection& c) {
    std::vector<TEnd> ends;
    for (const TFlexSegment& s : c.segments) {
        std::unique_ptr<TElement> e = FlexSegmentElement(s);
        TVector3d startPos, startOut, endDir, endPos;
        EXPECT_TRUE(GetSegmentEnds(e.get(), startPos, startOut, endDir, endPos));
        ends.push_back({startPos, startOut});
        ends.push_back({endPos, endDir});
    }
    return ends;
}

// The segments form one tangent-continuous run from a to b: a and b are
// each the end of exactly one segment, leaving it against their direction,
// and every other end meets exactly one other end heading the other way.
void ExpectRunFromTo(const TFlexConnection& c, const TDirectedPoint& a, const TDirectedPoint& b) {
    const std::vector<TEnd> ends = SegmentEnds(c);
    int atA = 0;
    int atB = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const TEnd& e = ends[i];
        if (Near(e.pos, a.pos, kPosTol)) {
            ++atA;
            EXPECT_TRUE(Near(e.out, Vec3Neg(Vec3Normalize(a.dir)), 1e-6)) << "direction at A";
            continue;
        }
        if (Near(e.pos, b.pos, kPosTol)) {
            ++atB;
            EXPECT_TRUE(Near(e.out, Vec3Neg(Vec3Normalize(b.dir)), 1e-6)) << "direction at B";
            continue;
        }
        int partners = 0;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            if (k != i && Near(ends[k].pos, e.pos, kPosTol) && Near(ends[k].out, Vec3Neg(e.out), 1e-6))
                ++partners;
        }
        EXPECT_EQ(partners, 1) << "inner end at " << Vector3dToStr(e.pos);
    }
    EXPECT_EQ(atA, 1);
    EXPECT_EQ(atB, 1);
}

double StraightTotal(const TFlexConnection& c) {
    double sum = 0;
    for (const TFlexSegment& s : c.segments)
        if (!s.isArc)
            sum += s.len;
    return sum;
}

double ArcTotal(const TFlexConnection& c) {
    double sum = 0;
    for (const TFlexSegment& s : c.segments)
        if (s.isArc)
            sum += s.arcDeg;
    return sum;
}

int ArcCount(const TFlexConnection& c) {
    int n = 0;
    for (const TFlexSegment& s : c.segments) n += s.isArc ? 1 : 0;
    return n;
}

struct TPossibleCase {
    const char* name;
    TDirectedPoint a;
    TDirectedPoint b;
    bool twoArcs;
    int arcs;
    double radius;    // tightest arc
    double straight;  // sum of straight lengths
    double turning;   // sum of arc angles in degrees
};

// A starts at the origin heading +x in every case.
const TPossibleCase kPossible[] = {
    // The tangents from A (along +x) and from B (along -z) meet at
    // H = (500, 0, 0), 500 from both: one quarter circle of radius 500.
    {"corner", {{0, 0, 0}, {1, 0, 0}}, {{500, 0, 500}, {0, 0, -1}}, false, 1, 500, 0, 90},
    // H = (800, 0, 0): 800 from A, 500 from B; a straight of 300 on A's side,
    // then the quarter circle of radius 500.
    {"corner with straight", {{0, 0, 0}, {1, 0, 0}}, {{800, 0, 500}, {0, 0, -1}}, false, 1, 500, 300, 90},
    // The mirror image to the other side.
    {"corner to the right", {{0, 0, 0}, {1, 0, 0}}, {{500, 0, -500}, {0, 0, 1}}, false, 1, 500, 0, 90},
    // Parallel tracks 200 apart, B 1000 ahead facing back. |AB| = 1019.804,
    // d = |AB|/4 = 254.951, P1 = (254.951, 0), P2 = (745.049, 200): the middle
    // heading is atan(200 / 490.098) = 22.199 degrees. The first half's
    // tangents meet at P1, d from A, so R = d / tan(11.0997 deg) = 1299.528;
    // M lies |M - P1| = hypot(245.049, 100) = 264.668 from P1, a straight of
    // 9.717 there; the second half is the same turned by 180 degrees.
    {"parallel offset",
     {{0, 0, 0}, {1, 0, 0}},
     {{1000, 0, 200}, {-1, 0, 0}},
     true,
     2,
     1299.528,
     2 * 9.7168,
     2 * 22.1995},
    // A steep S: B at (800, 0, 600) facing back. |AB| = 1000, d = 250,
    // P1 = (250, 0), P2 = (550, 600): heading atan(2) = 63.435 degrees,
    // R = 250 / tan(31.717 deg) = 404.508, straights hypot(150, 300) - 250 =
    // 85.410 in each half.
    {"S-curve",
     {{0, 0, 0}, {1, 0, 0}},
     {{800, 0, 600}, {-1, 0, 0}},
     true,
     2,
     404.508,
     2 * 85.4102,
     2 * 63.4349},
    // A turn by 150 degrees back towards A's side: B at (0, 0, 1000) heading
    // (cos 30, 0, -sin 30) meets A's line after t = 1000 / sin 30 = 2000 at
    // H = (1732.051, 0, 0). tA = 1732.051, tB = 2000: a straight of 267.949
    // from B, then an arc of 150 degrees with R = tA * tan(15 deg) = 464.102.
    {"U-turn",
     {{0, 0, 0}, {1, 0, 0}},
     {{0, 0, 1000}, {0.8660254037844386, 0, -0.5}},
     false,
     1,
     464.102,
     267.949,
     150},
};

struct TImpossibleCase {
    const char* name;
    TDirectedPoint a;
    TDirectedPoint b;
    double minRadius;
    TFlexFailure failure;
};

const TImpossibleCase kImpossible[] = {
    // B behind A, both pointing away from each other.
    {"facing away", {{0, 0, 0}, {1, 0, 0}}, {{-1000, 0, 500}, {-1, 0, 0}}, kMinRad, TFlexFailure::FacingAway},
    // On one line, back to back.
    {"back to back on a line",
     {{0, 0, 0}, {1, 0, 0}},
     {{-500, 0, 0}, {1, 0, 0}},
     kMinRad,
     TFlexFailure::FacingAway},
    // A full turn back by exactly 180 degrees: no arc of one piece reaches
    // it and B lies beside A, not ahead of it.
    {"exact reverse", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1000}, {1, 0, 0}}, kMinRad, TFlexFailure::FacingAway},
    // 50 apart sideways, 10 ahead: every arc is far tighter than 360.
    {"too close", {{0, 0, 0}, {1, 0, 0}}, {{10, 0, 50}, {-1, 0, 0}}, kMinRad, TFlexFailure::RadiusTooSmall},
    // A quarter circle of radius 300 is needed, 360 is the least allowed.
    {"radius below minimum",
     {{0, 0, 0}, {1, 0, 0}},
     {{300, 0, 300}, {0, 0, -1}},
     kMinRad,
     TFlexFailure::RadiusTooSmall},
    {"same point", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, kMinRad, TFlexFailure::Coincide},
};

bool IsJoined(const TElement* piece, const std::string& connector) {
    const std::string to = LinkOf(piece, connector);
    return !to.empty() && to != "<no Con>";
}

// A "G1" whose connector "b" lies at p heading d (its "a" 188 behind).
std::string PieceEndingAt(const std::string& name, const TDirectedPoint& p) {
    const TVector3d d = Vec3Normalize(p.dir);
    const TVector3d start = Vec3Sub(p.pos, Vec3Scale(d, 188));
    return "\t<RefExt name=\"" + name + "\" mod=\"Flex H0\" refname=\"G1\" pos=\"" + Vector3dToStr(start) +
           "\" dir=\"" + Vector3dToStr(d) + "\"/>\r";
}

}  // namespace

// The constructions build their segments through the element factory.
class FlexConstruction : public ::testing::Test {
  protected:
    void SetUp() override { RegisterElementClasses(); }
};

class FlexTrack : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        module = ParseElement(kFlexModule);
        ASSERT_TRUE(module);
    }
    const TElement* Piece(const std::string& name) const {
        TElement* found = nullptr;
        module->FindElement(name, found);
        return found;
    }
    // With the layer table and properties in place, so that undo gives back
    // the very same bytes.
    void AdoptPieces(const std::string& pieces) {
        AdoptText(editor, "<Plan>\r\t<Layers name=\"1000\"/>\r\t<PlanProperties name=\"1001\"/>\r" + pieces +
                              "</Plan>\r");
    }
};

TEST_F(FlexConstruction, PossiblePairsEndOnBothPoints) {
    for (const TPossibleCase& t : kPossible) {
        SCOPED_TRACE(t.name);
        const TFlexConnection c = PlanAutoFlex(t.a, t.b, kMinRad);
        ASSERT_TRUE(c.possible);
        EXPECT_EQ(c.twoArcs, t.twoArcs);
        EXPECT_EQ(ArcCount(c), t.arcs);
        EXPECT_NEAR(c.tightestRadius, t.radius, 0.01);
        EXPECT_NEAR(StraightTotal(c), t.straight, 0.01);
        EXPECT_NEAR(ArcTotal(c), t.turning, 0.01);
        ExpectRunFromTo(c, t.a, t.b);
        EXPECT_TRUE(CanAutoFlex(t.a, t.b, kMinRad));
    }
}

TEST_F(FlexConstruction, ImpossiblePairsSayWhy) {
    for (const TImpossibleCase& t : kImpossible) {
        SCOPED_TRACE(t.name);
        const TFlexConnection c = PlanAutoFlex(t.a, t.b, t.minRadius);
        EXPECT_FALSE(c.possible);
        EXPECT_TRUE(c.segments.empty());
        EXPECT_EQ(c.failure, t.failure);
        EXPECT_FALSE(FlexFailureText(c, t.minRadius).empty());
        EXPECT_FALSE(CanAutoFlex(t.a, t.b, t.minRadius));
    }
}

TEST_F(FlexConstruction, PointsOnOneLineGetOneStraight) {
    // 1 off the line over 1000: the straight keeps A's heading and spans the
    // distance hypot(1000, 1) = 1000.0005.
    const TFlexConnection c =
        ConnectByLineAndArc({{0, 0, 0}, {1, 0, 0}}, {{1000, 0, 1}, {-1, 0, 0}}, kMinRad);
    ASSERT_TRUE(c.possible);
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_FALSE(c.segments[0].isArc);
    EXPECT_NEAR(c.segments[0].len, 1000.0005, 1e-4);
    EXPECT_TRUE(Near(c.segments[0].dir, {1, 0, 0}, 1e-12));
}

TEST_F(FlexConstruction, TooTightForOneArcTriesTwo) {
    // The quarter circle would need R = 500; with 600 allowed at least, only
    // the two-arc run is left. B lies ahead, so it is tried, and its first
    // half meets A's line right at A (H = A): no arc fits there either.
    const TDirectedPoint a{{0, 0, 0}, {1, 0, 0}};
    const TDirectedPoint b{{500, 0, 500}, {0, 0, -1}};
    EXPECT_FALSE(ConnectByLineAndArc(a, b, 600).possible);
    EXPECT_EQ(ConnectByLineAndArc(a, b, 600).failure, TFlexFailure::RadiusTooSmall);
    EXPECT_NEAR(ConnectByLineAndArc(a, b, 600).tightestRadius, 500, 1e-9);
    EXPECT_FALSE(PlanAutoFlex(a, b, 600).possible);
    EXPECT_EQ(PlanAutoFlex(a, b, 600).failure, TFlexFailure::RadiusTooSmall);
}

TEST_F(FlexConstruction, ReferencePointStandingForAConnectorIsReversed) {
    std::unique_ptr<TElement> p(
        CreateElementWith("ReferencePoint", {{"pos", "1,2,3"}, {"dir", "0,0,1"}, {"isconnector", "true"}}));
    const TDirectedPoint d = DirectedPointOfReferencePoint(p.get());
    EXPECT_TRUE(Near(d.pos, {1, 2, 3}, 1e-12));
    EXPECT_TRUE(Near(d.dir, {0, 0, -1}, 1e-12));
    p->SetAttribute("isconnector", "false");
    EXPECT_TRUE(Near(DirectedPointOfReferencePoint(p.get()).dir, {0, 0, 1}, 1e-12));
}

TEST_F(FlexTrack, ConvertingAStraightFlexKeepsItsPlaceAndUndoesInOneStep) {
    AdoptPieces("\t<RefExt name=\"1\" mod=\"Flex H0\" refname=\"F500\" pos=\"100,0,50\" dir=\"0,0,1\"/>\r");
    const std::string before = PlanBytes(editor);
    TFlexTrack flex(editor);
    editor.Select(Child(editor, "1"));
    ASSERT_TRUE(flex.CanConvertToFlex());
    TElement* converted = flex.ConvertToFlex(420);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(editor.base->IndexOf(converted), 2);
    EXPECT_EQ(converted->GetAttributeValue("modified"), "true");
    EXPECT_EQ(converted->GetAttributeValue("minrad"), "420");
    EXPECT_EQ(converted->GetAttributeValue("refname"), "F500");
    const auto* segment = dynamic_cast<const TLSeg*>(FlexSegmentOf(converted));
    ASSERT_NE(segment, nullptr);
    EXPECT_DOUBLE_EQ(segment->len, 500);
    // The connectors lie where the catalogue piece's did: c1 500 along +z.
    std::vector<TPosDir> points = editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(points[0].pos, {100, 0, 50}, 1e-9));
    EXPECT_TRUE(Near(points[0].dir, {0, 0, -1}, 1e-9));
    EXPECT_TRUE(Near(points[1].pos, {100, 0, 550}, 1e-9));
    EXPECT_FALSE(flex.CanConvertToFlex());  // already bendable

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), before);
}

TEST_F(FlexTrack, ConvertingACurvedFlexGivesFiveBezierPoints) {
    AdoptPieces("\t<RefExt name=\"1\" mod=\"Flex H0\" refname=\"B500\"/>\r");
    TFlexTrack flex(editor);
    editor.Select(Child(editor, "1"));
    TElement* converted = flex.ConvertToFlex(kMinRad);
    const auto* bezier = dynamic_cast<const TBezSeg*>(FlexSegmentOf(converted));
    ASSERT_NE(bezier, nullptr);
    const std::vector<TPoint*> points = bezier->ControlPoints();
    ASSERT_EQ(points.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Near(points[i]->p, {125.0 * i, 0, 0}, 1e-9)) << i;
}

// The first curve point (edit point 1; 0 is the turning handle beyond it)
// dropped on a straight's free end: the flex starts on that end and leaves it
// along the straight, its second point where it was relative to the first;
// a middle point or the handle has no such snap. One undo step gives the
// bent piece back.
TEST_F(FlexTrack, BezierPointNextToAnEndSnapsTheEndOntoAConnector) {
    AdoptPieces(
        "\t<RefExt name=\"1\" mod=\"Flex H0\" refname=\"B500\"/>\r"
        "\t<RefExt name=\"2\" mod=\"Flex H0\" refname=\"G1\" pos=\"-300,0,200\" dir=\"1,0,0\"/>\r");
    TFlexTrack flex(editor);
    editor.Select(Child(editor, "1"));
    TElement* converted = flex.ConvertToFlex(kMinRad);
    ASSERT_NE(converted, nullptr);
    const std::string bentBytes = PlanBytes(editor);
    // The straight's end at (-112, 0, 200) points out along +x.
    const TVector3d straightEnd{-112, 0, 200};
    const TVector3d straightOut{1, 0, 0};

    for (int notNextToAnEnd : {0, 2, 3, 4, 6})
        EXPECT_FALSE(flex.SnapBezierFlexToConnector(converted, notNextToAnEnd, straightEnd, straightOut));
    EXPECT_EQ(PlanBytes(editor), bentBytes);

    ASSERT_TRUE(flex.SnapBezierFlexToConnector(converted, 1, straightEnd, straightOut));
    const TElement* snapped = editor.GetSelection().front();
    std::vector<TPosDir> flexEnds;
    for (const TPosDir& p : editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false))
        if (p.element == snapped)
            flexEnds.push_back(p);
    ASSERT_EQ(flexEnds.size(), 2u);
    EXPECT_TRUE(Near(flexEnds[0].pos, straightEnd, 1e-9));
    EXPECT_TRUE(Near(flexEnds[0].dir, {-1, 0, 0}, 1e-9));   // facing the straight
    EXPECT_TRUE(Near(flexEnds[1].pos, {500, 0, 0}, 1e-9));  // the other end stays
    const auto* bezier = dynamic_cast<const TBezSeg*>(FlexSegmentOf(snapped));
    ASSERT_NE(bezier, nullptr);
    EXPECT_TRUE(Near(bezier->ControlPoints()[1]->p, {-112 + 125, 0, 200}, 1e-9));
    EXPECT_TRUE(Near(bezier->ControlPoints()[2]->p, {250, 0, 0}, 1e-9));

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), bentBytes);

    // The last curve point (edit point 5 of 7) onto the straight's other
    // end, which points out along -x: the flex arrives heading +x.
    converted = editor.base->GetSubElement(2);
    ASSERT_TRUE(flex.SnapBezierFlexToConnector(converted, 5, {-300, 0, 200}, {-1, 0, 0}));
    const auto* arriving = dynamic_cast<const TBezSeg*>(FlexSegmentOf(editor.GetSelection().front()));
    ASSERT_NE(arriving, nullptr);
    EXPECT_TRUE(Near(arriving->ControlPoints()[4]->p, {-300, 0, 200}, 1e-9));
    EXPECT_TRUE(Near(arriving->ControlPoints()[3]->p, {-425, 0, 200}, 1e-9));
    EXPECT_TRUE(Near(arriving->ControlPoints()[0]->p, {0, 0, 0}, 1e-9));
}

TEST_F(FlexTrack, OnlyFlexPiecesAreConverted) {
    AdoptPieces(PieceEndingAt("1", {{0, 0, 0}, {1, 0, 0}}));
    TFlexTrack flex(editor);
    editor.Select(Child(editor, "1"));
    EXPECT_FALSE(flex.CanConvertToFlex());
    const std::string before = PlanBytes(editor);
    EXPECT_EQ(flex.ConvertToFlex(kMinRad), nullptr);
    EXPECT_EQ(PlanBytes(editor), before);
    EXPECT_FALSE(editor.CanUndo() && editor.GetLogPosition() > 1);
}

TEST_F(FlexTrack, MovingTheFreeEndTurnsTheStraightAboutItsOtherEnd) {
    AdoptPieces("\t<RefExt name=\"1\" mod=\"Flex H0\" refname=\"F500\" pos=\"100,0,0\"/>\r");
    TFlexTrack flex(editor);
    editor.Select(Child(editor, "1"));
    TElement* converted = flex.ConvertToFlex(kMinRad);
    const std::string converted_bytes = PlanBytes(editor);
    // From (100, 0, 0) to (400, 0, 400): 300 along x and 400 along z, so
    // 500 long heading (0.6, 0, 0.8).
    ASSERT_TRUE(flex.MoveFlexEditPoint(converted, 1, {400, 0, 400}));
    TElement* moved = editor.GetSelection().front();
    const auto* segment = dynamic_cast<const TLSeg*>(FlexSegmentOf(moved));
    ASSERT_NE(segment, nullptr);
    EXPECT_NEAR(segment->len, 500, 1e-9);
    std::vector<TPosDir> points = editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(points[0].pos, {100, 0, 0}, 1e-9));
    EXPECT_TRUE(Near(points[1].pos, {400, 0, 400}, 1e-9));
    EXPECT_TRUE(Near(points[1].dir, {0.6, 0, 0.8}, 1e-9));

    editor.Undo();
    EXPECT_EQ(PlanBytes(editor), converted_bytes);
    EXPECT_FALSE(flex.MoveFlexEditPoint(editor.base->GetSubElement(2), 7, {0, 0, 0}));
}

TEST_F(FlexTrack, AutoFlexJoinsBothPiecesAsOneStep) {
    struct TCase {
        const char* name;
        TDirectedPoint a;
        TDirectedPoint b;
        std::size_t pieces;
    };
    const TCase cases[] = {
        {"corner with straight", {{0, 0, 0}, {1, 0, 0}}, {{800, 0, 500}, {0, 0, -1}}, 2},
        {"S-curve", {{0, 0, 0}, {1, 0, 0}}, {{800, 0, 600}, {-1, 0, 0}}, 4},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        AdoptPieces(PieceEndingAt("1", t.a) + PieceEndingAt("2", t.b));
        const std::string before = PlanBytes(editor);
        TFlexTrack flex(editor);
        const TFlexConnection c = flex.AutoFlex(t.a, t.b, kMinRad, Piece("F500"), "Flex H0");
        ASSERT_TRUE(c.possible);
        ASSERT_EQ(editor.base->GetNofSubElements(), static_cast<int>(4 + t.pieces));
        EXPECT_EQ(editor.distTol, TModelEditor::kDefaultDistTol);
        // Both old pieces are joined at their "b"; every flex end is joined.
        EXPECT_TRUE(IsJoined(Child(editor, "1"), "b"));
        EXPECT_TRUE(IsJoined(Child(editor, "2"), "b"));
        for (int i = 4; i < editor.base->GetNofSubElements(); ++i) {
            const TElement* laid = editor.base->GetSubElement(i);
            EXPECT_EQ(laid->GetAttributeValue("modified"), "true");
            EXPECT_EQ(laid->GetAttributeValue("refname"), "F500");
            EXPECT_TRUE(IsJoined(laid, "c0")) << laid->name;
            EXPECT_TRUE(IsJoined(laid, "c1")) << laid->name;
        }
        editor.Undo();
        EXPECT_EQ(PlanBytes(editor), before);
    }
}

TEST_F(FlexTrack, AutoFlexWithoutAPieceLaysPlainTrackSegments) {
    const TDirectedPoint a{{0, 0, 0}, {1, 0, 0}};
    const TDirectedPoint b{{800, 0, 500}, {0, 0, -1}};
    AdoptPieces(PieceEndingAt("1", a) + PieceEndingAt("2", b));
    TFlexTrack flex(editor);
    ASSERT_TRUE(flex.AutoFlex(a, b, kMinRad, nullptr, "").possible);
    ASSERT_EQ(editor.base->GetNofSubElements(), 6);
    EXPECT_EQ(editor.base->GetSubElement(4)->className, "CSeg");
    EXPECT_EQ(editor.base->GetSubElement(5)->className, "LSeg");
    EXPECT_EQ(editor.base->GetSubElement(5)->GetAttributeValue("track"), "true");
}

TEST_F(FlexTrack, ImpossibleAutoFlexLeavesThePlanAlone) {
    for (const TImpossibleCase& t : kImpossible) {
        SCOPED_TRACE(t.name);
        if (t.failure == TFlexFailure::Coincide)
            continue;  // two pieces cannot end on one point here
        AdoptPieces(PieceEndingAt("1", t.a) + PieceEndingAt("2", t.b));
        const std::string before = PlanBytes(editor);
        const int logPosition = editor.GetLogPosition();
        TFlexTrack flex(editor);
        EXPECT_FALSE(flex.AutoFlex(t.a, t.b, t.minRadius, Piece("F500"), "Flex H0").possible);
        EXPECT_EQ(PlanBytes(editor), before);
        EXPECT_EQ(editor.GetLogPosition(), logPosition);
    }
}
