#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "ScopedEnv.h"
#include "TrackOverlap.h"
#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "URegisterElements.h"
#include "USamplePlans.h"
#include "USettings.h"
#include "UTrackLayer.h"

// The sample plans shipped in the installation's plan folder: they must open
// cleanly, find every piece in the shipped catalogue and be joined wherever
// track meets, as if a careful user had laid them.

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = LOXEL_SOURCE_DATA_DIR;
const fs::path kPlansDir = kDataDir / "Pläne";

constexpr double kMeetDistance = 0.1;  // mm
constexpr double kFacingCosine = -0.999;
// The plan window joins within one degree by default; a gradient that eases
// in keeps every joint well inside it.
constexpr double kJoinDegrees = 1;

struct TPlanExpectation {
    std::string fileName;
    int minPieces;
    int maxPieces;
    // Track ends of the dead-end sidings: every other connector is joined.
    int freeConnectors;
    bool upperLevel;  // pieces kUpperLevel up, reached by gradients
};

// HO rolling stock with a baseboard above it needs this much under a track
// that passes over another.
constexpr double kClearance = 150;        // mm
constexpr double kUpperLevel = 100;       // mm
constexpr double kLevelTolerance = 1e-6;  // mm
// No two unjoined tracks come closer than a switch's diverging end to the
// straight route beside it.
constexpr double kMinTrackDistance = 25;  // mm
constexpr double kSteepestGradient = 0.03;
// The club layout is built for a room of about 6 m x 4 m.
constexpr double kRoomLength = 6500;  // mm
constexpr double kRoomWidth = 4500;   // mm

const std::vector<TPlanExpectation> kPlans = {
    {"Einsteiger-Oval.arf", 25, 45, 2, false},
    {"Bahnhof-mit-Gueterbahnhof.arf", 150, 300, 6, false},
    {"Clubanlage.arf", 250, 800, 7, true},
};

bool OnLevel(double y, double level) {
    return std::abs(y - level) < kLevelTolerance;
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<const TRefExt*> References(const TElement* root) {
    std::vector<const TRefExt*> refs;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        if (const auto* r = dynamic_cast<const TRefExt*>(root->GetSubElement(i)))
            refs.push_back(r);
    }
    return refs;
}

std::string LinkOf(const TPosDir& p) {
    return p.con != nullptr ? p.con->GetAttributeValue("to") : "";
}

}  // namespace

class SamplePlans : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        dir = fs::temp_directory_path() / ("loxel-samples-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        home = std::make_unique<TScopedEnv>("HOME", (dir / "home").string());
        documents = std::make_unique<TScopedEnv>("XDG_DOCUMENTS_DIR", (dir / "documents").string());
        SetProgramFolderOverride(kDataDir.string());
        catalogue = std::make_unique<TCliCatalogue>(messages);
    }
    void TearDown() override {
        catalogue.reset();
        SetProgramFolderOverride("");
        documents.reset();
        home.reset();
        fs::remove_all(dir);
    }

    // Reads a shipped plan into the editor; false on any structural error.
    bool Open(const std::string& fileName) {
        TElement* root = nullptr;
        const bool ok = LoadElementFile((kPlansDir / fileName).string(), root);
        if (root == nullptr)
            return false;
        return editor.AdoptPlan(std::unique_ptr<TElement>(root)) && ok;
    }

    std::vector<TPosDir> AllConnectors() const {
        return editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false);
    }

    fs::path dir;
    std::ostringstream messages;
    std::unique_ptr<TScopedEnv> home;
    std::unique_ptr<TScopedEnv> documents;
    std::unique_ptr<TCliCatalogue> catalogue;
    TModelEditor editor;
};

TEST_F(SamplePlans, EveryPlanLoadsAndEveryPieceIsInTheCatalogue) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName << "\n" << messages.str();
        const auto refs = References(editor.base);
        EXPECT_GE(static_cast<int>(refs.size()), plan.minPieces) << plan.fileName;
        EXPECT_LE(static_cast<int>(refs.size()), plan.maxPieces) << plan.fileName;
        int upper = 0;
        for (const TRefExt* r : refs) {
            EXPECT_NE(r->ref, nullptr)
                << plan.fileName << ": " << r->name << " " << r->GetAttributeValue("refname");
            EXPECT_GE(r->pos.y, -kLevelTolerance) << plan.fileName << ": " << r->name;
            EXPECT_LE(r->pos.y, kUpperLevel + kLevelTolerance) << plan.fileName << ": " << r->name;
            upper += OnLevel(r->pos.y, kUpperLevel) ? 1 : 0;
        }
        EXPECT_EQ(upper > 0, plan.upperLevel) << plan.fileName;
    }
}

// Following joined track from the first piece reaches every piece of the
// plan: the levels are one railway, not two stacked ones, and every upper
// station can be reached from the ground.
TEST_F(SamplePlans, EveryPieceIsReachedOverJoinedTrack) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        const auto refs = References(editor.base);
        ASSERT_FALSE(refs.empty());
        EXPECT_TRUE(OnLevel(refs[0]->pos.y, 0)) << plan.fileName;
        std::set<std::string> reached = {refs[0]->name};
        std::vector<const TElement*> pending = {refs[0]};
        while (!pending.empty()) {
            const TElement* piece = pending.back();
            pending.pop_back();
            for (int i = 0; i < piece->GetNofSubElements(); ++i) {
                const std::string to = piece->GetSubElement(i)->GetAttributeValue("to");
                TElement* next = nullptr;
                if (!to.empty() && reached.insert(to).second && editor.base->FindElement(to, next))
                    pending.push_back(next);
            }
        }
        int upperMissed = 0;
        for (const TRefExt* r : refs)
            upperMissed += !reached.count(r->name) && OnLevel(r->pos.y, kUpperLevel);
        EXPECT_EQ(upperMissed, 0) << plan.fileName;
        EXPECT_EQ(reached.size(), refs.size()) << plan.fileName;
    }
}

// The gradients between the levels: chains of pitched pieces, each joined to
// ground level track at its foot and to upper level track at its top, no
// steeper than a steam engine with a train can climb. That their joints bend
// little enough is checked for every joint of every plan below.
TEST_F(SamplePlans, TheClubLayoutsGradientsLeadFromTheGroundToTheUpperMainLine) {
    ASSERT_TRUE(Open("Clubanlage.arf"));
    std::map<std::string, const TRefExt*> byName;
    for (const TRefExt* r : References(editor.base)) byName[r->name] = r;
    auto linksOf = [](const TRefExt* r) {
        std::vector<std::string> links;
        for (int i = 0; i < r->GetNofSubElements(); ++i) {
            const std::string to = r->GetSubElement(i)->GetAttributeValue("to");
            if (!to.empty())
                links.push_back(to);
        }
        return links;
    };
    std::map<std::pair<const TElement*, std::string>, TVector3d> ends;
    for (const TPosDir& p : AllConnectors()) ends[{p.element, p.refcon->name}] = p.pos;
    auto climbing = [](const TRefExt* r) { return !OnLevel(r->pos.y, 0) && !OnLevel(r->pos.y, kUpperLevel); };
    std::set<std::string> seen;
    int gradients = 0;
    for (const auto& [name, start] : byName) {
        if (!climbing(start) || !seen.insert(name).second)
            continue;
        ++gradients;
        bool reachesGround = false;
        bool reachesUpper = false;
        int pieces = 0;
        std::vector<const TRefExt*> pending = {start};
        while (!pending.empty()) {
            const TRefExt* piece = pending.back();
            pending.pop_back();
            ++pieces;
            const std::string kind = piece->GetAttributeValue("refname");
            EXPECT_TRUE(kind == "55200" || kind == "55201") << piece->name << " is no straight";
            for (const std::string& to : linksOf(piece)) {
                const TRefExt* next = byName.count(to) ? byName[to] : nullptr;
                ASSERT_NE(next, nullptr) << to;
                if (climbing(next)) {
                    if (seen.insert(to).second)
                        pending.push_back(next);
                } else {
                    reachesGround |= next->pos.y < piece->pos.y;
                    reachesUpper |= next->pos.y > piece->pos.y;
                }
            }
            // Every piece on the way up rises at most at the steepest gradient.
            const TVector3d a = ends[{piece, "a"}];
            const TVector3d b = ends[{piece, "b"}];
            const double run = std::hypot(b.x - a.x, b.z - a.z);
            EXPECT_LE(std::abs(b.y - a.y), kSteepestGradient * run + 1e-9) << piece->name;
        }
        EXPECT_TRUE(reachesGround) << "gradient from " << name;
        EXPECT_TRUE(reachesUpper) << "gradient from " << name;
        EXPECT_GT(pieces, 15) << "gradient from " << name;
    }
    EXPECT_EQ(gradients, 2);
}

// The club layout fits a room of about 6 m x 4 m and fills it: not a strip
// that shows as a thin line when fitted, nor a small table.
TEST_F(SamplePlans, TheClubLayoutFitsARoom) {
    ASSERT_TRUE(Open("Clubanlage.arf"));
    TVector3d low{1e9, 1e9, 1e9};
    TVector3d high{-1e9, -1e9, -1e9};
    for (const TPosDir& p : AllConnectors()) {
        low = {std::min(low.x, p.pos.x), std::min(low.y, p.pos.y), std::min(low.z, p.pos.z)};
        high = {std::max(high.x, p.pos.x), std::max(high.y, p.pos.y), std::max(high.z, p.pos.z)};
    }
    const double length = std::max(high.x - low.x, high.z - low.z);
    const double width = std::min(high.x - low.x, high.z - low.z);
    EXPECT_LE(length, kRoomLength);
    EXPECT_LE(width, kRoomWidth);
    EXPECT_GE(width, 0.5 * kRoomWidth);
    EXPECT_GE(length, 0.7 * kRoomLength);
    EXPECT_NEAR(high.y - low.y, kUpperLevel, kLevelTolerance);
}

// A new user sees track as it is: rails on sleepers on ballast, in every
// sample plan, not just the outlines new pieces get by default.
TEST_F(SamplePlans, TrackShowsRailsSleepersAndBallast) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        for (const TRefExt* r : References(editor.base)) {
            EXPECT_EQ(r->vm & (vmRails | vmSleepers | vmBeddingFill), vmRails | vmSleepers | vmBeddingFill)
                << plan.fileName << ": " << r->name << " vm " << r->vm;
            EXPECT_NE(r->bc, r->sc) << plan.fileName << ": " << r->name;
        }
    }
}

TEST_F(SamplePlans, EveryLinkNamesAPieceThatLinksBack) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        int links = 0;
        for (const TRefExt* r : References(editor.base)) {
            for (int i = 0; i < r->GetNofSubElements(); ++i) {
                const TElement* con = r->GetSubElement(i);
                const std::string to = con->className == "Con" ? con->GetAttributeValue("to") : "";
                if (to.empty())
                    continue;
                ++links;
                TElement* neighbour = nullptr;
                ASSERT_TRUE(editor.base->FindElement(to, neighbour))
                    << plan.fileName << ": " << r->name << " -> " << to;
                bool linksBack = false;
                for (int k = 0; k < neighbour->GetNofSubElements(); ++k) {
                    const TElement* back = neighbour->GetSubElement(k);
                    linksBack |= back->className == "Con" && back->GetAttributeValue("to") == r->name;
                }
                EXPECT_TRUE(linksBack)
                    << plan.fileName << ": " << r->name << "." << con->name << " -> " << to;
            }
        }
        EXPECT_GT(links, 0) << plan.fileName;
    }
}

// Connectors of different pieces that lie together and face each other must
// be joined to each other; the only free ends left are the ends of the sidings.
TEST_F(SamplePlans, TrackIsJoinedWhereverItMeetsAndLoopsAreClosed) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        std::vector<TPosDir> points = AllConnectors();
        std::sort(points.begin(), points.end(),
                  [](const TPosDir& a, const TPosDir& b) { return a.pos.x < b.pos.x; });
        int open = 0;
        int free = 0;
        int meeting = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            free += LinkOf(points[i]).empty() ? 1 : 0;
            for (std::size_t k = i + 1;
                 k < points.size() && points[k].pos.x - points[i].pos.x < kMeetDistance; ++k) {
                const TPosDir& p = points[i];
                const TPosDir& q = points[k];
                if (p.element == q.element || Vec3Dist(p.pos, q.pos) >= kMeetDistance)
                    continue;
                if (Vec3Dot(Vec3Normalize(p.dir), Vec3Normalize(q.dir)) > kFacingCosine)
                    continue;
                const bool joined = LinkOf(p) == q.element->name && LinkOf(q) == p.element->name;
                ++meeting;
                open += joined ? 0 : 1;
                EXPECT_TRUE(joined) << plan.fileName << ": " << p.element->name << " / " << q.element->name;
            }
        }
        EXPECT_EQ(open, 0) << plan.fileName;
        EXPECT_EQ(free, plan.freeConnectors) << plan.fileName;
        // Every joint was found meeting within the narrow distance: none was
        // joined across a gap only the editor's wider tolerance bridges.
        EXPECT_EQ(2 * meeting, static_cast<int>(points.size()) - free) << plan.fileName;
    }
}

// Each joint lies together within a tenth of a millimetre and bends by less
// than the joining tolerance: where the club layout's gradients begin and
// end, their pitch grows and shrinks in small steps instead of a kink.
TEST_F(SamplePlans, EveryJointBendsByLessThanOneDegree) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        std::map<std::pair<std::string, std::string>, TPosDir> ends;
        const std::vector<TPosDir> points = AllConnectors();
        for (const TPosDir& p : points) {
            if (!LinkOf(p).empty())
                ends.insert({{p.element->name, LinkOf(p)}, p});
        }
        double steepestBend = 0;
        for (const auto& [link, p] : ends) {
            const auto back = ends.find({link.second, link.first});
            ASSERT_NE(back, ends.end()) << plan.fileName << ": " << link.first << " -> " << link.second;
            const TPosDir& q = back->second;
            EXPECT_LT(Vec3Dist(p.pos, q.pos), kMeetDistance) << plan.fileName << ": " << link.first;
            const double cosine = -Vec3Dot(Vec3Normalize(p.dir), Vec3Normalize(q.dir));
            const double degrees = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / std::numbers::pi;
            EXPECT_LT(degrees, kJoinDegrees) << plan.fileName << ": " << link.first << " / " << link.second;
            steepestBend = std::max(steepestBend, degrees);
        }
        // Only the club layout has gradients, whose joints bend at all.
        EXPECT_EQ(steepestBend > 0.01, plan.upperLevel) << plan.fileName;
    }
}

// No track runs over or through other track of its level.
TEST_F(SamplePlans, NoTrackLiesOverOtherTrackWithoutClearance) {
    for (const TPlanExpectation& plan : kPlans) {
        ASSERT_TRUE(Open(plan.fileName)) << plan.fileName;
        const auto overlaps = TTrackOverlapFinder(kMinTrackDistance, kClearance).Find(editor);
        for (const TOverlap& o : overlaps) {
            ADD_FAILURE() << plan.fileName << ": " << o.first << " and " << o.second << " overlap at "
                          << Vector3dToStr(o.at);
        }
    }
}

// The overlap check itself, on pieces laid as a user would: crossing and
// doubled track is found, joined and parallel track is not, and track may
// pass over other track with the clearance.
TEST_F(SamplePlans, TheOverlapCheckFindsTrackLaidOverTrack) {
    struct TCase {
        const char* what;
        TVector3d secondPos;
        TVector3d secondHeading;
        std::size_t overlaps;
    };
    const TCase cases[] = {
        {"crossing", {600, 0, -120}, {0, 0, 1}, 1},
        {"doubled", {350, 0, 0}, {1, 0, 0}, 2},
        {"parallel", {0, 0, 61.87}, {1, 0, 0}, 0},
        {"crossing above", {600, kClearance, -120}, {0, 0, 1}, 0},
        {"crossing too low", {600, kClearance - 10, -120}, {0, 0, 1}, 1},
    };
    for (const TCase& c : cases) {
        TModelEditor plan;
        TTrackLayer layer(plan, "Piko A track");
        TLaidEnd end = layer.Start("55200", "a", "b", {0, 0, 0}, {1, 0, 0});
        for (int i = 0; i < 5; ++i) end = layer.Attach(end, "55200", "a", "b");
        layer.Start("55200", "a", "b", c.secondPos, c.secondHeading);
        EXPECT_EQ(TTrackOverlapFinder(kMinTrackDistance, kClearance).Find(plan).size(), c.overlaps) << c.what;
    }
}

// A gradient's pieces are laid pitched at the free end of the piece before
// them; the editor joins them only when the pitch changes by less than its
// angle tolerance, and each climbs by its length times the sine of its pitch.
TEST_F(SamplePlans, APitchedPieceIsJoinedOnlyWithinTheAngleTolerance) {
    struct TCase {
        double degrees;
        bool joined;
    };
    for (const TCase c : {TCase{0.3, true}, TCase{-0.9, true}, TCase{1.2, false}, TCase{-3, false}}) {
        TModelEditor plan;
        plan.SetAngTol(kJoinDegrees * std::numbers::pi / 180);
        TTrackLayer layer(plan, "Piko A track");
        const TLaidEnd level = layer.Start("55200", "a", "b", {0, 50, 0}, {1, 0, 0});
        const double pitch = c.degrees * std::numbers::pi / 180;
        const TLaidEnd end = layer.AttachPitched(level, "55200", "a", "b", pitch);
        EXPECT_NEAR(layer.PositionOf(end).y, 50 + 239.07 * std::sin(pitch), 1e-9) << c.degrees;
        int joints = 0;
        for (const TPosDir& p : plan.GetConnectorPoints(true, nullptr, nullptr, true, false, false))
            joints += LinkOf(p).empty() ? 0 : 1;
        EXPECT_EQ(joints, c.joined ? 2 : 0) << c.degrees;
    }
}

TEST_F(SamplePlans, TheGeneratorReproducesTheShippedFilesExactly) {
    const fs::path out = dir / "out";
    const TCliRun run = RunCli({"make-samples", out.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const TSamplePlan& plan : ::SamplePlans()) {
        const std::string shipped = FileBytes(kPlansDir / plan.fileName);
        ASSERT_FALSE(shipped.empty()) << plan.fileName;
        EXPECT_TRUE(FileBytes(out / plan.fileName) == shipped) << plan.fileName;
    }
    EXPECT_FALSE(fs::exists(out / (kPlans[0].fileName + ".bak")));
}
