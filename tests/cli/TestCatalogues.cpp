// Checks every catalogue the installation ships: it must load cleanly, carry
// what the catalogue library and the plan's scale filter read, and describe
// pieces that a train can drive and that fit together as the real track does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "CatalogueTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The geometry tables hold their routes to their end points within 0.01 mm
// and 0.01°, both inclusive; the small extra absorbs floating-point noise.
// 0.01 mm as printed: the tables round to 0.001 mm, which leaves a few
// millionths of a millimetre of noise on a deviation of exactly 0.01.
constexpr double kMm = 0.01 + 1e-5;
constexpr double kDegree = 0.01 + 1e-9;
constexpr double kCircleClosure = 0.1;

const std::vector<std::string> kDefaultGaugeLabels = {"*",       "1:87 HO", "1:43.5 O", "1:22 II",
                                                      "1:32 I",  "1:32 1",  "1:64 S",   "1:120 TT",
                                                      "1:160 N", "1:220 Z", "1:32 G"};
const std::set<std::string> kKinds = {"straight",    "curve",   "switch", "crossing",
                                      "crossswitch", "special", "flex",   "transition"};

std::vector<std::string> ShippedCatalogues() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LOXEL_MODULES_DIR, ec)) {
        if (entry.path().extension() == ".arf")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

double Number(const TElement* e, const char* attribute) {
    return StrToFloatDefault(e->GetAttributeValue(attribute), std::nan(""));
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

TEST(ShippedCatalogues, ExistWithDistinctModuleNames) {
    const std::vector<std::string> files = ShippedCatalogues();
    ASSERT_FALSE(files.empty()) << "no catalogue in " << LOXEL_MODULES_DIR;
    std::set<std::string> names;  // the catalogue library compares them without regard to case
    for (const std::string& file : files) {
        const TLoadedCatalogue c = LoadCatalogue(file);
        ASSERT_NE(c.root, nullptr) << file;
        const std::string name = c.root->GetAttributeValue("name");
        EXPECT_TRUE(names.insert(Lower(name)).second) << name << " in " << file;
        const std::string fileName = fs::path(file).filename().string();
        EXPECT_TRUE(std::all_of(fileName.begin(), fileName.end(), [](unsigned char ch) {
            return ch > ' ' && ch < 0x7F;
        })) << fileName;
    }
}

class ShippedCatalogue : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        catalogue = LoadCatalogue(GetParam());
        ASSERT_NE(catalogue.root, nullptr);
    }
    std::vector<const TElement*> Pieces() const { return Children(catalogue.root.get(), "Rail"); }
    TElement* Mutable(const TElement* piece) const { return const_cast<TElement*>(piece); }

    TLoadedCatalogue catalogue;
};

TEST_P(ShippedCatalogue, LoadsWithoutAnyMessage) {
    EXPECT_TRUE(catalogue.ok);
    EXPECT_TRUE(catalogue.log.empty()) << catalogue.log.front();
    EXPECT_EQ(catalogue.root->className, "Module");
    EXPECT_EQ(Pieces().size(), static_cast<std::size_t>(catalogue.root->GetNofSubElements()))
        << "every entry of a track catalogue is a piece";
}

TEST_P(ShippedCatalogue, RootCarriesNameManufacturerGaugeAndSizes) {
    const TElement* root = catalogue.root.get();
    EXPECT_FALSE(root->GetAttributeValue("name").empty());
    EXPECT_FALSE(root->GetAttributeValue("manufacturer").empty());
    const std::string system = root->GetAttributeValue("system");
    ASSERT_NE(std::find(kDefaultGaugeLabels.begin(), kDefaultGaugeLabels.end(), system),
              kDefaultGaugeLabels.end())
        << system;
    const double tracksize = Number(root, "tracksize");
    EXPECT_GT(tracksize, 0);
    EXPECT_GT(Number(root, "bedding"), tracksize);
    // The size is the scale the label names, to within the rounding of the label.
    const double size = Number(root, "size");
    const double labelRatio = StrToFloatDefault(system.substr(2, system.find(' ') - 2), 0);
    EXPECT_NEAR(size, labelRatio, 0.05 * labelRatio) << system;
}

TEST_P(ShippedCatalogue, PieceNamesAreUniqueAndKindsKnown) {
    std::set<std::string> names;
    for (const TElement* piece : Pieces()) {
        EXPECT_FALSE(piece->name.empty());
        EXPECT_TRUE(names.insert(piece->name).second) << piece->name;
        const std::string kind = piece->GetAttributeValue("kind");
        EXPECT_EQ(kKinds.count(kind), 1u) << piece->name << ": " << kind;
        EXPECT_EQ(piece->GetAttributeValue("lflex") == "true", kind == "flex") << piece->name;
    }
}

// Routes and settings name only connectors the piece has; a route may stop
// inside a special piece (a buffer stop), and then has no "b".
TEST_P(ShippedCatalogue, RoutesAndSettingsNameExistingConnectors) {
    for (const TElement* piece : Pieces()) {
        const bool special = piece->GetAttributeValue("kind") == "special";
        ASSERT_FALSE(Children(piece, "Connector").empty()) << piece->name;
        ASSERT_FALSE(Children(piece, "Path").empty()) << piece->name;
        for (const TElement* path : Children(piece, "Path")) {
            EXPECT_NE(FindConnector(piece, path->GetAttributeValue("a")), nullptr) << piece->name;
            const std::string b = path->GetAttributeValue("b");
            EXPECT_TRUE(b.empty() ? special : FindConnector(piece, b) != nullptr)
                << piece->name << " b=" << b;
        }
        for (const TElement* setting : Children(piece, "Setting")) {
            for (const TElement* ap : Children(setting, "AP")) {
                EXPECT_NE(FindConnector(piece, ap->GetAttributeValue("from")), nullptr) << piece->name;
                const std::string to = ap->GetAttributeValue("to");
                EXPECT_TRUE(to.empty() ? special : FindConnector(piece, to) != nullptr) << piece->name;
            }
        }
    }
}

TEST_P(ShippedCatalogue, EveryRouteRunsFromItsConnectorAToB) {
    for (const TElement* piece : Pieces()) {
        for (const TElement* route : Children(piece, "Path")) {
            const std::string a = route->GetAttributeValue("a");
            const std::string b = route->GetAttributeValue("b");
            SCOPED_TRACE(piece->name + " " + route->name + " " + a + "-" + b);
            const std::unique_ptr<TNewPath> path = DriveThrough(Mutable(piece), a, b);
            ASSERT_NE(path, nullptr);
            ASSERT_GT(path->GetLength(), 0);
            const TElement* from = FindConnector(piece, a);
            ASSERT_NE(from, nullptr);
            const TPathState start = PathStart(*path);
            EXPECT_LT(Vec3Dist(start.pos, ConnectorPos(from)), kMm);
            EXPECT_LT(AngleBetweenDeg(start.dir, Vec3Neg(ConnectorDir(from))), kDegree);
            const TElement* to = FindConnector(piece, b);
            if (to == nullptr)
                continue;  // a buffer stop
            const TPathState end = PathEnd(*path);
            EXPECT_LT(Vec3Dist(end.pos, ConnectorPos(to)), kMm);
            EXPECT_LT(AngleBetweenDeg(end.dir, ConnectorDir(to)), kDegree);
        }
    }
}

// Placement that joins the next piece's connector "a" to this one's "b".
TMatrix4x4 JoinNext(const TMatrix4x4& placement, const TElement* piece) {
    const TElement* a = FindConnector(piece, "a");
    const TElement* b = FindConnector(piece, "b");
    const TVector3d up{0, 1, 0};
    // Frames at the connectors, x pointing into the piece at a and out of it at b.
    const TMatrix4x4 frameA = PlacementMatrix(ConnectorPos(a), Vec3Neg(ConnectorDir(a)), up);
    const TMatrix4x4 frameB = PlacementMatrix(ConnectorPos(b), ConnectorDir(b), up);
    return MatrixMultiply(MatrixMultiply(placement, frameB), InvertMatrix(frameA));
}

TEST_P(ShippedCatalogue, AFullCircleOfEveryStandardCurveCloses) {
    for (const TElement* piece : Pieces()) {
        if (piece->GetAttributeValue("kind") != "curve")
            continue;
        const double pieces = 360 / Number(piece, "info2");
        // Curves of odd angles (easements, curves that complete a switch) make no circle.
        if (std::fabs(pieces - std::round(pieces)) > 1e-6)
            continue;
        TMatrix4x4 placement = IdentityMatrix;
        for (int i = 0; i < static_cast<int>(std::round(pieces)); ++i) placement = JoinNext(placement, piece);
        EXPECT_LT(Vec3Length(TransformPoint(placement, {0, 0, 0})), kCircleClosure) << piece->name;
        EXPECT_LT(AngleBetweenDeg(TransformDirection(placement, {1, 0, 0}), {1, 0, 0}), kDegree)
            << piece->name;
    }
}

// The length a catalogue states for a switch is that of its straight route.
TEST_P(ShippedCatalogue, SwitchStraightRouteIsAsLongAsStated) {
    for (const TElement* piece : Pieces()) {
        if (piece->GetAttributeValue("kind") != "switch")
            continue;
        for (const TElement* route : Children(piece, "Path")) {
            const std::vector<const TElement*> straights = Children(route, "LSeg");
            if (straights.size() != static_cast<std::size_t>(route->GetNofSubElements()))
                continue;
            const std::unique_ptr<TNewPath> path =
                DriveThrough(Mutable(piece), route->GetAttributeValue("a"), route->GetAttributeValue("b"));
            ASSERT_NE(path, nullptr);
            EXPECT_NEAR(path->GetLength(), Number(piece, "info1"), kMm) << piece->name;
            break;
        }
    }
}

// A switch has one position per route, each opening its route both ways.
TEST_P(ShippedCatalogue, SwitchesHaveOneSettingPerRoute) {
    for (const TElement* piece : Pieces()) {
        if (piece->GetAttributeValue("kind") != "switch")
            continue;
        const std::vector<const TElement*> routes = Children(piece, "Path");
        const std::vector<const TElement*> settings = Children(piece, "Setting");
        ASSERT_EQ(settings.size(), routes.size()) << piece->name;
        for (std::size_t i = 0; i < routes.size(); ++i) {
            const std::vector<const TElement*> aps = Children(settings[i], "AP");
            ASSERT_EQ(aps.size(), 2u) << piece->name;
            EXPECT_EQ(aps[0]->GetAttributeValue("from"), routes[i]->GetAttributeValue("a"));
            EXPECT_EQ(aps[0]->GetAttributeValue("to"), routes[i]->GetAttributeValue("b"));
            EXPECT_EQ(aps[1]->GetAttributeValue("from"), routes[i]->GetAttributeValue("b"));
        }
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedCatalogue, ::testing::ValuesIn(ShippedCatalogues()), TestName);

}  // namespace
