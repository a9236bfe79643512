#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "CliInstallation.h"
#include "CliTestSupport.h"

// planner-cli helix with the shipped Roco curve "61122" (radius 358 mm,
// 30 degrees: 179 mm of gradient length, 187.45 mm of track a piece),
// laid on at the free end of a straight "61110" (200 mm).

namespace {

namespace fs = std::filesystem;

const std::string kRoco = "Roco geoLine";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double NumberAfter(const std::string& text, const std::string& label) {
    const std::regex re(label + R"(\s*([-0-9.eE+]+))");
    std::smatch m;
    return std::regex_search(text, m, re) ? std::stod(m[1]) : -1e9;
}

class PlannerCliHelix : public ::testing::Test {
  protected:
    void SetUp() override {
        install = std::make_unique<TCliInstallation>("loxel-helix-", "roco-geoline.arf");
        plan = install->Write("in.arf", "<Plan>\r\t<RefExt name=\"1\" mod=\"" + kRoco +
                                            "\" refname=\"61110\" pos=\"0,20,0\" dir=\"1,0,0\"/>\r</Plan>\r");
    }
    void TearDown() override { install.reset(); }
    std::unique_ptr<TCliInstallation> install;
    fs::path plan;
};

}  // namespace

TEST_F(PlannerCliHelix, PrintsRiseGradeAndClearanceAndWritesAJoinedPlan) {
    const fs::path out = install->dir / "out.arf";
    const TCliRun r = RunCli({"helix", plan.string(), "--curve", kRoco + ":61122", "--turns", "2", "--rise",
                              "171.84", "--at", "1:b", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // 24 pieces, 4296 mm of gradient length, 4498.8 mm of track.
    EXPECT_NEAR(NumberAfter(r.out, "radius"), 358, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "helix of"), 24, 0);
    EXPECT_NEAR(NumberAfter(r.out, "total rise"), 171.84, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "total rise [-0-9.]+ mm,"), 85.92, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "from"), 20, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "to"), 191.84, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "grade"), 4, 0.01);
    EXPECT_NEAR(NumberAfter(r.out, "dialog counts\\),"), 3.82, 0.01);
    // 85.92 a turn less the 12 mm deck.
    EXPECT_NEAR(NumberAfter(r.out, "clearance between turns"), 73.92, 0.01);
    EXPECT_EQ(RunCli({"check", out.string()}).code, 0);
    const std::string written = ReadBytes(out);
    // The straight's free end is joined to the helix; 24 pieces after it.
    EXPECT_NE(written.find("<Con name=\"b\" to=\""), std::string::npos);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r') > 24, true);
    const TCliRun again = RunCli({"roundtrip", out.string(), (install->dir / "again.arf").string()});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(ReadBytes(install->dir / "again.arf"), written);
    // The whole track is one open chain: the helix joined to the straight,
    // no turn to the turn below.
    std::string names = "1";
    for (int i = 2; i <= 25; ++i) names += "," + std::to_string(i);
    const TCliRun ramp = RunCli({"gradient", out.string(), "--chain", names, "--from", "20", "--to", "191.84",
                                 (install->dir / "ramp.arf").string()});
    EXPECT_EQ(ramp.code, 0) << ramp.err;
}

TEST_F(PlannerCliHelix, RefusesAndWritesNothing) {
    struct TCase {
        const char* what;
        std::vector<std::string> args;
        int code;
    };
    const TCase cases[] = {
        // 50 mm a turn less 12 mm of deck leaves 38 mm, 65 mm asked.
        {"turns too close", {"--curve", kRoco + ":61122", "--turns", "2", "--rise", "100"}, 1},
        {"no curve", {"--curve", kRoco + ":61110", "--turns", "2", "--rise", "200"}, 1},
        {"no such piece", {"--curve", kRoco + ":99999", "--turns", "2", "--rise", "200"}, 1},
        {"taken connector", {"--curve", kRoco + ":61122", "--turns", "2", "--rise", "200", "--at", "1:x"}, 1},
        {"no such piece to start",
         {"--curve", kRoco + ":61122", "--turns", "2", "--rise", "200", "--at", "7"},
         1},
        {"turns not a number", {"--curve", kRoco + ":61122", "--turns", "two", "--rise", "200"}, 2},
        {"rise missing", {"--curve", kRoco + ":61122", "--turns", "2"}, 2},
    };
    for (const TCase& c : cases) {
        const fs::path out = install->dir / "out.arf";
        std::vector<std::string> args = {"helix", plan.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(out.string());
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_FALSE(r.err.empty()) << c.what;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}
