/*
 * Tests for the building maker, the building library and the tree maker. Parameterised building
 * cases check that a made building holds one CreatorInfo followed by its Tri elements, and that
 * the mesh drawn from it has the expected triangle count, vertex count and bounding box. Direct
 * tests check corner strings, colours, wall picture UVs, the overhang arithmetic and parameter
 * clamping. Library tests store, replace, remove, save and reload entries, and check what survives
 * damaged or foreign files. Tree cases clamp their parameters first, then check the attribute
 * strings and the triangle count of the fir drawn without a picture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EditingTestSupport.h"
#include "UBuildingLibrary.h"
#include "UBuildingMaker.h"
#include "UDefaultI3d.h"
#include "UTreeMaker.h"

namespace {

// One building case; its name also becomes the test name once spaces are turned into underscores.
struct TBuildingCase {
    const char* name;
    TBuildingParameters p;
    int triangles;        // "Tri" elements, each drawn as three vertices
    TVector3d low, high;  // box of every corner
};

// Sets only the four roof fields; every other field keeps its default, and the expected boxes
// assume that: 200 by 80 with walls 100 high.
TBuildingParameters With(double rh, double rl, double hh, double vdl) {
    TBuildingParameters p;
    p.rh = rh;
    p.rl = rl;
    p.hh = hh;
    p.vdl = vdl;
    return p;
}

// The overhang of 10 leaves the wall top along the roof's corner edge: from
// P3 (0,100,0) towards R0 (50,130,40) backwards.
TVector3d OverhangCorner(double vdl) {
    // P3 minus R0 is (-50,-30,-40), of length sqrt(5000), about 70.71. With vdl 10 the corner
    // moves by about (-7.07,-4.24,-5.66).
    const TVector3d away = Vec3Normalize(Vec3Sub({0, 100, 0}, {50, 130, 40}));
    return Vec3Add({0, 100, 0}, Vec3Scale(away, vdl));
}

class BuildingMesh : public ::testing::TestWithParam<TBuildingCase> {};

TEST_P(BuildingMesh, CountsAndBox) {
    RegisterElementClasses();
    const TBuildingCase& c = GetParam();
    std::unique_ptr<TElement> building = MakeBuilding(c.p);
    ASSERT_EQ(building->className, "Building");
    // Guards the GetSubElement(0) call below against an element without children.
    ASSERT_GE(building->GetNofSubElements(), 1);
    EXPECT_EQ(building->GetSubElement(0)->className, "CreatorInfo");
    // One CreatorInfo plus one Tri per triangle, with nothing else among the children.
    EXPECT_EQ(building->GetNofSubElements(), 1 + c.triangles);
    T3dObj obj;
    // The identity matrix leaves the corners where the maker put them, so the box compares
    // directly with the case's numbers.
    building->ToIntermediate(IdentityMatrix, &obj);
    EXPECT_EQ(obj.GetNofTriangles(), c.triangles);
    // Vertices are not shared between triangles, so there are three per triangle.
    EXPECT_EQ(obj.GetNofVertices(), 3 * c.triangles);
    EXPECT_NEAR(obj.bb.a.x, c.low.x, 1e-6);
    EXPECT_NEAR(obj.bb.a.y, c.low.y, 1e-6);
    EXPECT_NEAR(obj.bb.a.z, c.low.z, 1e-6);
    EXPECT_NEAR(obj.bb.b.x, c.high.x, 1e-6);
    EXPECT_NEAR(obj.bb.b.y, c.high.y, 1e-6);
    EXPECT_NEAR(obj.bb.b.z, c.high.z, 1e-6);
}

// The overhang case's corner: with vdl 10 x is about -7.07 and z about -5.66, and the far side
// mirrors them as 200 - x and 80 - z.
const TVector3d kE = OverhangCorner(10);

INSTANTIATE_TEST_SUITE_P(
    RoofKinds, BuildingMesh,
    ::testing::Values(
        // 8 wall, 4 roof and 2 end triangles; the ridge at 130.
        TBuildingCase{"pitched", With(30, 100, 100, 0), 14, {0, 0, 0}, {200, 130, 80}},
        // Flat: 8 wall and 2 roof triangles.
        TBuildingCase{"flat", With(0, 100, 100, 0), 10, {0, 0, 0}, {200, 100, 80}},
        // Gable: the ridge as long as the house, end faces vertical.
        TBuildingCase{"gable", With(30, 200, 100, 0), 14, {0, 0, 0}, {200, 130, 80}},
        // Overhang: 4 more triangles reaching beyond the walls.
        TBuildingCase{"overhang", With(30, 100, 100, 10), 18, {kE.x, 0, kE.z}, {200 - kE.x, 130, 80 - kE.z}},
        // End faces stopping above the walls (half-hipped) stay inside.
        TBuildingCase{"half hipped", With(30, 100, 115, 0), 14, {0, 0, 0}, {200, 130, 80}},
        // End faces below the wall tops reach beyond the walls in x.
        TBuildingCase{"low hip", With(30, 100, 70, 0), 14, {-50, 0, -40}, {250, 130, 120}},
        // A flat roof has no overhang, whatever its width.
        TBuildingCase{"flat with overhang", With(0, 100, 100, 10), 10, {0, 0, 0}, {200, 100, 80}}),
    [](const ::testing::TestParamInfo<TBuildingCase>& param) {
        // Test names may hold only letters, digits and underscores, so "half hipped" becomes
        // "half_hipped".
        std::string name = param.param.name;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

// Keeps only the Tri children in their order and skips the CreatorInfo, so index 0 is the first
// wall triangle. In the default house, 0 to 7 are walls, 8 to 11 roof and 12 and 13 the end faces.
std::vector<const TElement*> Triangles(const TElement& building) {
    std::vector<const TElement*> list;
    for (int i = 0; i < building.GetNofSubElements(); ++i) {
        if (building.GetSubElement(i)->className == "Tri")
            list.push_back(building.GetSubElement(i));
    }
    return list;
}

TEST(BuildingMaker, DefaultRidgeEndFacesAndColours) {
    RegisterElementClasses();
    std::unique_ptr<TElement> building = MakeBuilding(TBuildingParameters{});
    const std::vector<const TElement*> tris = Triangles(*building);
    // Guards the indexing up to 12 below.
    ASSERT_EQ(tris.size(), 14u);
    // Roof faces: front (P3, R1, P2), (P3, R0, R1).
    EXPECT_EQ(tris[8]->GetAttributeValue("b"), "150,130,40");
    EXPECT_EQ(tris[9]->GetAttributeValue("b"), "50,130,40");
    // The end faces start at the wall tops.
    EXPECT_EQ(tris[12]->GetAttributeValue("a"), "0,100,0");
    EXPECT_EQ(tris[12]->GetAttributeValue("b"), "0,100,80");
    EXPECT_EQ(tris[12]->GetAttributeValue("c"), "50,130,40");
    // Colours are written as six hex digits without a prefix: walls C0C0C0, roof 800000. The
    // creator info repeats them as bc and rc.
    EXPECT_EQ(tris[0]->GetAttributeValue("color"), "C0C0C0");
    EXPECT_EQ(tris[8]->GetAttributeValue("color"), "800000");
    const TElement* info = building->GetSubElement(0);
    EXPECT_EQ(info->GetAttributeValue("creator"), "BuildingEditor");
    // A whole length is written without decimals: "200", not "200.0".
    EXPECT_EQ(info->GetAttributeValue("l"), "200");
    EXPECT_EQ(info->GetAttributeValue("rh"), "30");
    EXPECT_EQ(info->GetAttributeValue("bc"), "C0C0C0");
    EXPECT_EQ(info->GetAttributeValue("rc"), "800000");
    EXPECT_EQ(building->GetAttributeValue("autocreated"), "true");
}

// Only walls given a picture carry tex. The two front triangles' UVs (1,1 and 1,0, then 0,1 and
// 1,1) together span the 0 to 1 square once, without tiling.
TEST(BuildingMaker, WallPicturesCoverTheirWallOnce) {
    RegisterElementClasses();
    TBuildingParameters p;
    p.bf = "front.r16";
    p.bl = "left.r16";
    std::unique_ptr<TElement> building = MakeBuilding(p);
    const std::vector<const TElement*> tris = Triangles(*building);
    EXPECT_EQ(tris[0]->GetAttributeValue("tex"), "front.r16");
    EXPECT_EQ(tris[0]->GetAttributeValue("buv"), "1,1");
    EXPECT_EQ(tris[0]->GetAttributeValue("cuv"), "1,0");
    EXPECT_EQ(tris[1]->GetAttributeValue("buv"), "0,1");
    EXPECT_EQ(tris[1]->GetAttributeValue("cuv"), "1,1");
    EXPECT_EQ(tris[2]->GetAttributeValue("tex"), "");  // right wall
    EXPECT_EQ(tris[6]->GetAttributeValue("tex"), "left.r16");
    EXPECT_EQ(tris[8]->GetAttributeValue("tex"), "");  // roof
}

// Pure arithmetic, so no element classes are registered. Here s0 = 30 / 70.71, about 0.424, so an
// overhang of 10 lowers the edge to about 95.76.
TEST(BuildingMaker, OverhangHeightFollowsTheRoofSlope) {
    TBuildingParameters p;
    EXPECT_DOUBLE_EQ(OverhangHeight(p), 100);  // no overhang: the wall top
    p.vdl = 10;
    const double s0 = Vec3Normalize({50, 30, 40}).y;
    EXPECT_NEAR(RoofSlopeY(p), s0, 1e-12);
    EXPECT_NEAR(OverhangHeight(p), 100 - 10 * s0, 1e-9);
    // OverhangWidthForHeight inverts OverhangHeight: a height of 100 - 20 * s0 gives back a width
    // of 20.
    EXPECT_NEAR(OverhangWidthForHeight(p, 100 - 20 * s0), 20, 1e-9);
    // Above the walls the overhang would point upwards: back to the wall top.
    EXPECT_DOUBLE_EQ(OverhangWidthForHeight(p, 150), 0);
    // On a flat roof the height stays at the wall top, and any asked height gives back the stored
    // vdl of 10.
    p.rh = 0;
    EXPECT_DOUBLE_EQ(OverhangHeight(p), 100);
    EXPECT_DOUBLE_EQ(OverhangWidthForHeight(p, 50), 10);
}

TEST(BuildingMaker, ParametersOutOfRangeAreClamped) {
    TBuildingParameters p;
    p.l = 0;
    p.w = -5;
    p.h = 1e9;
    // NaN is expected to come out as 0 rather than as either bound.
    p.rh = std::nan("");
    p.vdl = -1;
    const TBuildingParameters c = ClampedBuilding(p);
    EXPECT_EQ(c.l, kBuildingMinBody);
    EXPECT_EQ(c.w, kBuildingMinBody);
    EXPECT_EQ(c.h, kBuildingMaxSize);
    EXPECT_EQ(c.rh, 0);
    EXPECT_EQ(c.vdl, 0);
}

TEST(BuildingLibrary, StoreReplaceRemoveAndReadBack) {
    RegisterElementClasses();
    TTempFolder folder;
    const std::string file = (folder / "Gebaeude.dat").string();
    TBuildingLibrary library;
    // A missing file counts as success and leaves the library empty.
    EXPECT_TRUE(library.Load(file));  // missing: empty
    EXPECT_TRUE(library.Names().empty());
    TBuildingParameters p;
    p.l = 300;
    ASSERT_TRUE(library.Store("Bahnhof", *MakeBuilding(p)));
    p.l = 120;
    ASSERT_TRUE(library.Store("Haus", *MakeBuilding(p)));
    p.l = 150;
    ASSERT_TRUE(library.Store("Bahnhof", *MakeBuilding(p)));  // replaces
    // Storing under an existing name drops the old entry and appends the new one, so "Bahnhof"
    // moves behind "Haus".
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"Haus", "Bahnhof"}));
    // An empty name is refused.
    EXPECT_FALSE(library.Store("", *MakeBuilding(p)));
    ASSERT_TRUE(library.Save(file));

    TBuildingLibrary again;
    ASSERT_TRUE(again.Load(file));
    ASSERT_NE(again.Find("Bahnhof"), nullptr);
    // The second argument supplies every value the stored entry lacks or cannot be read.
    const TBuildingParameters read = ParametersFromCreatorInfo(*again.Find("Bahnhof"), TBuildingParameters{});
    EXPECT_EQ(read.l, 150);
    EXPECT_TRUE(again.Remove("Haus"));
    EXPECT_TRUE(again.Remove("Bahnhof"));
    // A second removal of the same name finds nothing and fails.
    EXPECT_FALSE(again.Remove("Bahnhof"));
    ASSERT_TRUE(again.Save(file));
    // An emptied library saves as a self-closing root followed by one carriage return.
    EXPECT_EQ(ReadFileBytes(file), "<BuildingList/>\r");
}

TEST(BuildingLibrary, UnreadableNumbersKeepTheCurrentValues) {
    RegisterElementClasses();
    std::unique_ptr<TElement> entry(CreateElementWith(
        "CreatorInfo", {{"l", "abc"}, {"w", "55"}, {"bc", "zz"}, {"rc", "00FF00"}, {"rh", ""}}));
    TBuildingParameters current;
    current.hh = 77;
    current.bf = "wall.r16";
    // "abc", "zz" and "" fail to parse and keep the current values (l 200, the default body
    // colour, rh 30). "55" and "00FF00" are read, and absent attributes such as hh and bf keep 77
    // and "wall.r16".
    const TBuildingParameters p = ParametersFromCreatorInfo(*entry, current);
    EXPECT_EQ(p.l, 200);
    EXPECT_EQ(p.w, 55);
    EXPECT_EQ(p.rh, 30);
    EXPECT_EQ(p.bodyColor, kDefaultBodyColor);
    EXPECT_EQ(p.roofColor, 0x00FF00u);
    EXPECT_EQ(p.hh, 77);
    EXPECT_EQ(p.bf, "wall.r16");
}

TEST(BuildingLibrary, DamagedFileKeepsWhatCouldBeRead) {
    RegisterElementClasses();
    TTempFolder folder;
    const std::string file = (folder / "Gebaeude.dat").string();
    // The file breaks off inside the second tag.
    WriteFileBytes(file, "<BuildingList>\r\t<CreatorInfo name=\"A\" l=\"10\"/>\r\t<CreatorInfo name=\"B\"");
    TBuildingLibrary library;
    // The load reports failure, yet the entry read before the break stays.
    EXPECT_FALSE(library.Load(file));
    EXPECT_EQ(library.Names().front(), "A");
    // A root other than BuildingList fails the load and clears the entry kept from before.
    WriteFileBytes(file, "<Plan/>\r");
    EXPECT_FALSE(library.Load(file));
    EXPECT_TRUE(library.Names().empty());
}

struct TTreeCase {
    const char* name;
    TTreeParameters p;
    const char* r;
    const char* h;
    const char* seg;
    // Nine pairs of triangles per plane: 3 planes give 54.
    int triangles;  // as drawn without a picture (a fir)
};

class TreeMaker : public ::testing::TestWithParam<TTreeCase> {};

TEST_P(TreeMaker, AttributesAndFir) {
    RegisterElementClasses();
    const TTreeCase& c = GetParam();
    // Clamping first lets the out-of-range cases reach the maker corrected. The radius is half the
    // width: 30 gives "15", 80 gives "40".
    std::unique_ptr<TElement> tree = MakeTree(ClampedTree(c.p));
    EXPECT_EQ(tree->className, "BillboardTree");
    EXPECT_EQ(tree->GetAttributeValue("r"), c.r);
    EXPECT_EQ(tree->GetAttributeValue("h"), c.h);
    EXPECT_EQ(tree->GetAttributeValue("seg"), c.seg);
    T3dObj obj;
    tree->ToIntermediate(IdentityMatrix, &obj);
    EXPECT_EQ(obj.GetNofTriangles(), c.triangles);
    // The top of the box is the height and its x extent the radius, both parsed back from the
    // expected strings.
    EXPECT_NEAR(obj.bb.b.y, StrToFloatDefault(c.h, 0), 1e-9);
    EXPECT_NEAR(obj.bb.b.x, StrToFloatDefault(c.r, 0), 1e-9);
}

TTreeParameters Tree(double height, double width, int segments) {
    TTreeParameters p;
    p.height = height;
    p.width = width;
    p.segments = segments;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TreeMaker,
    ::testing::Values(TTreeCase{"default", Tree(100, 30, 3), "15", "100", "3", 3 * 9 * 2},
                      TTreeCase{"many_planes", Tree(250, 80, 36), "40", "250", "36", 36 * 9 * 2},
                      // Out of range: 2 planes become 3, 40 become 36, a tiny tree its minimum.
                      TTreeCase{"too_few", Tree(1, 1, 2), "2.5", "10", "3", 3 * 9 * 2},
                      TTreeCase{"too_many", Tree(100, 30, 40), "15", "100", "36", 36 * 9 * 2}),
    [](const ::testing::TestParamInfo<TTreeCase>& param) { return std::string(param.param.name); });

TEST(TreeMaker, PictureByItsFileNameAndColour) {
    RegisterElementClasses();
    TTreeParameters p;
    p.picture = "/some/folder/Laubbaum.r16";
    p.color = 0x123456;
    std::unique_ptr<TElement> tree = MakeTree(p);
    // Only the file name after the last slash is kept.
    EXPECT_EQ(tree->GetAttributeValue("tex"), "Laubbaum.r16");
    EXPECT_EQ(tree->GetAttributeValue("color"), "123456");
    // Without a picture the attribute is left out altogether rather than written empty.
    EXPECT_FALSE(MakeTree(TTreeParameters{})->HasAttribute("tex"));
}

}  // namespace
