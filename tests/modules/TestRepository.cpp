/*
 * Checks the object repository layer end to end, with a fresh temporary folder and a freshly
 * registered set of element classes for each fixture test. It loads a repository file into an
 * element tree and writes it back unchanged. It also checks that damaged files are never written
 * back, and that object names inside a file stay unique. Further tests cover listing, naming,
 * creating, renaming and deleting repository files on disk. The remaining tests cover the gauge
 * and scale arithmetic and the scaled copy handed out for insertion.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UElements.h"
#include "URegisterElements.h"
#include "URepository.h"

namespace fs = std::filesystem;

namespace {

// The repository file exactly as the program writes it: 8-bit text, CR line
// ends, tabs for nesting.
const std::string kTwoObjects =
    "<ObjectRepository>\r"
    "\t<RepObject name=\"Haus\" scale=\"87\">\r"
    "\t\t<Box name=\"1\" pos=\"0,0,0\"/>\r"
    "\t</RepObject>\r"
    "\t<RepObject name=\"Stellwerk\" scale=\"160\" system=\"N\">\r"
    "\t\t<Box name=\"2\" pos=\"1,2,3\"/>\r"
    "\t</RepObject>\r"
    "</ObjectRepository>\r";

class RepositoryTest : public ::testing::Test {
  protected:
    // Element classes must be registered before any file is parsed or any element is created by
    // class name, so every fixture test starts with this call.
    void SetUp() override { RegisterElementClasses(); }
    // Clearing the registry after each test keeps one test's registrations from leaking into the
    // next.
    void TearDown() override { ClearElementClasses(); }

    // Builds paths inside the per-test folder, so every file a test writes disappears with the
    // fixture.
    std::string Path(const std::string& name) const { return (folder.path / name).string(); }

    TTempFolder folder;
};

TEST_F(RepositoryTest, ReadsAndWritesTheFileByteForByte) {
    WriteFileBytes(Path("Häuser.arf"), kTwoObjects);
    // The non-ASCII name checks that file names pass through the path handling intact.
    TRepositoryFile repository = LoadRepository(Path("Häuser.arf"));
    ASSERT_FALSE(repository.damaged) << repository.problem;
    // Object names come back in file order, not sorted.
    EXPECT_EQ(RepositoryObjectNames(repository.base.get()), (std::vector<std::string>{"Haus", "Stellwerk"}));
    // The stored element is the single child of the second object.
    EXPECT_EQ(StoredElement(FindRepositoryObject(repository.base.get(), "Stellwerk"))->className, "Box");
    // Writing the loaded tree with the second argument false must give back the input bytes
    // exactly, including CR line ends and tab indentation.
    EXPECT_EQ(ElementFileBytes(repository.base.get(), false), kTwoObjects);

    // Adding keeps what was there and writes the new object behind it.
    std::unique_ptr<TElement> shed(CreateElementWith("Box", {{"name", "7"}}));
    // Scale 0 and no system string are accepted here. The written line below shows the scale as
    // "0" and no system attribute.
    ASSERT_TRUE(AddRepositoryObject(repository.base.get(), "Schuppen", 0, shed.get()));
    std::string reason;
    // Saving renames the previous file to ".bak" and writes the new content in its place. The last
    // check in this test reads both.
    ASSERT_TRUE(SaveRepository(repository, reason)) << reason;
    const std::string written = ReadFileBytes(Path("Häuser.arf"));
    // Everything up to the closing root tag must match the old file byte for byte, so the new
    // object can only have been added at the end.
    EXPECT_EQ(written.substr(0, kTwoObjects.size() - std::string("</ObjectRepository>\r").size()),
              kTwoObjects.substr(0, kTwoObjects.size() - std::string("</ObjectRepository>\r").size()));
    EXPECT_NE(written.find("\t<RepObject name=\"Schuppen\" scale=\"0\">\r\t\t<Box name=\"7\"/>\r"),
              std::string::npos);
    // The backup holds the file exactly as it was before this save.
    EXPECT_EQ(ReadFileBytes(Path("Häuser.arf.bak")), kTwoObjects);
}

struct TDamageCase {
    const char* name;
    std::string bytes;
    // Whether loading is expected to yield a partial tree up to the damage, or no tree at all.
    bool hasBase;
};

class RepositoryDamage : public RepositoryTest, public ::testing::WithParamInterface<TDamageCase> {};

// A damaged file is shown as far as it was read, and nothing is written back.
TEST_P(RepositoryDamage, IsReportedAndNeverWrittenBack) {
    const TDamageCase& c = GetParam();
    WriteFileBytes(Path("Kaputt.arf"), c.bytes);
    TRepositoryFile repository = LoadRepository(Path("Kaputt.arf"));
    EXPECT_TRUE(repository.damaged);
    // A damaged load always carries a non-empty explanation.
    EXPECT_FALSE(repository.problem.empty());
    EXPECT_EQ(repository.base != nullptr, c.hasBase);
    std::string reason;
    // Saving must refuse a damaged repository, even though a partial tree may exist.
    EXPECT_FALSE(SaveRepository(repository, reason));
    // The refused save leaves the file on disk byte for byte as it was, and creates no backup.
    EXPECT_EQ(ReadFileBytes(Path("Kaputt.arf")), c.bytes);
    EXPECT_FALSE(fs::exists(Path("Kaputt.arf.bak")));
}

// Cutting the text after 60 bytes stops it inside the first object, after the root tag has been
// read, so a partial tree exists. Wrong root, empty and binary input give no tree.
INSTANTIATE_TEST_SUITE_P(Table, RepositoryDamage,
                         ::testing::Values(TDamageCase{"Cut", kTwoObjects.substr(0, 60), true},
                                           TDamageCase{"NotARepository", "<Plan name=\"x\"/>\r", false},
                                           TDamageCase{"Empty", "", false},
                                           TDamageCase{"Binary", std::string("\0\1\2\3", 4), false}),
                         [](const ::testing::TestParamInfo<TDamageCase>& p) {
                             // The case name becomes the test name suffix, e.g.
                             // RepositoryDamage.IsReportedAndNeverWrittenBack/Table.Cut.
                             return std::string(p.param.name);
                         });

TEST_F(RepositoryTest, MissingFileIsAProblemNotACrash) {
    // A missing file is reported the same way as a damaged one.
    TRepositoryFile repository = LoadRepository(Path("nichts.arf"));
    EXPECT_TRUE(repository.damaged);
    EXPECT_EQ(repository.base, nullptr);
}

TEST_F(RepositoryTest, NamesStayUnique) {
    std::unique_ptr<TElement> base = NewRepositoryTree();
    std::unique_ptr<TElement> box(CreateElementWith("Box", {}));
    // The same box element is passed to every add. Each object gets its own stored child, and the
    // test keeps owning the box.
    EXPECT_TRUE(AddRepositoryObject(base.get(), "A", 87, box.get()));
    EXPECT_TRUE(AddRepositoryObject(base.get(), "B", 87, box.get(), "HO"));
    // A name already used is refused, and so is an empty name.
    EXPECT_FALSE(AddRepositoryObject(base.get(), "A", 87, box.get()));
    EXPECT_FALSE(AddRepositoryObject(base.get(), "", 87, box.get()));
    // Renaming onto an existing name or to an empty name is refused.
    EXPECT_FALSE(RenameRepositoryObject(base.get(), "A", "B"));
    EXPECT_FALSE(RenameRepositoryObject(base.get(), "A", ""));
    EXPECT_TRUE(RenameRepositoryObject(base.get(), "A", "C"));
    // A rename keeps the object's position, so C stays ahead of B.
    EXPECT_EQ(RepositoryObjectNames(base.get()), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(FindRepositoryObject(base.get(), "B")->GetAttributeValue("system"), "HO");
    EXPECT_TRUE(DeleteRepositoryObject(base.get(), "C"));
    // Deleting a name that no longer exists reports failure instead of doing nothing silently.
    EXPECT_FALSE(DeleteRepositoryObject(base.get(), "C"));
    EXPECT_EQ(RepositoryObjectNames(base.get()), (std::vector<std::string>{"B"}));
}

TEST_F(RepositoryTest, ListsTheUsersFilesThenTheShippedOnesInBrackets) {
    fs::create_directories(folder.path / "user");
    fs::create_directories(folder.path / "install");
    WriteFileBytes(folder.path / "user" / "Meine.arf", kTwoObjects);
    WriteFileBytes(folder.path / "user" / "notiz.txt", "x");
    WriteFileBytes(folder.path / "install" / "Gebäude.ARF", kTwoObjects);
    WriteFileBytes(folder.path / "install" / "Bahn.arf", kTwoObjects);
    // Only files ending in ".arf", in any letter case, are listed, so "notiz.txt" is left out. The
    // user's files come first, then the shipped ones.
    const auto list = ListRepositories(Path("user"), Path("install"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].displayName, "Meine.arf");
    EXPECT_FALSE(list[0].shipped);
    // Shipped files are bracketed and sorted by name, so Bahn comes before Gebäude.
    EXPECT_EQ(list[1].displayName, "[Bahn.arf]");
    EXPECT_EQ(list[2].displayName, "[Gebäude.ARF]");
    // The path joins the folder and the file name with a forward slash.
    EXPECT_EQ(list[2].path, Path("install") + "/Gebäude.ARF");
    // Missing folders give an empty list, not an error.
    EXPECT_TRUE(ListRepositories(Path("missing"), Path("missing2")).empty());
    // When both folders are the same, each file is listed only once.
    EXPECT_EQ(ListRepositories(Path("user"), Path("user")).size(), 1u);
}

struct TFileNameCase {
    const char* typed;
    const char* expected;
};

TEST(RepositoryFileName, AppendsTheExtensionOnlyWhenMissing) {
    // Surrounding spaces are trimmed and ".arf" is added unless the name already ends with it in
    // any case. Empty names, names with path separators and names starting with a dot give an
    // empty result.
    const TFileNameCase cases[] = {{"Häuser", "Häuser.arf"},
                                   {"Bahn.ARF", "Bahn.ARF"},
                                   {" Neu ", "Neu.arf"},
                                   {"a.arf.txt", "a.arf.txt.arf"},
                                   {"", ""},
                                   {"../x", ""},
                                   {"a/b", ""},
                                   {".versteckt", ""}};
    for (const TFileNameCase& c : cases) {
        EXPECT_EQ(RepositoryFileName(c.typed), c.expected) << c.typed;
    }
}

TEST_F(RepositoryTest, FilesAreCreatedDeletedAndRenamedSafely) {
    std::string reason;
    ASSERT_TRUE(CreateRepositoryFile(Path("Neu.arf"), reason)) << reason;
    // A new file holds just the empty root element, ending in CR like every written line.
    EXPECT_EQ(ReadFileBytes(Path("Neu.arf")), "<ObjectRepository/>\r");
    WriteFileBytes(Path("Alt.arf"), kTwoObjects);
    // Renaming onto an existing file is refused, and the target keeps its content.
    EXPECT_FALSE(RenameRepositoryFile(Path("Neu.arf"), Path("Alt.arf"), reason));
    EXPECT_EQ(ReadFileBytes(Path("Alt.arf")), kTwoObjects);
    EXPECT_TRUE(RenameRepositoryFile(Path("Neu.arf"), Path("Anders.arf"), reason));
    EXPECT_TRUE(fs::exists(Path("Anders.arf")));
    EXPECT_TRUE(DeleteRepositoryFile(Path("Alt.arf"), reason));
    EXPECT_FALSE(fs::exists(Path("Alt.arf")));
    // Deleting leaves the old content behind as a ".bak" file.
    EXPECT_EQ(ReadFileBytes(Path("Alt.arf.bak")), kTwoObjects);
}

struct TScaleCase {
    const char* from;
    const char* to;
    double factor;
};

TEST(RepositoryScale, FactorsFromTheGaugeLabels) {
    // The factor is the source scale number over the target's: 32/160 = 0.2, 43.5/87 = 0.5. "*" as
    // the source counts as 1:1 (1/87). An unreadable source label or a "*" target gives 1.
    const TScaleCase cases[] = {{"1:32 I", "1:160 N", 0.2},         {"1:87 HO", "1:87 HO", 1},
                                {"1:160 N", "1:87 HO", 160.0 / 87}, {"*", "1:87 HO", 1.0 / 87},
                                {"1:43.5 O", "1:87 HO", 0.5},       {"Unsinn", "*", 1}};
    for (const TScaleCase& c : cases) {
        EXPECT_DOUBLE_EQ(ScaleFactor(c.from, c.to), c.factor) << c.from << " -> " << c.to;
    }
}

TEST(RepositoryScale, SystemAndScaleFindTheirLabel) {
    const std::vector<std::string> labels = {"*", "1:87 HO", "1:160 N", "1:120 TT", "1:22 II"};
    // System lookup ignores case and surrounding spaces. An unknown or empty system gives an empty
    // label.
    EXPECT_EQ(LabelOfSystem(" ho ", labels), "1:87 HO");
    EXPECT_EQ(LabelOfSystem("N", labels), "1:160 N");
    EXPECT_EQ(LabelOfSystem("Z", labels), "");
    EXPECT_EQ(LabelOfSystem("", labels), "");
    EXPECT_EQ(LabelOfScale(120, labels), "1:120 TT");
    // A scale of 0 matches no label.
    EXPECT_EQ(LabelOfScale(0, labels), "");
}

}  // namespace

namespace {

TEST_F(RepositoryTest, InsertionCopyIsScaledOnlyWhenAsked) {
    std::unique_ptr<TElement> base = NewRepositoryTree();
    std::unique_ptr<TElement> box(
        CreateElementWith("Box", {{"a", "100"}, {"b", "50"}, {"c", "20"}, {"pos", "10,0,0"}}));
    // The box's "a" is 100 and its position is 10,0,0, so each case below can be checked against
    // plain multiples of those values.
    ASSERT_TRUE(AddRepositoryObject(base.get(), "Kiste", 87, box.get()));
    const TElement* object = FindRepositoryObject(base.get(), "Kiste");
    struct TCase {
        bool scale;
        double factor;
        const char* a;
        const char* pos;
    } const cases[] = {{false, 0.5, "100", "10,0,0"},
                       {true, 0.5, "50", "5,0,0"},
                       {true, 2, "200", "20,0,0"},
                       {true, 0, "100", "10,0,0"}};
    for (const TCase& c : cases) {
        // Each call returns a new container holding one copy of the stored element, which is then
        // scaled.
        std::unique_ptr<TElement> container = ElementForInsertion(object, c.scale, c.factor);
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->GetNofSubElements(), 1);
        EXPECT_EQ(container->GetSubElement(0)->GetAttributeValue("a"), c.a) << c.factor;
        EXPECT_EQ(container->GetSubElement(0)->GetAttributeValue("pos"), c.pos) << c.factor;
    }
    // The stored object itself is never changed.
    EXPECT_EQ(StoredElement(object)->GetAttributeValue("a"), "100");
    // A repository object built straight from its tag has no stored child, so there is nothing to
    // insert and the result is null.
    std::unique_ptr<TElement> empty(CreateElementWith(kRepObjectTag, {{"name", "leer"}}));
    EXPECT_EQ(ElementForInsertion(empty.get(), true, 2), nullptr);
}

}  // namespace
