/*
 * Checks the editor for HL objects, the triangles built from them and their files. A part holds at
 * least two outlines (hls) with equal point counts, corner indices r, o, l and u, a colour, fill
 * flags and side pictures. THLObjectEditor changes parts through calls such as AddHLO, AddPoint,
 * SetCorners, AssignPicture and the mouse handlers. BuildHLObject turns parts into a group of
 * triangle elements, and Save/Load and LoadHLObjectBytes write and read them. Texture file names
 * and the picture list built from a user folder and a program folder are checked at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestFiles.h"
#include "UDefaultI3d.h"
#include "UHLObjectEditor.h"
#include "UHLObjects.h"
#include "UPictureList.h"
#include "URegisterElements.h"

namespace {

// Lists a group's sub-elements in their order; for built parts these are the triangles.
std::vector<const TElement*> Triangles(const TElement& group) {
    std::vector<const TElement*> list;
    for (int i = 0; i < group.GetNofSubElements(); ++i) list.push_back(group.GetSubElement(i));
    return list;
}

// Half the length of the cross product of b - a and c - a is the area of the triangle.
double TriangleArea(const TElement& t) {
    const TVector3d a = StrToVector3d(t.GetAttributeValue("a"));
    const TVector3d b = StrToVector3d(t.GetAttributeValue("b"));
    const TVector3d c = StrToVector3d(t.GetAttributeValue("c"));
    return Vec3Length(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a))) / 2;
}

TEST(SpecialObjects, EmptyEditorGivesAWrapperWithAnEmptyGroup) {
    RegisterElementClasses();
    // An empty part list still yields a Wrapper holding one empty Group.
    const std::unique_ptr<TElement> wrapper = WrappedHLObject({});
    EXPECT_EQ(wrapper->className, "Wrapper");
    ASSERT_EQ(wrapper->GetNofSubElements(), 1);
    EXPECT_EQ(wrapper->GetSubElement(0)->className, "Group");
    EXPECT_EQ(wrapper->GetSubElement(0)->GetNofSubElements(), 0);
}

TEST(SpecialObjects, NewPartBuildsWallsAndCaps) {
    RegisterElementClasses();
    THLObjectEditor editor;
    editor.AddHLO();
    ASSERT_EQ(editor.objects.size(), 1u);
    const THL& low = editor.objects[0].hls[0];
    ASSERT_EQ(low.points.size(), 4u);
    // AddHLO places 4 points on a circle of radius 100 starting at -135 degrees, with the bottom
    // outline at height 0 and the top outline at 100.
    EXPECT_NEAR(low.points[0].pos.x, 100 * std::cos(-135 * M_PI / 180), 1e-9);
    EXPECT_NEAR(low.points[0].pos.z, 100 * std::sin(-135 * M_PI / 180), 1e-9);
    EXPECT_EQ(editor.objects[0].hls[1].points[2].pos.y, 100);
    // 8 wall triangles and 2 for the top.
    std::unique_ptr<TElement> group = BuildHLObject(editor.objects);
    EXPECT_EQ(group->GetNofSubElements(), 10);
    for (const TElement* t : Triangles(*group)) EXPECT_EQ(t->GetAttributeValue("color"), "00FF00");
    // fillBottom adds two more triangles, 12 in all, and the caps come after the 8 wall triangles
    // at indices 8 to 11.
    editor.objects[0].fillBottom = true;
    group = BuildHLObject(editor.objects);
    EXPECT_EQ(group->GetNofSubElements(), 12);
    // The caps cover the square: 2 x (2 x 70.7...)^2.
    double capArea = 0;
    for (int i = 8; i < 12; ++i) capArea += TriangleArea(*group->GetSubElement(i));
    // The square inscribed in a circle of radius 100 has area 20000, so the top and bottom caps
    // together make 40000.
    EXPECT_NEAR(capArea, 2 * 20000, 1e-6);
    T3dObj obj;
    group->ToIntermediate(IdentityMatrix, &obj);
    EXPECT_EQ(obj.GetNofTriangles(), 12);
    EXPECT_NEAR(obj.bb.b.y, 100, 1e-9);
    // The corners lie at plus or minus 45 and 135 degrees, so the largest x is 100 cos 45°, about
    // 70.7.
    EXPECT_NEAR(obj.bb.b.x, 100 * std::cos(M_PI / 4), 1e-9);
}

TEST(SpecialObjects, SidesChoosePictures) {
    RegisterElementClasses();
    THLObjectEditor editor;
    editor.AddHLO();
    for (THLSide side : {THLSide::Front, THLSide::Right, THLSide::Back, THLSide::Left}) {
        // Each side gets a picture named after its enum value; wall quad q, two triangles, must
        // carry the picture of the side whose value is q.
        editor.AssignPicture(side, false, "side" + std::to_string(static_cast<int>(side)));
    }
    editor.SetCorners(1, 2, 3);
    // Moving the corners clears the front picture; give it back.
    editor.AssignPicture(THLSide::Front, false, "side0");
    // Without the top cap, only the 8 wall triangles remain.
    editor.objects[0].fillTop = false;
    std::unique_ptr<TElement> group = BuildHLObject(editor.objects);
    const std::vector<const TElement*> tris = Triangles(*group);
    ASSERT_EQ(tris.size(), 8u);
    for (int quad = 0; quad < 4; ++quad) {
        EXPECT_EQ(tris[2 * quad]->GetAttributeValue("tex"), "side" + std::to_string(quad));
        EXPECT_EQ(tris[2 * quad + 1]->GetAttributeValue("tex"), "side" + std::to_string(quad));
    }
    // The front picture runs from 0 to 1 across the front's box.
    EXPECT_EQ(tris[0]->GetAttributeValue("auv"), "0,0");
    EXPECT_EQ(tris[0]->GetAttributeValue("buv"), "0,1");
    // With all three corners at 0, every wall triangle takes the picture side3.
    editor.SetCorners(0, 0, 0);
    group = BuildHLObject(editor.objects);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Triangles(*group)[static_cast<std::size_t>(i)]->GetAttributeValue("tex"), "side3");
}

// Corner indices as typed and as the editor is expected to keep them.
struct TCornerCase {
    int r, o, l;  // typed
    int wantR, wantO, wantL;
};

class Corners : public ::testing::TestWithParam<TCornerCase> {};

TEST_P(Corners, KeepTheirOrder) {
    THLObjectEditor editor;
    editor.AddHLO();
    const TCornerCase& c = GetParam();
    editor.SetCorners(c.r, c.o, c.l);
    EXPECT_EQ(editor.objects[0].r, c.wantR);
    EXPECT_EQ(editor.objects[0].o, c.wantO);
    EXPECT_EQ(editor.objects[0].l, c.wantL);
}

// The cases show the rule: a negative index becomes 0, and o and l are raised to at least the one
// before, keeping r <= o <= l; for example, 3, 1, 1 becomes 3, 3, 3.
INSTANTIATE_TEST_SUITE_P(Table, Corners,
                         ::testing::Values(TCornerCase{1, 2, 3, 1, 2, 3}, TCornerCase{2, 1, 3, 2, 2, 3},
                                           TCornerCase{3, 1, 1, 3, 3, 3}, TCornerCase{-2, 0, 0, 0, 0, 0},
                                           TCornerCase{1, 2, 0, 1, 2, 2}));

TEST(SpecialObjects, PointsAddedAndDeletedInEveryOutline) {
    THLObjectEditor editor;
    editor.AddHLO();
    editor.selpoint = 1;
    // AddPoint with point 1 selected inserts a point after it in every outline, so each outline
    // goes from 4 points to 5.
    editor.AddPoint();
    for (const THL& hl : editor.objects[0].hls) ASSERT_EQ(hl.points.size(), 5u);
    // The neighbours at -45° and 45° share x = 100 cos 45°, and the top outline keeps its height
    // of 100.
    const TVector3d mid = editor.objects[0].hls[1].points[2].pos;
    EXPECT_NEAR(mid.y, 100, 1e-9);
    EXPECT_NEAR(mid.x, 100 * std::cos(M_PI / 4), 1e-9);  // halfway between points 1 and 2
    editor.selpoint = 2;
    editor.DeletePoint();
    editor.selpoint = 0;
    editor.DeletePoint();
    for (const THL& hl : editor.objects[0].hls) EXPECT_EQ(hl.points.size(), 3u);
    editor.selpoint = 0;
    editor.DeletePoint();  // refused at three
    for (const THL& hl : editor.objects[0].hls) EXPECT_EQ(hl.points.size(), 3u);
    // A refused delete also clears the selection.
    EXPECT_EQ(editor.selpoint, -1);
    editor.DeleteHL();  // refused at two outlines
    EXPECT_EQ(editor.objects[0].hls.size(), 2u);
    editor.AddHL();
    EXPECT_EQ(editor.objects[0].hls.size(), 3u);
    // AddHL makes the new third outline the active one, and SetHeight then moves that outline.
    EXPECT_EQ(editor.activeHL, 2);
    editor.SetHeight(250);
    EXPECT_EQ(editor.objects[0].hls[2].points[1].pos.y, 250);
}

TEST(SpecialObjects, DraggingAPointSnapsToTheRaster) {
    THLObjectEditor editor;
    editor.AddHLO();
    // ScreenOf gives the point's pixel position in a 400 x 300 view; a click 4 pixels off still
    // picks the point.
    const TVector2d s = editor.ScreenOf(editor.objects[0].hls[0].points[0].pos, 400, 300);
    editor.MouseDown(static_cast<int>(s.x) + 4, static_cast<int>(s.y) - 4, 400, 300);
    ASSERT_EQ(editor.selpoint, 0);
    editor.rasterOn = true;
    editor.rasterX = editor.rasterZ = 25;
    // The target is 37 and 61 pixels from the view centre (200, 150); the expected x and z are the
    // multiples of 25 nearest 37 and 61.
    ASSERT_TRUE(editor.MouseMove(200 + 37, 150 - 61, 400, 300));
    const TVector3d p = editor.objects[0].hls[0].points[0].pos;
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.z, 50);
    EXPECT_EQ(p.y, 0);  // the height stays
    EXPECT_TRUE(editor.MouseUp());
    // A click far from every point deselects.
    editor.MouseDown(0, 0, 400, 300);
    EXPECT_EQ(editor.selpoint, -1);
}

TEST(SpecialObjects, FileRoundTripAndBackup) {
    RegisterElementClasses();
    TTempFolder folder;
    const std::string file = (folder / "haus.hlo").string();
    THLObjectEditor editor;
    editor.AddHLO();
    editor.AddHLO();
    editor.objects[1].fillBottom = true;
    // 0x123456 is 1193046, the decimal colour the file must carry.
    editor.objects[1].color = 0x123456;
    editor.PickPart(1);
    editor.AssignPicture(THLSide::Back, false, "ziegel.r16");
    editor.SetCorners(1, 2, 3);
    std::string reason;
    ASSERT_TRUE(editor.Save(file, reason)) << reason;
    const std::string first = ReadFileBytes(file);
    // The file must start directly with the CreatorInfo tag and a carriage return, with no header
    // line before it.
    EXPECT_EQ(first.rfind("<CreatorInfo>\r", 0), 0u) << "no UTF-8 header line";
    EXPECT_NE(first.find("backBitmap=\"ziegel.r16\""), std::string::npos);
    EXPECT_NE(first.find("color=\"1193046\""), std::string::npos);

    THLObjectEditor again;
    ASSERT_TRUE(again.Load(file, reason)) << reason;
    ASSERT_EQ(again.objects.size(), 2u);
    EXPECT_TRUE(again.objects[1].fillBottom);
    EXPECT_FALSE(again.objects[1].transTex);
    EXPECT_EQ(again.objects[1].l, 3);
    EXPECT_EQ(again.activeObj, 0);
    // Writing the loaded parts again must reproduce the saved bytes, so nothing is lost or
    // reordered on the way.
    EXPECT_EQ(ElementFileBytes(WriteHLObjects(again.objects).get(), false), first);

    again.objects.pop_back();
    ASSERT_TRUE(again.Save(file, reason));
    // Saving over an existing file first keeps its old bytes as file.bak.
    EXPECT_EQ(ReadFileBytes(file + ".bak"), first);
}

struct TDamagedCase {
    const char* name;
    const char* bytes;
};

class DamagedFiles : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(DamagedFiles, AreRefusedAndChangeNothing) {
    RegisterElementClasses();
    std::vector<THLObject> objects{NewHLObject()};
    std::string reason;
    // A refused load must give a reason and leave the single fresh part, with its 2 outlines,
    // unchanged.
    EXPECT_FALSE(LoadHLObjectBytes(GetParam().bytes, objects, reason));
    EXPECT_FALSE(reason.empty());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].hls.size(), 2u);
}

// Four points of a unit square at height 0.
const char* const kSquare = "<P pos=\"0,0,0\"/><P pos=\"1,0,0\"/><P pos=\"1,0,1\"/><P pos=\"0,0,1\"/>";

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFiles,
    ::testing::Values(
        TDamagedCase{"empty", ""}, TDamagedCase{"binary", "\x01\x02\x03"},
        TDamagedCase{"other root", "<Plan/>\r"}, TDamagedCase{"no part", "<CreatorInfo/>\r"},
        TDamagedCase{"truncated", "<CreatorInfo><HLObject><HL><P pos=\"0,0,0\"/>"},
        TDamagedCase{"one outline",
                     "<CreatorInfo><HLObject><HL><P pos=\"0,0,0\"/><P pos=\"1,0,0\"/>"
                     "<P pos=\"1,0,1\"/></HL></HLObject></CreatorInfo>"},
        TDamagedCase{"two points",
                     "<CreatorInfo><HLObject><HL><P/><P/></HL><HL><P/><P/></HL></HLObject></CreatorInfo>"},
        TDamagedCase{"different counts",
                     "<CreatorInfo><HLObject><HL><P/><P/><P/><P/></HL><HL><P/><P/><P/></HL></HLObject>"
                     "</CreatorInfo>"},
        TDamagedCase{"not a number",
                     "<CreatorInfo><HLObject><HL><P pos=\"nan,0,0\"/><P/><P/></HL>"
                     "<HL><P/><P/><P/></HL></HLObject></CreatorInfo>"}),
    [](const ::testing::TestParamInfo<TDamagedCase>& param) {
        // Test names may not hold spaces, so they become underscores.
        std::string name = param.param.name;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

TEST(SpecialObjects, ReadsPointTagsAndRepairsCornerOrder) {
    RegisterElementClasses();
    const std::string bytes =
        std::string("<CreatorInfo><HLObject r=\"3\" o=\"1\" l=\"0\" u=\"2\" filltop=\"TRUE\">") + "<HL>" +
        kSquare + "</HL><HL><Point pos=\"0,5,0\"/><Point pos=\"1,5,0\"/>" +
        "<Point pos=\"1,5,1\"/><Point pos=\"0,5,1\"/></HL></HLObject></CreatorInfo>\r";
    std::vector<THLObject> objects;
    std::string reason;
    // Point tags are read like P tags. The corners out of order are repaired: u becomes 0, and o
    // and l are raised to r, which is 3.
    ASSERT_TRUE(LoadHLObjectBytes(bytes, objects, reason)) << reason;
    EXPECT_EQ(objects[0].u, 0);
    EXPECT_EQ(objects[0].o, 3);
    EXPECT_EQ(objects[0].l, 3);
    EXPECT_FALSE(objects[0].fillTop);  // only the exact text "true" sets a flag
    // A missing colour gives kNewPartColor, and the bounding box is computed on load, its top at
    // the outline height of 5.
    EXPECT_EQ(objects[0].color, kNewPartColor);
    EXPECT_FALSE(objects[0].aabb.empty);
    EXPECT_EQ(objects[0].aabb.b.y, 5);
}

TEST(SpecialObjects, ConcaveTopIsCappedWithoutCoveringTheNotch) {
    RegisterElementClasses();
    THLObject part = NewHLObject();
    // An L: 6 corners, 3 squares of 100 x 100.
    const TVector2d corners[] = {{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}};
    for (THL& hl : part.hls) {
        hl.points.clear();
        for (const TVector2d& c : corners) hl.points.push_back({{c.x, hl.points.empty() ? 0.0 : 0.0, c.y}});
    }
    // Only the top outline is raised to 50. The 6 walls give 12 triangles, and the 6-corner cap
    // takes 4.
    for (TPointInfo& p : part.hls[1].points) p.pos.y = 50;
    std::unique_ptr<TElement> group = BuildHLObject({part});
    ASSERT_EQ(group->GetNofSubElements(), 12 + 4);
    double area = 0;
    for (int i = 12; i < 16; ++i) {
        const TElement& t = *group->GetSubElement(i);
        area += TriangleArea(t);
        const TVector3d centre = Vec3Scale(
            Vec3Add(Vec3Add(StrToVector3d(t.GetAttributeValue("a")), StrToVector3d(t.GetAttributeValue("b"))),
                    StrToVector3d(t.GetAttributeValue("c"))),
            1.0 / 3);
        // The notch is the square from 100 to 200 in both x and z; a cap triangle whose centroid
        // lies there would cover it.
        EXPECT_FALSE(centre.x > 100 && centre.z > 100) << "a cap triangle covers the notch";
    }
    // Three squares of 100 x 100 make 30000.
    EXPECT_NEAR(area, 30000, 1e-6);
}

TEST(SpecialObjects, DeveloperExportOfWallCoordinates) {
    std::vector<THLObject> objects{NewHLObject(), NewHLObject()};
    objects[1].hls[0].points.resize(3);
    objects[1].hls[0].points[0].pos = {5, 0, 10};
    objects[1].hls[0].points[1].pos = {0, 0, 0};
    objects[1].hls[0].points[2].pos = {-5, 0, 0};
    // The expected text, tabs and CRLF line ends included, is compared byte for byte.
    EXPECT_EQ(ExportWallCoordinates(objects),
              "\tstatic int [][] wallcoords = {\r\n\t\t{65280, -65536, 0, 0, 0, 65536, -131072}\r\n\t};\r\n");
}

struct TNameCase {
    const char* answer;
    const char* file;
};

class TextureNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(TextureNames, ExtensionAndFolders) {
    // A name without the .r16 ending, in any letter case, gets it added; an empty name, or one
    // with .. or a backslash, gives an empty result.
    EXPECT_EQ(TextureFileNameOf(GetParam().answer), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextureNames,
    ::testing::Values(TNameCase{"ziegel", "ziegel.r16"}, TNameCase{"ziegel.R16", "ziegel.R16"},
                      TNameCase{"ziegel.r16", "ziegel.r16"}, TNameCase{"ziegel.bmp", "ziegel.bmp.r16"},
                      TNameCase{"", ""}, TNameCase{"..", ""}, TNameCase{"../x", ""}, TNameCase{"a\\b", ""}));

TEST(PictureList, UserPicturesByNameProgramPicturesInBrackets) {
    TTempFolder user;
    TTempFolder program;
    WriteFileBytes(user / "b.r16", "x");
    WriteFileBytes(user / "a.R16", "x");
    WriteFileBytes(user / "notes.txt", "x");
    WriteFileBytes(program / "Tanne.r16", "x");
    const std::vector<TPictureEntry> list =
        ListPictures(user.path.string() + "/", program.path.string() + "/");
    // Program pictures come first in brackets, then user pictures by name. Only .r16 files, in
    // either letter case, are listed, and file holds the full path.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].shown, "[Tanne.r16]");
    EXPECT_EQ(list[1].shown, "a.R16");
    EXPECT_EQ(list[2].shown, "b.r16");
    EXPECT_EQ(list[2].file, (user / "b.r16").string());
    // ProposedTextureName keeps the base name, spaces included, and swaps its extension for .r16.
    EXPECT_EQ(ProposedTextureName("/x/Ziegel Wand.bmp"), "Ziegel Wand.r16");
    // Missing folders give an empty list rather than an error.
    EXPECT_TRUE(ListPictures("/no/such/folder/", "/no/such/either/").empty());
}

}  // namespace
