// planner-cli lint: exit codes and lines on a faulty plan, options, refusals,
// and the shipped sample plans, which must be clean.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CliInstallation.h"
#include "CliTestSupport.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = LOXEL_SOURCE_DATA_DIR;

class LintCommand : public ::testing::Test {
  protected:
    void SetUp() override { install = std::make_unique<TCliInstallation>("loxel-lint-", "piko-a.arf"); }
    void TearDown() override { install.reset(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        return install->Write(name, bytes).string();
    }
    std::unique_ptr<TCliInstallation> install;
};

// A piece of a catalogue that is not installed: the one fault the check
// finds without any geometry (the kinds of fault are the layout check's own
// tests).
const std::string kFaultyPlan =
    "<Plan>\r"
    "\t<RefExt name=\"1\" mod=\"Nowhere Track\" refname=\"G1\" pos=\"0,0,0\"/>\r"
    "</Plan>\r";

}  // namespace

TEST_F(LintCommand, PrintsFindingsAndExitsWithOne) {
    const TCliRun r = RunCli({"lint", Write("faulty.arf", kFaultyPlan)});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "Gleis 1: Gleissystem nicht installiert: Nowhere Track\n");
}

TEST_F(LintCommand, RefusesWhatItCannotUse) {
    const std::string plan = Write("faulty.arf", kFaultyPlan);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"lint"},
                                                 {"lint", plan, "--max-grade", "steep"},
                                                 {"lint", plan, "--min-radius", "-5"},
                                                 {"lint", plan, "--colour", "red"},
                                                 {"lint", (install->dir / "missing.arf").string()}}) {
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("planner-cli:"), std::string::npos) << r.err;
    }
    const TCliRun module = RunCli({"lint", Write("module.arf", "<Module name=\"x\"/>\r")});
    EXPECT_EQ(module.code, 1);
}

TEST_F(LintCommand, HasHelp) {
    const TCliRun r = RunCli({"lint", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("lint PLAN [--min-radius R] [--max-grade P]"), std::string::npos);
}

// The shipped plans are clean with their own radius and the default limit,
// and the check finds their tight curves and gradients once the limits are
// stricter than what the plans were laid for.
TEST_F(LintCommand, SamplePlansAreClean) {
    SetProgramFolderOverride(kDataDir.string());
    int plans = 0;
    for (const auto& file : fs::directory_iterator(kDataDir / "Pläne")) {
        if (file.path().extension() != ".arf")
            continue;
        ++plans;
        const TCliRun r = RunCli({"lint", file.path().string()});
        EXPECT_EQ(r.code, 0) << file.path() << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "") << file.path();
    }
    EXPECT_EQ(plans, 4);
    const TCliRun strict = RunCli({"lint", (kDataDir / "Pläne" / "Clubanlage.arf").string(), "--min-radius",
                                   "500", "--max-grade", "2"});
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.out.find("Radius 360 mm"), std::string::npos);
    EXPECT_NE(strict.out.find("Steigung 2."), std::string::npos);
    SetProgramFolderOverride("");
}
