/*
 * Tests TLog, a bounded in-memory log. Each line carries a date and time prefix, and Message
 * returns the text without it. A log of capacity n keeps its n-1 newest lines, onAdd runs after
 * each Add with LastKind giving that line's kind, and SaveToFile writes lines oldest first. AppLog
 * is a shared instance that already holds its start line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include <unistd.h>

#include "ULoxelLog.h"

namespace {

TEST(Log, LinesCarryDateAndTime) {
    TLog log(10);
    log.Add("hello");
    ASSERT_EQ(log.Count(), 1);
    EXPECT_TRUE(std::regex_match(log.Line(0), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d : hello)")))
        << log.Line(0);
    EXPECT_EQ(log.Message(0), "hello");
}

// A console echoing the log asks each line's kind: problems by default,
// notes only when said so; the log itself keeps both alike.
TEST(Log, EachLineIsAProblemUnlessAddedAsANote) {
    TLog log(10);
    std::vector<TLogKind> kinds;
    log.onAdd = [&](const std::string&) { kinds.push_back(log.LastKind()); };
    log.Add("damaged");
    log.Add("loaded", TLogKind::Note);
    log.Add("missing", TLogKind::Problem);
    EXPECT_EQ(kinds, (std::vector<TLogKind>{TLogKind::Problem, TLogKind::Note, TLogKind::Problem}));
    EXPECT_EQ(log.Message(1), "loaded");
}

TEST(Log, HoldsOneLineFewerThanItsCapacity) {
    TLog log(5);
    // Ten lines added at capacity 5 leave the newest four, "6" to "9".
    for (int i = 0; i < 10; ++i) log.Add(std::to_string(i));
    ASSERT_EQ(log.Count(), 4);
    EXPECT_EQ(log.Message(0), "6");
    EXPECT_EQ(log.Message(3), "9");
}

TEST(Log, AppLogStartsWithItsFirstLineAndDropsItAfterCapacityAdditions) {
    ASSERT_GE(AppLog.Count(), 1);
    EXPECT_EQ(AppLog.Message(0), "Loxel started.");
    const int before = AppLog.Count();
    // This fills AppLog to exactly 10239 lines. The first line survives until one more is added,
    // and the count then stays at 10239.
    for (int i = 0; i < 10239 - before; ++i) AppLog.Add("x");
    EXPECT_EQ(AppLog.Message(0), "Loxel started.");
    AppLog.Add("one more");
    EXPECT_NE(AppLog.Message(0), "Loxel started.");
    EXPECT_EQ(AppLog.Count(), 10239);
}

TEST(Log, SaveToFileWritesOldestFirst) {
    TLog log(10);
    log.Add("first");
    log.Add("second");
    const auto file =
        std::filesystem::temp_directory_path() / ("loxel-log-" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(log.SaveToFile(file.string()));
    std::ifstream in(file);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_NE(l1.find(" : first"), std::string::npos);
    EXPECT_NE(l2.find(" : second"), std::string::npos);
    std::filesystem::remove(file);
    // A folder that does not exist makes saving return false.
    EXPECT_FALSE(log.SaveToFile("/nonexistent/folder/log.txt"));
}

}  // namespace
