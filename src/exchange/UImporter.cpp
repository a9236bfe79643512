/*
 * Reads import files whole into memory, then decodes their bytes with TByteReader. Before reading,
 * ReadImportFile checks that the path is a regular file within kMaxImportFileBytes. Every reader
 * method goes through Take, which checks bounds. On a short read, Take moves to the end and sets
 * failed, so every later read yields zero or empty text. The remaining helpers screen coordinates,
 * turn old colours into hex text and convert code page text to UTF-8 through OldText.
 */
#include "UImporter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "UCodePage.h"
#include "UElements.h"

// The checks run in this order so that a missing path reports the system's message, a folder gets
// its own reason, and the size is known before any memory is reserved.
bool ReadImportFile(const std::string& fileName, std::string& data, std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(fileName);
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    if (fs::is_directory(status)) {
        reason = "is a folder";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        reason = "is not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    if (size > kMaxImportFileBytes) {
        reason = "too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    // The buffer is sized from the size seen earlier; gcount then trims it to the bytes actually
    // read.
    data.resize(static_cast<std::size_t>(size));
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that shrank while it was read gives what was there.
    data.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// ------------------------------------------------------------------ TByteReader

bool TByteReader::Take(std::size_t n, const char*& bytes) {
    // Take compares against the remainder instead of computing pos + n, so a huge n taken from a
    // damaged count cannot wrap around. pos never exceeds the size, so the subtraction cannot wrap
    // either.
    if (n > data.size() - pos) {
        pos = data.size();
        failed = true;
        return false;
    }
    bytes = data.data() + pos;
    pos += n;
    return true;
}

namespace {

// Bytes are joined lowest first into 64 bits and bit_cast to the exact-width type, so the result
// does not depend on the host's byte order. For example, the bytes 01 02 read as a Word give
// 0x0201 = 513.
template <typename T>
T LittleEndian(const char* bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    if constexpr (sizeof(T) == 8) {
        return std::bit_cast<T>(v);
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(static_cast<std::uint32_t>(v));
    } else if constexpr (sizeof(T) == 2) {
        return std::bit_cast<T>(static_cast<std::uint16_t>(v));
    } else {
        return static_cast<T>(v);
    }
}

}  // namespace

std::int32_t TByteReader::Int32() {
    const char* b = nullptr;
    return Take(4, b) ? LittleEndian<std::int32_t>(b) : 0;
}

std::int16_t TByteReader::Int16() {
    const char* b = nullptr;
    return Take(2, b) ? LittleEndian<std::int16_t>(b) : 0;
}

std::uint16_t TByteReader::Word() {
    const char* b = nullptr;
    return Take(2, b) ? LittleEndian<std::uint16_t>(b) : 0;
}

std::uint8_t TByteReader::Byte() {
    const char* b = nullptr;
    return Take(1, b) ? static_cast<std::uint8_t>(*b) : 0;
}

double TByteReader::Double() {
    const char* b = nullptr;
    return Take(8, b) ? LittleEndian<double>(b) : 0.0;
}

float TByteReader::Single() {
    const char* b = nullptr;
    return Take(4, b) ? LittleEndian<float>(b) : 0.0f;
}

// Real6 scales the mantissa to a fraction below 1, adds the implicit 1 and shifts by exponent -
// 129. An exponent byte of 129 with mantissa 0 gives 1.0, 130 gives 2.0, and mantissa 1 << 38 at
// 129 gives 1.5. Bit 39, the top bit of the fifth mantissa byte, is the sign.
double TByteReader::Real6() {
    const char* b = nullptr;
    if (!Take(6, b)) {
        return 0.0;
    }
    const auto byte = [b](int i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(b[i])); };
    const int exponent = static_cast<int>(byte(0));
    if (exponent == 0) {
        return 0.0;
    }
    std::uint64_t mantissa = 0;
    for (int i = 1; i <= 5; ++i) {
        mantissa |= byte(i) << (8 * (i - 1));
    }
    const bool negative = (mantissa >> 39) & 1u;
    mantissa &= (std::uint64_t{1} << 39) - 1;
    const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -39), exponent - 129);
    return negative ? -value : value;
}

std::string TByteReader::CString(std::size_t size) {
    const char* b = nullptr;
    if (!Take(size, b)) {
        return {};
    }
    // CString consumes the whole field even when the NUL comes early, so the position always
    // advances by size.
    const void* nul = std::memchr(b, 0, size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - b) : size;
    return OldText(std::string(b, length));
}

std::string TByteReader::CountedString() {
    // A zero or negative count yields empty text after consuming only the four count bytes, and a
    // count cut off by the end never reaches Take.
    const std::int32_t count = Int32();
    if (failed || count <= 0) {
        return {};
    }
    const char* b = nullptr;
    if (!Take(static_cast<std::size_t>(count), b)) {
        return {};
    }
    return OldText(std::string(b, static_cast<std::size_t>(count)));
}

std::string TByteReader::NulTerminated(std::size_t maxBytes) {
    std::string text;
    // The NUL is consumed but not kept. If maxBytes characters arrive without a NUL, reading stops
    // there and nothing more is consumed.
    for (std::size_t i = 0; i < maxBytes; ++i) {
        const char* b = nullptr;
        if (!Take(1, b) || *b == '\0') {
            break;
        }
        text += *b;
    }
    return OldText(text);
}

void TByteReader::Skip(std::size_t n) {
    const char* b = nullptr;
    // Skip ignores the result; a short skip is still recorded through failed.
    Take(n, b);
}

TByteReader TByteReader::Sub(std::size_t size) {
    // Sub clamps to what is left, so the sub-reader never reaches beyond this reader's data. The
    // shortfall marks this reader failed, not the returned one.
    const std::size_t n = std::min(size, Remaining());
    TByteReader sub(data.substr(pos, n));
    pos += n;
    if (n < size) {
        failed = true;
    }
    return sub;
}

// ------------------------------------------------------------------ helpers

double TCoordinateGuard::Sane(double v) {
    // NaN and the infinities fail isfinite; every other value is kept when its magnitude is at
    // most 1e21.
    if (std::isfinite(v) && std::fabs(v) <= 1e21) {
        return v;
    }
    ++replaced;
    return 0.0;
}

TVector3d TCoordinateGuard::Sane(const TVector3d& v) {
    return {Sane(v.x), Sane(v.y), Sane(v.z)};
}

std::string OldColourText(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    // OldColourText swaps the lowest and third bytes and drops the top byte. For example,
    // 0x000000FF becomes rgb 0xFF0000, written as "FF0000". The loop fills from the last digit, so
    // i = 5 takes the lowest nibble.
    const std::uint32_t rgb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    static const char* const digits = "0123456789ABCDEF";
    std::string text(6, '0');
    for (int i = 5; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[(rgb >> (4 * (5 - i))) & 0xFu];
    }
    return text;
}

void SetOldColour(TElement* e, const std::string& attribute, std::int32_t colour) {
    // For colour 0 the attribute is left unset rather than written as "000000".
    if (colour != 0) {
        e->SetAttribute(attribute, OldColourText(colour));
    }
}

std::string OldText(const std::string& ansi) {
    return AnsiToUtf8(ansi);
}
