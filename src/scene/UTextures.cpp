#include "UTextures.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "UBitmapReader.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// Images live as long as the scenes that show them: for the whole run.
struct TTextureCache {
    // Sorted by the name exactly as it was requested.
    std::map<std::string, std::unique_ptr<TImage>> images;
    // Pictures of files that ended early: handed out, but never found by name,
    // so the next request reads the file again.
    std::vector<std::unique_ptr<TImage>> partlyRead;
};

TTextureCache& Cache() {
    static TTextureCache cache;
    return cache;
}

// ---------------------------------------------------------------------------
// Writing

void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// The stored word of a picture colour 0x00RRGGBB: its platform value (red in
// the low byte) reduced as the raster reduces colours, which puts red into the
// low bits.
std::uint16_t StoredWordOf(std::uint32_t rgb) {
    return ColorToBGR555(static_cast<int>(SwapRedBlue(rgb)));
}

std::string TextureFileBytes(const TRGBBitmap& bitmap) {
    const int rowBytes = TextureRowBytes(bitmap.width);
    std::string out;
    out.reserve(kTextureHeaderBytes +
                static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(bitmap.height));
    PutU32(out, kTextureMagic);
    PutU32(out, static_cast<std::uint32_t>(bitmap.width));
    PutU32(out, static_cast<std::uint32_t>(bitmap.height));
    PutU32(out, static_cast<std::uint32_t>(rowBytes));
    const int paddingBytes = rowBytes - 2 * bitmap.width;
    for (int r = 0; r < bitmap.height; ++r) {
        // Stored row r is the picture's row r counted from the bottom.
        const int rowFromTop = bitmap.height - 1 - r;
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint16_t word = StoredWordOf(bitmap.At(x, rowFromTop));
            out.push_back(static_cast<char>(word & 0xFFu));
            out.push_back(static_cast<char>(word >> 8));
        }
        out.append(static_cast<std::size_t>(paddingBytes), '\0');
    }
    return out;
}

// ---------------------------------------------------------------------------
// Loading

std::uint32_t LittleEndianU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Stored words carry red in the low bits, the raster in the high bits; bit 15
// is kept as it is, since a texel only counts as transparent when it is 0.
std::uint16_t RasterPixelOf(std::uint16_t stored) {
    return static_cast<std::uint16_t>((stored & 0x8000u) | ((stored & 0x001Fu) << 10) | (stored & 0x03E0u) |
                                      ((stored >> 10) & 0x001Fu));
}

// The part after the last path delimiter; stored names from older plans may
// use backslashes.
std::string FileNamePart(const std::string& name) {
    const std::size_t delimiter = name.find_last_of("/\\");
    return delimiter == std::string::npos ? name : name.substr(delimiter + 1);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The first existing file among the places a texture may be kept, or "". The
// folders are asked for only as far as needed: asking stores their settings.
std::string FindTextureFile(const std::string& name) {
    if (IsFile(name))
        return name;
    struct TPlace {
        TDataFolderKind kind;
        bool fromProgramFolder;
    };
    static constexpr TPlace kPlaces[] = {{dfPlans, false}, {dfPictures, false}, {dfPictures, true}};
    const std::string fileName = FileNamePart(name);
    for (const TPlace& place : kPlaces) {
        std::string path = GetDataFolder(place.kind, place.fromProgramFolder) + fileName;
        if (IsFile(path))
            return path;
    }
    return {};
}

struct TTextureHeader {
    std::uint32_t magic = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
};

// Reads the header; false (and the log line) when the file is no usable texture.
bool ReadTextureHeader(std::istream& file, const std::string& name, TTextureHeader& header) {
    unsigned char bytes[kTextureHeaderBytes] = {};
    file.read(reinterpret_cast<char*>(bytes), kTextureHeaderBytes);
    const std::streamsize got = file.gcount();
    header.magic = got >= 4 ? LittleEndianU32(bytes) : 0;
    if (header.magic != kTextureMagic) {
        AppLog.Add("Texture invalid (wrong magic) : " + name);
        return false;
    }
    header.width = static_cast<std::int32_t>(LittleEndianU32(bytes + 4));
    header.height = static_cast<std::int32_t>(LittleEndianU32(bytes + 8));
    header.rowBytes = static_cast<std::int32_t>(LittleEndianU32(bytes + 12));
    // Rows longer than the raster's would not fit into the image's memory.
    const bool legal = got == kTextureHeaderBytes && header.width >= 1 && header.width <= kMaxTextureSide &&
                       header.height >= 1 && header.height <= kMaxTextureSide && header.rowBytes >= 0 &&
                       header.rowBytes <= TextureRowBytes(header.width);
    if (!legal)
        AppLog.Add("Texture invalid (illegal dimensions) : " + name);
    return legal;
}

// The stored bytes fill the image's rows one after another, bottom row first,
// each row scanWidth bytes long: a file with shorter rows lands exactly as it
// did in earlier versions.
void PlaceStoredBytes(const std::vector<unsigned char>& bytes, std::size_t count, TImage& image) {
    const auto rowBytes = static_cast<std::size_t>(image.scanWidth);
    const auto width = static_cast<std::size_t>(image.width);
    for (std::size_t offset = 0; offset + 1 < count; offset += 2) {
        const std::size_t column = offset % rowBytes / 2;
        if (column >= width)
            continue;  // row padding
        const auto stored = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
        image.PixelRow(static_cast<int>(offset / rowBytes))[column] = RasterPixelOf(stored);
    }
}

TImage* ReadTexture(const std::string& name, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        AppLog.Add("Texture not found : " + name);
        return nullptr;
    }
    TTextureHeader header;
    if (!ReadTextureHeader(file, name, header))
        return nullptr;
    auto image = std::make_unique<TImage>(BGR555, header.width, header.height);
    const std::size_t wanted =
        static_cast<std::size_t>(header.rowBytes) * static_cast<std::size_t>(header.height);
    std::vector<unsigned char> bytes(wanted);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(file.gcount());
    PlaceStoredBytes(bytes, got, *image);
    TTextureCache& cache = Cache();
    if (got < wanted)
        return cache.partlyRead.emplace_back(std::move(image)).get();
    TImage* loaded = (cache.images[name] = std::move(image)).get();
    AppLog.Add("Texture loaded : " + name, TLogKind::Note);
    return loaded;
}

}  // namespace

bool ConvertBitmapToTexture(const std::string& bitmapFile, const std::string& textureFile) {
    if (!IsFile(bitmapFile))
        return false;
    TRGBBitmap bitmap;
    if (!ReadBitmapFile(bitmapFile, bitmap))
        return false;
    return ConvertPictureToTexture(bitmap, textureFile, bitmapFile);
}

bool ConvertPictureToTexture(const TRGBBitmap& bitmap, const std::string& textureFile,
                             const std::string& sourceName) {
    if (bitmap.width < 1 || bitmap.height < 1 ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
        AppLog.Add("Picture empty : " + sourceName);
        return false;
    }
    if (bitmap.width > kMaxTextureSide || bitmap.height > kMaxTextureSide) {
        // The loader would refuse the result; the previous texture stays usable.
        AppLog.Add("Bitmap too large for a texture : " + sourceName);
        return false;
    }
    // Written beside the target first, so that a failed write leaves the
    // previous texture where it was; the previous version stays as ".bak".
    const TFileWriteResult written =
        WriteFileReplacing(textureFile, TextureFileBytes(bitmap), TFileWriteOptions{.keepBackup = true});
    if (!written.ok) {
        AppLog.Add("Texture could not be written : " + textureFile + ": " + written.reason);
        return false;
    }
    return true;
}

TImage* LoadTexture(const std::string& name) {
    TTextureCache& cache = Cache();
    if (const auto cached = cache.images.find(name); cached != cache.images.end())
        return cached->second.get();
    const std::string path = FindTextureFile(name);
    if (path.empty()) {
        AppLog.Add("Texture not found : " + name);
        return nullptr;
    }
    return ReadTexture(name, path);
}

void FreeTextureCache() {
    TTextureCache& cache = Cache();
    cache.images.clear();
    cache.partlyRead.clear();
}
