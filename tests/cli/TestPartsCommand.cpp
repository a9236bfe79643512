/*
 * Drives planner-cli parts against a temporary installation made by TCliInstallation with one
 * catalogue file, and splits its output into fields with Table. Plans are built from RefExt lines
 * by Ref. Inventories are written as a header line followed by groups of four lines: catalogue,
 * article, owned count and price. The tests check column values and the two totals, CSV quoting,
 * refusals with their exit codes and messages, and help text. They also cross-check, for each
 * shipped sample plan, that the RefExt count reported by check equals the summed count column of
 * parts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CliInstallation.h"
#include "CliTestSupport.h"
#include "USettings.h"

// planner-cli parts: the parts list of a plan against the shipped Piko A
// catalogue, and the shipped sample plans.

namespace fs = std::filesystem;

namespace {

// Source data folder set by the build, holding the sample plans under "Pläne".
const fs::path kDataDir = LOXEL_SOURCE_DATA_DIR;

// name, mod and piece go in unescaped, so callers pass text already escaped for an attribute, as
// CsvQuotesWhatNeedsIt does with &quot;.
std::string Ref(const std::string& name, const std::string& mod, const std::string& piece) {
    return "\t<RefExt name=\"" + name + "\" mod=\"" + mod + "\" refname=\"" + piece + "\"/>\r";
}

const std::string kPiko = "Piko A track";

// Splits every line at every separator and keeps empty fields, so "a\t\tb" gives {"a", "", "b"}
// and a line without a separator gives one field. It knows no quoting, which is why the CSV test
// searches the raw output instead.
std::vector<std::vector<std::string>> Table(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // end is the next separator at or after start; start then moves one past it, and the loop
        // stops when none remains.
        for (std::size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1) {
            fields.push_back(line.substr(start, end - start));
        }
        // The text after the last separator, possibly empty, is the final field.
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

class PartsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        install = std::make_unique<TCliInstallation>("loxel-parts-", "piko-a.arf");
        // Copies the installation folder so tests can name files in it without going through
        // install.
        dir = install->dir;
    }
    void TearDown() override { install.reset(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        return install->Write(name, bytes).string();
    }
    fs::path dir;
    std::unique_ptr<TCliInstallation> install;
};

TEST_F(PartsCommand, ListsCountsOwnedMissingAndTotals) {
    const std::string plan =
        Write("plan.arf", "<Plan>\r" + Ref("0", kPiko, "55200") + Ref("1", kPiko, "55200") +
                              Ref("2", kPiko, "55200") + Ref("3", kPiko, "55201") + Ref("4", "Gone", "X") +
                              "</Plan>\r");
    // 55200 owns 2 at 1.50, 55201 owns 0 at 0.10, and 55202 owns 4 at 0.20 but is not placed in
    // the plan.
    const std::string inventory =
        Write("mine.inv", "LOXEL for Windows 3.xx Inventory File\r\n" + kPiko +
                              "\r\n55200\r\n2\r\n 1.50000000000000E+0000\r\n" + kPiko +
                              "\r\n55201\r\n0\r\n 1.00000000000000E-0001\r\n" + kPiko +
                              "\r\n55202\r\n4\r\n 2.00000000000000E-0001\r\n");
    const TCliRun r = RunCli({"parts", plan, "--inventory", inventory});
    ASSERT_EQ(r.code, 0) << r.err;
    // Expected rows: header, the unknown catalogue, three article rows, then two total rows.
    const auto rows = Table(r.out, '\t');
    ASSERT_EQ(rows.size(), 7u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"catalogue", "piece", "article", "count", "owned", "missing",
                                                 "price", "value", "length", "note"}));
    // missing is count minus owned, floored at 0: 55200 has 3 - 2 = 1, and 55202 has 0 placed with
    // 4 owned, so 0. value is missing times price: 1 x 1.50 = 1.50, 1 x 0.10 = 0.10, 0 x 0.20 =
    // 0.00.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Gone", "X", "", "1", "0", "1", "0.00", "0.00", "",
                                                 "not in any installed catalogue"}));
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{kPiko, "55200", "55200", "3", "2", "1", "1.50", "1.50", "", ""}));
    EXPECT_EQ(rows[3],
              (std::vector<std::string>{kPiko, "55201", "55201", "1", "0", "1", "0.10", "0.10", "", ""}));
    EXPECT_EQ(rows[4],
              (std::vector<std::string>{kPiko, "55202", "55202", "0", "4", "0", "0.20", "0.00", "", ""}));
    // 2 x 1.50 + 4 x 0.20 owned; 1.50 + 0.10 missing.
    EXPECT_EQ(rows[5][7], "3.80");
    // The second total row's value column holds the missing value.
    EXPECT_EQ(rows[6][7], "1.60");
}

TEST_F(PartsCommand, CsvQuotesWhatNeedsIt) {
    // The mod attribute decodes to A, "B". That field contains a comma and quotes, so CSV must
    // wrap it in quotes and double the inner ones.
    const std::string plan = Write("plan.arf", "<Plan>\r" + Ref("0", "A, &quot;B&quot;", "1") + "</Plan>\r");
    const TCliRun r = RunCli({"parts", plan, "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("catalogue,piece,article,count,owned,missing,price,value,length,note\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\"A, \"\"B\"\"\",1,,1,0,1,0.00,0.00,,not in any installed catalogue\n"),
              std::string::npos)
        << r.out;
}

TEST_F(PartsCommand, RefusesWhatItCannotUse) {
    const std::string plan = Write("plan.arf", "<Plan>\r" + Ref("0", kPiko, "55200") + "</Plan>\r");
    const std::string notInventory = Write("other.inv", "something else\r\n");
    struct TBadRun {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // message is only a substring of stderr. Usage mistakes and unreadable files exit with 2. An
    // inventory that exists but whose content is rejected exits with 1.
    const TBadRun runs[] = {
        {{"parts"}, 2, "usage"},
        {{"parts", (dir / "none.arf").string()}, 2, "no such file"},
        {{"parts", plan, "--format", "xls"}, 2, "unknown format"},
        {{"parts", plan, "--inventory"}, 2, "usage"},
        {{"parts", plan, "--inventory", (dir / "none.inv").string()}, 2, "no such file"},
        {{"parts", plan, "--inventory", notInventory}, 1, "not an inventory file"},
        {{"parts", plan, plan}, 2, "usage"},
    };
    for (const TBadRun& run : runs) {
        const TCliRun r = RunCli(run.args);
        // The argument count tells the rows apart in a failure message.
        EXPECT_EQ(r.code, run.code) << run.args.size();
        EXPECT_NE(r.err.find(run.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(PartsCommand, HasHelp) {
    const TCliRun r = RunCli({"parts", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("parts PLAN [--inventory FILE.inv] [--format tsv|csv]"), std::string::npos);
    // The top-level help must also mention the parts command.
    EXPECT_NE(RunCli({"--help"}).out.find("parts PLAN"), std::string::npos);
}

// Every placed reference that "check" counts is in the parts list of every
// shipped sample plan.
TEST_F(PartsCommand, SamplePlansListEveryPlacedReference) {
    // Points the program folder at the source data, so the catalogues installed there resolve the
    // sample plans' references.
    SetProgramFolderOverride(kDataDir.string());
    int plans = 0;
    for (const auto& file : fs::directory_iterator(kDataDir / "Pläne")) {
        if (file.path().extension() != ".arf")
            continue;
        ++plans;
        const TCliRun check = RunCli({"check", file.path().string()});
        ASSERT_EQ(check.code, 0) << file.path() << check.err;
        int references = 0;
        for (const auto& row : Table(check.out, '\t')) {
            // check prints per-tag lines as two spaces, the tag, a tab and a count; only the
            // RefExt line is taken.
            if (row.size() == 2 && row[0] == "  RefExt")
                references = std::stoi(row[1]);
        }
        const TCliRun parts = RunCli({"parts", file.path().string()});
        ASSERT_EQ(parts.code, 0) << file.path() << parts.err;
        int counted = 0;
        for (const auto& row : Table(parts.out, '\t')) {
            // Skips the header and the total rows. Each remaining row adds its count column, and
            // its note must be empty, meaning the piece was found in an installed catalogue.
            if (row.size() == 10 && row[0] != "catalogue" && row[0] != "total") {
                counted += std::stoi(row[3]);
                EXPECT_EQ(row[9], "") << file.path() << ": " << row[0] << " " << row[1];
            }
        }
        EXPECT_EQ(counted, references) << file.path();
    }
    // Guards against the loop passing on an empty folder; at least three sample plans must be
    // found.
    EXPECT_GE(plans, 3);
}

}  // namespace
