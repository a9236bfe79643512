/*
 * Runs the command-line planner's simulate command, and render with the cab view, against a plan
 * of three joined straights, then checks printed lines, exit codes and the written image. SetUp
 * writes a new installation and plan for each test, and TearDown releases the installation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CliInstallation.h"
#include "CliTestSupport.h"
#include "UPlannerCli.h"

// planner-cli simulate and the cab view of render, on a row of Piko A
// straights "55200" (239.07 mm each) laid along x.

namespace {

// Builds plan text for count pieces named "1" to count, each placed 239.07 further along x and
// joined a to the piece before and b to the piece after. For count 3 the pieces start at x 0,
// 239.07 and 478.14; piece 2 has a to "1" and b to "3".
std::string PikoRow(int count) {
    std::string s = "<Plan>\r";
    for (int i = 0; i < count; ++i) {
        s += "\t<RefExt name=\"" + std::to_string(i + 1) +
             "\" mod=\"Piko A track\" refname=\"55200\" pos=\"" + std::to_string(i * 239.07) + ",0,0\">\r";
        // The first piece gets no a link and the last no b link, so both ends of the row are open
        // track.
        if (i > 0)
            s += "\t\t<Con name=\"a\" to=\"" + std::to_string(i) + "\"/>\r";
        if (i + 1 < count)
            s += "\t\t<Con name=\"b\" to=\"" + std::to_string(i + 2) + "\"/>\r";
        s += "\t</RefExt>\r";
    }
    return s + "</Plan>\r";
}

class SimulateCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        install = std::make_unique<TCliInstallation>("loxel-simulate-", "piko-a.arf");
        plan = install->Write("row.arf", PikoRow(3)).string();
    }
    void TearDown() override { install.reset(); }

    std::unique_ptr<TCliInstallation> install;
    std::string plan;
};

TEST_F(SimulateCommand, PrintsThePieceRouteAndPositionEveryKTicks) {
    // At 100 per tick, tick 2 is at x 200, still inside piece 1 (0 to 239.07). Tick 4 is at 400,
    // inside piece 2 (239.07 to 478.14). With --every 2 only those two ticks are printed.
    const TCliRun r =
        RunCli({"simulate", plan, "--piece", "1", "--speed", "100", "--ticks", "4", "--every", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "tick 2: piece 1 (a to b) at 200,0,0\n"
              "tick 4: piece 2 (a to b) at 400,0,0\n");
}

TEST_F(SimulateCommand, AVehicleRunningOffOpenTrackStopsAndSaysSo) {
    const TCliRun r =
        RunCli({"simulate", plan, "--piece", "2", "--from", "b", "--to", "a", "--ticks", "100"});
    ASSERT_EQ(r.code, 0) << r.err;
    // From x 478.14 back to 0 at 15 mm per tick: the 32nd tick passes the end.
    EXPECT_EQ(r.out, "tick 32: piece 1 (b to a) at 0,0,0 stopped: end of track\n");
}

TEST_F(SimulateCommand, AMissingPieceOrRouteIsReportedWithExitCodeOne) {
    // Exit code 1 is for a plan that lacks the named piece or route. Code 2 is for bad arguments:
    // a non-numeric tick count, or --from given without --to.
    TCliRun r = RunCli({"simulate", plan, "--piece", "9", "--ticks", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no placed piece named 9"), std::string::npos) << r.err;
    r = RunCli({"simulate", plan, "--piece", "1", "--from", "a", "--to", "c", "--ticks", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no route from a to c"), std::string::npos) << r.err;
    r = RunCli({"simulate", plan, "--piece", "1", "--ticks", "x"});
    EXPECT_EQ(r.code, 2);
    r = RunCli({"simulate", plan, "--piece", "1", "--from", "a", "--ticks", "1"});
    EXPECT_EQ(r.code, 2);
}

TEST_F(SimulateCommand, RenderDrawsTheCabViewAfterSomeTicks) {
    const std::string out = (install->dir / "cab.bmp").string();
    // The cab view needs a piece to ride on. Without --piece the command ends with 2, and with a
    // piece the plan lacks it ends with 1.
    TCliRun r = RunCli({"render", plan, out, "--view", "cab", "--piece", "1", "--ticks", "5", "--width",
                        "320", "--height", "200"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out));
    r = RunCli({"render", plan, out, "--view", "cab"});
    EXPECT_EQ(r.code, 2);
    r = RunCli({"render", plan, out, "--view", "cab", "--piece", "7"});
    EXPECT_EQ(r.code, 1);
}

}  // namespace
