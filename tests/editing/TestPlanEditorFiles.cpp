#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PlanEditorTestSupport.h"
#include "TestFiles.h"

// Opening damaged plans, and the test folders themselves.

namespace {

// A shipped plan cut by its last 30 bytes, as a failed copy leaves it.
std::string CutSamplePlan() {
    const std::string bytes = ReadFileBytes(kInstallationFolder + "Pläne/Einsteiger-Oval.arf");
    return bytes.substr(0, bytes.size() - 30);
}

int CountElements(const TElement* e) {
    int n = 1;
    for (int i = 0; i < e->GetNofSubElements(); ++i) n += CountElements(e->GetSubElement(i));
    return n;
}

TEST_F(PlanEditorTest, ADamagedPlanOpensWithWhatWasReadAndSaysSo) {
    const std::string file = (folder / "cut.arf").string();
    WriteFileBytes(file, CutSamplePlan());
    TElement* expected = nullptr;
    EXPECT_FALSE(LoadElementFile(file, expected));
    ASSERT_NE(expected, nullptr);
    const int elementsRead = CountElements(expected);
    delete expected;

    ASSERT_TRUE(plan.Load(file));
    EXPECT_EQ(CountElements(plan.Editor().base), elementsRead);
    EXPECT_GT(plan.Editor().base->GetNofSubElements(), 10);
    ASSERT_FALSE(boxes.shown.empty());
    const std::string& message = boxes.shown.front().text;
    EXPECT_NE(message.find("beschädigt"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(elementsRead) + " Elemente"), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
}

TEST_F(PlanEditorTest, TheFirstSaveOfADamagedPlanAsksForANameAndKeepsTheOriginal) {
    const std::string file = (folder / "cut.arf").string();
    const std::string damaged = CutSamplePlan();
    WriteFileBytes(file, damaged);
    ASSERT_TRUE(plan.Load(file));
    host.saveAnswer.reset();  // the user cancels the dialog
    EXPECT_FALSE(plan.Save(false));
    EXPECT_EQ(host.saveQuestions, 1);
    EXPECT_EQ(ReadFileBytes(file), damaged);

    const std::string repaired = (folder / "repaired.arf").string();
    host.saveAnswer = repaired;
    EXPECT_TRUE(plan.Save(false));
    EXPECT_EQ(host.saveQuestions, 2);
    EXPECT_EQ(ReadFileBytes(file), damaged);
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementFile(repaired, root));
    delete root;
    // Saved once under a new name, the plan is whole again: no more questions.
    EXPECT_TRUE(plan.Save(false));
    EXPECT_EQ(host.saveQuestions, 2);
}

TEST_F(PlanEditorTest, ASoundPlanSavesInPlaceWithoutAsking) {
    Adopt("<Plan name=\"x\"/>\r");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(plan.Save(false));
    EXPECT_EQ(host.saveQuestions, 0);
}

class PlanEditorFolders : public PlanEditorTest, public ::testing::WithParamInterface<int> {};

// The folder of a parameterised test ("Name/0") lies directly in the
// temporary folder, so that TearDown removes all of it.
TEST_P(PlanEditorFolders, LieDirectlyInTheTemporaryFolder) {
    EXPECT_EQ(folder.parent_path(), std::filesystem::temp_directory_path());
}

INSTANTIATE_TEST_SUITE_P(Table, PlanEditorFolders, ::testing::Values(0, 1));

}  // namespace

namespace {

// A save that fails says so, with the file and the system's reason; the
// plan stays modified.
TEST_F(PlanEditorTest, AFailedSaveIsShownWithTheReason) {
    Adopt("<Plan name=\"x\"/>\r");
    const std::string target = (folder / "taken").string();
    std::filesystem::create_directories(target);
    host.saveAnswer = target;
    EXPECT_FALSE(plan.Save(true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Der Plan konnte nicht gespeichert werden:\n" + target + "\nis a folder");
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

}  // namespace
