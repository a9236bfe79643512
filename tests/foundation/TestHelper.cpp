/*
 * Checks small text, path, number and sorting helpers against fixed tables. XML escaping comes in
 * two forms: a one-line form that leaves line ends alone, and a multi-line form that also writes
 * them as &cr; and &lf;. Only XMLUnescapeML turns those back into line ends. SortDoubles is
 * compared with std::sort, and the conversion tests show which texts fall back to the default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "UHelper.h"

namespace {

struct TTextCase {
    std::string input;
    std::string expected;
};

TEST(Helper, XMLEscapeReplacesTheFiveCharacters) {
    // Only & " ' < > are replaced; CR, LF and backslash pass through unchanged.
    EXPECT_EQ(XMLEscape("a&b\"c'd<e>f\r\n\\"), "a&amp;b&quot;c&apos;d&lt;e&gt;f\r\n\\");
    EXPECT_EQ(XMLEscape(""), "");
}

TEST(Helper, XMLUnescapeTable) {
    // Unescaping makes a single pass, so "&amp;amp;" yields "&amp;" and not "&".
    const std::vector<TTextCase> cases = {
        {"&quot;&lt;&amp;&gt;&apos;", "\"<&>'"},
        {"plain", "plain"},
        {"&nbsp;x", "&nbsp;x"},     // unknown entity kept
        {"a &amp b", "a &amp b;"},  // without ";" the entity runs to the end
        {"tail &x", "tail &x;"},    // without semicolon: taken to the end, one appended
        {"&cr;&lf;", "&cr;&lf;"},   // line ends only in the multi-line form
        {"&amp;amp;", "&amp;"},
    };
    for (const TTextCase& c : cases) EXPECT_EQ(XMLUnescape(c.input), c.expected) << c.input;
}

TEST(Helper, MultiLineEscapingRoundTrips) {
    EXPECT_EQ(XMLEscapeML("a\r\nb<"), "a&cr;&lf;b&lt;");
    EXPECT_EQ(XMLUnescapeML("a&cr;&lf;b&lt;"), "a\r\nb<");
    EXPECT_EQ(XMLUnescapeML("x&nbsp;y"), "x&nbsp;y");
    const std::string all = "line1\r\nline2 & \"q\" 'a' <b>\n";
    EXPECT_EQ(XMLUnescapeML(XMLEscapeML(all)), all);
}

TEST(Helper, PathUtilities) {
    // An empty path becomes a lone delimiter, and an existing trailing delimiter is never doubled.
    EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/home/x"), "/home/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/home/x/"), "/home/x/");
    // Drive letters, UNC names and a leading '/' count as absolute. Anything else, even empty
    // text, is relative.
    const std::vector<std::pair<std::string, bool>> relative = {
        {"C:\\Plans", false}, {"\\\\server\\share", false}, {"/home/user", false},
        {"Modules\\a.arf", true}, {"a", true}, {"", true}};
    for (const auto& [path, isRelative] : relative) EXPECT_EQ(IsRelativePath(path), isRelative) << path;
}

TEST(Helper, StripPrefix) {
    std::string rest;
    EXPECT_TRUE(StripPrefix("Main.", "Main.ModulePath", rest));
    EXPECT_EQ(rest, "ModulePath");
    EXPECT_FALSE(StripPrefix("Print.", "Main.ModulePath", rest));
    // On a failed match, rest receives the whole text rather than keeping its old value.
    EXPECT_EQ(rest, "Main.ModulePath");
}

TEST(Helper, ClampAndSwapRedBlue) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_DOUBLE_EQ(Clamp(1.5, 0.0, 3.0), 1.5);
    // The lowest byte and the third byte trade places.
    EXPECT_EQ(SwapRedBlue(0x112233u), 0x332211u);
    EXPECT_EQ(SwapRedBlue(0xFF112233u), 0x332211u);  // the top byte is cleared
}

TEST(Helper, SortDoublesMatchesTheStandardSort) {
    // A fixed seed gives the same values on every run.
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 10, 1000}) {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (double& d : v) d = static_cast<double>(rng() % 50) - 25.0;  // many equal values
        std::vector<double> expected = v;
        std::sort(expected.begin(), expected.end());
        // SortDoubles takes the index of the last element rather than the count, so n = 0 passes
        // -1 for an empty range.
        SortDoubles(v.data(), n - 1);
        EXPECT_EQ(v, expected) << n;
    }
}

TEST(Helper, SortDoublesSurvivesNaN) {
    // NaN compares false with everything, so the test checks only that the multiset of values is
    // kept.
    std::vector<double> v = {3, std::nan(""), 1, 2, std::nan(""), 0};
    SortDoubles(v.data(), static_cast<int>(v.size()) - 1);
    // Where NaN ends up is unspecified, but no value may be lost or doubled.
    std::vector<double> numbers;
    int nans = 0;
    for (const double d : v) {
        if (std::isnan(d)) {
            ++nans;
        } else {
            numbers.push_back(d);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(nans, 2);
    EXPECT_EQ(numbers, (std::vector<double>{0, 1, 2, 3}));
}

TEST(Helper, StrToIntDef) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"abc", 5}, {"", 5}, {"1.5", 5}, {"99999999999", 5}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToIntDef(text, 5), expected) << text;
}

TEST(Helper, CaseInsensitiveAsciiComparison) {
    EXPECT_TRUE(SameTextAscii("Main.PlanPath", "main.planpath"));
    EXPECT_FALSE(SameTextAscii("Main.PlanPath", "Main.PlanPat"));
    EXPECT_EQ(LowerCaseAscii("DeV"), "dev");
    EXPECT_EQ(TrimBlanks("  a b \t"), "a b");
}

}  // namespace
