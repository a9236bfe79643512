#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "CliInstallation.h"
#include "CliTestSupport.h"
#include "USettings.h"

// planner-cli autoflex on plans of a shipped catalogue that has flex track.

namespace {

namespace fs = std::filesystem;

const std::string kTillig = "Tillig Elite (HO, code 83)";

// Two straights of 228 mm ("85118"): the first's connector "b" ends at the
// origin heading +x, the second starts at startB heading dirB.
std::string TwoStraights(const std::string& dirB, const std::string& startB) {
    return "<Plan>\r\t<RefExt name=\"1\" mod=\"" + kTillig +
           "\" refname=\"85118\" pos=\"-228,0,0\" dir=\"1,0,0\"/>\r\t<RefExt name=\"2\" mod=\"" + kTillig +
           "\" refname=\"85118\" pos=\"" + startB + "\" dir=\"" + dirB + "\"/>\r</Plan>\r";
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double NumberAfter(const std::string& text, const std::string& label) {
    const std::regex re(label + R"(\s*([-0-9.eE+]+))");
    std::smatch m;
    if (!std::regex_search(text, m, re))
        return -1;
    return std::stod(m[1]);
}

class PlannerCliAutoFlex : public ::testing::Test {
  protected:
    void SetUp() override {
        install = std::make_unique<TCliInstallation>("loxel-autoflex-", "tillig-elite-ho.arf");
        dir = install->dir;
    }
    void TearDown() override { install.reset(); }
    fs::path Write(const std::string& name, const std::string& bytes) { return install->Write(name, bytes); }
    fs::path dir;
    std::unique_ptr<TCliInstallation> install;
};

}  // namespace

TEST_F(PlannerCliAutoFlex, JoinsTwoConnectorsAndWritesACheckedPlan) {
    // B's connector at (800, 0, 500) heading -z (piece 2 runs from z = 728
    // down to 500): the tangents meet at (800, 0, 0), 800 from A and 500
    // from B, so a straight of 300 and a quarter circle of radius 500.
    const fs::path plan = Write("in.arf", TwoStraights("0,0,-1", "800,0,728"));
    const fs::path out = dir / "out.arf";
    const TCliRun r = RunCli({"autoflex", plan.string(), "1:b", "2:b", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("laid"), std::string::npos);
    EXPECT_NEAR(NumberAfter(r.out, "residual A:"), 0, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "residual B:"), 0, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "residual A: [-0-9.eE+]+ mm,"), 0, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "residual B: [-0-9.eE+]+ mm,"), 0, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "tightest radius:"), 500, 0.01);
    const TCliRun check = RunCli({"check", out.string()});
    EXPECT_EQ(check.code, 0) << check.err;
    const std::string written = ReadBytes(out);
    EXPECT_NE(written.find("modified=\"true\""), std::string::npos);
    EXPECT_NE(written.find("refname=\"85125\""), std::string::npos);  // the catalogue's first bendable flex
}

TEST_F(PlannerCliAutoFlex, RefusesPairsItCannotJoinAndWritesNothing) {
    const fs::path plan = Write("in.arf", TwoStraights("0,0,-1", "800,0,728"));
    const std::string before = ReadBytes(plan);
    struct TCase {
        std::vector<std::string> extra;
        std::string a;
        std::string b;
        int code;
    };
    const TCase cases[] = {
        {{"--minrad", "600"}, "1:b", "2:b", 1},  // the arc needs radius 500
        {{}, "1:a", "2:b", 1},                   // A's other end faces away
        {{}, "1:b", "2:x", 1},                   // no such connector
        {{}, "1:b", "9:b", 1},                   // no such piece
        {{}, "1b", "2:b", 1},                    // not PIECE:CONN
        {{"--minrad", "-5"}, "1:b", "2:b", 2},
    };
    for (const TCase& t : cases) {
        const fs::path out = dir / "out.arf";
        std::vector<std::string> args = {"autoflex", plan.string(), t.a, t.b, out.string()};
        args.insert(args.end(), t.extra.begin(), t.extra.end());
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, t.code) << t.a << " " << t.b << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(ReadBytes(plan), before);
    }
}

TEST_F(PlannerCliAutoFlex, HelpDescribesTheCommand) {
    const TCliRun r = RunCli({"autoflex", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("autoflex PLAN PIECE_A:CONN PIECE_B:CONN OUT.arf"), std::string::npos);
}
