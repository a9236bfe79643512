#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "ScopedEnv.h"
#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "URegisterElements.h"
#include "USamplePlans.h"
#include "USettings.h"

// The sample plans shipped in the installation's plan folder: they must open
// cleanly, find every piece in the shipped catalogue and be joined wherever
// track meets, as if a careful user had laid them.

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = LOXEL_SOURCE_DATA_DIR;
const fs::path kPlansDir = kDataDir / "Pläne";

constexpr double kMeetDistance = 0.1;  // mm
constexpr double kFacingCosine = -0.999;

struct TPlanExpectation {
    std::string fileName;
    int minPieces;
    int maxPieces;
    // Buffer ends of the dead-end sidings: every other connector is joined.
    int freeConnectors;
    bool upperLevel;  // pieces 100 mm up, reached by a gradient
};

constexpr double kUpperLevel = 100;  // mm

const std::vector<TPlanExpectation> kPlans = {
    {"Einsteiger-Oval.arf", 25, 45, 2, false},
    {"Bahnhof-mit-Gueterbahnhof.arf", 150, 300, 6, false},
    {"Clubanlage.arf", 2000, 4000, 76, true},
};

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
            EXPECT_GE(r->pos.y, 0) << plan.fileName << ": " << r->name;
            EXPECT_LE(r->pos.y, kUpperLevel) << plan.fileName << ": " << r->name;
            upper += r->pos.y == kUpperLevel ? 1 : 0;
        }
        EXPECT_EQ(upper > 0, plan.upperLevel) << plan.fileName;
    }
}

// Following joined track from a piece on the ground, a train reaches the
// upper level: the levels are one railway, not two stacked ones.
TEST_F(SamplePlans, TheClubLayoutsGradientJoinsBothLevels) {
    ASSERT_TRUE(Open("Clubanlage.arf"));
    const auto refs = References(editor.base);
    ASSERT_FALSE(refs.empty());
    ASSERT_EQ(refs[0]->pos.y, 0);
    std::set<std::string> reached = {refs[0]->name};
    std::vector<const TElement*> pending = {refs[0]};
    bool upperReached = false;
    while (!pending.empty() && !upperReached) {
        const TElement* piece = pending.back();
        pending.pop_back();
        for (int i = 0; i < piece->GetNofSubElements(); ++i) {
            const std::string to = piece->GetSubElement(i)->GetAttributeValue("to");
            TElement* next = nullptr;
            if (to.empty() || !reached.insert(to).second || !editor.base->FindElement(to, next))
                continue;
            upperReached |= dynamic_cast<const TRefExt*>(next)->pos.y == kUpperLevel;
            pending.push_back(next);
        }
    }
    EXPECT_TRUE(upperReached);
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
// be joined to each other; the only free ends left are the buffer ends.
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
