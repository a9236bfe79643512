/*
 * Checks the fixed-point currency type, which has four decimal places (1.5 reads as 15000),
 * through its text conversions. StrToCurrency parses plain, signed and exponent forms and rounds
 * the fifth decimal half away from zero. CurrencyToStr writes two rounded decimals, and
 * CurrencyToSciStr writes a 23-byte scientific form that the last test feeds back through the
 * parser.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "UVectors.h"

namespace {

struct TTextCase {
    const char* text;
    TCurrency amount;
};

class CurrencyFromText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(CurrencyFromText, ReadsExactlyAndRoundsHalfAwayFromZero) {
    // -7 appears in no case, so a parse that reports success without storing a value fails the
    // comparison.
    TCurrency amount = -7;
    ASSERT_TRUE(StrToCurrency(GetParam().text, amount)) << GetParam().text;
    EXPECT_EQ(amount, GetParam().amount) << GetParam().text;
}

// Worked examples: "1.23456789" is 1.2345 with 6789 left over, which rounds up to 12346. "0.00005"
// is half a unit and gives 1, and "-0.00005" gives -1. The last two texts are exactly the type's
// limits.
INSTANTIATE_TEST_SUITE_P(
    Texts, CurrencyFromText,
    ::testing::Values(TTextCase{"0", 0}, TTextCase{"1.5", 15000}, TTextCase{"0.1", 1000},
                      TTextCase{"0.2", 2000}, TTextCase{"-3", -30000}, TTextCase{"+.5", 5000},
                      TTextCase{"7.", 70000}, TTextCase{"0.00005", 1}, TTextCase{"0.00004999", 0},
                      TTextCase{"-0.00005", -1}, TTextCase{"1.23456789", 12346},
                      TTextCase{"1.25000000000000E+0001", 125000},
                      TTextCase{"-4.99000000000000E-0001", -4990}, TTextCase{"1e2", 1000000},
                      TTextCase{"12345E-4", 12345}, TTextCase{"0.000000000000000000000000000001", 0},
                      TTextCase{"922337203685477.5807", std::numeric_limits<TCurrency>::max()},
                      TTextCase{"-922337203685477.5808", std::numeric_limits<TCurrency>::min()}));

TEST(Currency, RefusesWhatIsNotOneNumber) {
    for (const char* text :
         {"", "-", ".", "1,5", "1.5.0", "1 5", " 1", "1e", "1e+", "abc", "12EUR", "0x10",
          "922337203685477.5808", "1e40", "99999999999999999999999999999999999999999999"}) {
        // Every refusal must leave the caller's value as it was. "922337203685477.5808" is one
        // unit above the maximum.
        TCurrency amount = 42;
        EXPECT_FALSE(StrToCurrency(text, amount)) << text;
        EXPECT_EQ(amount, 42) << text;
    }
}

// With a second decimal point given, both '.' and ',' are accepted, but never both in one text.
TEST(Currency, TakesASecondDecimalPointOnlyWhenAsked) {
    TCurrency amount = 0;
    EXPECT_FALSE(StrToCurrency("1,25", amount));
    ASSERT_TRUE(StrToCurrency("1,25", amount, ','));
    EXPECT_EQ(amount, 12500);
    ASSERT_TRUE(StrToCurrency("1.25", amount, ','));
    EXPECT_EQ(amount, 12500);
    EXPECT_FALSE(StrToCurrency("1,2.5", amount, ','));
}

// Rounding is half away from zero at the second decimal: 49 (0.0049) gives 0.00, 50 gives 0.01,
// and 9950 (0.995) carries to 1.00.
TEST(Currency, TwoDecimalsInOneFixedForm) {
    const std::pair<TCurrency, const char*> cases[] = {
        {0, "0.00"},
        {15000, "1.50"},
        {-15000, "-1.50"},
        {49, "0.00"},
        {50, "0.01"},
        {-49, "0.00"},
        {-50, "-0.01"},
        {9950, "1.00"},
        {12345678, "1234.57"},
        {10000000000, "1000000.00"},
        {std::numeric_limits<TCurrency>::max(), "922337203685477.58"},
        {std::numeric_limits<TCurrency>::min(), "-922337203685477.58"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(CurrencyToStr(amount), text) << amount;
    }
}

// The form is a sign or blank, one digit, '.', 14 decimals, 'E' and a signed four-digit exponent,
// so 1+1+1+14+1+1+4 = 23 bytes. The maximum is rounded to 15 significant digits, and
// 9999999999999999 (999999999999.9999) carries into the exponent.
TEST(Currency, ScientificFormOfInventoryFiles) {
    const std::pair<TCurrency, const char*> cases[] = {
        {125000, " 1.25000000000000E+0001"},
        {0, " 0.00000000000000E+0000"},
        {-15000, "-1.50000000000000E+0000"},
        {1, " 1.00000000000000E-0004"},
        {9990, " 9.99000000000000E-0001"},
        {std::numeric_limits<TCurrency>::max(), " 9.22337203685478E+0014"},
        {9999999999999999, " 1.00000000000000E+0012"},
    };
    for (const auto& [amount, text] : cases) {
        const std::string written = CurrencyToSciStr(amount);
        EXPECT_EQ(written, text) << amount;
        EXPECT_EQ(written.size(), 23u);
    }
}

TEST(Currency, ScientificFormReadsBackToTheSameAmount) {
    for (TCurrency amount : {TCurrency{0}, TCurrency{1}, TCurrency{-1}, TCurrency{1000}, TCurrency{2999},
                             TCurrency{123456789012345}, TCurrency{-98765}}) {
        TCurrency back = 0;
        // Dropping the sign column makes a negative amount read back as its magnitude. For
        // example, -98765 becomes "9.87650000000000E+0000", which reads as 98765, and the
        // comparison negates it again.
        ASSERT_TRUE(StrToCurrency(CurrencyToSciStr(amount).substr(1), back));
        EXPECT_EQ(amount < 0 ? -back : back, amount);
    }
}

}  // namespace
