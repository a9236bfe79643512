/*
 * Checks conversion between a single-byte code page and UTF-8: AnsiToUtf8 and Utf8ToAnsi must undo
 * each other for every byte, characters the code page lacks become '?', and both the optional
 * lossy flag and FitsAnsi report loss or invalid input.
 */
#include <gtest/gtest.h>

#include "UCodePage.h"

namespace {

TEST(CodePage, EveryByteSurvivesAReadAndAWrite) {
    std::string all;
    // Bytes 1 to 255; the round trip must return each one unchanged and report no loss.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = AnsiToUtf8(all);
    bool lossy = false;
    EXPECT_EQ(Utf8ToAnsi(utf8, &lossy), all);
    EXPECT_FALSE(lossy);
    EXPECT_TRUE(FitsAnsi(utf8));
}

TEST(CodePage, KnownCharacters) {
    struct TCase {
        std::string ansi, utf8;
    };
    for (const TCase& c : {TCase{"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
                           TCase{"\x80", "\xE2\x82\xAC"}, TCase{"\x9F", "\xC5\xB8"},
                           TCase{"\x81", "\xC2\x81"}, TCase{"abc", "abc"}}) {
        // Each pair must convert in both directions.
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(CodePage, CharactersOutsideBecomeQuestionMarks) {
    bool lossy = false;
    // Each character outside the code page becomes a single '?', however many UTF-8 bytes it
    // takes.
    EXPECT_EQ(Utf8ToAnsi("a\xCE\xB1" "b\xF0\x9F\x9A\x82", &lossy), "a?b?");
    EXPECT_TRUE(lossy);
    EXPECT_FALSE(FitsAnsi("\xCE\xB1"));
    EXPECT_FALSE(FitsAnsi("\xC2\x80"));  // a C1 control that Windows-1252 uses for the euro sign
}

TEST(CodePage, InvalidUtf8NeverCrashesAndIsReported) {
    for (const std::string bad : {"\xC3", "\xE2\x82", "\xFF\xFE", "\xC0\xAF", "\xED\xA0\x80"}) {
        bool lossy = false;
        // Each malformed input must set lossy and fail FitsAnsi; the output is printed on failure
        // to show what was made of it.
        const std::string out = Utf8ToAnsi(bad, &lossy);
        EXPECT_TRUE(lossy) << out;
        EXPECT_FALSE(FitsAnsi(bad));
    }
}

}  // namespace
