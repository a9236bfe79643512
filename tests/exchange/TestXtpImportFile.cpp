/*
 * Runs ImportXtpFile on a track library written to a temporary folder and checks both the returned
 * TXtpImportResult and the files left on disk. A readable library yields one catalogue file named
 * after its CONTENTS line, in a target folder that is created when needed. Input that is not a
 * library, or that has no convertible pieces, writes nothing. A target that cannot be created is
 * reported as failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestFiles.h"
#include "UElements.h"
#include "URegisterElements.h"
#include "UXtpImport.h"

// Converting a track library file into catalogue files in a folder, as the
// planner's "convert modules" command and the command-line tool both do it.

namespace {

// A straight of 10 inches drawn northwards.
const std::string kLibrary =
    "CONTENTS Test Track\n"
    "TURNOUT HO \"Maker\tStraight 254\tS-254\"\n"
    "\tP \"Normal\" 1\n"
    "\tE 5.000000 5.000000 180.000000\n"
    "\tE 5.000000 15.000000 0.000000\n"
    "\tS 0 0.000000 5.000000 5.000000 5.000000 15.000000\n"
    "\tEND\n";

// Each test registers the element classes before catalogues are loaded, and gets its own temporary
// folder.
class XtpImportFile : public ::testing::Test {
  protected:
    void SetUp() override { RegisterElementClasses(); }
    TTempFolder temp;
};

// Takes ownership of the loaded root; a failed load is recorded, and the pointer stays null unless
// the loader set root.
std::unique_ptr<TElement> Load(const std::string& file) {
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementFile(file, root)) << file;
    return std::unique_ptr<TElement>(root);
}

TEST_F(XtpImportFile, WritesOneCatalogueAndReplacesItOnTheNextImport) {
    const std::filesystem::path input = temp / "test.xtp";
    WriteFileBytes(input, kLibrary);
    const std::filesystem::path folder = temp / "Module" / "neu";
    // The folder Module/neu does not exist yet; the catalogue must be written into it.
    const TXtpImportResult first = ImportXtpFile(input.string(), folder.string());
    ASSERT_TRUE(first.read) << first.error;
    EXPECT_FALSE(first.failed);
    ASSERT_EQ(first.written.size(), 1u);
    EXPECT_EQ(first.written[0].file, (folder / "Test Track.arf").string());
    EXPECT_EQ(first.written[0].name, "Test Track");
    EXPECT_EQ(first.written[0].pieces, 1);
    EXPECT_EQ(first.routes, 1);
    EXPECT_EQ(first.skipped, "nothing");
    const std::unique_ptr<TElement> catalogue = Load(first.written[0].file);
    ASSERT_NE(catalogue, nullptr);
    TElement* piece = nullptr;
    // The piece is found under its third title field, S-254, and its info1 attribute must read
    // 254.
    ASSERT_TRUE(catalogue->FindElement("S-254", piece));
    EXPECT_EQ(piece->GetAttributeValue("info1"), "254");

    // The same file again is the same catalogue: it is replaced, the old
    // version kept as backup, and no second name is made up for it.
    const TXtpImportResult again = ImportXtpFile(input.string(), folder.string());
    ASSERT_EQ(again.written.size(), 1u);
    EXPECT_EQ(again.written[0].file, first.written[0].file);
    EXPECT_TRUE(std::filesystem::exists(first.written[0].file + ".bak"));
}

TEST_F(XtpImportFile, WritesNothingForWhatItCannotConvert) {
    struct TCase {
        const char* what;
        std::string bytes;
        bool read;
    };
    // A plan and binary bytes are not read at all; a library of structures only is read but has no
    // track to convert.
    const TCase cases[] = {
        {"a plan", "<Plan name=\"x\"/>\n", false},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), false},
        {"a library of structures only", "CONTENTS Houses\nSTRUCTURE HO \"Maker\tHouse\tH-1\"\n\tEND\n",
         true},
    };
    for (const TCase& c : cases) {
        const std::filesystem::path input = temp / "input.xtp";
        WriteFileBytes(input, c.bytes);
        const std::filesystem::path folder = temp / "out";
        const TXtpImportResult result = ImportXtpFile(input.string(), folder.string());
        EXPECT_EQ(result.read, c.read) << c.what;
        // error is set exactly when the file could not be read.
        EXPECT_EQ(result.read, result.error.empty()) << c.what << ": " << result.error;
        EXPECT_TRUE(result.written.empty()) << c.what;
        std::error_code ec;
        // The output folder may be missing or empty; passing an error_code keeps the check from
        // throwing.
        EXPECT_TRUE(!std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec)) << c.what;
    }
}

TEST_F(XtpImportFile, AFolderThatCannotBeWrittenIsReportedAsFailure) {
    const std::filesystem::path input = temp / "test.xtp";
    WriteFileBytes(input, kLibrary);
    // A file where the folder should be: nothing can be written below it.
    const std::filesystem::path blocked = temp / "blocked";
    WriteFileBytes(blocked, "x");
    const TXtpImportResult result = ImportXtpFile(input.string(), (blocked / "Module").string());
    EXPECT_TRUE(result.read);
    // The library was read but writing failed: no file is listed, the last message says why, and
    // the blocking file keeps its bytes.
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.written.empty());
    ASSERT_FALSE(result.messages.empty());
    EXPECT_NE(result.messages.back().find("cannot write"), std::string::npos) << result.messages.back();
    EXPECT_EQ(ReadFileBytes(blocked), "x");
}

}  // namespace
