/*
 * Free helpers for XML entity escaping, path strings, sorting, colour byte order and locale-free
 * parsing of numbers. Escaping works one character at a time through a single entity table, and
 * both unescape forms share one decoder that differs only in whether &cr; and &lf; are recognised.
 * The number parsers trim blanks first and then require std::from_chars to consume the whole rest,
 * returning the caller's default otherwise.
 */
#include "UHelper.h"

#include <charconv>
#include <utility>

namespace {

// The one table the writers use. It returns nullptr for every character that passes through
// unchanged, and the callers test for that to choose between copying and replacing.
const char* EntityFor(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return nullptr;
    }
}

// The entity body is the text between "&" and ";" (the ampersand included).
// Returns the character it stands for, or 0 when the entity is unknown.
char DecodeEntity(std::string_view entity, bool withLineEnds) {
    if (entity == "&quot") return '"';
    if (entity == "&lt") return '<';
    if (entity == "&amp") return '&';
    if (entity == "&gt") return '>';
    if (entity == "&apos") return '\'';
    if (withLineEnds) {
        if (entity == "&cr") return '\r';
        if (entity == "&lf") return '\n';
    }
    return 0;
}

// Unknown entities are kept as they were, with a semicolon, so text that only
// looks like an entity is never lost.
std::string Unescape(std::string_view text, bool withLineEnds) {
    // Text without any ampersand cannot hold an entity, so it is copied whole without the scan.
    if (text.find('&') == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        // When no semicolon follows, the entity runs to the end of the text.
        std::size_t semi = text.find(';', amp);
        if (semi == std::string_view::npos) {
            semi = text.size();
        }
        const std::string_view entity = text.substr(amp, semi - amp);
        const char decoded = DecodeEntity(entity, withLineEnds);
        if (decoded != 0) {
            out += decoded;
        } else {
            out.append(entity);
            out += ';';
        }
        // Moves past the semicolon. When the entity ran to the end, i becomes size + 1 and the
        // loop ends.
        i = semi + 1;
    }
    return out;
}

void QuickSort(double* a, int lo, int hi) {
    // Recurse into the smaller half only, so the stack stays logarithmic.
    while (lo < hi) {
        int i = lo;
        int j = hi;
        // Using the middle element as pivot keeps already sorted input out of the quadratic case.
        const double pivot = a[lo + (hi - lo) / 2];
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (pivot < a[j]) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        // Example: with lo 0 and hi 9, suppose the partition ends with j 2 and i 4. The left part
        // 0..2 is smaller, so it is sorted by recursion and the loop continues with lo = 4.
        if (j - lo < hi - i) {
            QuickSort(a, lo, j);
            lo = i;
        } else {
            QuickSort(a, i, hi);
            hi = j;
        }
    }
}

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Copies each run of plain characters in one append and writes an entity only where EntityFor
// gives one; start marks the first character not yet copied. Example: "a<b" appends "a" and
// "&lt;", and "b" is appended after the loop.
void AppendXMLEscaped(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = EntityFor(text[i]);
        if (entity != nullptr) {
            out.append(text.substr(start, i - start));
            out.append(entity);
            start = i + 1;
        }
    }
    out.append(text.substr(start));
}

std::string XMLEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendXMLEscaped(out, text);
    return out;
}

std::string XMLUnescape(std::string_view text) { return Unescape(text, false); }

// The multi-line form also turns CR and LF into &cr; and &lf;, so a value with line breaks fits in
// one attribute; XMLUnescapeML reverses it.
std::string XMLEscapeML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') {
            out += "&cr;";
        } else if (c == '\n') {
            out += "&lf;";
        } else if (const char* entity = EntityFor(c)) {
            out += entity;
        } else {
            out += c;
        }
    }
    return out;
}

std::string XMLUnescapeML(std::string_view text) { return Unescape(text, true); }

// Only a backslash counts as already present; an empty string becomes "\".
std::string IncludeTrailingBackslash(const std::string& s) {
    if (!s.empty() && s.back() == '\\') {
        return s;
    }
    return s + '\\';
}

// Either delimiter at the end is accepted, so a stored Windows path ending in a backslash is left
// alone; otherwise a slash is added.
std::string IncludeTrailingPathDelimiter(const std::string& s) {
    if (!s.empty() && IsPathDelimiter(s.back())) {
        return s;
    }
    return s + '/';
}

// Absolute means a leading slash or backslash, or ':' as the second character, as in "C:\x".
bool IsRelativePath(std::string_view s) {
    if (s.size() < 2) {
        return true;
    }
    return !(s[0] == '\\' || s[0] == '/' || s[1] == ':');
}

// rest always receives a copy: the text after the prefix on a match, the whole text otherwise.
bool StripPrefix(std::string_view prefix, std::string_view s, std::string& rest) {
    if (s.substr(0, prefix.size()) == prefix) {
        rest = std::string(s.substr(prefix.size()));
        return true;
    }
    rest = std::string(s);
    return false;
}

// high is the last index, not the count: three values are sorted with high = 2, and a high of 0 or
// less leaves the array as it is.
void SortDoubles(double* a, int high) {
    if (a != nullptr && high > 0) {
        QuickSort(a, 0, high);
    }
}

// Swaps the lowest and the third byte and keeps the middle one; the top byte is dropped. Example:
// 0x00112233 becomes 0x00332211.
std::uint32_t SwapRedBlue(std::uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string LowerCaseAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

// Every byte up to and including the space counts as blank, control characters too; bytes at or
// above 0x80 are kept.
std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// A leading plus is removed because std::from_chars accepts only a minus sign. Example: " +42 "
// gives 42, while "42x", "" and a value outside the int range give def.
int StrToIntDef(std::string_view text, int def) {
    const std::string trimmed = TrimBlanks(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return def;
    }
    return value;
}

// std::from_chars with base 16 takes no "0x" prefix and no sign, so "0x10" stops after the 0 and
// yields def. "ff8000" and "FF8000" both give 0xFF8000.
std::uint32_t HexStrToUIntDef(std::string_view text, std::uint32_t def) {
    const std::string trimmed = TrimBlanks(text);
    std::uint32_t value = 0;
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    if (trimmed.empty() || ec != std::errc() || end != last) {
        return def;
    }
    return value;
}
