/*
 * Tests how placed catalogue references (RefExt) are resolved and used. It covers finding the
 * piece once and keeping an unresolved reference unchanged, as well as using a private edited
 * copy. It also covers building paths between connectors, finding the nearest path point, summing
 * route lengths, info texts, renaming joined pieces, and group scaling and drawing. The fixture
 * loads a left switch W1 and a straight G1 in catalogue "Test H0". It installs a module finder
 * that matches both catalogue and piece name, and a remark finder that reads the piece's remark
 * attribute; TearDown clears both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ElementTestSupport.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UPath.h"
#include "URegisterElements.h"

namespace {

// Tolerance for positions and lengths, in the catalogue's length unit.
constexpr double kMm = 0.01;

// Each coordinate is compared on its own, with the same tolerance.
void ExpectNear(const TVector3d& a, const TVector3d& b, double tol = kMm) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A left switch: straight route a-b of 188 mm, curved route a-c of radius 360
// and 30 degrees, two settings.
const std::string kModule =
    "<Module name=\"Test H0\" tracksize=\"16.5\" bedding=\"30\">\r"
    "\t<Rail name=\"W1\" info0=\"360\" info1=\"188\" info2=\"30\" remark=\"Weiche links\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Connector name=\"c\" pos=\"180,0,48.2\" dir=\"0.866025,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t\t<Path a=\"a\" b=\"c\">\r\t\t\t<LSeg len=\"0\"/>\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t\t<Setting name=\"gerade\">\r\t\t\t<AP from=\"a\" to=\"b\"/>\r\t\t</Setting>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"G1\" info1=\"188\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

class TrackPieces : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementClasses();
        TLoadResult r = LoadBytes(kModule);
        ASSERT_TRUE(r.ok);
        module = std::move(r.root);
        // Returns nullptr when the catalogue name differs or the piece is not in it.
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            if (mod != module->GetAttributeValue("name") || !module->FindElement(piece, found)) return nullptr;
            return found;
        });
        SetRemarkFinder([](const std::string&, const TElement* piece) { return piece->GetAttributeValue("remark"); });
    }
    void TearDown() override {
        SetModuleElementFinder(nullptr);
        SetRemarkFinder(nullptr);
    }

    // Releases the loaded root into a TRefExt pointer; a root that is not a RefExt gives a null
    // pointer, which callers check.
    std::unique_ptr<TRefExt> Reference(const std::string& piece, const std::string& extra = "") {
        TLoadResult r = LoadBytes("<RefExt name=\"1\" mod=\"Test H0\" refname=\"" + piece + "\" " + extra + "/>\r");
        auto* ref = dynamic_cast<TRefExt*>(r.root.release());
        return std::unique_ptr<TRefExt>(ref);
    }

    TElementPtr module;
};

// Loading resolves ref to the catalogue's own W1 element and sets the defaults checked below.
// Changing refname afterwards and calling EndUpdate keeps the first piece, and a vm that is not a
// number gives 4.
TEST_F(TrackPieces, ReferenceResolvesOnceAndKeepsDefaults) {
    auto ref = Reference("W1", "pos=\"1000,0,0\"");
    ASSERT_NE(ref, nullptr);
    TElement* w1 = nullptr;
    module->FindElement("W1", w1);
    EXPECT_EQ(ref->ref, w1);
    EXPECT_EQ(GetRailDefinition(ref.get()), w1);
    EXPECT_EQ(ref->vm, 100);
    EXPECT_EQ(ref->bc, 0xAACCDDu);
    EXPECT_EQ(ref->sc, 0xAA1111u);
    ref->SetAttribute("refname", "G1");
    ref->EndUpdate();
    EXPECT_EQ(ref->ref, w1);  // resolves only once
    ref->SetAttribute("vm", "x");
    EXPECT_EQ(ref->vm, 4);
}

// An unresolved reference gives no connector path and no nearest point, and it is saved exactly as
// loaded, Con child included.
TEST_F(TrackPieces, UnresolvedReferenceIsKeptUnchanged) {
    const std::string bytes = "<RefExt name=\"5\" mod=\"Fehlt\" refname=\"X9\" pos=\"1,2,3\">\r\t<Con name=\"a\" to=\"6\"/>\r</RefExt>\r";
    TLoadResult r = LoadBytes(bytes);
    auto* ref = dynamic_cast<TRefExt*>(r.root.get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->ref, nullptr);
    EXPECT_EQ(BuildConnectorPath(IdentityMatrix, ref, "a", false, "b"), nullptr);
    TVector3d pos, dir, up;
    std::string a, b;
    EXPECT_FALSE(FindNearestPathPoint(ref, {0, 0, 0}, pos, dir, up, a, b));
    EXPECT_EQ(ElementFileBytes(ref, false), bytes);
}

// Three references to the same missing piece add a single log message. At each addition, onAdd
// reads the newest message.
TEST_F(TrackPieces, AMissingPieceIsLoggedOnceHoweverOftenItIsPlaced) {
    std::vector<std::string> messages;
    AppLog.onAdd = [&messages](const std::string&) { messages.push_back(AppLog.Message(AppLog.Count() - 1)); };
    for (int i = 0; i < 3; ++i) {
        TElementPtr ref(CreateElement("RefExt"));
        ref->SetAttribute("mod", "Test H0");
        ref->SetAttribute("refname", "X404");
        ref->EndUpdate();
        EXPECT_EQ(dynamic_cast<TRefExt*>(ref.get())->ref, nullptr);
    }
    AppLog.onAdd = nullptr;
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Piece \"X404\" of catalogue \"Test H0\" not found; the placed piece is kept as it is."});
}

// modified="true" with no Rail child makes the reference act as if it were unresolved.
TEST_F(TrackPieces, ModifiedWithoutPrivateCopyBehavesAsUnresolved) {
    auto ref = Reference("W1", "modified=\"true\"");
    EXPECT_EQ(GetRailDefinition(ref.get()), nullptr);
    EXPECT_EQ(BuildConnectorPath(IdentityMatrix, ref.get(), "a", false, "b"), nullptr);
}

// The modified reference uses its own Rail child, so path a-b has the child's 50-unit length, not
// the catalogue's 188.
TEST_F(TrackPieces, ModifiedReferenceUsesItsPrivateCopy) {
    TLoadResult r = LoadBytes(
        "<RefExt mod=\"Test H0\" refname=\"W1\" modified=\"true\">\r\t<Rail name=\"W1\">\r"
        "\t\t<Connector name=\"a\"/>\r\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"50\"/>\r\t\t</Path>\r\t</Rail>\r</RefExt>\r");
    auto* ref = dynamic_cast<TRefExt*>(r.root.get());
    std::unique_ptr<TNewPath> path(BuildConnectorPath(IdentityMatrix, ref, "a", false, "b"));
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->GetLength(), 50, kMm);
}

// Paths start at the from connector. With W1 at 1000,0,500 and turned onto +z, a-b starts at the
// reference position and b-a starts 188 further along z. a-c is 30 degrees of radius 360, about
// 188.5 long. No path joins b and c.
TEST_F(TrackPieces, ConnectorPathsRunFromTheFirstConnector) {
    auto ref = Reference("W1", "pos=\"1000,0,500\" dir=\"0,0,1\"");
    struct TCase {
        std::string from, to;
        bool exists;
        double length;
        TVector3d start;
    };
    const double curve = 360 * M_PI / 6;
    // The piece is turned so that its x axis runs along the plan's +z.
    for (const TCase& c : std::vector<TCase>{{"a", "b", true, 188, {1000, 0, 500}},
                                             {"b", "a", true, 188, {1000, 0, 688}},
                                             {"a", "c", true, curve, {1000, 0, 500}},
                                             {"b", "c", false, 0, {}}}) {
        std::unique_ptr<TNewPath> path(BuildConnectorPath(IdentityMatrix, ref.get(), c.from, false, c.to));
        ASSERT_EQ(path != nullptr, c.exists) << c.from << c.to;
        if (!path) continue;
        EXPECT_NEAR(path->GetLength(), c.length, kMm) << c.from << c.to;
        TVector3d pos, dir, up;
        ASSERT_TRUE(path->GetPosDirUp(0, pos, dir, up));
        ExpectNear(pos, c.start);
    }
    // Running b-a back against the piece's x axis, the direction 10 units in is -z.
    std::unique_ptr<TNewPath> back(BuildConnectorPath(IdentityMatrix, ref.get(), "b", false, "a"));
    TVector3d pos, dir, up;
    ASSERT_TRUE(back->GetPosDirUp(10, pos, dir, up));
    ExpectNear(dir, {0, 0, -1}, 1e-6);
}

// A point 2 beside the straight at x 100 picks route a-b at 100,0,0, and the route is reported as
// its two connector names. A point 1 beside the curve's end at 30 degrees picks a-c.
TEST_F(TrackPieces, NearestPathPointPicksTheNearestRoute) {
    auto ref = Reference("W1");
    TVector3d pos, dir, up;
    std::string a, b;
    ASSERT_TRUE(FindNearestPathPoint(ref.get(), {100, 0, 2}, pos, dir, up, a, b));
    EXPECT_EQ(a + b, "ab");
    ExpectNear(pos, {100, 0, 0});
    // Near the end of the curved route, the curve is nearer.
    const double s = std::sin(M_PI / 6);
    const double c = std::cos(M_PI / 6);
    ASSERT_TRUE(FindNearestPathPoint(ref.get(), {360 * s, 0, 360 * (1 - c) + 1}, pos, dir, up, a, b));
    EXPECT_EQ(a + b, "ac");
}

// 188 for the straight plus about 188.5 for the curve; a null piece gives 0.
TEST_F(TrackPieces, TotalPathLengthSumsEveryRoute) {
    TElement* w1 = nullptr;
    module->FindElement("W1", w1);
    EXPECT_NEAR(GetTotalPathLength(w1), 188 + 360 * M_PI / 6, kMm);
    EXPECT_EQ(GetTotalPathLength(nullptr), 0);
}

// The short text lists L, R and W from info1, info0 and info2, each followed by a space, then a CR
// and the remark; G1 has only info1. The long text uses the words for "de" and adds the remark
// only when asked. A null piece gives an empty text.
TEST_F(TrackPieces, InfoTexts) {
    TElement* w1 = nullptr;
    TElement* g1 = nullptr;
    module->FindElement("W1", w1);
    module->FindElement("G1", g1);
    EXPECT_EQ(PieceInfoShort("de", g1), "L:188 ");
    EXPECT_EQ(PieceInfoShort("de", w1), "L:188 R:360 W:30 \rWeiche links");
    EXPECT_EQ(PieceInfoLong("de", w1, false), "Länge:188 Radius:360 Winkel:30 ");
    EXPECT_EQ(PieceInfoLong("de", w1, true), "Länge:188 Radius:360 Winkel:30 \rWeiche links");
    EXPECT_EQ(PieceInfoShort("de", nullptr), "");
}

// Renaming piece 2 to 20 rewrites the to of the connector that pointed at 2. The join to 3 is
// untouched, and the connector already pointing at 20 keeps that value.
TEST_F(TrackPieces, RenameFollowsJoinsAndNothingElse) {
    TLoadResult r = LoadBytes(
        "<Plan>\r\t<RefExt name=\"1\">\r\t\t<Con name=\"a\" to=\"2\"/>\r\t\t<Con name=\"b\" to=\"3\"/>\r\t</RefExt>\r"
        "\t<RefExt name=\"2\">\r\t\t<Con name=\"a\" to=\"1\"/>\r\t</RefExt>\r"
        "\t<RefExt name=\"3\">\r\t\t<Con name=\"b\" to=\"1\"/>\r\t\t<Con name=\"c\" to=\"20\"/>\r\t</RefExt>\r</Plan>\r");
    r.root->GetSubElement(1)->Rename("20");
    TElement* first = r.root->GetSubElement(0);
    EXPECT_EQ(first->GetSubElement(0)->GetAttributeValue("to"), "20");
    EXPECT_EQ(first->GetSubElement(1)->GetAttributeValue("to"), "3");
    EXPECT_EQ(r.root->GetSubElement(2)->GetSubElement(1)->GetAttributeValue("to"), "20");
    EXPECT_EQ(r.root->GetSubElement(1)->name, "20");
}

// A group can scale when it is empty or holds only points and straight segments. A circle segment,
// or being a Rail, prevents it. Scaling by 2 about the origin doubles the group's pos and its
// child's pos and len.
TEST_F(TrackPieces, WhichGroupsCanScale) {
    struct TCase {
        std::string file;
        bool canScale;
    };
    for (const TCase& c : std::vector<TCase>{{"<Group/>\r", true},
                                             {"<Group>\r\t<P y=\"1\"/>\r\t<LSeg len=\"5\"/>\r</Group>\r", true},
                                             {"<Group>\r\t<CSeg rad=\"5\"/>\r</Group>\r", false},
                                             {"<Rail>\r\t<LSeg len=\"5\"/>\r</Rail>\r", false}}) {
        TLoadResult r = LoadBytes(c.file);
        auto* basic = dynamic_cast<TBasicElement*>(r.root.get());
        ASSERT_NE(basic, nullptr) << c.file;
        EXPECT_EQ(basic->CanScale(), c.canScale) << c.file;
    }
    TLoadResult r = LoadBytes("<Group pos=\"10,0,0\">\r\t<LSeg pos=\"5,0,0\" len=\"5\"/>\r</Group>\r");
    auto* group = dynamic_cast<TGroup*>(r.root.get());
    group->Scale({0, 0, 0}, 2);
    EXPECT_EQ(group->GetAttributeValue("pos"), "20,0,0");
    EXPECT_EQ(group->GetSubElement(0)->GetAttributeValue("pos"), "10,0,0");
    EXPECT_EQ(group->GetSubElement(0)->GetAttributeValue("len"), "10");
}

// The group's pos shifts its child, so the segment of length 10 runs from x 100 to x 110. The
// group's layer passes to the object.
TEST_F(TrackPieces, GroupDrawsItsChildrenInItsOwnPlace) {
    TLoadResult r = LoadBytes("<Group pos=\"100,0,0\" layer=\"3\">\r\t<LSeg len=\"10\"/>\r</Group>\r");
    T3dObj obj;
    r.root->ToIntermediate(IdentityMatrix, &obj);
    ASSERT_EQ(obj.GetNofVertices(), 2);
    ExpectNear(obj.VertexAt(0)->p, {100, 0, 0});
    ExpectNear(obj.VertexAt(1)->p, {110, 0, 0});
    EXPECT_EQ(obj.layer, 3);
}

// Each track tag creates a subclass of TElement whose className is the tag, and Path is created as
// a group.
TEST_F(TrackPieces, FactoryKnowsTheTrackTags) {
    for (const std::string tag : {"Group", "Path", "Rail", "Con", "RefExt"}) {
        TElementPtr e(CreateElement(tag));
        EXPECT_EQ(e->className, tag);
        EXPECT_NE(typeid(*e), typeid(TElement)) << tag;
    }
    TElementPtr path(CreateElement("Path"));
    EXPECT_NE(dynamic_cast<TGroup*>(path.get()), nullptr);
}

}  // namespace
