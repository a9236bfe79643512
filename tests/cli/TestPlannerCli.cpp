#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "UPlannerCli.h"

namespace {

namespace fs = std::filesystem;

struct TCliRun {
    int code;
    std::string out;
    std::string err;
};

TCliRun RunCli(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunPlannerCli(args, out, err);
    return {code, out.str(), err.str()};
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlannerCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("loxel-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir;
};

const std::string kPlan =
    "<Plan name=\"Demo\">\r\t<Rail name=\"1\">\r\t\t<Con name=\"a\" to=\"2\"/>\r\t\t<Con name=\"b\"/>\r\t</Rail>\r"
    "\t<Rail name=\"2\"/>\r\t<Layers name=\"Layers\"/>\r</Plan>\r";

TEST_F(PlannerCli, CheckCountsElementsByTag) {
    const TCliRun r = RunCli({"check", Write("demo.arf", kPlan).string()});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("root Plan, 6 elements"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Con\t2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Rail\t2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(PlannerCli, CheckReportsReaderMessagesAndFails) {
    const TCliRun r = RunCli({"check", Write("bad.arf", "<Plan>\r\t<Rail/>\r</Plane>\r").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Name = Plan expected"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("root Plan"), std::string::npos);
}

TEST_F(PlannerCli, RoundtripIsByteIdenticalAndMakesNoBackupOfANewFile) {
    const fs::path in = Write("in.arf", kPlan);
    const fs::path out = dir / "out.arf";
    EXPECT_EQ(RunCli({"roundtrip", in.string(), out.string()}).code, 0);
    EXPECT_EQ(ReadBytes(out), kPlan);
    EXPECT_FALSE(fs::exists(out.string() + ".bak"));
    EXPECT_EQ(RunCli({"roundtrip", in.string(), out.string()}).code, 0);
    EXPECT_TRUE(fs::exists(out.string() + ".bak"));
}

TEST_F(PlannerCli, UsageErrorsExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate"}, {"check"}, {"check", (dir / "missing.arf").string()}, {"roundtrip", "x"}};
    for (const auto& args : cases) {
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(PlannerCli, EveryCommandHasHelp) {
    for (const std::string command : {"check", "roundtrip"}) {
        const TCliRun r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("Usage: planner-cli " + command), std::string::npos);
    }
    const TCliRun overview = RunCli({"--help"});
    EXPECT_EQ(overview.code, 0);
    EXPECT_NE(overview.out.find("roundtrip IN OUT"), std::string::npos);
}

TEST_F(PlannerCli, TheInstalledProgramExitsWithTheCommandsCode) {
    const std::string exe = std::string(LOXEL_BIN_DIR) + "/planner-cli";
    ASSERT_TRUE(fs::exists(exe));
    const std::string plan = Write("demo.arf", kPlan).string();
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " check '" + plan + "' >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " nonsense 2>/dev/null").c_str())), 2);
}

}  // namespace
