/*
 * Tests the element file writer, reader and saver end to end: trees built with NewElement are
 * turned into bytes by ElementFileBytes and read back with LoadBytes or LoadElementBytes, and the
 * tests compare exact bytes, attribute values, log messages and load reports. Parameterised tables
 * cover value escaping, damaged input that must log set messages, and irregular input that is read
 * over but counted. The save tests work in a temporary folder and swap in failing write and sync
 * calls through SetFileWriteCallsForTests. Every test that hooks AppLog.onAdd or swaps the file
 * calls restores it before the next test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ElementTestSupport.h"
#include "UFileWriter.h"

namespace {

const std::string kCR = "\r";

// Each nesting level adds one tab, every line ends with a lone CR, an element without children
// closes with "/>", and the empty "empty" attribute is left out of the Rail line.
TEST(ElementFileWriter, LeafAndParentLayout) {
    TElementPtr root(NewElement("Plan", {{"name", "x"}}));
    TElement* rail = NewElement("Rail", {{"name", "1"}, {"empty", ""}, {"len", "10"}});
    rail->AddSubElement(NewElement("Con", {{"name", "a"}, {"to", "2"}}));
    root->AddSubElement(rail);
    root->AddSubElement(NewElement("Layers", {{"name", "Layers"}}));
    const std::string expected =
        "<Plan name=\"x\">\r"
        "\t<Rail name=\"1\" len=\"10\">\r"
        "\t\t<Con name=\"a\" to=\"2\"/>\r"
        "\t</Rail>\r"
        "\t<Layers name=\"Layers\"/>\r"
        "</Plan>\r";
    EXPECT_EQ(ElementFileBytes(root.get(), false), expected);
}

// With the UTF-8 flag set, the header comes first on a line of its own, also ended by CR.
TEST(ElementFileWriter, Utf8ModeWritesTheHeaderLine) {
    TElementPtr root(NewElement("Plan"));
    EXPECT_EQ(ElementFileBytes(root.get(), true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<Plan/>\r");
}

struct TValueCase {
    const char* label;
    std::string value;
    std::string written;  // as it appears between the quotes, in Windows-1252
};

class ElementValueRoundTrip : public ::testing::TestWithParam<TValueCase> {};

// Each case checks both directions: the exact bytes between the quotes, and that reading them
// gives back the original value without any log message.
TEST_P(ElementValueRoundTrip, IsWrittenAsExpectedAndReadsBackUnchanged) {
    const TValueCase& c = GetParam();
    TElementPtr root(NewElement("E", {{"v", c.value}}));
    const std::string bytes = ElementFileBytes(root.get(), false);
    EXPECT_EQ(bytes, "<E v=\"" + c.written + "\"/>\r");
    TLoadResult r = LoadBytes(bytes);
    ASSERT_TRUE(r.ok) << c.label;
    EXPECT_EQ(r.root->GetAttributeValue("v"), c.value) << c.label;
    EXPECT_TRUE(r.log.empty());
}

// Quotes, ampersands and angle brackets become named entities; LF, tab and CR are written raw
// inside the quotes; backslashes are doubled because the reader takes a backslash as an escape;
// UTF-8 becomes single Windows-1252 bytes; and "&nbsp;" has only its ampersand escaped, so it
// reads back as the same text. Test names use the index because gtest names may not hold the
// spaces in the labels.
INSTANTIATE_TEST_SUITE_P(
    Values, ElementValueRoundTrip,
    ::testing::Values(TValueCase{"plain", "abc 1,2,3", "abc 1,2,3"},
                      TValueCase{"entities", "& < > \" '", "&amp; &lt; &gt; &quot; &apos;"},
                      TValueCase{"line feed and tab", "a\nb\tc", "a\nb\tc"},
                      TValueCase{"carriage return", "a\rb", "a\rb"},
                      TValueCase{"backslash path", "C:\\Pläne\\a.arf", "C:\\\\Pl\xE4ne\\\\a.arf"},
                      TValueCase{"umlauts and euro", "Gleis \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC",
                                 "Gleis \xE4\xF6\xFC \x80"},
                      TValueCase{"entity-like text", "&nbsp;", "&amp;nbsp;"}),
    [](const ::testing::TestParamInfo<TValueCase>& param) { return "case" + std::to_string(param.index); });

// An empty value is never written, so after a round trip the attribute is absent rather than
// empty.
TEST(ElementFileWriter, EmptyValueIsOmittedAndAbsentAfterReading) {
    TElementPtr root(NewElement("E", {{"a", ""}, {"b", "1"}}));
    const std::string bytes = ElementFileBytes(root.get(), false);
    EXPECT_EQ(bytes, "<E b=\"1\"/>\r");
    TLoadResult r = LoadBytes(bytes);
    EXPECT_FALSE(r.root->HasAttribute("a"));
}

TEST(ElementFileWriter, TextOutsideWindows1252SwitchesToUtf8) {
    // A Greek letter has no Windows-1252 byte: writing it as "?" would lose it.
    TElementPtr root(NewElement("E", {{"v", "\xCE\xB1-Gleis"}}));
    // The flag asks for Windows-1252, yet the output starts with the UTF-8 header because one
    // value has a character with no Windows-1252 byte.
    const std::string bytes = ElementFileBytes(root.get(), false);
    EXPECT_EQ(bytes, std::string(kUtf8Header) + "\r<E v=\"\xCE\xB1-Gleis\"/>\r");
    TLoadResult r = LoadBytes(bytes);
    EXPECT_EQ(r.root->GetAttributeValue("v"), "\xCE\xB1-Gleis");
}

// The byte order mark is skipped and the header that follows makes the reader keep the bytes as
// UTF-8.
TEST(ElementFileReader, ByteOrderMarkAndHeaderMeanUtf8) {
    const std::string withHeader = "\xEF\xBB\xBF" + std::string(kUtf8Header) + "\r<E v=\"\xC3\xA4\"/>\r";
    EXPECT_EQ(LoadBytes(withHeader).root->GetAttributeValue("v"), "\xC3\xA4");
    // Without the header the same bytes are Windows-1252 text: two characters.
    const std::string withoutHeader = "<E v=\"\xC3\xA4\"/>\r";
    // Without the header each of the two bytes is taken as one Windows-1252 character and stored
    // as its own two-byte UTF-8 sequence, so two bytes become four.
    EXPECT_EQ(LoadBytes(withoutHeader).root->GetAttributeValue("v"), "\xC3\x83\xC2\xA4");
}

// A tag with no registered class becomes a plain TElement, checked by exact typeid, that keeps its
// class name, attributes and children, so writing the tree again gives the input bytes.
TEST(ElementFileReader, UnregisteredTagIsKeptAndWrittenBackIdentically) {
    const std::string bytes =
        "<Plan>\r\t<FutureThing a=\"1\" b=\"x y\">\r\t\t<Inner/>\r\t</FutureThing>\r</Plan>\r";
    TLoadResult r = LoadBytes(bytes);
    ASSERT_TRUE(r.ok);
    TElement* thing = r.root->GetSubElement(0);
    EXPECT_EQ(typeid(*thing), typeid(TElement));
    EXPECT_EQ(thing->className, "FutureThing");
    EXPECT_EQ(ElementFileBytes(r.root.get(), false), bytes);
}

TEST(ElementFileReader, ToleratesOtherWhiteSpaceAndLineEnds) {
    // LF and CRLF line ends, leading blanks, spaces around "=" and a blank before ">" or "/>" are
    // all accepted.
    TLoadResult r = LoadBytes("  <Plan\n a = \"1\"  >\r\n <P y=\"2\" />\n</Plan >\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.root->GetAttributeValue("a"), "1");
    ASSERT_EQ(r.root->GetNofSubElements(), 1);
    // This needs the standard classes to be registered, since only then is "P" created as a TPoint
    // whose y is filled from the y attribute; otherwise the cast yields null.
    EXPECT_DOUBLE_EQ(dynamic_cast<TPoint*>(r.root->GetSubElement(0))->p.y, 2);
}

// After a load every element, nested ones included, has left update mode and points to its parent.
TEST(ElementFileReader, ElementsAreSettledAfterReading) {
    TLoadResult r = LoadBytes("<Plan>\r\t<a>\r\t\t<b/>\r\t</a>\r</Plan>\r");
    EXPECT_FALSE(r.root->updating);
    EXPECT_FALSE(r.root->GetSubElement(0)->GetSubElement(0)->updating);
    EXPECT_EQ(r.root->GetSubElement(0)->GetSubElement(0)->parent, r.root->GetSubElement(0));
}

// Without a given root the first top-level element becomes the root and the later ones become its
// children, so A holds B at index 0 and C at index 1.
TEST(ElementFileReader, FurtherTopLevelElementsJoinTheRoot) {
    TLoadResult r = LoadBytes("<A/>\r<B/>\r<C/>\r");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.root->className, "A");
    ASSERT_EQ(r.root->GetNofSubElements(), 2);
    EXPECT_EQ(r.root->GetSubElement(1)->className, "C");
}

// When the caller passes a root, the pointer comes back unchanged and every top-level element is
// added to it as a child.
TEST(ElementFileReader, AGivenRootReceivesEveryTopLevelElement) {
    TElementPtr root(NewElement("Container"));
    TElement* r = root.get();
    ASSERT_TRUE(LoadElementBytes("<A/>\r<B/>\r", r));
    EXPECT_EQ(r, root.get());
    ASSERT_EQ(root->GetNofSubElements(), 2);
    EXPECT_EQ(root->GetSubElement(0)->className, "A");
}

// 2000 children make a file of many 4096-byte blocks; the callback may fire at most once per block
// plus once more, with strictly rising fractions that never exceed 1.0.
TEST(ElementFileReader, ReportsProgressInSteps) {
    TElementPtr root(NewElement("Plan"));
    for (int i = 0; i < 2000; ++i) root->AddSubElement(NewElement("X", {{"name", std::to_string(i)}}));
    const std::string bytes = ElementFileBytes(root.get(), false);
    std::vector<double> reports;
    TElement* read = nullptr;
    ASSERT_TRUE(LoadElementBytes(bytes, read, [&](double f) { reports.push_back(f); }));
    delete read;
    ASSERT_FALSE(reports.empty());
    EXPECT_LE(reports.size(), bytes.size() / 4096 + 1);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]);
    EXPECT_LE(reports.back(), 1.0);
}

// A mismatched end tag fails the load, yet the tree built so far is returned with its child, and
// the first message names the tag that was expected.
TEST(ElementFileReader, EndTagWithTheWrongNameIsLoggedAndTheTreeKept) {
    TLoadResult r = LoadBytes("<A>\r\t<c/>\r</B>\r");
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->className, "A");
    EXPECT_EQ(r.root->GetNofSubElements(), 1);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log[0], "Name = A expected");
}

struct TDamageCase {
    const char* label;
    std::string bytes;
    bool ok;
    std::vector<std::string> log;
};

class ElementFileMessages : public ::testing::TestWithParam<TDamageCase> {};

// The whole message list is compared, so an extra, missing or reworded message fails the case.
TEST_P(ElementFileMessages, AreLoggedExactly) {
    const TDamageCase& c = GetParam();
    TLoadResult r = LoadBytes(c.bytes);
    EXPECT_EQ(r.ok, c.ok) << c.label;
    EXPECT_EQ(r.log, c.log) << c.label;
}

// Some faults are logged while the load still counts as sound (the first two cases), others fail
// it; empty, blank and header-only inputs fail without any message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementFileMessages,
    ::testing::Values(
        TDamageCase{"missing equals", "<E a \"1\"/>\r", true, {"Parser: = expected."}},
        TDamageCase{"missing value", "<E a= b=\"2\"/>\r", true, {"Parser: \"[...]\" expected."}},
        TDamageCase{"missing name", "<=/>\r", false, {"Error, name expected"}},
        TDamageCase{"end tag without name", "<E></>\r", false, {"Error: name expected"}},
        TDamageCase{"end tag not closed", "<E></E/>\r", false, {"> expected"}},
        TDamageCase{"stray close", "<E =\"1\">\r", false, {"no subelements expected..."}},
        TDamageCase{
            "missing end tag", "<E>\r\t<F/>\r", false, {"Error: EndTag expected (E) --> but7 pos : 10"}},
        TDamageCase{"empty file", "", false, {}}, TDamageCase{"blanks only", " \r\n\t ", false, {}},
        TDamageCase{"header only", std::string(kUtf8Header) + "\r", false, {}}),
    [](const ::testing::TestParamInfo<TDamageCase>& param) { return "case" + std::to_string(param.index); });

// Faults older files may hold are read over as before, but reported: the
// tree is kept, the load counts as sound, and the report names each fault.
struct TIrregularCase {
    const char* label;
    std::string bytes;
    std::string tree;
    std::vector<std::string> messages;
};

class ElementFileIrregularities : public ::testing::TestWithParam<TIrregularCase> {};

// AppLog is hooked here rather than through LoadBytes because the report has to be passed as the
// fourth argument; the empty braces stand for no progress callback.
TEST_P(ElementFileIrregularities, AreReportedAndReadOverAsBefore) {
    const TIrregularCase& c = GetParam();
    std::vector<std::string> messages;
    AppLog.onAdd = [&messages](const std::string&) {
        messages.push_back(AppLog.Message(AppLog.Count() - 1));
    };
    TElement* root = nullptr;
    TElementLoadReport report;
    const bool ok = LoadElementBytes(c.bytes, root, {}, &report);
    AppLog.onAdd = nullptr;
    TElementPtr tree(root);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(report.structuralError);
    EXPECT_EQ(report.irregularities, static_cast<int>(c.messages.size()));
    EXPECT_EQ(TreeText(tree.get()), c.tree);
    EXPECT_EQ(messages, c.messages);
}

// Trees are compared as TreeText: in DuplicateAttribute "1:E{1:a=1:31:b=1:2}" reads as a=3
// followed by b=2, so a keeps its first place but takes the last value. Byte positions count from
// zero: "<E a=\"1\"/>\r" is 11 bytes, so the trailing data starts at byte 11.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementFileIrregularities,
    ::testing::Values(
        TIrregularCase{"DataAfterTheRoot",
                       "<E a=\"1\"/>\rxyz <F/>\r",
                       "1:E{1:a=1:1}",
                       {"Warning: data after the root element at byte 11 ignored"}},
        TIrregularCase{"ShortDataAtTheEnd",
                       "<E/>\rxyz\r",
                       "1:E{}",
                       {"Warning: data after the root element at byte 5 ignored"}},
        TIrregularCase{"StrayEndTag",
                       "<E/>\r</F>\r<G/>\r",
                       "1:E{}",
                       {"Warning: end tag without a start tag at byte 5 ignored"}},
        TIrregularCase{"SecondRoot",
                       "<E/>\r<F/>\r",
                       "1:E{1:F{}}",
                       {"Warning: a further top-level element at byte 5 joins the root element"}},
        TIrregularCase{"DuplicateAttribute",
                       "<E a=\"1\" b=\"2\" a=\"3\"/>\r",
                       "1:E{1:a=1:31:b=1:2}",
                       {"Warning: attribute \"a\" given twice in E; the last value counts"}},
        TIrregularCase{"MissingEquals", "<E a \"1\"/>\r", "1:E{1:a=1:1}", {"Parser: = expected."}},
        // The unquoted value is then read as the next attribute's name.
        TIrregularCase{"UnquotedValue",
                       "<E a=1 b=\"2\"/>\r",
                       "1:E{1:b=1:2}",
                       {"Parser: \"[...]\" expected.", "Parser: = expected.", "Parser: \"[...]\" expected."}},
        TIrregularCase{"NamelessAttribute",
                       "<E /=\"1\" b=\"2\"/>\r",
                       "1:E{1:b=1:2}",
                       {"Warning: attribute without a name in E dropped"}}),
    [](const ::testing::TestParamInfo<TIrregularCase>& param) { return param.param.label; });

// A sound file reports no irregularities, and its element count includes the root, here 2.
TEST(ElementFileReader, ASoundFileHasNoIrregularities) {
    TElement* root = nullptr;
    TElementLoadReport report;
    EXPECT_TRUE(LoadElementBytes("<E a=\"1\">\r\t<F/>\r</E>\r", root, {}, &report));
    TElementPtr tree(root);
    EXPECT_EQ(report.irregularities, 0);
    EXPECT_EQ(report.elements, 2);
}

TEST(ElementFileReader, TheLastByteNeverBecomesASymbol) {
    // Files written by the planner end with a carriage return; without it the
    // closing ">" of the root is the last byte and goes unread.
    EXPECT_TRUE(LoadBytes("<E/>\r").ok);
    // A self-closing root with no byte after it still loads, whereas an end tag at the very end
    // makes the load fail while the root is still returned.
    EXPECT_TRUE(LoadBytes("<E/>").ok);
    TLoadResult r = LoadBytes("<E></E>");
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
}

// A backslash makes the next character literal: the escaped quote stays in value a, and in b the
// backslash before "d" is dropped.
TEST(ElementFileReader, BackslashEscapesTheNextCharacter) {
    TLoadResult r = LoadBytes("<E a=\"x\\\"y\" b=\"c:\\dir\"/>\r");
    EXPECT_EQ(r.root->GetAttributeValue("a"), "x\"y");
    EXPECT_EQ(r.root->GetAttributeValue("b"), "c:dir");
}

// A file that cannot be opened gives false and leaves the root null.
TEST(ElementFileReader, MissingFileReturnsFalseWithoutRoot) {
    TElement* root = nullptr;
    EXPECT_FALSE(LoadElementFile("/nonexistent/folder/plan.arf", root));
    EXPECT_EQ(root, nullptr);
}

// The first save makes no backup; each later save keeps only the content it replaces as ".bak", so
// after three saves the backup holds version 2 and the folder holds exactly two files.
TEST(ElementFileSave, KeepsExactlyOneBackupOfThePreviousVersion) {
    TTempFolder dir;
    const std::string file = (dir / "plan.arf").string();
    TElementPtr v1(NewElement("Plan", {{"version", "1"}}));
    TElementPtr v2(NewElement("Plan", {{"version", "2"}}));
    TElementPtr v3(NewElement("Plan", {{"version", "3"}}));
    ASSERT_TRUE(SaveElementFile(file, v1.get(), false));
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    ASSERT_TRUE(SaveElementFile(file, v2.get(), false));
    ASSERT_TRUE(SaveElementFile(file, v3.get(), false));
    EXPECT_EQ(ReadFileBytes(file), "<Plan version=\"3\"/>\r");
    EXPECT_EQ(ReadFileBytes(file + ".bak"), "<Plan version=\"2\"/>\r");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 2);  // no temporary file left behind
}

// Faults no permission can provoke (root ignores permissions): the system's
// write or fsync call fails as on a full disk or a failing drive.
ssize_t WriteHalfThenDiskFull(int fd, const void* data, std::size_t size) {
    // The flag alternates the calls: the first write of more than one byte writes half and returns
    // that short count, the next call fails with ENOSPC and clears the flag so a later test starts
    // again with a half write.
    static bool wroteHalf = false;
    if (!wroteHalf && size > 1) {
        wroteHalf = true;
        return ::write(fd, data, size / 2);
    }
    wroteHalf = false;
    errno = ENOSPC;
    return -1;
}
// Fails every write at once, as on a disk that is already full.
ssize_t DiskFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// The data is written, but flushing it to the drive fails with EIO.
int SyncFails(int) {
    errno = EIO;
    return -1;
}

// A null entry is given for the call that stays unfaulted.
struct TWriteFault {
    const char* label;
    TWriteCall write;
    TSyncCall sync;
    std::string reason;
};

class ElementFileSaveFaults : public ::testing::TestWithParam<TWriteFault> {
  protected:
    // Restoring here as well covers the case where an assertion ends the test before the reset
    // inside it.
    void TearDown() override { SetFileWriteCallsForTests(nullptr, nullptr); }
};

TEST_P(ElementFileSaveFaults, AFailedWriteLeavesThePreviousFileUntouched) {
    TTempFolder dir;
    const std::string file = (dir / "plan.arf").string();
    TElementPtr v1(NewElement("Plan", {{"version", "1"}}));
    TElementPtr v2(NewElement("Plan", {{"version", "2"}}));
    // The 100000-byte text makes the write large enough to be split into parts, which
    // WriteHalfThenDiskFull relies on.
    TElementPtr v3(NewElement("Plan", {{"version", "3"}, {"text", std::string(100000, 'x')}}));
    ASSERT_TRUE(SaveElementFile(file, v1.get(), false));
    ASSERT_TRUE(SaveElementFile(file, v2.get(), false));
    SetFileWriteCallsForTests(GetParam().write, GetParam().sync);
    std::string reason;
    // The reason must be the system's text for the errno the faulty call set, and the earlier
    // file, its backup and the folder's file count must be as before the failed save.
    EXPECT_FALSE(SaveElementFile(file, v3.get(), false, &reason));
    SetFileWriteCallsForTests(nullptr, nullptr);
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_EQ(ReadFileBytes(file), "<Plan version=\"2\"/>\r");
    EXPECT_EQ(ReadFileBytes(file + ".bak"), "<Plan version=\"1\"/>\r");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 2);  // the temporary file is gone
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElementFileSaveFaults,
    ::testing::Values(TWriteFault{"DiskFullAtOnce", DiskFull, nullptr, std::strerror(ENOSPC)},
                      TWriteFault{"DiskFullHalfWay", WriteHalfThenDiskFull, nullptr, std::strerror(ENOSPC)},
                      TWriteFault{"SyncFails", nullptr, SyncFails, std::strerror(EIO)}),
    [](const ::testing::TestParamInfo<TWriteFault>& param) { return param.param.label; });

// Removing write permission from the folder makes the save fail before the old file is touched;
// full permission is restored right after the save, before the checks.
TEST(ElementFileSave, AFolderWithoutWritePermissionLeavesThePreviousFileUntouched) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions; the injected faults above cover root";
    }
    TTempFolder dir;
    const std::string file = (dir / "plan.arf").string();
    TElementPtr v1(NewElement("Plan", {{"version", "1"}}));
    ASSERT_TRUE(SaveElementFile(file, v1.get(), false));
    std::filesystem::permissions(dir.path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    TElementPtr v2(NewElement("Plan", {{"version", "2"}}));
    EXPECT_FALSE(SaveElementFile(file, v2.get(), false));
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(file), "<Plan version=\"1\"/>\r");
}

TEST(ElementFileSave, IntoAMissingFolderFails) {
    TElementPtr v1(NewElement("Plan"));
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(SaveElementFile("/nonexistent/folder/plan.arf", v1.get(), false));
}

// Save, load and save again must give identical bytes, including a UTF-8 name stored as
// Windows-1252 and a backslash path that is doubled on writing and read back as one backslash.
TEST(ElementFileSave, AFileTheSystemWroteRoundTripsByteForByte) {
    TTempFolder dir;
    TElementPtr root(NewElement("Plan", {{"name", "Test \xC3\xA4"}}));
    TElement* rail = NewElement("Rail", {{"name", "1"}, {"pos", "1.5,0,-2"}, {"file", "a\\b.bmp"}});
    TElement* point = CreateElement("P");
    point->SetAttribute("pos", "0,7.25,0");
    point->SetAttribute("v", "0.5");
    point->EndUpdate();
    rail->AddSubElement(point);
    root->AddSubElement(rail);
    const std::string first = (dir / "first.arf").string();
    const std::string second = (dir / "second.arf").string();
    ASSERT_TRUE(SaveElementFile(first, root.get(), false));
    TElement* read = nullptr;
    ASSERT_TRUE(LoadElementFile(first, read));
    TElementPtr readBack(read);
    ASSERT_TRUE(SaveElementFile(second, read, false));
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    EXPECT_EQ(readBack->GetSubElement(0)->GetAttributeValue("file"), "a\\b.bmp");
}

}  // namespace
