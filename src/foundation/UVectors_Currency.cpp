// Fixed-point money in text. Everything is done on decimal digits and
// integers: a price typed as "0.1" must be exactly 1000 units, which a detour
// through double cannot promise for every value.

#include <cstdint>
#include <limits>
#include <string>

#include "UVectors.h"

namespace {

using TUnsigned = std::uint64_t;

constexpr int kScaleDigits = 4;
constexpr int kSciDigits = 15;
// Exponents beyond this make any amount overflow or vanish; clamping keeps
// the arithmetic on them small.
constexpr int kExponentLimit = 100000;

TUnsigned Magnitude(TCurrency amount) {
    return amount < 0 ? TUnsigned(0) - static_cast<TUnsigned>(amount) : static_cast<TUnsigned>(amount);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a number split at the decimal point, with its exponent.
struct TDecimalText {
    bool negative = false;
    std::string digits;  // integer and fraction digits, leading zeros removed
    int exponent = 0;    // value = digits * 10^exponent
};

bool ParseExponent(std::string_view text, std::size_t& i, int& exponent) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), kExponentLimit);
    }
    exponent = static_cast<int>(negative ? -value : value);
    return true;
}

bool ParseDecimal(std::string_view text, char decimalPoint, TDecimalText& number) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    int fractionDigits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (!(number.digits.empty() && c == '0')) {
                number.digits += c;
            }
            if (seenPoint) {
                ++fractionDigits;
            }
            // Digits far beyond what 64 bits hold only decide rounding; the
            // text of a damaged file must not grow the string without bound.
            if (number.digits.size() > 40) {
                number.digits.pop_back();
                if (!seenPoint)
                    return false;
                --fractionDigits;
            }
        } else if (!seenPoint && (c == '.' || c == decimalPoint)) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return false;
    }
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (!ParseExponent(text, i, exponent)) {
            return false;
        }
    }
    if (i != text.size()) {
        return false;
    }
    number.exponent = exponent - fractionDigits;
    return true;
}

// digits * 10^shift as an integer, rounded half away from zero; false on
// overflow of the unsigned range.
bool ScaledMagnitude(const std::string& digits, int shift, TUnsigned& result) {
    const long long kept = static_cast<long long>(digits.size()) + shift;
    if (kept <= 0) {
        // Only the rounding digit can matter, and only when it is directly
        // behind the last kept place.
        result = (kept == 0 && !digits.empty() && digits[0] >= '5') ? 1 : 0;
        return true;
    }
    TUnsigned value = 0;
    const TUnsigned max = std::numeric_limits<TUnsigned>::max();
    for (long long k = 0; k < kept; ++k) {
        const int digit =
            k < static_cast<long long>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0;
        if (value > (max - static_cast<TUnsigned>(digit)) / 10) {
            return false;
        }
        value = value * 10 + static_cast<TUnsigned>(digit);
    }
    if (kept < static_cast<long long>(digits.size()) && digits[static_cast<std::size_t>(kept)] >= '5') {
        if (value == max)
            return false;
        ++value;
    }
    result = value;
    return true;
}

}  // namespace

std::string CurrencyToStr(TCurrency amount) {
    // Hundredths, rounded half away from zero; the unsigned magnitude holds
    // even the most negative amount.
    const TUnsigned units = Magnitude(amount);
    const TUnsigned hundredths = units / 100 + (units % 100 >= 50 ? 1 : 0);
    std::string text = (amount < 0 && hundredths != 0) ? "-" : "";
    text += std::to_string(hundredths / 100);
    text += '.';
    const TUnsigned cents = hundredths % 100;
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

std::string CurrencyToSciStr(TCurrency amount) {
    std::string digits = std::to_string(Magnitude(amount));
    int exponent = static_cast<int>(digits.size()) - 1 - kScaleDigits;
    if (amount == 0) {
        exponent = 0;
    }
    if (digits.size() > static_cast<std::size_t>(kSciDigits)) {
        const bool roundUp = digits[kSciDigits] >= '5';
        digits.resize(kSciDigits);
        if (roundUp) {
            int k = kSciDigits - 1;
            while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') {
                digits[static_cast<std::size_t>(k)] = '0';
                --k;
            }
            if (k < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[static_cast<std::size_t>(k)];
            }
        }
    }
    digits.resize(kSciDigits, '0');
    std::string text(1, amount < 0 ? '-' : ' ');
    text += digits[0];
    text += '.';
    text.append(digits, 1, std::string::npos);
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    text.append(4 - std::min<std::size_t>(e.size(), 4), '0');
    text += e;
    return text;
}

bool StrToCurrency(std::string_view text, TCurrency& amount, char decimalPoint) {
    TDecimalText number;
    if (!ParseDecimal(text, decimalPoint, number)) {
        return false;
    }
    TUnsigned magnitude = 0;
    if (!ScaledMagnitude(number.digits, number.exponent + kScaleDigits, magnitude)) {
        return false;
    }
    const TUnsigned limit = static_cast<TUnsigned>(std::numeric_limits<TCurrency>::max());
    if (magnitude > limit + (number.negative ? 1 : 0)) {
        return false;
    }
    if (number.negative) {
        amount = magnitude == limit + 1 ? std::numeric_limits<TCurrency>::min()
                                        : -static_cast<TCurrency>(magnitude);
    } else {
        amount = static_cast<TCurrency>(magnitude);
    }
    return true;
}
