/*
 * Runs the gradient command on a plan of three straights joined in a row plus one loose piece, and
 * checks the printed joint heights and grade, that the written plan passes check and survives a
 * roundtrip byte for byte, and that chains the plan cannot form or bad numbers are refused with no
 * output file. The fixture writes the plan once per test into its own installation folder, which
 * TearDown removes along with the installation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "CliInstallation.h"
#include "CliTestSupport.h"

// planner-cli gradient on a chain of three joined straights of a shipped
// catalogue (Tillig "85118", 228 mm each).

namespace {

namespace fs = std::filesystem;

const std::string kTillig = "Tillig Elite (HO, code 83)";

// Builds one piece at plan x with connectors a and b; an empty toA or toB leaves that connector
// with no to attribute, so the outer ends of the chain stay free.
std::string Piece(const std::string& name, double x, const std::string& toA, const std::string& toB) {
    return "\t<RefExt name=\"" + name + "\" mod=\"" + kTillig + "\" refname=\"85118\" pos=\"" +
           std::to_string(x) + ",0,0\" dir=\"1,0,0\">\r\t\t<Con name=\"a\"" +
           (toA.empty() ? std::string() : " to=\"" + toA + "\"") + "/>\r\t\t<Con name=\"b\"" +
           (toB.empty() ? std::string() : " to=\"" + toB + "\"") + "/>\r\t</RefExt>\r";
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double NumberAfter(const std::string& text, const std::string& label) {
    const std::regex re(label + R"(\s*([-0-9.eE+]+))");
    std::smatch m;
    // A label that is not found gives -1e9, far outside every tolerance, so the EXPECT_NEAR that
    // uses it fails instead of passing on a default.
    return std::regex_search(text, m, re) ? std::stod(m[1]) : -1e9;
}

class PlannerCliGradient : public ::testing::Test {
  protected:
    void SetUp() override {
        install = std::make_unique<TCliInstallation>("loxel-gradient-", "tillig-elite-ho.arf");
        // Pieces 1, 2 and 3 sit 228 mm apart and are joined 1 to 2 to 3; piece 9 at x = 2000 has
        // no connections at all.
        plan =
            install->Write("in.arf", "<Plan>\r" + Piece("1", 0, "", "2") + Piece("2", 228, "1", "3") +
                                         Piece("3", 456, "2", "") + Piece("9", 2000, "", "") + "</Plan>\r");
    }
    void TearDown() override { install.reset(); }
    std::unique_ptr<TCliInstallation> install;
    fs::path plan;
};

}  // namespace

TEST_F(PlannerCliGradient, PrintsJointHeightsAndGradesAndWritesACheckedPlan) {
    const fs::path out = install->dir / "out.arf";
    // The chain is named out of order as 3,1,2 and the run must still succeed; rising from 0 to
    // 34.2 mm over 3 × 228 = 684 mm is 34.2 / 684 = 5 %.
    const TCliRun r =
        RunCli({"gradient", plan.string(), "--chain", "3,1,2", "--from", "0", "--to", "34.2", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // 684 mm in all: 11.4 mm per piece, 5 %.
    EXPECT_NEAR(NumberAfter(r.out, "joint 1: height"), 11.4, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "joint 2: height"), 22.8, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "joint 3: height"), 34.2, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "piece 2 \\(2\\): grade"), 5, 0.01);
    EXPECT_EQ(RunCli({"check", out.string()}).code, 0);
    // Reading the written plan and writing it again must give the same bytes, so whatever gradient
    // wrote survives a load.
    const TCliRun again = RunCli({"roundtrip", out.string(), (install->dir / "again.arf").string()});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(ReadBytes(install->dir / "again.arf"), ReadBytes(out));
}

TEST_F(PlannerCliGradient, RefusesWhatIsNoChainAndWritesNothing) {
    struct TCase {
        std::vector<std::string> args;
        int code;
    };
    // Exit code 1 is for a chain the plan cannot form (pieces 1 and 3 are not joined, x names no
    // piece); 2 is for arguments that do not parse or are missing, such as a non-numeric --from or
    // no --to.
    const TCase cases[] = {{{"--chain", "1,3", "--from", "0", "--to", "10"}, 1},  // a gap
                           {{"--chain", "1,2,x", "--from", "0", "--to", "10"}, 1},
                           {{"--chain", "1,2", "--from", "zero", "--to", "10"}, 2},
                           {{"--chain", "1,2", "--from", "0"}, 2}};
    for (const TCase& c : cases) {
        const fs::path out = install->dir / "out.arf";
        std::vector<std::string> args = {"gradient", plan.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(out.string());
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
}
