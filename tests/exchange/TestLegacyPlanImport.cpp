/*
 * Checks the importer for three generations of legacy plan files by building byte images with
 * TLegacyFileWriter, importing them into a fresh "Plan" element and comparing the elements and
 * attributes produced. The fixture registers the element classes, answers catalogue lookups for
 * piece "G231" of module "Piko A" only, and collects warnings, so any other piece name takes the
 * not-found path. Generation 3 images are built from typed records, generations 2 and 1 from flat
 * field sequences. A parameterised suite feeds empty, cut and absurd images and checks the return
 * code, the log, and that no non-finite or extreme number reaches the serialized plan.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

#include "ImportTestSupport.h"
#include "LegacyFileWriter.h"
#include "LogCapture.h"
#include "UElements.h"
#include "UQTP123PlanImporter.h"
#include "URegisterElements.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A catalogue piece with two connectors, as the module library serves it.
std::unique_ptr<TElement> TestPiece() {
    // The import gives each reference a "Con" child per connector name: c0 sits at the origin
    // facing -x and c1 at 231 facing +x, and a record's link list fills their "to" attributes in
    // this order.
    std::unique_ptr<TElement> piece(CreateElementWith("Rail", {{"name", "G231"}}));
    piece->AddSubElement(
        CreateElementWith("Connector", {{"name", "c0"}, {"pos", "0,0,0"}, {"dir", "-1,0,0"}}));
    piece->AddSubElement(
        CreateElementWith("Connector", {{"name", "c1"}, {"pos", "231,0,0"}, {"dir", "1,0,0"}}));
    return piece;
}

// Field order of one generation 3 reference record: layer and cl, position x, y and height, three
// angles with the middle one written as 0, colour, the value 3, the text point, module and piece
// names in fixed fields of 26 and 21 bytes, id, k, the link list, the flex flag with its point
// list, then S0 and S1. The id becomes the name of the "RefExt" element.
TLegacyFileWriter Reference3(double x, double y, double h, double A0, double A2, const std::string& piece,
                             std::int32_t id, std::int32_t k, const std::vector<std::int32_t>& links,
                             bool flex, const std::vector<std::pair<double, double>>& points, double S0,
                             double S1) {
    TLegacyFileWriter p;
    // A layer of 2 reaches the plan as "layer" 2; a cl of 0 leaves no "cl" attribute, while the
    // polygon's cl of 3 does.
    p.Int32(2).Int32(0);  // layer, cl
    p.Double(x).Double(y).Double(h).Double(A0).Double(0).Double(A2);
    // Colours come back with their bytes reversed: 0x0000FF here is expected as "FF0000", and the
    // mast's 0x010203 as "030201".
    p.Int32(0x0000FF).Int32(3).Point(110, 60);
    p.CString("Piko A", 26).CString(piece, 21).Int32(id).Int32(k);
    p.Int32(static_cast<std::int32_t>(links.size()));
    for (std::int32_t link : links) p.Int32(link);
    p.Byte(flex ? 1 : 0).Int32(static_cast<std::int32_t>(points.size()));
    for (const auto& [px, py] : points) p.Point(px, py);
    p.Double(S0).Double(S1);
    return p;
}

// A text record: two zero ints, the counted text and font name, the size, the position, then an
// int and a byte. A size of -12 is expected back as "12", and Point(5, 6) as pos {5, 0, -6}.
TLegacyFileWriter Text3(const std::string& text, std::int32_t size) {
    TLegacyFileWriter p;
    p.Int32(0).Int32(0).Counted(text).Counted("Arial").Int32(size).Point(5, 6).Int32(0).Byte(0);
    return p;
}

// A generation 3 plan holding every record kind, an unknown kind and a layer table.
std::string Generation3Plan() {
    TLegacyFileWriter f;
    // Magic in a 10-byte field, then author and remark in fields of 33 and 258 bytes.
    f.CString("QTP3.0PLN", 10).CString("Anna", 33).CString("Keller", 258);
    // Count of the top-level records that follow: reference, polygon, text, unknown, group, mast
    // and three more references.
    f.Int32(9);
    f.Record(1, Reference3(100, 50, 10, 0, kPi / 2, "G231", 7, 0, {8, -1}, false, {}, 0, 0));
    TLegacyFileWriter polygon;
    // Layer, cl 3 and a point count of 3, then three points of x, y and height each.
    polygon.Int32(0).Int32(3).Int32(3);
    polygon.Double(0).Double(0).Double(0).Double(10).Double(0).Double(5).Double(10).Double(20).Double(5);
    // Flag bytes and the two colours: 0x00FF00 is expected as line colour "00FF00" and 0xFF0000 as
    // fill colour "0000FF"; the test expects closed, filled and bezier set and no "meter"
    // attribute.
    polygon.Byte(1).Byte(1).Int32(0x00FF00).Int32(0xFF0000).Byte(0).Byte(1);
    f.Record(2, polygon);
    // As the third record of the list this text is named "t2".
    f.Record(3, Text3("Bahnhof", -12));
    TLegacyFileWriter unknown;
    unknown.Int32(42);
    // Kind 9 matches no record type; it causes no warning (the only one expected is for X99) and
    // its index 3 yields no element.
    f.Record(9, unknown);
    TLegacyFileWriter group;
    // A group record holds its own count and nested records; numbering restarts inside, so this
    // text becomes "t0" of "g4".
    group.Int32(1).Record(3, Text3("Innen", 8));
    f.Record(4, group);
    TLegacyFileWriter mast;
    // Layer 1, a zero int, position (1, 2, 3) and three angles whose last, pi, gives dir {-1, 0,
    // 0}; then colour, height 80, boom 40.5, socket width 6 and the "double" flag.
    mast.Int32(1).Int32(0).Double(1).Double(2).Double(3).Double(0).Double(0).Double(kPi);
    mast.Int32(0x010203).Double(80).Double(40.5).Double(6).Byte(1);
    f.Record(5, mast);
    // Flex reference 9: height 5, three points from (0, 0) over (50, 10) to (100, 0) and S0 = pi;
    // it is expected to carry a private "flex" rail.
    f.Record(1, Reference3(0, 0, 5, 0, 0, "G231", 9, 0, {}, true, {{0, 0}, {50, 10}, {100, 0}}, kPi, 0));
    // Piece X99 is unknown to findPiece, so this reference produces the single warning and keeps
    // its stored placement without colour.
    f.Record(1, Reference3(0, 0, 0, 0, 0, "X99", 10, 0, {}, false, {}, 0, 0));
    // A0 = 0.1 with k = 1 is the slope case: the up vector's y component is expected to be
    // cos(0.1).
    f.Record(1, Reference3(0, 0, 0, 0.1, 0, "G231", 11, 1, {}, false, {}, 0, 0));
    TLegacyFileWriter options;
    // Options block: a few settings, then a layer count of 2 and two "number:alias" entries;
    // "3:Gleise" becomes layer "3", while "x:Wald", whose prefix is no number, becomes layer "-1".
    options.Int32(1).Byte(1).Double(10).Double(360).Int32(0).Int32(2).Counted("3:Gleise").Counted("x:Wald");
    options.Zeros(40);  // the options after the layer table are not read
    // The block is preceded by its byte size, which includes the 40 padding bytes, and a zero int.
    f.Int32(static_cast<std::int32_t>(options.bytes.size())).Int32(0).Text(options.bytes);
    return f.bytes;
}

class LegacyPlanImport : public ::testing::Test {
  protected:
    // Registers the classes before the first CreateElement call. The lookup returns a pointer
    // owned by the fixture's piece, so it stays valid for the whole import; a null result is what
    // sends a reference down the not-found path.
    void SetUp() override {
        RegisterElementClasses();
        piece = TestPiece();
        importer.findPiece = [this](const std::string& moduleName, const std::string& name) -> TElement* {
            return moduleName == "Piko A" && name == "G231" ? piece.get() : nullptr;
        };
        importer.warn = [this](const std::string& text) { warnings.push_back(text); };
        plan.reset(CreateElement("Plan"));
    }

    // Returns the importer's code: 0 when a generation was read, 1 when the import failed, as the
    // tests below expect.
    int Import(const std::string& bytes) { return importer.ImportBytes(bytes, "test.lxp", plan.get()); }

    std::unique_ptr<TElement> piece;
    std::unique_ptr<TElement> plan;
    TQTP123PlanImporter importer;
    std::vector<std::string> warnings;
};

TEST_F(LegacyPlanImport, Generation3EveryRecordKind) {
    ASSERT_EQ(Import(Generation3Plan()), 0);
    EXPECT_EQ(importer.generation, 3);
    EXPECT_EQ(plan->GetAttributeValue("author"), "Anna");
    EXPECT_EQ(plan->GetAttributeValue("remark"), "Keller");

    // A placed piece without slope keeps its stored position.
    const TElement* ref = SubOf(plan.get(), "RefExt", "7");
    ASSERT_NE(ref, nullptr);
    // Axes are swapped: x 100 stays, height 10 becomes y, plan y 50 becomes z = -50. textpos is
    // the text point relative to that: (110 - 100, 0 - 10, -(60 - 50)) = {10, -10, -10}.
    ExpectVector(ref, "pos", {100, 10, -50});
    ExpectVector(ref, "textpos", {10, -10, -10});
    ExpectVector(ref, "up", {0, 1, 0});
    EXPECT_EQ(ref->GetAttributeValue("rns"), "2");
    EXPECT_EQ(ref->GetAttributeValue("mod"), "Piko A");
    EXPECT_EQ(ref->GetAttributeValue("refname"), "G231");
    EXPECT_EQ(ref->GetAttributeValue("color"), "FF0000");
    EXPECT_EQ(ref->GetAttributeValue("layer"), "2");
    EXPECT_FALSE(ref->HasAttribute("cl"));
    ASSERT_NE(SubOf(ref, "Con", "c0"), nullptr);
    // Link 8 is stored on c0; the -1 in the link list leaves c1 without "to".
    EXPECT_EQ(SubOf(ref, "Con", "c0")->GetAttributeValue("to"), "8");
    ASSERT_NE(SubOf(ref, "Con", "c1"), nullptr);
    EXPECT_FALSE(SubOf(ref, "Con", "c1")->HasAttribute("to"));

    // Record names count every record of their list, skipped ones too.
    const TElement* polygon = SubOf(plan.get(), "Polygon", "P1");
    ASSERT_NE(polygon, nullptr);
    const std::vector<TElement*> points = SubsOf(polygon, "Point");
    ASSERT_EQ(points.size(), 3u);
    ExpectVector(points[2], "pos", {10, 5, -20});
    EXPECT_EQ(polygon->GetAttributeValue("closed"), "true");
    EXPECT_EQ(polygon->GetAttributeValue("filled"), "true");
    EXPECT_EQ(polygon->GetAttributeValue("bezier"), "true");
    EXPECT_FALSE(polygon->HasAttribute("meter"));
    EXPECT_EQ(polygon->GetAttributeValue("color"), "00FF00");
    EXPECT_EQ(polygon->GetAttributeValue("fillcolor"), "0000FF");
    EXPECT_EQ(polygon->GetAttributeValue("cl"), "3");

    const TElement* text = SubOf(plan.get(), "Text", "t2");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetAttributeValue("text"), "Bahnhof");
    EXPECT_EQ(text->GetAttributeValue("fontName"), "Arial");
    EXPECT_EQ(text->GetAttributeValue("size"), "12");
    ExpectVector(text, "pos", {5, 0, -6});
    EXPECT_FALSE(text->HasAttribute("color"));
    // Index 3 was the unknown record, so no element carries that number.
    EXPECT_EQ(SubOf(plan.get(), "Text", "t3"), nullptr);

    const TElement* group = SubOf(plan.get(), "Group", "g4");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(SubOf(group, "Text", "t0"), nullptr);
    EXPECT_EQ(SubOf(group, "Text", "t0")->GetAttributeValue("text"), "Innen");

    const TElement* mast = SubOf(plan.get(), "Pole", "p5");
    ASSERT_NE(mast, nullptr);
    // Position (1, 2, 3) maps to {1, 3, -2} by the same axis swap as the references.
    ExpectVector(mast, "pos", {1, 3, -2});
    ExpectVector(mast, "dir", {-1, 0, 0});
    EXPECT_EQ(mast->GetAttributeValue("height"), "80");
    EXPECT_EQ(mast->GetAttributeValue("boom"), "40.5");
    EXPECT_EQ(mast->GetAttributeValue("socketwidth"), "6");
    EXPECT_EQ(mast->GetAttributeValue("double"), "true");
    EXPECT_EQ(mast->GetAttributeValue("color"), "030201");
    EXPECT_EQ(mast->GetAttributeValue("layer"), "1");

    // Flex: the piece carries its own rail, seen from the end it was laid by.
    const TElement* flex = SubOf(plan.get(), "RefExt", "9");
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->GetAttributeValue("modified"), "true");
    ExpectVector(flex, "pos", {0, 5, 0});
    const TElement* rail = SubOf(flex, "Rail", "flex");
    ASSERT_NE(rail, nullptr);
    ExpectVector(SubOf(rail, "Connector", "c0"), "pos", {0, 0, 0});
    const TVector3d end = StrToVector3d(SubOf(rail, "Connector", "c1")->GetAttributeValue("pos"));
    // The last flex point (100, 0) lies 100 from the first, so c1 ends at distance 100 whatever
    // the orientation.
    EXPECT_NEAR(Vec3Length(end), 100, 1e-9);
    const TElement* path = SubOf(rail, "Path", "p0");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetAttributeValue("a"), "c0");
    EXPECT_EQ(path->GetAttributeValue("b"), "c1");
    ASSERT_EQ(SubsOf(path, "BezSeg").size(), 1u);
    const std::vector<TElement*> controls = SubsOf(SubsOf(path, "BezSeg")[0], "P");
    ASSERT_EQ(controls.size(), 3u);
    for (const TElement* p : controls) {
        // The control points are flat; the piece's height of 5 lives only in its pos.
        EXPECT_EQ(StrToVector3d(p->GetAttributeValue("pos")).y, 0.0);
    }

    // A piece no catalogue holds keeps its stored placement, no colour, and is named once.
    const TElement* missing = SubOf(plan.get(), "RefExt", "10");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->HasAttribute("color"));
    ExpectVector(missing, "dir", {-1, 0, 0});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Element X99 not found in import");
    // All four references name "Piko A", yet the module list holds it once.
    EXPECT_EQ(importer.moduleList, std::vector<std::string>{"Piko A"});

    // A slope tilts the piece: its up leans by the slope angle.
    const TElement* tilted = SubOf(plan.get(), "RefExt", "11");
    ASSERT_NE(tilted, nullptr);
    EXPECT_NEAR(StrToVector3d(tilted->GetAttributeValue("up")).y, std::cos(0.1), 1e-9);

    TElement* layers = nullptr;
    // The layer table from the options block becomes a "Layers" element with one "Layer" per
    // entry, in file order.
    ASSERT_TRUE(plan->FindByClass("Layers", layers));
    const std::vector<TElement*> layerList = SubsOf(layers, "Layer");
    ASSERT_EQ(layerList.size(), 2u);
    EXPECT_EQ(layerList[0]->name, "3");
    EXPECT_EQ(layerList[0]->GetAttributeValue("alias"), "Gleise");
    EXPECT_EQ(layerList[1]->name, "-1");
    EXPECT_EQ(layerList[1]->GetAttributeValue("alias"), "Wald");
}

// Magic in a fixed 301-byte field; callers append the reference count and the records.
std::string Generation2Header() {
    TLegacyFileWriter f;
    f.CString("QTP2.0PLN", 301);
    return f.bytes;
}

// Field order of a generation 2 reference: position point, heading, id, colour, the value 1 (read
// back as "rns"), module and piece names in 26 and 21 bytes, the text point, a zero int, the link
// list with 8 zero bytes after each link, and the flex flag; only a flex reference carries its
// point list and two angles.
void Reference2(TLegacyFileWriter& f, double x, double y, double heading, std::int32_t id,
                std::int32_t colour, const std::vector<std::int32_t>& links,
                const std::vector<std::pair<double, double>>* flex) {
    f.Point(x, y).Double(heading).Int32(id).Int32(colour).Int32(1);
    f.CString("Piko A", 26).CString("G231", 21).Point(110, 55).Int32(0);
    f.Int32(static_cast<std::int32_t>(links.size()));
    for (std::int32_t link : links) f.Int32(link).Zeros(8);
    f.Byte(flex ? 1 : 0);
    if (flex) {
        f.Int32(static_cast<std::int32_t>(flex->size()));
        for (const auto& [px, py] : *flex) f.Point(px, py);
        f.Double(kPi).Double(kPi);
    }
}

TEST_F(LegacyPlanImport, Generation2ReferencesFlexOutlineAndTexts) {
    TLegacyFileWriter f;
    // Three references follow the header.
    f.Text(Generation2Header()).Int32(3);
    Reference2(f, 100, 50, kPi / 2, 1, 0, {2, -1}, nullptr);
    const std::vector<std::pair<double, double>> straight = {{0, 0}, {100, 0}};
    // NaN and 1e300 coordinates are expected to end as pos {0, 0, 0}; colour 0x0000FF comes back
    // as "FF0000".
    Reference2(f, std::nan(""), 1e300, 0, 2, 0x0000FF, {}, &straight);
    const std::vector<std::pair<double, double>> curved = {{0, 0}, {50, 10}, {100, 0}};
    Reference2(f, 0, 0, 0, 3, 0, {}, &curved);
    // After the references: an outline of four points, then two texts, each a point and a counted
    // string; the second text sits at 1e300 and is expected at the origin.
    f.Int32(4).Point(0, 0).Point(1000, 0).Point(1000, 500).Point(0, 500);
    f.Int32(2).Point(1, 2).Counted("Nord").Point(1e300, 0).Counted("Fern");
    ASSERT_EQ(Import(f.bytes), 0);
    EXPECT_EQ(importer.generation, 2);

    const TElement* ref = SubOf(plan.get(), "RefExt", "1");
    ASSERT_NE(ref, nullptr);
    // Generation 2 stores no height, so y is 0; heading pi/2 gives dir {cos h, 0, -sin h} = {0, 0,
    // -1}, and the text point (110, 55) lies {10, 0, -5} from (100, 50).
    ExpectVector(ref, "pos", {100, 0, -50});
    ExpectVector(ref, "dir", {std::cos(kPi / 2), 0, -1});
    ExpectVector(ref, "up", {0, 1, 0});
    ExpectVector(ref, "textpos", {10, 0, -5});
    EXPECT_EQ(ref->GetAttributeValue("rns"), "1");
    // A colour of 0 leaves no "color" attribute.
    EXPECT_FALSE(ref->HasAttribute("color"));
    EXPECT_EQ(SubOf(ref, "Con", "c0")->GetAttributeValue("to"), "2");
    EXPECT_FALSE(SubOf(ref, "Con", "c1")->HasAttribute("to"));

    const TElement* lost = SubOf(plan.get(), "RefExt", "2");
    ASSERT_NE(lost, nullptr);
    ExpectVector(lost, "pos", {0, 0, 0});
    EXPECT_EQ(lost->GetAttributeValue("color"), "FF0000");
    const TElement* lpath = SubOf(SubOf(lost, "Rail", "flex"), "Path", "p0");
    ASSERT_NE(lpath, nullptr);
    // Two flex points give a straight flex rail: one line segment of length 100.
    ASSERT_EQ(SubsOf(lpath, "LSeg").size(), 1u);
    ExpectNumber(SubsOf(lpath, "LSeg")[0], "len", 100);

    const TElement* bent = SubOf(plan.get(), "RefExt", "3");
    ASSERT_NE(bent, nullptr);
    const TElement* rail = SubOf(bent, "Rail", "flex");
    ASSERT_NE(rail, nullptr);
    ExpectVector(SubOf(rail, "Connector", "c0"), "pos", {0, 0, 0});
    ExpectVector(SubOf(rail, "Connector", "c1"), "pos", {100, 0, 0});
    // With three points the end direction points back toward the middle one: (50 - 100, 0, -(10 -
    // 0)), normalized.
    ExpectVector(SubOf(rail, "Connector", "c1"), "dir", Vec3Normalize({-50, 0, -10}));
    ASSERT_EQ(SubsOf(SubOf(rail, "Path", "p0"), "BezSeg").size(), 1u);

    const TElement* outline = SubOf(plan.get(), "Polygon", "p0");
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetAttributeValue("closed"), "true");
    ASSERT_EQ(SubsOf(outline, "Point").size(), 4u);
    ExpectVector(SubsOf(outline, "Point")[2], "pos", {1000, 0, -500});
    ExpectVector(SubOf(plan.get(), "Text", "t0"), "pos", {1, 0, -2});
    EXPECT_EQ(SubOf(plan.get(), "Text", "t0")->GetAttributeValue("text"), "Nord");
    ExpectVector(SubOf(plan.get(), "Text", "t1"), "pos", {0, 0, 0});
}

// Generation 1 image: the banner in a 131-byte field, 28 zero bytes, a reference count of 2 and 4
// more zero bytes, then the references. cutInSecondReference drops the last 30 bytes, which lie
// inside the second reference's 26 + 21 bytes of names, and leaves out the text section.
std::string Generation1Plan(bool cutInSecondReference) {
    TLegacyFileWriter f;
    std::string banner = std::string(kQTP1Banner) + "\r\n(c) Hersteller\r\n";
    f.CString(banner, 131).Zeros(28).Int16(2).Zeros(4);
    // Each reference: a zero word, the id, a zero byte, x, y and heading as Real6, a colour byte,
    // the text point (x + 10, y), padding, the link count, each link as a zero word plus an Int16,
    // then module and piece names.
    const auto reference = [&f](std::uint16_t id, double x, double y, double heading, std::uint8_t colour,
                                const std::vector<std::int16_t>& links) {
        f.Word(0).Word(id).Byte(0).Real6(x).Real6(y).Real6(heading).Byte(colour).Real6(x + 10).Real6(y);
        f.Zeros(2).Word(0).Word(static_cast<std::uint16_t>(links.size())).Word(0).Word(0);
        for (std::int16_t link : links) f.Word(0).Int16(link);
        f.CString("Maerklin M", 26).CString("5106", 21);
    };
    // 0xFFFF read as Int16 is -1, the unconnected marker, so c1 of reference 5 gets no "to".
    reference(5, 12.5, -3.25, 0, 3, {6, static_cast<std::int16_t>(0xFFFF)});
    reference(6, 1000, 750.75, kPi, 9, {5});
    if (cutInSecondReference) {
        f.bytes.resize(f.bytes.size() - 30);
        return f.bytes;
    }
    // Text section: padding, a text count of 1, padding, a zero word, the point (-20, 40) and a
    // zero-terminated text.
    f.Zeros(2).Int16(1).Zeros(4).Word(0).Real6(-20).Real6(40).Text(std::string("Tunnel") + '\0');
    return f.bytes;
}

TEST_F(LegacyPlanImport, Generation1ReferencesAndTexts) {
    ASSERT_EQ(Import(Generation1Plan(false)), 0);
    EXPECT_EQ(importer.generation, 1);
    const TElement* first = SubOf(plan.get(), "RefExt", "5");
    ASSERT_NE(first, nullptr);
    // y -3.25 becomes z 3.25; the text point at x + 10 lies {10, 0, 0} from the piece.
    ExpectVector(first, "pos", {12.5, 0, 3.25});
    ExpectVector(first, "dir", {1, 0, 0});
    ExpectVector(first, "textpos", {10, 0, 0});
    EXPECT_EQ(first->GetAttributeValue("color"), "00FF00");
    EXPECT_EQ(first->GetAttributeValue("mod"), "Maerklin M");
    EXPECT_EQ(first->GetAttributeValue("refname"), "5106");
    EXPECT_EQ(SubOf(first, "Con", "c0")->GetAttributeValue("to"), "6");
    ASSERT_NE(SubOf(first, "Con", "c1"), nullptr);
    EXPECT_FALSE(SubOf(first, "Con", "c1")->HasAttribute("to"));
    const TElement* second = SubOf(plan.get(), "RefExt", "6");
    ASSERT_NE(second, nullptr);
    ExpectVector(second, "pos", {1000, 0, -750.75});
    EXPECT_EQ(second->GetAttributeValue("color"), "000000");
    const TElement* text = SubOf(plan.get(), "Text", "t0");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetAttributeValue("text"), "Tunnel");
    ExpectVector(text, "pos", {-20, 0, -40});
}

TEST_F(LegacyPlanImport, Generation1CutOffKeepsWhatWasRead) {
    TLogCapture log;
    // A cut file returns 1 and logs every generation tried, yet both references read before the
    // cut stay in the plan.
    EXPECT_EQ(Import(Generation1Plan(true)), 1);
    EXPECT_NE(SubOf(plan.get(), "RefExt", "5"), nullptr);
    EXPECT_NE(SubOf(plan.get(), "RefExt", "6"), nullptr);
    EXPECT_TRUE(log.Contains("Import failes (tried QTP3.x, QTP2.x and QTP1.x : test.lxp"));
}

struct TDamagedCase {
    const char* name;
    std::string bytes;
    int result;
};

// Each case pairs a byte image with the expected result: generation 3 images damaged after a whole
// header are expected to return 0, while missing or cut headers and the generation 2 file without
// records return 1.
std::vector<TDamagedCase> DamagedPlans() {
    TLegacyFileWriter header3;
    // 291 zero bytes fill the author and remark fields (33 + 258).
    header3.CString("QTP3.0PLN", 10).Zeros(291);
    TLegacyFileWriter hugeCount = header3;
    // A record count of INT_MAX with no records behind it.
    hugeCount.Int32(INT_MAX);
    TLegacyFileWriter negativeSize = header3;
    negativeSize.Int32(2).Int32(-5).Int32(1).Zeros(20);
    TLegacyFileWriter hugeLinks = header3;
    TLegacyFileWriter payload;
    payload.Int32(0).Int32(0).Zeros(8 * 8 + 8 + 16 + 47 + 8).Int32(INT_MAX);
    // One reference record whose payload ends in a link count of INT_MAX.
    hugeLinks.Int32(1).Int32(INT_MAX).Int32(1).Text(payload.bytes);
    TLegacyFileWriter deepGroups = header3;
    // Two hundred group records (kind 4) nested one inside the other, with nothing after the
    // deepest.
    for (int i = 0; i < 200; ++i) deepGroups.Int32(1).Int32(1000).Int32(4);
    TLegacyFileWriter absurd = header3;
    // Out-of-range and NaN values in position, angles, flex points and S0; the import is expected
    // to succeed without them reaching the plan.
    absurd.Int32(1).Record(1, Reference3(1e308, std::nan(""), -1e308, 1e308, std::nan(""), "G231", 1, 0, {},
                                         true, {{1e308, 1e308}, {std::nan(""), 0}}, 1e308, 0));
    TLegacyFileWriter hugeRefs2;
    // Generation 2 header with a reference count of INT_MAX and no records.
    hugeRefs2.Text(Generation2Header()).Int32(INT_MAX);
    return {
        {"Empty", "", 1},
        {"WrongMagic", std::string(400, 'x'), 1},
        {"Generation3HeaderCut", "QTP3.0PLN" + std::string(20, '\0'), 1},
        {"Generation3HugeCount", hugeCount.bytes, 0},
        {"Generation3NegativeSize", negativeSize.bytes, 0},
        {"Generation3HugeLinkCount", hugeLinks.bytes, 0},
        {"Generation3DeepGroups", deepGroups.bytes, 0},
        {"Generation3AbsurdNumbers", absurd.bytes, 0},
        {"Generation2HeaderOnly", Generation2Header(), 1},
        {"Generation2HugeReferenceCount", hugeRefs2.bytes, 1},
    };
}

// Combines the fixture with a parameter, so SetUp builds a fresh plan and lookup for each case.
class DamagedLegacyPlan : public LegacyPlanImport, public ::testing::WithParamInterface<TDamagedCase> {};

TEST_P(DamagedLegacyPlan, GivesAClearResultAndKeepsNumbersSane) {
    TLogCapture log;
    EXPECT_EQ(Import(GetParam().bytes), GetParam().result);
    if (GetParam().result != 0) {
        EXPECT_TRUE(log.Contains("Import failes"));
    }
    // Nothing that is not a number reaches the plan.
    const std::string text = ElementFileBytes(plan.get(), false);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("e+308"), std::string::npos);
}

// Names each instance after its case, so a failure shows which image broke.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedLegacyPlan, ::testing::ValuesIn(DamagedPlans()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
