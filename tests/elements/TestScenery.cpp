/*
 * Draws scenery elements loaded from XML bytes into a T3dObj with the identity matrix. The tests
 * then check attribute parsing, triangle, vertex and line counts, bounding boxes and scaling. Draw
 * registers the element classes before every load, so each test can run alone. The textured cases
 * first point the program folder at the source data, so that texture names resolve to files there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ElementTestSupport.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UPath.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

// Points the program folder at the installation's source data, so that the
// shipped textures are found in its "Pictures" folder.
void SetProgramFolderOverrideForTest() { SetProgramFolderOverride(LOXEL_SOURCE_DATA_DIR); }

// Keeps the loaded element alive next to its drawing, so that tests can inspect both.
struct TDrawn {
    TElementPtr element;
    std::unique_ptr<T3dObj> obj;
};

// If loading fails, the object stays empty and the count checks fail instead of dereferencing a
// null root.
TDrawn Draw(const std::string& bytes) {
    RegisterElementClasses();
    TLoadResult r = LoadBytes(bytes);
    EXPECT_NE(r.root, nullptr) << bytes;
    auto obj = std::make_unique<T3dObj>();
    if (r.root) r.root->ToIntermediate(IdentityMatrix, obj.get());
    return {std::move(r.root), std::move(obj)};
}

TEST(Scenery, BoxMeasuresAndMesh) {
    // "x" cannot be parsed, so b falls back to 10, while the missing c reads as 0. Even with c = 0
    // the box is still meshed as 8 corners and 12 triangles.
    TDrawn d = Draw("<Box a=\"20\" b=\"x\" color=\"00FF00\" layer=\"2\"/>\r");
    auto* box = dynamic_cast<TBox*>(d.element.get());
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->a, 20);
    EXPECT_DOUBLE_EQ(box->b, 10);
    EXPECT_DOUBLE_EQ(box->c, 0);
    EXPECT_EQ(d.obj->GetNofVertices(), 8);
    ASSERT_EQ(d.obj->GetNofTriangles(), 12);
    for (const TSceneTriangle& t : d.obj->GetTriangles()) {
        EXPECT_TRUE(t.culled);
        EXPECT_EQ(t.color, 0x00FF00);
    }
    EXPECT_NEAR(d.obj->bb.b.x - d.obj->bb.a.x, 20, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.y - d.obj->bb.a.y, 10, 1e-9);
    EXPECT_EQ(d.obj->layer, 2);
}

TEST(Scenery, BoxFacesPointOutwards) {
    // With the box around the origin, an outward normal has a positive dot product with the
    // centroid of its face.
    TDrawn d = Draw("<Box a=\"2\" b=\"2\" c=\"2\"/>\r");
    for (const TSceneTriangle& t : d.obj->GetTriangles()) {
        const TVector3d centre = Vec3Scale(Vec3Add(Vec3Add(t.vert[0]->p, t.vert[1]->p), t.vert[2]->p), 1.0 / 3);
        EXPECT_GT(Vec3Dot(t.normal, centre), 0) << "a face of the box looks inwards";
    }
}

TEST(Scenery, PatchGrid) {
    // Six points form a 3 by 2 grid: (3-1)·(2-1) = 1 row of 2 quads gives 4 triangles.
    const std::string points = "\t<P pos=\"0,1,0\"/>\r\t<P pos=\"10,2,0\"/>\r\t<P pos=\"20,3,0\"/>\r"
                               "\t<P pos=\"0,4,10\"/>\r\t<P pos=\"10,5,10\"/>\r\t<P pos=\"20,6,10\"/>\r";
    TDrawn d = Draw("<Patch xres=\"3\" zres=\"2\">\r" + points + "</Patch>\r");
    EXPECT_EQ(d.obj->GetNofTriangles(), 4);
    // A regular patch spaces nodes by dim / res. Node(2,1) sits at x = 2·300/3 = 200 and z =
    // 1·100/2 = 50, and takes y = 6 from point 2 + 1·3 = 5.
    TDrawn regular = Draw("<Patch xres=\"3\" zres=\"2\" xdim=\"300\" zdim=\"100\" regular=\"true\">\r" + points + "</Patch>\r");
    auto* patch = dynamic_cast<TPatch*>(regular.element.get());
    ASSERT_NE(patch, nullptr);
    const TVector3d node = patch->Node(2, 1);
    EXPECT_DOUBLE_EQ(node.x, 200);
    EXPECT_DOUBLE_EQ(node.y, 6);
    EXPECT_DOUBLE_EQ(node.z, 50);
    EXPECT_EQ(patch->GetNofEditPoints(), 6);
    // Edit point 4 is node (1,1). In a regular patch only its height follows the edit, and x stays
    // on the grid at 100.
    patch->SetEditPointPos(4, {999, 42, 999});
    EXPECT_DOUBLE_EQ(patch->Node(1, 1).y, 42);
    EXPECT_DOUBLE_EQ(patch->Node(1, 1).x, 100);
    // A single column cannot form a quad, so nothing is drawn.
    TDrawn thin = Draw("<Patch xres=\"1\" zres=\"5\">\r" + points + "</Patch>\r");
    EXPECT_EQ(thin.obj->GetNofTriangles(), 0);
    // A grid too large to build, and with no points, draws nothing.
    TDrawn absurd = Draw("<Patch xres=\"100000\" zres=\"100000\"/>\r");
    EXPECT_EQ(absurd.obj->GetNofTriangles(), 0);
}

TEST(Scenery, TreeWithoutTextureIsAFir) {
    // The named texture cannot be found, so the tree is drawn as a solid fir reaching r = 20 out
    // and h = 80 up.
    TDrawn d = Draw("<BillboardTree seg=\"3\" r=\"20\" h=\"80\" tex=\"no-such-texture\"/>\r");
    auto* tree = dynamic_cast<TBillboardTree*>(d.element.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->texture, nullptr);
    // Three strips of nine quads around the ten-point profile.
    EXPECT_EQ(d.obj->GetNofTriangles(), 3 * (10 - 1) * 2);
    EXPECT_NEAR(d.obj->bb.b.y, 80, 1e-9);
    EXPECT_NEAR(d.obj->bb.b.x, 20, 1e-9);
}

TEST(Scenery, ReferencePointSpecialDrawsThreeArrowsAndASphere) {
    // The special flag draws the sphere plus three arrows, each the same size as the single arrow
    // drawn by arrowdir.
    TDrawn all = Draw("<ReferencePoint special=\"true\"/>\r");
    TDrawn sphere = Draw("<ReferencePoint sphere=\"true\"/>\r");
    TDrawn arrow = Draw("<ReferencePoint arrowdir=\"true\"/>\r");
    TDrawn none = Draw("<ReferencePoint/>\r");
    EXPECT_EQ(none.obj->GetNofTriangles(), 0);
    EXPECT_GT(sphere.obj->GetNofTriangles(), 0);
    EXPECT_EQ(all.obj->GetNofTriangles(), sphere.obj->GetNofTriangles() + 3 * arrow.obj->GetNofTriangles());
    EXPECT_NEAR(sphere.obj->bb.b.y, 10, 1e-9);
    EXPECT_NEAR(arrow.obj->bb.b.x, 130, 1e-9);
    EXPECT_NEAR(all.obj->bb.b.y, 75, 1e-9);  // the up arrow
    EXPECT_NEAR(all.obj->bb.b.z, 75, 1e-9);  // the left arrow
}

TEST(Scenery, TextDrawsAMarkerAtItsOwnPlace) {
    // A negative size is read as its magnitude, and the marker is one line starting at the text's
    // own position.
    TDrawn d = Draw("<Text text=\"Bahnhof\" size=\"-40\" pos=\"100,0,0\"/>\r");
    auto* text = dynamic_cast<TText*>(d.element.get());
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->size, 40);
    ASSERT_EQ(d.obj->GetNofLines(), 1);
    EXPECT_NEAR(d.obj->GetLines()[0].a->p.x, 100, 1e-9);
    EXPECT_NEAR(d.obj->GetLines()[0].b->p.z, -15, 1e-9);
    // Without a size attribute the text size is 30.
    TLoadResult plain = LoadBytes("<Text/>\r");
    EXPECT_DOUBLE_EQ(dynamic_cast<TText*>(plain.root.get())->size, 30);
}

TEST(Scenery, ScalingTreesAndBoxes) {
    TDrawn tree = Draw("<BillboardTree seg=\"3\" r=\"20\" h=\"80\" pos=\"10,0,0\"/>\r");
    auto* t = dynamic_cast<TBillboardTree*>(tree.element.get());
    ASSERT_TRUE(t->CanScale());
    // Scaling by 0.5 about the origin halves the size attributes and moves pos from 10 to 5.
    t->Scale({0, 0, 0}, 0.5);
    EXPECT_EQ(t->GetAttributeValue("h"), "40");
    EXPECT_EQ(t->GetAttributeValue("r"), "10");
    EXPECT_EQ(t->GetAttributeValue("pos"), "5,0,0");
    TDrawn box = Draw("<Box a=\"2\" b=\"4\" c=\"6\"/>\r");
    auto* b = dynamic_cast<TBox*>(box.element.get());
    b->Scale({0, 0, 0}, 2);
    EXPECT_EQ(b->GetAttributeValue("c"), "12");
}

TEST(Scenery, BuildingIsAGroup) {
    // The building draws its child box around its own position, so the box's near face is at 100 -
    // 0.5.
    TDrawn d = Draw("<Building pos=\"0,0,100\">\r\t<Box a=\"1\" b=\"1\" c=\"1\"/>\r</Building>\r");
    EXPECT_NE(dynamic_cast<TGroup*>(d.element.get()), nullptr);
    EXPECT_EQ(d.obj->GetNofTriangles(), 12);
    EXPECT_NEAR(d.obj->bb.a.z, 99.5, 1e-9);
}

TEST(Scenery, RevolvedProfileClosesAroundTheAxis) {
    // A three-point profile of two edges, revolved in 8 steps: 8·3 vertices, and 8·2 quads of 2
    // triangles each.
    TNewPath profile;
    profile.AddPoint({0, 10, 0});
    profile.AddPoint({5, 5, 0});
    profile.AddPoint({0, 0, 0});
    T3dObj obj;
    RevolveProfile(IdentityMatrix, profile, {0, 1, 0}, 7, false, &obj, 8);
    EXPECT_EQ(obj.GetNofVertices(), 8 * 3);
    EXPECT_EQ(obj.GetNofTriangles(), 8 * 2 * 2);
    EXPECT_NEAR(obj.bb.a.x, -5, 1e-9);
    EXPECT_NEAR(obj.bb.b.z, 5 * std::sin(M_PI / 2), 1e-9);
}

}  // namespace

namespace {

TEST(Scenery, TriangleWithAndWithoutTexture) {
    // A texture of the installation: the build copies data/ beside the programs.
    SetProgramFolderOverrideForTest();
    // The texture comes from the source data's Pictures folder, set just above.
    TDrawn textured = Draw("<Tri a=\"0,0,0\" b=\"10,0,0\" c=\"0,0,10\" auv=\"0,0\" buv=\"1,0\" cuv=\"0,1\" "
                           "tex=\"Laubbaum.r16\" trans=\"true\" color=\"FF0000\"/>\r");
    auto* tri = dynamic_cast<TTriangle*>(textured.element.get());
    ASSERT_NE(tri, nullptr);
    ASSERT_NE(tri->texture, nullptr);
    ASSERT_EQ(textured.obj->GetNofTriangles(), 1);
    const TSceneTriangle& t = textured.obj->GetTriangles()[0];
    EXPECT_NE(t.tex, nullptr);
    EXPECT_TRUE(t.mask0);
    // This triangle is not culled, unlike box faces.
    EXPECT_FALSE(t.culled);
    EXPECT_DOUBLE_EQ(t.vert[1]->u, 1);
    EXPECT_DOUBLE_EQ(t.vert[2]->v, 1);

    TDrawn plain = Draw("<Tri a=\"0,0,0\" b=\"10,0,0\" c=\"0,0,10\" trans=\"true\"/>\r");
    ASSERT_EQ(plain.obj->GetNofTriangles(), 1);
    EXPECT_EQ(plain.obj->GetTriangles()[0].tex, nullptr);
    // Without a texture, no mask is set.
    EXPECT_FALSE(plain.obj->GetTriangles()[0].mask0);

    auto* p = dynamic_cast<TTriangle*>(plain.element.get());
    // Scaling by 2 about the origin doubles each corner, so b moves from 10 to 20.
    p->Scale({0, 0, 0}, 2);
    EXPECT_EQ(p->GetAttributeValue("b"), "20,0,0");
}

TEST(Scenery, BillboardTreeWithTextureIsCrossedPlanes) {
    // With a texture found, the tree is built from six flat triangles, unlike the solid fir drawn
    // when the texture is missing, and no two triangles share a texture object.
    SetProgramFolderOverrideForTest();
    TDrawn d = Draw("<BillboardTree seg=\"3\" r=\"20\" h=\"80\" tex=\"Tanne.r16\"/>\r");
    ASSERT_EQ(d.obj->GetNofTriangles(), 6);
    const auto& triangles = d.obj->GetTriangles();
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_TRUE(triangles[i].mask0);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(triangles[i].tex, triangles[j].tex);
    }
}

}  // namespace
