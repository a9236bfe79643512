/*
 * Exercises the drawing helpers that make and edit plan elements: regular polygons and standard
 * tables built from numbers, corners added at the nearest edge or removed at the nearest corner,
 * the filled, open and meter flags, the index arithmetic of drawing-order commands, and pole
 * values written to and read back from attributes. Each fixture calls RegisterElementClasses in
 * SetUp before any element is made by class name. Polygons under test come from the local Polygon
 * helper and are read back as plain positions through CornersOf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UDrawTool.h"
#include "UElements.h"
#include "UPolygon.h"
#include "URegisterElements.h"
#include "UStandardElements.h"

namespace {

using TOwned = std::unique_ptr<TElement>;

// Precondition: e is a TPolygon, since the cast is not checked. Positions come back in the
// polygon's corner order, relative to its pos.
std::vector<TVector3d> CornersOf(const TElement* e) {
    std::vector<TVector3d> corners;
    for (const TPoint* p : dynamic_cast<const TPolygon*>(e)->Corners()) corners.push_back(p->p);
    return corners;
}

// Corners are added as "P" sub-elements in the given order, and EndUpdate runs once, after the
// last one, before the polygon is returned.
TOwned Polygon(const std::vector<TVector3d>& corners, const TVector3d& pos = {0, 0, 0}) {
    TOwned p(CreateElementWith("Polygon", {{"pos", Vector3dToStr(pos)}}));
    for (const TVector3d& c : corners) p->AddSubElement(CreateElementWith("P", {{"pos", Vector3dToStr(c)}}));
    p->EndUpdate();
    return p;
}

class DrawTool : public ::testing::Test {
  protected:
    void SetUp() override { RegisterElementClasses(); }
};

TEST_F(DrawTool, FourCornersOfAFullCircleLieOnTheAxes) {
    // With an arc of 360 and 4 corners the corners lie 90 degrees apart, starting on +x and
    // turning towards +z, so at radius 100 they land at (100,0,0), (0,0,100), (-100,0,0) and
    // (0,0,-100); only x and z are checked.
    TOwned square(NewRegularPolygon(100, 360, 4));
    ASSERT_NE(square, nullptr);
    const std::vector<TVector3d> expected{{100, 0, 0}, {0, 0, 100}, {-100, 0, 0}, {0, 0, -100}};
    const std::vector<TVector3d> corners = CornersOf(square.get());
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(corners[i].z, expected[i].z, 1e-9) << i;
    }
    EXPECT_EQ(square->GetAttributeValue("closed"), "true");
    EXPECT_EQ(square->GetAttributeValue("fillcolor"), "eeeeaa");
}

struct TRangeCase {
    double radius;
    double arc;
    int corners;
    bool made;
};

class RegularPolygonRanges : public ::testing::TestWithParam<TRangeCase> {
  protected:
    void SetUp() override { RegisterElementClasses(); }
};

// The dialog's field ranges: values outside make nothing.
TEST_P(RegularPolygonRanges, OnlyValuesInTheFieldsRangesMakeAPolygon) {
    const TRangeCase& c = GetParam();
    TOwned polygon(NewRegularPolygon(c.radius, c.arc, c.corners));
    EXPECT_EQ(polygon != nullptr, c.made);
    if (polygon) {
        EXPECT_EQ(static_cast<int>(CornersOf(polygon.get()).size()), c.corners);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, RegularPolygonRanges,
                         ::testing::Values(TRangeCase{10, 1, 2, true}, TRangeCase{10000, 360, 356, true},
                                           TRangeCase{9.9, 360, 16, false}, TRangeCase{10001, 360, 16, false},
                                           TRangeCase{100, 0.5, 16, false}, TRangeCase{100, 361, 16, false},
                                           TRangeCase{100, 360, 1, false}, TRangeCase{100, 360, 357, false},
                                           TRangeCase{NAN, 360, 16, false}));

TEST_F(DrawTool, StandardTableIsAClosedDimensionedRectangle) {
    TOwned table(NewStandardTable(2400, 1200));
    ASSERT_NE(table, nullptr);
    const auto* polygon = dynamic_cast<const TPolygon*>(table.get());
    EXPECT_TRUE(polygon->closed);
    EXPECT_TRUE(polygon->filled);
    EXPECT_TRUE(polygon->meter);
    const std::vector<TVector3d> corners = CornersOf(table.get());
    ASSERT_EQ(corners.size(), 4u);
    // Corner 2 is the far corner of the 2400 by 1200 table.
    EXPECT_DOUBLE_EQ(corners[2].x, 2400);
    EXPECT_DOUBLE_EQ(corners[2].z, 1200);
    // A width of 5 and a depth of 100001 each give no element at all.
    EXPECT_EQ(NewStandardTable(5, 1200), nullptr);
    EXPECT_EQ(NewStandardTable(2400, 100001), nullptr);
}

TEST_F(DrawTool, NewPointGoesIntoTheNearestEdge) {
    // The polygon stands at (1000,5,0), so the click (1002,0,40) is local (2,_,40), 2 from the
    // edge at x 0; the new corner goes after the last one, at index 4, stored with height 0.
    TOwned square = Polygon({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, {1000, 5, 0});
    // Near the closing edge from the last corner back to the first.
    ASSERT_TRUE(AddPolygonPoint(square.get(), {1002, 0, 40}));
    const std::vector<TVector3d> corners = CornersOf(square.get());
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_NEAR(corners[4].x, 2, 1e-9);
    EXPECT_NEAR(corners[4].z, 40, 1e-9);
    EXPECT_NEAR(corners[4].y, 0, 1e-9);
    // Near the second edge.
    ASSERT_TRUE(AddPolygonPoint(square.get(), {1098, 0, 60}));
    // Local (98,_,60) is 2 from edge 1, from (100,0,0) to (100,0,100), so the point is inserted
    // between them at index 2.
    EXPECT_NEAR(CornersOf(square.get())[2].z, 60, 1e-9);
}

TEST_F(DrawTool, EdgesWithoutLengthAreSkippedAndNoEdgeAddsNothing) {
    TOwned twice = Polygon({{0, 0, 0}, {0, 0, 0}, {50, 0, 0}});
    // Edge 0 joins two equal corners and is skipped although the point lies on it, so edge 1, from
    // (0,0,0) to (50,0,0), is reported.
    EXPECT_EQ(NearestPolygonEdge(twice.get(), {0, 0, 0}), 1);
    TOwned single = Polygon({{0, 0, 0}});
    // A single corner has no edge, so nothing is added and the call reports false.
    EXPECT_FALSE(AddPolygonPoint(single.get(), {1, 0, 1}));
}

TEST_F(DrawTool, DeletingRemovesTheNearestCornerAndTwoCornersDeleteThePolygon) {
    TOwned triangle = Polygon({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}});
    EXPECT_FALSE(DeletingPointDeletesPolygon(triangle.get()));
    // (90,0,10) is nearest corner (100,0,0), which is removed, leaving (0,0,0) and (0,0,100).
    ASSERT_TRUE(DeletePolygonPoint(triangle.get(), {90, 0, 10}));
    const std::vector<TVector3d> left = CornersOf(triangle.get());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_DOUBLE_EQ(left[1].z, 100);
    // With two corners left, deleting another point would delete the whole polygon.
    EXPECT_TRUE(DeletingPointDeletesPolygon(triangle.get()));
}

TEST_F(DrawTool, PolygonStateButtons) {
    TOwned p = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // The state is given as filled, open, meter: open false makes the polygon closed.
    ApplyPolygonState(p.get(), {true, false, true});
    EXPECT_EQ(p->GetAttributeValue("filled"), "true");
    EXPECT_EQ(p->GetAttributeValue("closed"), "true");
    EXPECT_EQ(p->GetAttributeValue("meter"), "true");
    ApplyPolygonState(p.get(), {false, true, false});
    // A cleared flag reads as an empty attribute value, not "false".
    EXPECT_EQ(p->GetAttributeValue("filled"), "");
    EXPECT_EQ(p->GetAttributeValue("closed"), "");
    EXPECT_EQ(p->GetAttributeValue("meter"), "");
    const TPolygonState s = PolygonStateOf(p.get());
    EXPECT_FALSE(s.filled);
    EXPECT_TRUE(s.open);
}

struct TOrderCase {
    int command;
    int index;
    int count;
    int expected;
};

// DrawingOrderIndex(command, index, count) gives the new index: up adds one, down subtracts one
// but stops at 0, bottom gives 0 and top gives count.
class DrawingOrder : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(DrawingOrder, NewIndex) {
    const TOrderCase& c = GetParam();
    EXPECT_EQ(DrawingOrderIndex(c.command, c.index, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, DrawingOrder,
                         ::testing::Values(TOrderCase{dcLevelUp, 3, 10, 4}, TOrderCase{dcLevelDown, 3, 10, 2},
                                           TOrderCase{dcLevelDown, 0, 10, 0},
                                           TOrderCase{dcToBottom, 7, 10, 0}, TOrderCase{dcToTop, 2, 10, 10},
                                           // The last one up lands beyond the end, which keeps it last.
                                           TOrderCase{dcLevelUp, 9, 10, 10}));

TEST_F(DrawTool, MastValuesRoundTripThroughTheElement) {
    TPoleDefaults v;
    v.height = 150;
    v.boom = 90;
    v.isDouble = true;
    v.htex = "Gittermast.r16";
    TOwned pole(NewPoleElement(v));
    // The double flag is written as "true", and with isSimple unset the prism width "bw" is
    // written, here as 3.
    EXPECT_EQ(pole->GetAttributeValue("double"), "true");
    EXPECT_EQ(pole->GetAttributeValue("bw"), "3");
    const TPoleDefaults back = PoleValuesOf(pole.get());
    EXPECT_DOUBLE_EQ(back.height, 150);
    EXPECT_DOUBLE_EQ(back.boom, 90);
    EXPECT_TRUE(back.isDouble);
    EXPECT_EQ(back.htex, "Gittermast.r16");
    // The simple form carries no prism widths.
    v.isSimple = true;
    TOwned simple(NewPoleElement(v));
    EXPECT_EQ(simple->GetAttributeValue("simple"), "true");
    EXPECT_FALSE(simple->HasAttribute("bw"));
}

TEST_F(DrawTool, WithoutTrackTheMastStandsAtThePointer) {
    TOwned plan(CreateElementWith("Plan", {}));
    // With no track in the plan the mast stays at the pointer, heading +x with +y up.
    const TMastPlace at = FindMastPlace(plan.get(), {10, 0, 20}, 20);
    EXPECT_FALSE(at.besideTrack);
    EXPECT_DOUBLE_EQ(at.pos.x, 10);
    EXPECT_DOUBLE_EQ(at.dir.x, 1);
    EXPECT_DOUBLE_EQ(at.up.y, 1);
}

}  // namespace
