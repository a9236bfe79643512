/*
 * Compares UTF-8 texts without regard to case by folding ASCII and Latin-1 upper-case letters to
 * lower case, byte for byte. Folding changes bytes in place and never the length, which
 * SameTextNoCase relies on. The comparison is plain byte order on the folded strings, not a locale
 * order.
 */
#include "USortedStringList.h"

namespace {

// Lead byte of the UTF-8 sequences for U+00C0..U+00FF.
constexpr unsigned char kLatin1UpperLead = 0xC3;
// Second bytes of À..Þ; × (0x97) has no lower-case partner.
constexpr unsigned char kLatin1UpperFirst = 0x80;
constexpr unsigned char kLatin1UpperLast = 0x9E;
constexpr unsigned char kMultiplicationSign = 0x97;
constexpr unsigned char kCaseOffset = 0x20;

}  // namespace

std::string FoldTextCase(std::string_view text) {
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c + kCaseOffset);
        } else if (c == kLatin1UpperLead && i + 1 < folded.size()) {
            const auto next = static_cast<unsigned char>(folded[i + 1]);
            if (next >= kLatin1UpperFirst && next <= kLatin1UpperLast && next != kMultiplicationSign) {
                folded[i + 1] = static_cast<char>(next + kCaseOffset);
            }
            ++i;
        }
    }
    return folded;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    // "Märklin" and "märklin" compare equal, and "a" sorts before "B".
    return FoldTextCase(a).compare(FoldTextCase(b));
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    // Since folding keeps the length, texts of different byte length can never be equal, so the
    // size test spares the folding.
    return a.size() == b.size() && FoldTextCase(a) == FoldTextCase(b);
}
