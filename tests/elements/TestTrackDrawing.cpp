/*
 * Tests how a placed catalogue reference is drawn into a T3dObj for each view mode: centre line,
 * rails, sleepers, filled bedding, connector crosses, join ticks and the piece's own scenery. The
 * fixture loads a small catalogue named "Zeichnen" and installs a module finder that looks pieces
 * up in it by piece name alone. TearDown clears that finder again. Draw loads a one-line RefExt
 * with colour 123456 and layer 9, then converts it with the identity matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ElementTestSupport.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "URegisterElements.h"

namespace {

// G100 is a 100-unit straight and R360 a 30-degree curve of radius 360. W1 is a switch whose
// single connector has no attributes and whose setting abzweig routes c to a. S1 is a straight
// that carries an extra loose segment at z 50.
const std::string kModule =
    "<Module name=\"Zeichnen\">\r"
    "\t<Rail name=\"G100\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"100,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"100\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"R360\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"W1\">\r"
    "\t\t<Connector/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"100\"/>\r\t\t</Path>\r"
    "\t\t<Path a=\"a\" b=\"c\">\r\t\t\t<CSeg rad=\"500\" arc=\"15\"/>\r\t\t</Path>\r"
    "\t\t<Setting name=\"abzweig\">\r\t\t\t<AP from=\"c\" to=\"a\"/>\r\t\t</Setting>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"S1\">\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"100\"/>\r\t\t</Path>\r"
    "\t\t<LSeg pos=\"0,0,50\" len=\"10\"/>\r"
    "\t</Rail>\r"
    "</Module>\r";

class TrackDrawing : public ::testing::Test {
protected:
    // The finder captures this, so module must outlive every Draw call. It ignores the catalogue
    // name and searches by piece name only.
    void SetUp() override {
        RegisterElementClasses();
        module = LoadBytes(kModule).root;
        SetModuleElementFinder([this](const std::string&, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            return module->FindElement(piece, found) ? found : nullptr;
        });
    }
    void TearDown() override { SetModuleElementFinder(nullptr); }

    // Draws a reference to piece with the given view mode and extra attributes.
    std::unique_ptr<T3dObj> Draw(const std::string& piece, int vm, const std::string& extra = "") {
        // The colour text 123456 comes back on the lines as 0x123456, so it is read as
        // hexadecimal.
        TLoadResult r = LoadBytes("<RefExt mod=\"Zeichnen\" refname=\"" + piece + "\" vm=\"" + std::to_string(vm) +
                                  "\" color=\"123456\" layer=\"9\" " + extra + "/>\r");
        auto obj = std::make_unique<T3dObj>();
        r.root->ToIntermediate(IdentityMatrix, obj.get());
        return obj;
    }

    TElementPtr module;
};

// View mode 0 draws no geometry but still sets the object's layer.
TEST_F(TrackDrawing, ViewModeZeroDrawsNothingButSetsTheLayer) {
    auto obj = Draw("G100", 0);
    EXPECT_EQ(obj->GetNofVertices(), 0);
    EXPECT_EQ(obj->layer, 9);
}

// The centre line of G100 runs from x 0 to x 100 in the reference's colour. In rail mode the two
// lines lie 17 apart in z, the track size these tests expect when the catalogue gives none.
TEST_F(TrackDrawing, CentreLineAndRails) {
    auto centre = Draw("G100", vmCentreLine);
    ASSERT_EQ(centre->GetNofLines(), 1);
    const TLine& line = centre->GetLines()[0];
    EXPECT_NEAR(line.a->p.x, 0, 1e-9);
    EXPECT_NEAR(line.b->p.x, 100, 1e-9);
    EXPECT_NEAR(line.a->p.z, 0, 1e-9);
    EXPECT_EQ(line.color, 0x123456);

    auto rails = Draw("G100", vmRails);
    ASSERT_EQ(rails->GetNofLines(), 2);
    EXPECT_NEAR(std::fabs(rails->GetLines()[0].a->p.z - rails->GetLines()[1].a->p.z), 17, 1e-9);
}

// With setting abzweig, the lines of the route a-c take the signal colour and the rest keep the
// reference colour. With no setting, nothing is signalled.
TEST_F(TrackDrawing, OpenRouteOfTheCurrentSettingIsSignalled) {
    auto obj = Draw("W1", vmCentreLine, "setting=\"abzweig\"");
    std::set<int> colours;
    int red = 0;
    for (const TLine& l : obj->GetLines()) {
        colours.insert(l.color);
        if (l.color == kSignalColour) ++red;
    }
    EXPECT_EQ(colours, (std::set<int>{0x123456, kSignalColour}));
    EXPECT_GT(red, 10);  // the whole curved route a-c, in one-degree steps
    auto none = Draw("W1", vmCentreLine);
    for (const TLine& l : none->GetLines()) EXPECT_EQ(l.color, 0x123456);
}

// With minrad 400, every line of the radius-360 curve but the last takes the signal colour. With
// minrad 300, or on a straight, the reference colour stays.
TEST_F(TrackDrawing, CurvesTighterThanTheMinimumRadiusAreFlagged) {
    auto curve = Draw("R360", vmCentreLine, "minrad=\"400\"");
    ASSERT_GT(curve->GetNofLines(), 2);
    for (int i = 0; i + 1 < curve->GetNofLines(); ++i) EXPECT_EQ(curve->GetLines()[static_cast<std::size_t>(i)].color, kSignalColour);
    auto wide = Draw("R360", vmCentreLine, "minrad=\"300\"");
    for (const TLine& l : wide->GetLines()) EXPECT_EQ(l.color, 0x123456);
    auto straight = Draw("G100", vmCentreLine, "minrad=\"400\"");
    for (const TLine& l : straight->GetLines()) EXPECT_EQ(l.color, 0x123456);
}

// Each sleeper is two triangles, so twelve sleepers give 24. The first triangle spans 17/6 in x
// around 17/6, which is about 1.42 to 4.25. It is drawn in 0xAA1111.
TEST_F(TrackDrawing, SleepersStartAtASixthOfTheTrackSizeAndRepeatEveryHalf) {
    auto obj = Draw("G100", vmSleepers);
    // d = 17/6 + k * 8.5 below 100: k = 0..11.
    ASSERT_EQ(obj->GetNofTriangles(), 24);
    const TSceneTriangle& first = obj->GetTriangles()[0];
    double minX = 1e9;
    double maxX = -1e9;
    for (const TSceneVertex* v : first.vert) {
        minX = std::min(minX, v->p.x);
        maxX = std::max(maxX, v->p.x);
        EXPECT_NEAR(v->p.y, 1, 1e-9);  // one unit above the path
    }
    EXPECT_NEAR((minX + maxX) / 2, 17.0 / 6, 1e-6);
    EXPECT_NEAR(maxX - minX, 17.0 / 6, 1e-6);
    EXPECT_EQ(first.color, 0xAA1111);
}

// Two triangles in 0xAACCDD, not culled, whose bounding box is 40 wide in z.
TEST_F(TrackDrawing, FilledBeddingIsABandOfTheBeddingWidth) {
    auto obj = Draw("G100", vmBeddingFill);
    ASSERT_EQ(obj->GetNofTriangles(), 2);
    EXPECT_EQ(obj->GetTriangles()[0].color, 0xAACCDD);
    EXPECT_FALSE(obj->GetTriangles()[0].culled);
    EXPECT_NEAR(obj->bb.b.z - obj->bb.a.z, 40, 1e-9);
}

// View mode 64 draws a tick only for a connector with a to attribute, of length 17/8 = 2.125.
TEST_F(TrackDrawing, ConnectorCrossAndJoinTick) {
    // The switch's connector has no position or direction: it sits at the
    // origin and its cross line runs along the piece's local z axis.
    auto cross = Draw("W1", vmConnectorCross);
    ASSERT_EQ(cross->GetNofLines(), 1);
    const TLine& l = cross->GetLines()[0];
    EXPECT_NEAR(l.a->p.x, 0, 1e-9);
    EXPECT_NEAR(std::fabs(l.a->p.z - l.b->p.z), 17, 1e-9);

    TLoadResult r = LoadBytes(
        "<RefExt mod=\"Zeichnen\" refname=\"G100\" vm=\"64\">\r\t<Con name=\"a\" to=\"7\"/>\r\t<Con name=\"b\"/>\r</RefExt>\r");
    T3dObj ticks;
    r.root->ToIntermediate(IdentityMatrix, &ticks);
    ASSERT_EQ(ticks.GetNofLines(), 1);  // only the joined connector
    EXPECT_NEAR(Vec3Dist(ticks.GetLines()[0].a->p, ticks.GetLines()[0].b->p), 17.0 / 8, 1e-9);
}

// S1's loose segment at z 50 is drawn even in view mode 0, but a reference marked modified drops
// it.
TEST_F(TrackDrawing, SceneryOfTheCatalogueComesAlongUnlessEdited) {
    auto obj = Draw("S1", 0);
    ASSERT_EQ(obj->GetNofLines(), 1);  // the marking line of the piece
    EXPECT_NEAR(obj->GetLines()[0].a->p.z, 50, 1e-9);
    auto edited = Draw("S1", 0, "modified=\"true\"");
    EXPECT_EQ(edited->GetNofLines(), 0);
}

// dir 0,0,1 turns the piece's x axis onto z, so pos 0,0,500 makes the line run from z 500 to z
// 600. The parent translation then adds 1000 to x.
TEST_F(TrackDrawing, PlacementAndParentMatrixApply) {
    TLoadResult r = LoadBytes("<RefExt mod=\"Zeichnen\" refname=\"G100\" vm=\"1\" pos=\"0,0,500\" dir=\"0,0,1\"/>\r");
    T3dObj obj;
    r.root->ToIntermediate(TranslationMatrix(1000, 0, 0), &obj);
    ASSERT_EQ(obj.GetNofLines(), 1);
    EXPECT_NEAR(obj.GetLines()[0].a->p.x, 1000, 1e-9);
    EXPECT_NEAR(obj.GetLines()[0].a->p.z, 500, 1e-9);
    EXPECT_NEAR(obj.GetLines()[0].b->p.z, 600, 1e-9);
}

// Three points one degree apart on a circle give its radius within 0.01. Collinear or coincident
// points give 1e31.
TEST(TrackGeometry, CurveRadius) {
    const double r = 360;
    auto onCircle = [r](double deg) {
        const double a = deg * M_PI / 180;
        return TVector3d{r * std::sin(a), 0, r * (1 - std::cos(a))};
    };
    EXPECT_NEAR(CurveRadius(onCircle(0), onCircle(1), onCircle(2)), r, 0.01);
    EXPECT_EQ(CurveRadius({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 1e31);
    EXPECT_EQ(CurveRadius({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), 1e31);
}

}  // namespace
