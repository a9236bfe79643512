#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Writes files of the older generations byte by byte as their layouts
// describe them, so the importers are tested on files nobody saved by hand.
class TLegacyFileWriter {
  public:
    std::string bytes;

    TLegacyFileWriter& Int32(std::int32_t v) { return Raw(&v, 4); }
    TLegacyFileWriter& Int16(std::int16_t v) { return Raw(&v, 2); }
    TLegacyFileWriter& Word(std::uint16_t v) { return Raw(&v, 2); }
    TLegacyFileWriter& Byte(std::uint8_t v) { return Raw(&v, 1); }
    TLegacyFileWriter& Double(double v) { return Raw(&v, 8); }
    TLegacyFileWriter& Single(float v) { return Raw(&v, 4); }
    TLegacyFileWriter& Point(double x, double y) { return Double(x).Double(y); }
    TLegacyFileWriter& Zeros(std::size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
    // A fixed field of size bytes, the text NUL-padded.
    TLegacyFileWriter& CString(const std::string& text, std::size_t size) {
        std::string field = text.substr(0, size);
        field.resize(size, '\0');
        bytes += field;
        return *this;
    }
    TLegacyFileWriter& Counted(const std::string& text) {
        Int32(static_cast<std::int32_t>(text.size()));
        bytes += text;
        return *this;
    }
    TLegacyFileWriter& Text(const std::string& text) {
        bytes += text;
        return *this;
    }
    // The 6-byte real: exponent with bias 129, 39-bit mantissa after an
    // implicit 1, sign in the top bit of the last byte.
    TLegacyFileWriter& Real6(double v) {
        unsigned char b[6] = {};
        if (v != 0.0) {
            int e = 0;
            const double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
            const auto mantissa = static_cast<std::uint64_t>(std::llround((2 * m - 1) * std::ldexp(1.0, 39)));
            b[0] = static_cast<unsigned char>(e - 1 + 129);
            for (int i = 0; i < 5; ++i) {
                b[1 + i] = static_cast<unsigned char>(mantissa >> (8 * i));
            }
            if (v < 0) {
                b[5] |= 0x80;
            }
        }
        bytes.append(reinterpret_cast<const char*>(b), 6);
        return *this;
    }
    // A record of the generation 3 element list: size, kind, payload.
    TLegacyFileWriter& Record(std::int32_t kind, const TLegacyFileWriter& payload) {
        Int32(static_cast<std::int32_t>(payload.bytes.size()));
        Int32(kind);
        bytes += payload.bytes;
        return *this;
    }

  private:
    TLegacyFileWriter& Raw(const void* p, std::size_t n) {
        // The test machines are little-endian like the files.
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
};
