/*
 * Tests the standard element classes: the factory that maps a tag to a class, how a point keeps
 * its position and texture coordinates in fields rather than in the attribute list, how it writes
 * and reads them, how a layer table is read and updated, and how an ignored subtree passes through
 * a load and save unchanged. Each test builds elements directly or through LoadBytes, then checks
 * them with ElementFileBytes, the attribute getters and dynamic casts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ElementTestSupport.h"

namespace {

// Tag lookup is case sensitive, so "point" gets no point class. Yet each element keeps the tag it
// was created with as its className, and none of these cases is graphical.
TEST(StandardElements, FactoryChoosesTheClassByTag) {
    RegisterStandardElements();
    struct TCase {
        std::string tag;
        bool isPoint, isPlan, isIgnore;
    };
    for (const TCase& c : std::vector<TCase>{{"Point", true, false, false},
                                             {"P", true, false, false},
                                             {"Plan", false, true, false},
                                             {"Ignore", false, false, true},
                                             {"Layers", false, false, false},
                                             {"point", false, false, false}}) {
        TElementPtr e(CreateElement(c.tag));
        EXPECT_EQ(e->className, c.tag);
        EXPECT_EQ(dynamic_cast<TPoint*>(e.get()) != nullptr, c.isPoint) << c.tag;
        EXPECT_EQ(dynamic_cast<TPlan*>(e.get()) != nullptr, c.isPlan) << c.tag;
        EXPECT_EQ(dynamic_cast<TIgnore*>(e.get()) != nullptr, c.isIgnore) << c.tag;
        EXPECT_FALSE(e->graphical) << c.tag;
    }
}

// Factory for the re-registration test; the tag value 99 marks the elements it builds.
TElement* NewCustom() {
    TElement* e = new TElement();
    e->tag = 99;
    return e;
}

// Registering the same tag twice must not fail. Creation still goes through NewCustom, and the
// element's className is the registered tag.
TEST(StandardElements, RegisteringATagAgainReplacesItsFactory) {
    RegisterElementClass("Custom", NewCustom);
    RegisterElementClass("Custom", NewCustom);
    TElementPtr e(CreateElement("Custom"));
    EXPECT_EQ(e->tag, 99);
    EXPECT_EQ(e->className, "Custom");
}

// pos and u are held in fields, so only name counts as a list attribute. v reads back "0" though
// it was never set, and y sets a single coordinate. Only pos is a default attribute, and an index
// past the end gives an empty name.
TEST(StandardElements, PointStoresItsPositionInFields) {
    TPoint p;
    EXPECT_EQ(p.className, "P");
    EXPECT_FALSE(p.updating);
    p.SetAttribute("pos", "1,2,3");
    p.SetAttribute("u", "0.25");
    p.SetAttribute("name", "A");
    EXPECT_EQ(p.GetNofAttibutes(), 1);  // only "name" lands in the list
    EXPECT_EQ(p.GetAttributeValue("pos"), "1,2,3");
    EXPECT_EQ(p.GetAttributeValue("u"), "0.25");
    EXPECT_EQ(p.GetAttributeValue("v"), "0");
    p.SetAttribute("y", "9");
    EXPECT_DOUBLE_EQ(p.p.y, 9);
    EXPECT_EQ(p.GetNofDefAttr(), 1);
    EXPECT_EQ(p.GetDefAttrName(0), "pos");
    EXPECT_EQ(p.GetDefAttrName(1), "");
}

// One writing case: the point's position and texture coordinates, and the exact text they must be
// written as.
struct TPointCase {
    TVector3d p;
    TVector2d uv;
    std::string written;
};

class PointWriting : public ::testing::TestWithParam<TPointCase> {};

// Writes the point, then loads the written text back; the position must survive the round trip.
TEST_P(PointWriting, WritesThePositionFirstAndOnlyPositiveTextureCoordinates) {
    const TPointCase& c = GetParam();
    TPoint pt;
    pt.p = c.p;
    pt.uv = c.uv;
    pt.SetAttribute("name", "k");
    EXPECT_EQ(ElementFileBytes(&pt, false), c.written);
    TLoadResult r = LoadBytes(c.written);
    auto* back = dynamic_cast<TPoint*>(r.root.get());
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->p.x, c.p.x);
    EXPECT_DOUBLE_EQ(back->p.y, c.p.y);
    EXPECT_DOUBLE_EQ(back->p.z, c.p.z);
}

// A position with x and z at zero is written as y alone, even when y is zero; any other position
// is written as pos. u and v appear only when above zero, so -1 is dropped, and name always
// follows them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointWriting,
    ::testing::Values(TPointCase{{0, 5, 0}, {0, 0}, "<P y=\"5\" name=\"k\"/>\r"},
                      TPointCase{{0, 0, 0}, {0, 0}, "<P y=\"0\" name=\"k\"/>\r"},
                      TPointCase{{1, 2, 3}, {0, 0.5}, "<P pos=\"1,2,3\" v=\"0.5\" name=\"k\"/>\r"},
                      TPointCase{{0, 0, -4}, {0.25, -1}, "<P pos=\"0,0,-4\" u=\"0.25\" name=\"k\"/>\r"}));

// A point loaded under the long tag "Point" keeps that tag when it is saved, but its deep copy
// takes the class default "P".
TEST(StandardElements, PointReadAsPointKeepsItsTag) {
    TLoadResult r = LoadBytes("<Point pos=\"1,0,2\"/>\r");
    ASSERT_NE(dynamic_cast<TPoint*>(r.root.get()), nullptr);
    EXPECT_EQ(r.root->className, "Point");
    EXPECT_EQ(ElementFileBytes(r.root.get(), false), "<Point pos=\"1,0,2\"/>\r");
    TElementPtr copy(r.root->DeepCopy());
    EXPECT_EQ(copy->className, "P");
}

// Rotating (1,0,0) by a quarter turn about y leaves x as cos(pi/2), a tiny residue. ApplyTransform
// must turn it into an exact zero so that pos reads "0,0,-1".
TEST(StandardElements, PointTransformZeroesRoundingResidues) {
    TPoint pt;
    pt.p = {1, 0, 0};
    pt.ApplyTransform(RotationMatrixY(M_PI / 2));
    EXPECT_EQ(pt.GetAttributeValue("pos"), "0,0,-1");
    EXPECT_EQ(pt.p.x, 0.0);
}

// DeepCopy carries the position, texture coordinates and name, but the copy's tag starts at 0
// again.
TEST(StandardElements, PointCopyKeepsFieldsButNotTheEditorTag) {
    TPoint pt;
    pt.p = {1, 2, 3};
    pt.uv = {0.5, 0.75};
    pt.tag = 5;
    pt.SetAttribute("name", "n");
    TElementPtr copy(pt.DeepCopy());
    auto* c = dynamic_cast<TPoint*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->p.z, 3);
    EXPECT_DOUBLE_EQ(c->uv.y, 0.75);
    EXPECT_EQ(c->name, "n");
    EXPECT_EQ(c->tag, 0);
}

// A layer with no entry reads as an empty alias and mode 3, overwriting what the caller passed in.
// Setting the same layer twice replaces its single Layer entry. A mode that is not a number falls
// back to 3.
TEST(StandardElements, LayerTable) {
    TElementPtr layers(NewElement("Layers", {{"name", "Layers"}}));
    std::string alias = "stale";
    int mode = -1;
    GetLayerInfo(layers.get(), 4, alias, mode);
    EXPECT_EQ(alias, "");
    EXPECT_EQ(mode, 3);
    SetLayerInfo(layers.get(), 4, "Hintergrund", 2);
    SetLayerInfo(layers.get(), 4, "Landschaft", 1);
    ASSERT_EQ(layers->GetNofSubElements(), 1);
    EXPECT_EQ(ElementFileBytes(layers.get(), false),
              "<Layers name=\"Layers\">\r\t<Layer name=\"4\" mode=\"1\" alias=\"Landschaft\"/>\r</Layers>\r");
    GetLayerInfo(layers.get(), 4, alias, mode);
    EXPECT_EQ(alias, "Landschaft");
    EXPECT_EQ(mode, 1);
    layers->GetSubElement(0)->SetAttribute("mode", "kaputt");
    GetLayerInfo(layers.get(), 4, alias, mode);
    EXPECT_EQ(mode, 3);
}

// The Rail inside Ignore is kept as loaded and written back byte for byte, together with the
// unknown note attribute.
TEST(StandardElements, IgnoredSubtreeSurvivesLoadAndSave) {
    const std::string bytes = "<Plan>\r\t<Ignore note=\"x\">\r\t\t<Rail name=\"9\"/>\r\t</Ignore>\r</Plan>\r";
    TLoadResult r = LoadBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(dynamic_cast<TIgnore*>(r.root->GetSubElement(0)), nullptr);
    EXPECT_EQ(ElementFileBytes(r.root.get(), false), bytes);
}

}  // namespace
