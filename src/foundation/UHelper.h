#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small text, path and colour utilities used throughout the planner.

// Escaping of attribute values (element files) and of translation texts.
std::string XMLEscape(std::string_view text);
// Appends the escaped form of text to out (hot path of the element writer).
void AppendXMLEscaped(std::string& out, std::string_view text);
std::string XMLUnescape(std::string_view text);
std::string XMLEscapeML(std::string_view text);
std::string XMLUnescapeML(std::string_view text);

// Path helpers. They keep the backslash forms of stored Windows paths working;
// IncludeTrailingPathDelimiter is the native counterpart for real folders.
std::string IncludeTrailingBackslash(const std::string& s);
std::string IncludeTrailingPathDelimiter(const std::string& s);
bool IsRelativePath(std::string_view s);
bool StripPrefix(std::string_view prefix, std::string_view s, std::string& rest);

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? (low < high ? low : high) : (value > high ? high : value);
}

// Sorts a[0..high] ascending in place; high = -1 means an empty array.
void SortDoubles(double* a, int high);

// The planner's colours are 0x00RRGGBB; platform colours hold the bytes the
// other way round.
std::uint32_t SwapRedBlue(std::uint32_t c);

// The decimal integer that is the whole (blank-trimmed) text, or def. Never
// consults the locale.
int StrToIntDef(std::string_view text, int def);

// The hexadecimal number that is the whole (blank-trimmed) text, as colours
// are stored in files ("FF8000"); def when the text is not such a number or
// does not fit 32 bits.
std::uint32_t HexStrToUIntDef(std::string_view text, std::uint32_t def);

// Case-insensitive comparison of ASCII letters (names of settings, switches).
bool SameTextAscii(std::string_view a, std::string_view b);
std::string LowerCaseAscii(std::string_view s);
std::string TrimBlanks(std::string_view s);
