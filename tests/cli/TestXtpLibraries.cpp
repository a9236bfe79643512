#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "CliTestSupport.h"
#include "ScopedEnv.h"
#include "TestFiles.h"

// Every track parameter library Debian ships (xtrkcad-common, installed by
// scripts/install-deps.sh --tests) converted into catalogues, which are then
// checked by the planner's own path code: whatever route a library gives,
// the planner must drive it from its first connector to its last.

namespace {

constexpr double kMm = 0.05;
constexpr double kDegree = 0.05;

std::filesystem::path LibraryFolder() {
    const char* overridden = std::getenv("LOXEL_XTP_DIR");
    return overridden != nullptr ? overridden : "/usr/share/xtrkcad/params";
}

// Converts every library once for all tests of this file.
class XtpLibraries : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<TTempFolder>();
        TScopedEnv home("HOME", folder->path.string());
        TScopedEnv documents("XDG_DOCUMENTS_DIR", (folder->path / "Documents").string());
        for (const auto& entry : std::filesystem::directory_iterator(LibraryFolder())) {
            if (entry.path().extension() != ".xtp")
                continue;
            ++files;
            const TCliRun run = RunCli({"import-xtp", entry.path().string(), "--out", Out().string()});
            if (run.code != 0)
                failures.push_back(entry.path().filename().string() + ": " + run.err);
            summaries.push_back(run.out.substr(run.out.rfind(": ", run.out.find(" converted")) + 2));
        }
    }
    static void TearDownTestSuite() { folder.reset(); }
    static std::filesystem::path Out() { return folder->path / "out"; }

    static inline std::unique_ptr<TTempFolder> folder;
    static inline int files = 0;
    static inline std::vector<std::string> failures;
    static inline std::vector<std::string> summaries;
};

// Connector positions of the pieces of a catalogue, by piece name.
std::map<std::string, std::vector<TVector3d>> ConnectorsByPiece(const TElement* catalogue) {
    std::map<std::string, std::vector<TVector3d>> pieces;
    for (int i = 0; i < catalogue->GetNofSubElements(); ++i) {
        const TElement* piece = catalogue->GetSubElement(i);
        for (const TElement* c : Children(piece, "Connector")) pieces[piece->name].push_back(ConnectorPos(c));
    }
    return pieces;
}

// Pieces both catalogues name alike whose connectors lie apart by more than
// 0.1 mm (each connector of ours against the nearest of theirs).
std::set<std::string> DifferingPieces(const std::string& ours, const std::string& converted) {
    const TLoadedCatalogue a = LoadCatalogue(ours);
    const TLoadedCatalogue b = LoadCatalogue(converted);
    EXPECT_TRUE(a.ok && b.ok) << ours << " / " << converted;
    std::set<std::string> differing;
    if (!a.ok || !b.ok)
        return differing;
    const auto theirs = ConnectorsByPiece(b.root.get());
    int shared = 0;
    for (const auto& [name, connectors] : ConnectorsByPiece(a.root.get())) {
        const auto other = theirs.find(name);
        if (other == theirs.end())
            continue;
        ++shared;
        double worst = connectors.size() == other->second.size() ? 0 : 1e9;
        for (const TVector3d& p : connectors) {
            double nearest = 1e9;
            for (const TVector3d& q : other->second) nearest = std::min(nearest, Vec3Dist(p, q));
            worst = std::max(worst, nearest);
        }
        if (worst > 0.1)
            differing.insert(name);
    }
    EXPECT_GE(shared, 10) << converted;
    return differing;
}

}  // namespace

TEST_F(XtpLibraries, EveryLibraryConvertsAndEveryRouteRunsFromConnectorToConnector) {
    ASSERT_GT(files, 200) << "no libraries in " << LibraryFolder() << " (install xtrkcad-common)";
    for (const std::string& f : failures) ADD_FAILURE() << f;
    int catalogues = 0, pieces = 0, routes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Out())) {
        SCOPED_TRACE(entry.path().filename().string());
        const TLoadedCatalogue c = LoadCatalogue(entry.path().string());
        ASSERT_TRUE(c.ok);
        EXPECT_TRUE(c.log.empty()) << c.log.front();
        ++catalogues;
        for (int i = 0; i < c.root->GetNofSubElements(); ++i) {
            TElement* piece = c.root->GetSubElement(i);
            ++pieces;
            for (const TElement* route : Children(piece, "Path")) {
                ++routes;
                const std::string a = route->GetAttributeValue("a");
                const std::string b = route->GetAttributeValue("b");
                const std::unique_ptr<TNewPath> path = DriveThrough(piece, a, b);
                ASSERT_NE(path, nullptr) << piece->name;
                const TPathState start = PathStart(*path);
                const TElement* from = FindConnector(piece, a);
                ASSERT_NE(from, nullptr) << piece->name;
                EXPECT_LT(Vec3Dist(start.pos, ConnectorPos(from)), kMm) << piece->name << " " << route->name;
                EXPECT_LT(AngleBetweenDeg(start.dir, Vec3Neg(ConnectorDir(from))), kDegree) << piece->name;
                const TElement* to = FindConnector(piece, b);
                if (to == nullptr)
                    continue;  // a buffer stop
                const TPathState end = PathEnd(*path);
                EXPECT_LT(Vec3Dist(end.pos, ConnectorPos(to)), kMm) << piece->name << " " << route->name;
                EXPECT_LT(AngleBetweenDeg(end.dir, ConnectorDir(to)), kDegree)
                    << piece->name << " " << route->name;
            }
        }
    }
    std::cout << files << " libraries: " << catalogues << " catalogues, " << pieces << " pieces, " << routes
              << " routes\n";
    EXPECT_GT(pieces, 4000);
}

// Where a library and our own tables both have a piece, they agree on its
// connectors but for the pieces listed here:
// - Kato 20-823: the library gives this number to another product (a 15
//   degree bridge where ours is the 60 degree bridge set).
// - Märklin 24229 and 24236: the library rounds the lengths to 229.0 and
//   236.0 mm; the maker's are 229.3 and 236.1 mm, as in our table.
TEST_F(XtpLibraries, AgreeWithOurTablesOnThePiecesBothHave) {
    const std::filesystem::path ours = LOXEL_MODULES_DIR;
    EXPECT_EQ(DifferingPieces((ours / "peco-streamline-ho-code100.arf").string(),
                              (Out() / "Peco HO Scale Code 100 Streamline Track.arf").string()),
              std::set<std::string>());
    EXPECT_EQ(DifferingPieces((ours / "kato-unitrack-n.arf").string(),
                              (Out() / "Kato Unitrack N Scale.arf").string()),
              std::set<std::string>({"20-823"}));
    EXPECT_EQ(DifferingPieces((ours / "marklin-c-track.arf").string(),
                              (Out() / "Märklin C-Track HO-Scale.arf").string()),
              std::set<std::string>({"24229", "24236"}));
}
