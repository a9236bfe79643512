/*
 * Feeds the element-file reader damaged byte strings through LoadBytes and checks that each load
 * ends, reports failure through ok, and keeps a partial root where one was read. The damage
 * includes truncated, random, mutated, deeply nested, oversized and NUL-laden input, and each load
 * must also keep its log short. SamplePlanBytes writes a well-formed tree with ElementFileBytes,
 * and most tests start from it. ExpectFixedPoint checks that whatever a load produced survives a
 * save and a reload unchanged, and that the second save matches the first byte for byte. The last
 * tests hand LoadElementFile a directory and a named pipe, and both must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ElementTestSupport.h"

// Damaged input never crashes or hangs the reader; it keeps what it could read.

namespace {

// Forty Rail elements, each with a Con child pointing at the next rail and a P child. Their text
// values hold &, < and >, so the writer's escaping lies on the path of every cut and mutation.
std::string SamplePlanBytes() {
    TElementPtr root(NewElement("Plan", {{"name", "Damage"}}));
    for (int i = 0; i < 40; ++i) {
        TElement* rail =
            NewElement("Rail", {{"name", std::to_string(i)}, {"pos", "1.5,0,-2"}, {"text", "a&b<c>"}});
        rail->AddSubElement(NewElement("Con", {{"name", "a"}, {"to", std::to_string(i + 1)}}));
        // P is built with CreateElement and given its position before EndUpdate closes the update
        // bracket that a new element starts in.
        TElement* p = CreateElement("P");
        p->SetAttribute("pos", "1,2,3");
        p->EndUpdate();
        rail->AddSubElement(p);
        root->AddSubElement(rail);
    }
    return ElementFileBytes(root.get(), false);
}

TEST(ElementFileDamage, EveryTruncationLoadsWithoutCrashing) {
    const std::string bytes = SamplePlanBytes();
    // Steps of 7 sample the cut points, starting with the empty input at length 0; the full length
    // is checked after the loop.
    for (std::size_t len = 0; len < bytes.size(); len += 7) {
        TLoadResult r = LoadBytes(bytes.substr(0, len));
        // A cut file misses at least the root's end tag.
        EXPECT_FALSE(r.ok) << "length " << len;
        // Past 10 bytes the opening "<Plan" and its class name are complete, so the reader must
        // have built the root even though the rest is cut.
        if (len > 10) {
            ASSERT_NE(r.root, nullptr) << "length " << len;
            EXPECT_EQ(r.root->className, "Plan");
        }
    }
    // The uncut file must load cleanly, so each failure above comes from the cut alone.
    EXPECT_TRUE(LoadBytes(bytes).ok);
}

TEST(ElementFileDamage, RandomBytesNeverCrash) {
    // A fixed seed makes every round repeatable; lengths run from 0 to 1999 bytes of arbitrary
    // values.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 2000), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        TLoadResult r = LoadBytes(bytes);
        // Random input often yields no root at all; only when one exists is it written back.
        if (r.root) {
            // Whatever was read can be written again.
            EXPECT_FALSE(ElementFileBytes(r.root.get(), false).empty());
        }
    }
}

TEST(ElementFileDamage, MutatedPlansNeverCrash) {
    const std::string original = SamplePlanBytes();
    // The edit alphabet is made of characters the reader treats specially, one letter of each
    // case, and three bytes above 0x7F.
    const std::string alphabet = "<>/=\"\\ \r\n\t&;aZ\xEF\xBB\xBF";
    std::mt19937 rng(54321);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        // Each round applies one to eight edits, each chosen at random: overwrite one byte, erase
        // 1 to 20 bytes, or insert one byte.
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0:
                    bytes[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    // erase clamps the count to the bytes left after at, so a long erase near the
                    // end just shortens the string.
                    bytes.erase(at, 1 + rng() % 20);
                    break;
                default:
                    bytes.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
            // An erase can empty the string; refilling it keeps the next rng() % bytes.size() from
            // dividing by zero.
            if (bytes.empty())
                bytes = "<";
        }
        TLoadResult r = LoadBytes(bytes);
        if (r.root) {
            // Whatever was read can be written again.
            EXPECT_FALSE(ElementFileBytes(r.root.get(), false).empty());
        }
    }
}

TEST(ElementFileDamage, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
    std::string bytes;
    const int depth = 200000;
    // 200000 unclosed "<a>" tags; a reader that recursed once per level would need that many stack
    // frames.
    for (int i = 0; i < depth; ++i) bytes += "<a>";
    TLoadResult r = LoadBytes(bytes);
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    int levels = 0;
    // Follows first children down the chain and counts the edges, which is how deep the reader
    // built the tree before refusing.
    for (const TElement* e = r.root.get(); e->GetNofSubElements() > 0; e = e->GetSubElement(0)) ++levels;
    EXPECT_LT(levels, kMaxElementDepth);
    // More than 100 levels shows the reader kept the nesting up to its limit rather than throwing
    // it away.
    EXPECT_GT(levels, 100);
    // The refusal must be explained in the log, not only signalled by ok being false.
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(), [](const std::string& m) {
        return m.find("nested deeper") != std::string::npos;
    }));
}

TEST(ElementFileDamage, HundredThousandAttributesReadInLinearTime) {
    std::string bytes = "<E";
    // Each attribute is written as a<i>="<i>". With 100000 of them, a reader that compared each
    // new name against all earlier ones would make about 5·10⁹ comparisons.
    for (int i = 0; i < 100000; ++i) bytes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    bytes += "/>\r";
    TLoadResult r = LoadBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.root->GetNofAttibutes(), 100000);
    EXPECT_EQ(r.root->GetAttributeValue("a99999"), "99999");
}

TEST(ElementFileDamage, MillionsOfTinyElementsStopAtTheMemoryBudget) {
    // 8 MB of the smallest possible elements would need 350 MB as a tree.
    std::string bytes = "<P>";
    bytes.reserve(8u << 20);
    while (bytes.size() < (8u << 20)) bytes += "<a/>";
    bytes += "</P>\r";
    TLoadResult r = LoadBytes(bytes);
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    // The lower bound shows the reader kept many elements before stopping, rather than refusing
    // the file outright.
    EXPECT_GT(r.root->GetNofSubElements(), 100000);
    EXPECT_LT(r.root->GetNofSubElements(), 2000000);
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(), [](const std::string& m) {
        return m.find("more elements than its size allows") != std::string::npos;
    }));
}

TEST(ElementFileDamage, UnterminatedStringTakesTheRestAndFails) {
    // The quote opened after a= is never closed, so the value swallows "/>", the line break and
    // the <X/> element. The root survives with its class name, but the load fails.
    TLoadResult r = LoadBytes("<Plan a=\"never closed />\r<X/>\r");
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->className, "Plan");
}

TEST(ElementFileDamage, ADirectoryIsNotAnElementFile) {
    TTempFolder dir;
    TElement* root = nullptr;
    EXPECT_FALSE(LoadElementFile(dir.path.string(), root));
    // On failure root stays nullptr, so the caller has nothing to free.
    EXPECT_EQ(root, nullptr);
}

}  // namespace

namespace {

// Small inputs that once kept the reader busy for ever; each must end, with
// few log lines.
TEST(ElementFileDamage, InputsWithNulBytesEnd) {
    using namespace std::string_literals;
    // Each input has a NUL after a '<' or inside a tag. The s suffix keeps the NULs, which
    // construction from a plain char pointer would cut off.
    const std::vector<std::string> inputs = {"<\0a"s,
                                             "<\0"s,
                                             "<\0\0\0\0\0\0\0\0\0\0"s,
                                             "<E \0=\"1\"/>\r"s,
                                             "<E a=\"1\" \0 b/>\r"s,
                                             "<E>\r\t<\0/>\r</E>\r"s,
                                             "<\0a=\"\0\"/>\0"s,
                                             "\0<\0<\0<\0"s};
    for (const std::string& bytes : inputs) {
        TLoadResult r = LoadBytes(bytes);
        // The log bound catches a reader that reports the same stuck position over and over.
        EXPECT_LT(r.log.size(), 20u) << ::testing::PrintToString(bytes);
    }
}

TEST(ElementFileDamage, ANulByteIsAnOrdinaryNameCharacter) {
    using namespace std::string_literals;
    // The tag and the attribute name each contain a NUL, which the reader keeps as part of the
    // name.
    TLoadResult r = LoadBytes("<E\0F a\0b=\"1\"/>\r"s);
    EXPECT_TRUE(r.ok);
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->className, "E\0F"s);
    EXPECT_EQ(r.root->GetAttributeValue("a\0b"s), "1");
}

TEST(ElementFileDamage, RepeatedMessagesAreSummarisedInOneLine) {
    std::string bytes = "<E";
    // A thousand attribute names, none with = or a value, so each one draws both messages below.
    for (int i = 0; i < 1000; ++i) bytes += " a" + std::to_string(i);
    bytes += "/>\r";
    TLoadResult r = LoadBytes(bytes);
    // The log keeps the first three of each message in the order they arose, then one summary line
    // per message; 3 shown plus 997 counted make the 1000 attributes.
    const std::vector<std::string> expected = {"Parser: = expected.",
                                               "Parser: \"[...]\" expected.",
                                               "Parser: = expected.",
                                               "Parser: \"[...]\" expected.",
                                               "Parser: = expected.",
                                               "Parser: \"[...]\" expected.",
                                               "Parser: = expected. (997 more times, not shown)",
                                               "Parser: \"[...]\" expected. (997 more times, not shown)"};
    EXPECT_EQ(r.log, expected);
}

TEST(ElementFileDamage, ManyDistinctMessagesEndInACount) {
    std::string bytes = "<E>";
    // Each <Fi> is followed by a mismatched </G>, giving 500 differently numbered problems.
    for (int i = 0; i < 500; ++i) bytes += "<F" + std::to_string(i) + "></G>";
    bytes += "</E>\r";
    TLoadResult r = LoadBytes(bytes);
    // However many messages arise, the log stays at or under 102 lines, and its last line reports
    // that more were left out.
    EXPECT_LE(r.log.size(), 102u);
    ASSERT_FALSE(r.log.empty());
    EXPECT_NE(r.log.back().find("further reader messages not shown"), std::string::npos) << r.log.back();
}

// Load, save, load gives the same tree, and a second save the same bytes.
void ExpectFixedPoint(const std::string& bytes) {
    TLoadResult first = LoadBytes(bytes);
    // Input the reader could not turn into any tree has nothing to round-trip.
    if (!first.root)
        return;
    const std::string written = ElementFileBytes(first.root.get(), false);
    // The written form must load again, whatever damage the original had.
    TLoadResult second = LoadBytes(written);
    ASSERT_NE(second.root, nullptr) << ::testing::PrintToString(bytes);
    // Comparing the trees checks that nothing changed on save; comparing the second save with the
    // first checks that the writer is stable on its own output.
    EXPECT_EQ(TreeText(first.root.get()), TreeText(second.root.get())) << ::testing::PrintToString(bytes);
    EXPECT_EQ(ElementFileBytes(second.root.get(), false), written) << ::testing::PrintToString(bytes);
}

// Each parameter is a whole file. The files hold backslash-escaped markup characters in names, a
// bare / as a name, a repeated attribute, and a second top-level element.
class ElementFileOddNames : public ::testing::TestWithParam<std::string> {};

TEST_P(ElementFileOddNames, ReadBackAsTheyWereRead) {
    ExpectFixedPoint(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElementFileOddNames,
    ::testing::Values("<Plan a\\>b=\"1\"/>\r", "<Plan a\\ b=\"1\"/>\r", "<Plan a\\/b=\"1\"/>\r",
                      "<Plan a\\\\b=\"1\"/>\r", "<Plan a\\=b=\"1\"/>\r", "<Plan a\\<b=\"1\"/>\r",
                      "<Plan \\\"a=\"1\"/>\r", "<Plan a\\\tb=\"1\" c\\\rd=\"2\" e\\\nf=\"3\"/>\r",
                      "<Pl\\ an x=\"1\"/>\r", "<a\\<b>\r\t<c\\/d/>\r</a\\<b>\r", "<Plan /=\"1\" b=\"2\"/>\r",
                      "< / x=\"1\"/>\r", "<Plan a=\"1\" a=\"\" b=\"2\"/>\r", "<Plan>\r</Plan>\r<Second/>\r"),
    [](const ::testing::TestParamInfo<std::string>& param) { return "case" + std::to_string(param.index); });

TEST(ElementFileDamage, MutatedPlansReadBackAsTheyWereRead) {
    const std::string original = SamplePlanBytes();
    // The explicit length keeps the NUL bytes at the end; built from the pointer alone, the string
    // would stop at the first NUL.
    const std::string alphabet("<>/=\"\\ \r\n\t&;aZ\xEF\xBB\xBF\0", 19);
    std::mt19937 rng(777);
    for (int round = 0; round < 500; ++round) {
        std::string bytes = original;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // This loop only overwrites and inserts, so bytes never empties; the empty test merely
        // guards the modulo below.
        for (int k = 0; k < edits && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            if (rng() % 2 == 0) {
                bytes[at] = alphabet[rng() % alphabet.size()];
            } else {
                bytes.insert(at, 1, alphabet[rng() % alphabet.size()]);
            }
        }
        ExpectFixedPoint(bytes);
        // Stops at the first failing round so that one bad input does not fill the report with
        // hundreds of repeats.
        if (::testing::Test::HasFailure())
            break;
    }
}

}  // namespace

namespace {

TEST(ElementFileDamage, ANamedPipeIsRefusedWithoutWaiting) {
    TTempFolder dir;
    const std::string pipe = (dir / "plan.arf").string();
    // mkfifo makes a named pipe at the path. Opening a pipe for reading blocks until a writer
    // opens it, so the loader must turn it away without waiting for one.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TElement* root = nullptr;
    TElementLoadReport report;
    EXPECT_FALSE(LoadElementFile(pipe, root, {}, &report));
    EXPECT_EQ(root, nullptr);
    // The report names why the path was refused.
    EXPECT_EQ(report.readError, "not a regular file");
}

}  // namespace
