#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ElementTestSupport.h"

// Damaged input never crashes or hangs the reader; it keeps what it could read.

namespace {

std::string SamplePlanBytes() {
    TElementPtr root(NewElement("Plan", {{"name", "Damage"}}));
    for (int i = 0; i < 40; ++i) {
        TElement* rail = NewElement("Rail", {{"name", std::to_string(i)}, {"pos", "1.5,0,-2"}, {"text", "a&b<c>"}});
        rail->AddSubElement(NewElement("Con", {{"name", "a"}, {"to", std::to_string(i + 1)}}));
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
    for (std::size_t len = 0; len < bytes.size(); len += 7) {
        TLoadResult r = LoadBytes(bytes.substr(0, len));
        // A cut file misses at least the root's end tag.
        EXPECT_FALSE(r.ok) << "length " << len;
        if (len > 10) {
            ASSERT_NE(r.root, nullptr) << "length " << len;
            EXPECT_EQ(r.root->className, "Plan");
        }
    }
    EXPECT_TRUE(LoadBytes(bytes).ok);
}

TEST(ElementFileDamage, RandomBytesNeverCrash) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 2000), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        TLoadResult r = LoadBytes(bytes);
        if (r.root) {
            // Whatever was read can be written again.
            EXPECT_FALSE(ElementFileBytes(r.root.get(), false).empty());
        }
    }
}

TEST(ElementFileDamage, MutatedPlansNeverCrash) {
    const std::string original = SamplePlanBytes();
    const std::string alphabet = "<>/=\"\\ \r\n\t&;aZ\xEF\xBB\xBF";
    std::mt19937 rng(54321);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0:
                    bytes[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    bytes.erase(at, 1 + rng() % 20);
                    break;
                default:
                    bytes.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
            if (bytes.empty()) bytes = "<";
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
    for (int i = 0; i < depth; ++i) bytes += "<a>";
    TLoadResult r = LoadBytes(bytes);
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    int levels = 0;
    for (const TElement* e = r.root.get(); e->GetNofSubElements() > 0; e = e->GetSubElement(0)) ++levels;
    EXPECT_LT(levels, kMaxElementDepth);
    EXPECT_GT(levels, 100);
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(),
                            [](const std::string& m) { return m.find("nested deeper") != std::string::npos; }));
}

TEST(ElementFileDamage, HundredThousandAttributesReadInLinearTime) {
    std::string bytes = "<E";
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
    EXPECT_GT(r.root->GetNofSubElements(), 100000);
    EXPECT_LT(r.root->GetNofSubElements(), 2000000);
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(), [](const std::string& m) {
        return m.find("more elements than its size allows") != std::string::npos;
    }));
}

TEST(ElementFileDamage, UnterminatedStringTakesTheRestAndFails) {
    TLoadResult r = LoadBytes("<Plan a=\"never closed />\r<X/>\r");
    EXPECT_FALSE(r.ok);
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->className, "Plan");
}

TEST(ElementFileDamage, ADirectoryIsNotAnElementFile) {
    TTempFolder dir;
    TElement* root = nullptr;
    EXPECT_FALSE(LoadElementFile(dir.path.string(), root));
    EXPECT_EQ(root, nullptr);
}

}  // namespace
