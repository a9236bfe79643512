/*
 * Decodes Windows bitmap bytes into a TRGBBitmap whose pixels are 0xRRGGBB values stored top row
 * first. DecodeBitmap runs a fixed chain, ReadHeader, CheckPixelFormat, ReadMasks, ReadPalette and
 * DecodeRows, each filling the shared TBitmapInfo that later steps rely on; the first step that
 * fails writes error and stops the chain. Every byte is read through TFieldReader, after a Has
 * check made by the step. ReadBitmapFile loads a whole file within a size limit, decodes it and
 * logs the reason when it fails.
 */
#include "UBitmapReader.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ULoxelLog.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// The largest header in use (version 5); anything longer is not a bitmap we know.
constexpr std::uint32_t kLargestHeaderBytes = 124;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr std::uint32_t kCompressionAlphaBitFields = 6;

// Little-endian fields at checked offsets of the file's bytes.
class TFieldReader {
  public:
    explicit TFieldReader(std::string_view bytes) : data(bytes) {}

    // Written so that offset + count is never formed and cannot wrap: with 100 bytes, offset 90
    // and count 20 fail because 20 > 100 - 90. The read methods check nothing themselves and rely
    // on a prior Has.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data.size() && count <= data.size() - offset;
    }
    std::uint8_t U8(std::size_t offset) const { return static_cast<std::uint8_t>(data[offset]); }
    std::uint32_t U16(std::size_t offset) const {
        return static_cast<std::uint32_t>(U8(offset)) | (static_cast<std::uint32_t>(U8(offset + 1)) << 8);
    }
    std::uint32_t U32(std::size_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

  private:
    std::string_view data;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct TChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit TChannelMask(std::uint32_t m = 0) : mask(m) {
        if (mask == 0)
            return;
        // shift is the lowest set bit and bits the count of set bits above it; for 0x7C00 that is
        // shift 10, bits 5.
        shift = std::countr_zero(mask);
        bits = std::popcount(mask >> shift);
    }

    std::uint32_t Extract(std::uint32_t pixel) const {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        // Wider channels keep their top 8 bits, so a 10-bit 1023 becomes 255; a 5-bit channel maps
        // 31 to 255 and 16 to 16 * 255 / 31 = 131.
        if (bits >= 8)
            return value >> (bits - 8);
        // Spreads a short channel over the full range, so that its maximum is 255.
        return value * 255u / ((1u << bits) - 1u);
    }
};

struct TBitmapInfo {
    std::uint32_t headerBytes = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kCompressionNone;
    std::size_t pixelOffset = 0;
    std::array<TChannelMask, 3> masks;  // red, green, blue
    std::vector<std::uint32_t> palette;
};

bool ReadHeader(const TFieldReader& in, TBitmapInfo& info, std::string& error) {
    // The first 18 bytes cover the 14-byte file header and the size field of the header that
    // follows it.
    if (!in.Has(0, kFileHeaderBytes + 4) || in.U8(0) != 'B' || in.U8(1) != 'M') {
        error = "not a bitmap";
        return false;
    }
    info.pixelOffset = in.U32(10);
    info.headerBytes = in.U32(kFileHeaderBytes);
    const bool core = info.headerBytes == kCoreHeaderBytes;
    // Only the 12-byte core header or one of 40 to 124 bytes is accepted, and the whole header
    // must be present, which covers every field read below.
    if ((!core && (info.headerBytes < kInfoHeaderBytes || info.headerBytes > kLargestHeaderBytes)) ||
        !in.Has(kFileHeaderBytes, info.headerBytes)) {
        error = "unsupported header";
        return false;
    }
    // Held in 64 bits so that llabs of the most negative 32-bit height cannot overflow.
    std::int64_t height = 0;
    if (core) {
        // Core headers store unsigned 16-bit sizes, so such a bitmap is never top-down.
        info.width = static_cast<int>(in.U16(18));
        height = in.U16(20);
        info.bitCount = static_cast<int>(in.U16(24));
    } else {
        info.width = in.I32(18);
        height = in.I32(22);
        info.bitCount = static_cast<int>(in.U16(28));
        info.compression = in.U32(30);
    }
    info.topDown = height < 0;
    height = std::llabs(height);
    if (info.width < 1 || info.width > kMaxBitmapSide || height < 1 || height > kMaxBitmapSide) {
        error = "illegal dimensions";
        return false;
    }
    info.height = static_cast<int>(height);
    return true;
}

bool CheckPixelFormat(const TBitmapInfo& info, std::string& error) {
    const int bits = info.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "unsupported bit count";
        return false;
    }
    const bool bitFields =
        info.compression == kCompressionBitFields || info.compression == kCompressionAlphaBitFields;
    // Bit fields are accepted only with 16 or 32 bits; any other compression, such as run-length
    // coding, is refused.
    if (info.compression != kCompressionNone && !(bitFields && (bits == 16 || bits == 32))) {
        error = "unsupported compression";
        return false;
    }
    return true;
}

// Masks of 16- and 32-bit pixels: from the file when it has bit fields, else
// the fixed layouts 5-5-5 and 8-8-8.
bool ReadMasks(const TFieldReader& in, TBitmapInfo& info, std::string& error) {
    if (info.bitCount != 16 && info.bitCount != 32)
        return true;
    if (info.compression == kCompressionNone) {
        info.masks = info.bitCount == 16
                         ? std::array{TChannelMask(0x7C00), TChannelMask(0x03E0), TChannelMask(0x001F)}
                         : std::array{TChannelMask(0xFF0000), TChannelMask(0xFF00), TChannelMask(0xFF)};
        return true;
    }
    // Version 2 headers and later hold the masks; a plain information header
    // is followed by them.
    const std::size_t at = kFileHeaderBytes + kInfoHeaderBytes;
    if (!in.Has(at, 12)) {
        error = "bit fields truncated";
        return false;
    }
    // Only red, green and blue masks are read; an alpha channel is dropped.
    info.masks = {TChannelMask(in.U32(at)), TChannelMask(in.U32(at + 4)), TChannelMask(in.U32(at + 8))};
    return true;
}

bool ReadPalette(const TFieldReader& in, TBitmapInfo& info, std::string& error) {
    if (info.bitCount > 8)
        return true;
    const bool core = info.headerBytes == kCoreHeaderBytes;
    const std::uint32_t fullSize = 1u << info.bitCount;
    // Count of palette entries used; 0 or more than 2^bits means the full palette, e.g. 256
    // entries of 4 bytes for 8 bits.
    const std::uint32_t used = core ? 0 : in.U32(kFileHeaderBytes + 32);
    const std::uint32_t entries = used == 0 || used > fullSize ? fullSize : used;
    // Core palettes have 3-byte entries, later ones 4 bytes whose fourth byte is ignored; the
    // palette starts right after the header.
    const std::size_t entryBytes = core ? 3 : 4;
    const std::size_t at = kFileHeaderBytes + info.headerBytes;
    if (!in.Has(at, entries * entryBytes)) {
        error = "palette truncated";
        return false;
    }
    info.palette.resize(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = at + i * entryBytes;  // blue, green, red
        info.palette[i] = (static_cast<std::uint32_t>(in.U8(entry + 2)) << 16) |
                          (static_cast<std::uint32_t>(in.U8(entry + 1)) << 8) | in.U8(entry);
    }
    return true;
}

std::size_t RowStride(const TBitmapInfo& info) {
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits take 9 bytes, giving a stride of
    // (72 + 31) / 32 * 4 = 12.
    return (static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.bitCount) + 31) / 32 * 4;
}

std::uint32_t MaskedColour(const TBitmapInfo& info, std::uint32_t pixel) {
    return (info.masks[0].Extract(pixel) << 16) | (info.masks[1].Extract(pixel) << 8) |
           info.masks[2].Extract(pixel);
}

// A palette index beyond the palette of a damaged file reads as black.
std::uint32_t PaletteColour(const TBitmapInfo& info, std::uint32_t index) {
    return index < info.palette.size() ? info.palette[index] : 0;
}

std::uint32_t DecodePixel(const TFieldReader& in, const TBitmapInfo& info, std::size_t row, int x) {
    const auto column = static_cast<std::size_t>(x);
    switch (info.bitCount) {
        case 1:
            // The leftmost pixel sits in the highest bit: column 9 reads bit 6 of the second byte.
            return PaletteColour(info, (in.U8(row + column / 8) >> (7 - column % 8)) & 1u);
        case 4:
            return PaletteColour(info, (in.U8(row + column / 2) >> (column % 2 == 0 ? 4 : 0)) & 15u);
        case 8:
            return PaletteColour(info, in.U8(row + column));
        case 16:
            return MaskedColour(info, in.U16(row + 2 * column));
        case 24: {
            const std::size_t p = row + 3 * column;  // blue, green, red
            return (static_cast<std::uint32_t>(in.U8(p + 2)) << 16) |
                   (static_cast<std::uint32_t>(in.U8(p + 1)) << 8) | in.U8(p);
        }
        default:
            return MaskedColour(info, in.U32(row + 4 * column));
    }
}

bool DecodeRows(const TFieldReader& in, const TBitmapInfo& info, TRGBBitmap& bitmap, std::string& error) {
    const std::size_t stride = RowStride(info);
    const auto height = static_cast<std::size_t>(info.height);
    // One check for the whole pixel block covers every read of DecodePixel, since none leaves its
    // row's stride.
    if (!in.Has(info.pixelOffset, stride * height)) {
        error = "pixel data truncated";
        return false;
    }
    bitmap.width = info.width;
    bitmap.height = info.height;
    bitmap.pixels.resize(static_cast<std::size_t>(info.width) * height);
    for (int fileRow = 0; fileRow < info.height; ++fileRow) {
        // Bottom-up files are flipped: with height 4, file row 0 goes to output row 3.
        const int rowFromTop = info.topDown ? fileRow : info.height - 1 - fileRow;
        const std::size_t row = info.pixelOffset + static_cast<std::size_t>(fileRow) * stride;
        std::uint32_t* out = bitmap.pixels.data() +
                             static_cast<std::size_t>(rowFromTop) * static_cast<std::size_t>(info.width);
        for (int x = 0; x < info.width; ++x) out[x] = DecodePixel(in, info, row, x);
    }
    return true;
}

}  // namespace

bool DecodeBitmap(std::string_view bytes, TRGBBitmap& bitmap, std::string& error) {
    // Emptied at the start and again on failure, so a false return never leaves a partial image.
    bitmap = TRGBBitmap{};
    const TFieldReader in(bytes);
    TBitmapInfo info;
    const bool ok = ReadHeader(in, info, error) && CheckPixelFormat(info, error) &&
                    ReadMasks(in, info, error) && ReadPalette(in, info, error) &&
                    DecodeRows(in, info, bitmap, error);
    if (!ok)
        bitmap = TRGBBitmap{};
    return ok;
}

bool ReadBitmapFile(const std::string& fileName, TRGBBitmap& bitmap) {
    bitmap = TRGBBitmap{};
    std::string error;
    std::error_code ec;
    // A missing path or a non-regular file gives size 0 and is reported as unreadable, like an
    // empty file.
    const std::uintmax_t size = fs::is_regular_file(fileName, ec) ? fs::file_size(fileName, ec) : 0;
    std::string bytes;
    if (ec || size == 0) {
        error = "cannot be read";
    } else if (size > kMaxBitmapFileBytes) {
        error = "file too large";
    } else {
        std::ifstream file(fileName, std::ios::binary);
        bytes.resize(static_cast<std::size_t>(size));
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Fewer bytes than the reported size counts as unreadable.
        if (static_cast<std::uintmax_t>(file.gcount()) != size)
            error = "cannot be read";
    }
    if (error.empty() && DecodeBitmap(bytes, bitmap, error))
        return true;
    // Every failure, from the file or the decoder, is logged with its reason and the file name.
    AppLog.Add("Bitmap invalid (" + error + ") : " + fileName);
    return false;
}
