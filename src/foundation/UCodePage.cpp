/*
 * Translates between Windows-1252 bytes and UTF-8 text in both directions, through one table of
 * the 32 code points for the bytes 0x80..0x9F. Every other byte equals its code point. Reading
 * maps each high byte to its code point and encodes it. Writing decodes UTF-8 strictly with
 * DecodeUtf8 and searches the table backwards, turning anything without a byte into "?". FitsAnsi
 * runs the same test without producing output.
 */
#include "UCodePage.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes Windows-1252 leaves
// undefined stand for the C1 control of the same number.
constexpr std::array<char32_t, 32> kHighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t AnsiByteToCodePoint(unsigned char b) {
    // Only this range needs the table: the bytes below 0x80 and from 0xA0 to 0xFF are their own
    // code points.
    if (b >= 0x80 && b < 0xA0) {
        return kHighControlBlock[b - 0x80];
    }
    return b;
}

// Two or three bytes are enough for every code point AnsiByteToCodePoint can return. For example,
// 0xE9 becomes 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
void AppendCodePointAsUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns the Windows-1252 byte of cp, or -1 when there is none.
int CodePointToAnsiByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    // A linear search over the 32 table entries. The index gives the byte, 0x80 + i.
    for (std::size_t i = 0; i < kHighControlBlock.size(); ++i) {
        if (kHighControlBlock[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns false for an
// invalid or truncated sequence (pos then moves past one byte).
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return false;
    }
    // All extra continuation bytes must lie inside the text: for a two-byte lead, pos + 1 must be
    // below size().
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        // Each continuation byte adds six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (a value that fits in fewer bytes), values above the Unicode range,
    // and surrogate halves.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return true;
}

}  // namespace

void AppendAnsiAsUtf8(std::string& out, std::string_view ansi) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        // Runs of ASCII bytes are not copied one by one but in a single append once a high byte or
        // the end is reached.
        if (b < 0x80) {
            continue;
        }
        out.append(ansi.substr(start, i - start));
        AppendCodePointAsUtf8(out, AnsiByteToCodePoint(b));
        start = i + 1;
    }
    out.append(ansi.substr(start));
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    AppendAnsiAsUtf8(out, ansi);
    return out;
}

void AppendUtf8AsAnsi(std::string& out, std::string_view utf8, bool* lossy) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        // An invalid sequence moves on by only one byte, so each of its stray continuation bytes
        // yields its own "?".
        const int ansi = DecodeUtf8(utf8, pos, cp) ? CodePointToAnsiByte(cp) : -1;
        if (ansi < 0) {
            out += '?';
            // *lossy is only ever set, never cleared, so a caller can collect the result over
            // several calls.
            if (lossy != nullptr) {
                *lossy = true;
            }
        } else {
            out += static_cast<char>(ansi);
        }
    }
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy) {
    std::string out;
    out.reserve(utf8.size());
    AppendUtf8AsAnsi(out, utf8, lossy);
    return out;
}

bool FitsAnsi(std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp = 0;
        // Stops at the first character without a byte, including any malformed UTF-8.
        if (!DecodeUtf8(utf8, pos, cp) || CodePointToAnsiByte(cp) < 0) {
            return false;
        }
    }
    return true;
}
