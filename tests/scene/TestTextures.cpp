/*
 * Tests the bitmap-to-texture converter, the bitmap decoder and the cached texture loader. Each
 * test builds BMP or texture files byte by byte, runs them through the code under test and
 * compares the result with the picture that was encoded. A fixture gives each test its own
 * temporary folder and a private settings store holding the plan and picture paths. It also
 * overrides the program folder and empties the texture cache before and after the test, so no test
 * sees images cached by another. Log checks read only messages appended after logStart, which
 * several tests move forward just before the call they examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "UBitmapReader.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "URaster.h"
#include "USettings.h"
#include "UTextures.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Byte helpers

void PutU16(std::string& out, std::uint32_t v) {
    // Appends v low byte first and uses only its low 16 bits, so 0x1234 becomes the bytes 0x34,
    // 0x12.
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

// Little-endian 32-bit write built from two 16-bit halves, so 0x11223344 becomes 44 33 22 11.
void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

// Reads four little-endian bytes starting at offset at, shifting in the highest-addressed byte
// first. There is no bounds check, so the caller must make sure at + 4 does not exceed the size.
std::uint32_t GetU32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Little-endian 16-bit read with the same unsigned handling as GetU32; at + 2 must lie within
// bytes.
std::uint16_t GetU16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Replaces the whole file. Write failures are not reported here and only show up when a later read
// or conversion fails.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns the entire file as bytes. A file that cannot be opened yields an empty string,
    // because the iterator starts at end of stream.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A texture file as it is stored: header, then the given row bytes.
std::string TextureFile(std::uint32_t magic, std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                        const std::string& rows) {
    // Header of four little-endian 32-bit fields: magic, width, height and row length in bytes.
    // Signed values are stored as their two's-complement bit pattern, so the bad-texture cases can
    // write negative widths and row lengths.
    std::string out;
    PutU32(out, magic);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU32(out, static_cast<std::uint32_t>(rowBytes));
    return out + rows;
}

// ---------------------------------------------------------------------------
// Hand-built bitmaps

// A picture seen as it is shown: colours 0x00RRGGBB, rows top first.
struct TPicture {
    // Pixels are row-major with width entries per row, top row first, and pixels.size() must equal
    // width * height.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // No bounds check; x must be below width and rowFromTop below height.
    std::uint32_t At(int x, int rowFromTop) const {
        return pixels[static_cast<std::size_t>(rowFromTop * width + x)];
    }
};

// Colours whose top five bits per channel survive every pixel format the
// reader knows (5-bit and 6-bit channels included).
TPicture SamplePicture(int width, int height, int distinctColours) {
    // distinctColours must lie between 1 and the table's 16 entries. Pixel (x, y) takes entry (x +
    // 3 * y) % distinctColours, so with 12 colours pixel (2, 1) takes entry 5. The shift of 3 per
    // row makes neighbouring rows differ, so a row swapped or flipped by the decoder shows up as
    // wrong colours.
    static const std::uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x806040,
                                             0x102030, 0xF8A808, 0x4080C0, 0x18E070, 0xC01888, 0x70F8F8,
                                             0x203850, 0xA8A8A8, 0x5860F0, 0xE8D0B8};
    TPicture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) p.pixels.push_back(kColours[(x + 3 * y) % distinctColours]);
    }
    return p;
}

// Describes how BuildBitmap writes one bitmap variant: bits per pixel, row order, header size and,
// for 16 and 32 bits, where each channel sits in a pixel.
struct TBmpFormat {
    const char* label;
    int bitCount;
    bool topDown;
    std::uint32_t headerBytes;  // 12 (core), 40, 124
    bool bitFields;
    std::uint32_t masks[3];  // red, green, blue of bit-field pixels
};

// Places each 8-bit channel of a 0x00RRGGBB colour into its mask. The mask's lowest set bit gives
// the shift, and its run of set bits gives how many top bits of the channel are kept. Example:
// green 0xA8 with mask 0x07E0 gives shift 5 and 6 bits, so 0xA8 >> 2 = 0x2A, placed as 0x540. Each
// mask needs at least one set bit.
std::uint32_t PackMasked(std::uint32_t rgb, const std::uint32_t (&masks)[3]) {
    std::uint32_t packed = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t mask = masks[channel];
        // Channel 0 reads bits 16-23 (red), channel 1 bits 8-15 (green), channel 2 bits 0-7
        // (blue).
        const std::uint32_t value8 = (rgb >> (16 - 8 * channel)) & 0xFFu;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) ++shift;
        int bits = 0;
        while (((mask >> (shift + bits)) & 1u) != 0) ++bits;
        packed |= (value8 >> (8 - bits)) << shift;
    }
    return packed;
}

// Encodes one picture row in the file's pixel format. The stride rounds the row's bit length up to
// a multiple of 32 bits, and the padding stays zero. Width 7 at 4 bits is 28 bits, giving (28 +
// 31) / 32 * 4 = 4 bytes. At 24 bits it is 168 bits, giving 24 bytes.
std::string EncodeRow(const TPicture& p, int rowFromTop, const TBmpFormat& f,
                      const std::vector<std::uint32_t>& palette) {
    const std::size_t stride =
        (static_cast<std::size_t>(p.width) * static_cast<std::size_t>(f.bitCount) + 31) / 32 * 4;
    std::string row(stride, '\0');
    for (int x = 0; x < p.width; ++x) {
        const std::uint32_t c = p.At(x, rowFromTop);
        const auto i = static_cast<std::size_t>(x);
        // Palette index by linear search. For palette formats BuildBitmap has put every picture
        // colour into the palette, so the search always finds one; for other formats the index is
        // unused.
        const auto index =
            static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
        switch (f.bitCount) {
            case 1:
                // 1 bit per pixel: the leftmost pixel takes the most significant bit of each byte.
                row[i / 8] = static_cast<char>(row[i / 8] | (index << (7 - i % 8)));
                break;
            case 4:
                // 4 bits per pixel: even pixels take the high nibble and odd pixels the low
                // nibble.
                row[i / 2] = static_cast<char>(row[i / 2] | (index << (i % 2 == 0 ? 4 : 0)));
                break;
            case 8:
                row[i] = static_cast<char>(index);
                break;
            case 16: {
                std::string word;
                PutU16(word, PackMasked(c, f.masks));
                // 16-bit pixels are little-endian words built from the format's masks.
                row.replace(2 * i, 2, word);
                break;
            }
            case 24:
                // 24-bit pixels are stored blue, green, red.
                row[3 * i] = static_cast<char>(c & 0xFFu);
                row[3 * i + 1] = static_cast<char>((c >> 8) & 0xFFu);
                row[3 * i + 2] = static_cast<char>((c >> 16) & 0xFFu);
                break;
            // Covers the 32-bit formats: a little-endian 32-bit word built from the masks.
            default: {
                std::string word;
                PutU32(word, PackMasked(c, f.masks));
                row.replace(4 * i, 4, word);
                break;
            }
        }
    }
    return row;
}

// Assembles a complete BMP file: 14-byte file header, information header, colour table, then pixel
// rows in file order. For 8 bits or fewer, the palette holds the picture's distinct colours in
// first-seen order, which keeps it within 2 entries for 1 bit and 16 for 4 bits with the colour
// counts the tests pass.
std::string BuildBitmap(const TPicture& p, const TBmpFormat& f) {
    std::vector<std::uint32_t> palette;
    if (f.bitCount <= 8) {
        for (std::uint32_t c : p.pixels) {
            if (std::find(palette.begin(), palette.end(), c) == palette.end())
                palette.push_back(c);
        }
    }
    const bool core = f.headerBytes == 12;
    // A core 8-bit file therefore carries 256 entries, the unused ones black.
    if (core && f.bitCount <= 8)
        palette.resize(std::size_t{1} << f.bitCount, 0);  // the core header has no colour count
    std::string header;
    PutU32(header, f.headerBytes);
    if (core) {
        // The core header stores 16-bit width and height and has no field for top-down order, so
        // every core format listed here is bottom-up.
        PutU16(header, static_cast<std::uint32_t>(p.width));
        PutU16(header, static_cast<std::uint32_t>(p.height));
        PutU16(header, 1);
        PutU16(header, static_cast<std::uint32_t>(f.bitCount));
    } else {
        PutU32(header, static_cast<std::uint32_t>(p.width));
        // A negative height marks rows stored top row first.
        PutU32(header, static_cast<std::uint32_t>(f.topDown ? -p.height : p.height));
        PutU16(header, 1);
        PutU16(header, static_cast<std::uint32_t>(f.bitCount));
        // Compression field: 3 means the pixels follow the written bit masks, 0 means no
        // compression.
        PutU32(header, f.bitFields ? 3 : 0);
        PutU32(header, 0);  // image size may be 0 without compression
        PutU32(header, 2835);
        PutU32(header, 2835);
        // Number of colour-table entries; 0 for true-colour formats, which then write no table.
        PutU32(header, static_cast<std::uint32_t>(palette.size()));
        PutU32(header, 0);
        if (f.bitFields) {
            // The masks follow the 40 bytes written so far. For a 108- or 124-byte header they
            // fill that header's mask fields. For a 40-byte header they are extra bytes after it.
            for (std::uint32_t mask : f.masks) PutU32(header, mask);
        }
        // Pads a short header with zeros up to its declared size, for example from 40 to 124
        // bytes. A 40-byte header with masks is already 52 bytes and stays that long.
        header.resize(std::max<std::size_t>(header.size(), f.headerBytes), '\0');
    }
    std::string colourTable;
    for (std::uint32_t c : palette) {
        // Entries are blue, green, red, plus a zero fourth byte except in core files, whose
        // entries are three bytes.
        colourTable.push_back(static_cast<char>(c & 0xFFu));
        colourTable.push_back(static_cast<char>((c >> 8) & 0xFFu));
        colourTable.push_back(static_cast<char>((c >> 16) & 0xFFu));
        if (!core)
            colourTable.push_back('\0');
    }
    std::string rows;
    for (int fileRow = 0; fileRow < p.height; ++fileRow) {
        // A bottom-up file starts with the picture's last row.
        rows += EncodeRow(p, f.topDown ? fileRow : p.height - 1 - fileRow, f, palette);
    }
    // A plain information header followed by its masks: the masks count as
    // part of the header's bytes here.
    const auto offset = static_cast<std::uint32_t>(14 + header.size() + colourTable.size());
    // File header: signature, total file size, a zero word covering both reserved 16-bit fields,
    // then the offset of the pixel data.
    std::string file = "BM";
    PutU32(file, offset + static_cast<std::uint32_t>(rows.size()));
    PutU32(file, 0);
    PutU32(file, offset);
    return file + header + colourTable + rows;
}

// Default format for tests that only need some valid bitmap: 24 bits, 40-byte header, bottom-up.
const TBmpFormat kTrueColourBottomUp{"24 bits bottom-up", 24, false, 40, false, {}};

// ---------------------------------------------------------------------------
// Fixture: a private folder, a private settings store and a fresh cache

class TexturesTest : public ::testing::Test {
  protected:
    // The folder name combines process id and test name so concurrent runs and different tests do
    // not clash. Parameterised test names contain '/', which is replaced so the name stays a
    // single path component. remove_all clears leftovers from an earlier run.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("loxel-textures-") + std::to_string(getpid()) + "-" + info->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        dir = fs::temp_directory_path() / leaf;
        fs::remove_all(dir);
        fs::create_directories(dir / "plans");
        fs::create_directories(dir / "pictures");
        fs::create_directories(dir / "program" / "Pictures");
        // The global settings pointer is swapped for this fixture's store and restored in
        // TearDown. The stored paths end in '/'.
        savedRegistry = LocalRegistry;
        LocalRegistry = &registry;
        registry.SetStringValue("Main.PlanPath", (dir / "plans").string() + "/");
        registry.SetStringValue("Main.PicturePath", (dir / "pictures").string() + "/");
        SetProgramFolderOverride((dir / "program").string());
        // An empty cache at the start means the first LoadTexture of any name reads the file.
        // logStart is taken last so that messages from setup are not counted.
        FreeTextureCache();
        logStart = AppLog.Count();
    }

    // Undoes SetUp. The error_code overload keeps a failed folder removal from throwing during
    // teardown.
    void TearDown() override {
        FreeTextureCache();
        SetProgramFolderOverride("");
        LocalRegistry = savedRegistry;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Messages logged from index logStart up to the current log count.
    std::vector<std::string> NewLogMessages() const {
        std::vector<std::string> messages;
        for (int i = logStart; i < AppLog.Count(); ++i) messages.push_back(AppLog.Message(i));
        return messages;
    }

    // Counts only messages equal to message in full.
    int CountLogged(const std::string& message) const {
        const auto messages = NewLogMessages();
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }

    // Converts the picture (written as the given bitmap format) into a texture.
    std::string ConvertPicture(const TPicture& p, const TBmpFormat& f, const std::string& leaf) {
        // Uses EXPECT rather than ASSERT, so the texture path is returned even when conversion
        // fails and the caller's later load reports the failure.
        const fs::path bitmap = dir / (leaf + ".bmp");
        WriteFile(bitmap, BuildBitmap(p, f));
        const std::string texture = (dir / (leaf + ".r16")).string();
        EXPECT_TRUE(ConvertBitmapToTexture(bitmap.string(), texture)) << f.label;
        return texture;
    }

    fs::path dir;
    TLocalRegistry registry;
    TLocalRegistry* savedRegistry = nullptr;
    int logStart = 0;
};

// The ASSERTs return only from this helper. Each pixel is compared with the picture colour reduced
// by ColorToBGR555, reading the picture bottom-up.
void ExpectImageShowsPicture(const TImage& image, const TPicture& p, const std::string& label) {
    ASSERT_EQ(image.width, p.width) << label;
    ASSERT_EQ(image.height, p.height) << label;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Image row 0 is the bottom row of the picture.
            EXPECT_EQ(image.GetPixel(x, y), ColorToBGR555(static_cast<int>(p.At(x, p.height - 1 - y))))
                << label << " at " << x << "," << y;
        }
    }
}

// ---------------------------------------------------------------------------
// Converter

TEST_F(TexturesTest, ThreeByTwoBitmapGivesHeaderAndTwoPaddedRowsBottomFirst) {
    // A 3 by 2 picture: each stored row holds 3 two-byte words and is padded from 6 to 8 bytes, so
    // the file is the 16-byte header plus 2 rows of 8 bytes.
    const TPicture p{3,
                     2,
                     {0xFF0000, 0x00FF00, 0x0000FF,  // top row
                      0x000000, 0xFFFFFF, 0x102030}};
    const std::string texture = ConvertPicture(p, kTrueColourBottomUp, "three");
    const std::string bytes = ReadFile(texture);

    ASSERT_EQ(bytes.size(), 16u + 2u * 8u);
    // The first four bytes must be kTextureMagic written low byte first.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xEF\xBE\xFE\xCA"));
    EXPECT_EQ(GetU32(bytes, 0), kTextureMagic);
    EXPECT_EQ(GetU32(bytes, 4), 3u);
    EXPECT_EQ(GetU32(bytes, 8), 2u);
    EXPECT_EQ(GetU32(bytes, 12), 8u);
    // Stored words hold the platform colour value: red in bits 0-4, blue in
    // bits 10-14. The bottom row comes first.
    const std::uint16_t expected[2][3] = {{0x0000, 0x7FFF, (6 << 10) | (4 << 5) | 2},
                                          {0x001F, 0x03E0, 0x7C00}};
    for (int r = 0; r < 2; ++r) {
        const std::size_t row = 16 + 8 * static_cast<std::size_t>(r);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetU16(bytes, row + 2 * static_cast<std::size_t>(x)), expected[r][x]);
        // The last two bytes of each 8-byte row are padding and must be zero.
        EXPECT_EQ(GetU16(bytes, row + 6), 0) << "padding of row " << r;
    }
}

// Test names may hold only letters, digits and underscores, so "24 bits top-down" becomes
// "24_bits_top_down".
std::string FormatTestName(const ::testing::TestParamInfo<TBmpFormat>& format) {
    std::string name = format.param.label;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class BitmapFormatTest : public TexturesTest, public ::testing::WithParamInterface<TBmpFormat> {};

// Every pixel format of ordinary bitmaps, converted and loaded again, shows the
// picture's colours reduced to 5 bits per channel, in the raster's layout.
TEST_P(BitmapFormatTest, ConvertedAndLoadedTextureShowsThePicture) {
    const TBmpFormat& f = GetParam();
    // Keeps the colour count within what each palette depth can index. The width of 7 leaves
    // partly used bytes at 1 and 4 bits and needs row padding at several depths.
    const int colours = f.bitCount == 1 ? 2 : (f.bitCount == 4 ? 12 : 16);
    const TPicture p = SamplePicture(7, 5, colours);
    const std::string texture = ConvertPicture(p, f, "format");
    const TImage* image = LoadTexture(texture);
    ASSERT_NE(image, nullptr) << f.label;
    ExpectImageShowsPicture(*image, p, f.label);
}

// The plain 16-bit case writes 5-5-5 pixels without declaring masks. The version 4 case puts the
// channels in the upper three bytes of each word, so only a decoder that follows the declared
// masks gets the colours right.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapFormatTest,
    ::testing::Values(TBmpFormat{"24 bits bottom-up", 24, false, 40, false, {}},
                      TBmpFormat{"24 bits top-down", 24, true, 40, false, {}},
                      TBmpFormat{"24 bits core header", 24, false, 12, false, {}},
                      TBmpFormat{"24 bits version 5 header", 24, true, 124, false, {}},
                      TBmpFormat{"8 bits palette", 8, false, 40, false, {}},
                      TBmpFormat{"8 bits palette top-down", 8, true, 40, false, {}},
                      TBmpFormat{"8 bits palette core header", 8, false, 12, false, {}},
                      TBmpFormat{"4 bits palette", 4, false, 40, false, {}},
                      TBmpFormat{"1 bit palette", 1, true, 40, false, {}},
                      TBmpFormat{"16 bits 5-5-5", 16, false, 40, false, {0x7C00, 0x03E0, 0x001F}},
                      TBmpFormat{"16 bits 5-6-5 bit fields", 16, false, 40, true, {0xF800, 0x07E0, 0x001F}},
                      TBmpFormat{"32 bits", 32, false, 40, false, {0xFF0000, 0x00FF00, 0x0000FF}},
                      TBmpFormat{"32 bits bit fields, version 4 header",
                                 32,
                                 true,
                                 108,
                                 true,
                                 {0x0000FF00, 0x00FF0000, 0xFF000000}}),
    FormatTestName);

// The raster's own bitmap writer and the converter agree: a drawn picture
// comes back pixel for pixel.
TEST_F(TexturesTest, PictureSavedByTheRasterComesBackPixelForPixel) {
    // The image is drawn in BGR555 and saved at 16, 24 and 32 bits. Because source and loaded
    // texture are both raster images, their pixel values are compared directly.
    TImage drawn(BGR555, 9, 6);
    drawn.graphics->Clear(0x3060A0);
    drawn.graphics->Triangle({0, 0}, {9, 0}, {0, 6}, 0xF0C010);
    drawn.graphics->Line(0, 5.5, 9, 0.5, 0x000000);
    drawn.graphics->SetPixel(8, 5, 0xFFFFFF);
    for (int bits : {16, 24, 32}) {
        const std::string bitmap = (dir / ("drawn" + std::to_string(bits) + ".bmp")).string();
        const std::string texture = (dir / ("drawn" + std::to_string(bits) + ".r16")).string();
        ASSERT_TRUE(SaveImageToBMP(drawn, bitmap, bits));
        ASSERT_TRUE(ConvertBitmapToTexture(bitmap, texture));
        const TImage* loaded = LoadTexture(texture);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->width, 9);
        ASSERT_EQ(loaded->height, 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(loaded->GetPixel(x, y), drawn.GetPixel(x, y)) << bits << ": " << x << "," << y;
        }
    }
}

// Bitmaps made by an independent writer, when one is installed.
TEST_F(TexturesTest, BitmapsWrittenByImageMagickConvert) {
    // The -version check makes the test skip when the program at that path is not ImageMagick's
    // convert.
    const char* tool = "/usr/bin/convert";
    if (!fs::exists(tool) ||
        std::system((std::string(tool) + " -version 2>/dev/null | grep -q ImageMagick").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // Red picture, blue top-left pixel, green bottom-right pixel.
    const TPicture p{5,
                     3,
                     {0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,  //
                      0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,  //
                      0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00}};
    // Writes a true-colour and a palette bitmap. The BMP3: prefix asks the tool for a version 3
    // file.
    for (const std::string type : {"TrueColor", "Palette"}) {
        const fs::path bitmap = dir / (type + ".bmp");
        const std::string command = std::string(tool) +
                                    " -size 5x3 xc:'#FF0000' -fill '#0000FF' -draw 'point 0,0'" +
                                    " -fill '#00FF00' -draw 'point 4,2' -type " + type + " BMP3:'" +
                                    bitmap.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Decodes the file with the bitmap reader on its own first, so a reader failure is
        // reported before the conversion.
        TRGBBitmap decoded;
        ASSERT_TRUE(ReadBitmapFile(bitmap.string(), decoded)) << type;
        const std::string texture = (dir / (type + ".r16")).string();
        ASSERT_TRUE(ConvertBitmapToTexture(bitmap.string(), texture)) << type;
        const TImage* image = LoadTexture(texture);
        ASSERT_NE(image, nullptr) << type;
        ExpectImageShowsPicture(*image, p, type);
    }
}

// Converts three different colours onto the same texture name. Before each conversion after the
// first, the existing texture must have been moved to .bak. No .tmp file may be left at the end.
TEST_F(TexturesTest, ConvertingOntoAnExistingTextureKeepsItAsBak) {
    const std::string texture = (dir / "wall.r16").string();
    const fs::path bitmap = dir / "wall.bmp";
    std::vector<std::string> versions;
    for (std::uint32_t colour : {0x102030u, 0x405060u, 0x708090u}) {
        WriteFile(bitmap, BuildBitmap(TPicture{2, 2, {colour, colour, colour, colour}}, kTrueColourBottomUp));
        ASSERT_TRUE(ConvertBitmapToTexture(bitmap.string(), texture));
        if (versions.empty()) {
            EXPECT_FALSE(fs::exists(texture + ".bak")) << "nothing to keep on the first conversion";
        } else {
            EXPECT_EQ(ReadFile(texture + ".bak"), versions.back()) << "an older .bak is replaced";
        }
        versions.push_back(ReadFile(texture));
    }
    // Consecutive versions must differ, otherwise the .bak comparison above would prove nothing.
    EXPECT_NE(versions[1], versions[2]);
    EXPECT_FALSE(fs::exists(texture + ".tmp"));
}

// One damaged bitmap together with the reason text the converter must log for it.
struct TBadBitmap {
    const char* label;
    std::string bytes;
    std::string reason;  // as logged: "Bitmap invalid (<reason>) : <file>"
};

// A 4 by 3 bitmap at 24 bits: 54 header bytes and three rows of 12 bytes, which need no padding,
// for 90 bytes in all.
std::string ValidBitmap() {
    return BuildBitmap(SamplePicture(4, 3, 16), kTrueColourBottomUp);
}

// Overwrites width bytes at offset at with the low bytes of value in little-endian order; width 2
// patches a 16-bit field.
std::string Patched(std::string bytes, std::size_t at, std::uint32_t value, int width = 4) {
    std::string field;
    PutU32(field, value);
    bytes.replace(at, static_cast<std::size_t>(width), field.substr(0, static_cast<std::size_t>(width)));
    return bytes;
}

// Offsets follow the BMP layout written by BuildBitmap: 10 pixel offset, 14 header size, 18 width,
// 22 height, 28 bit count, 30 compression. 0xFFFFFFF0 is a width of -16, and 0x80000000 is the
// most negative height. Cutting the file to 30 bytes leaves 16 of the 40 header bytes it declares.
std::vector<TBadBitmap> BadBitmaps() {
    const std::string valid = ValidBitmap();
    return {
        {"empty file", "", "cannot be read"},
        {"not a bitmap", "GIF89a" + valid.substr(6), "not a bitmap"},
        {"file header only", valid.substr(0, 14), "not a bitmap"},
        {"unknown header size", Patched(valid, 14, 200), "unsupported header"},
        {"header beyond the file", valid.substr(0, 30), "unsupported header"},
        {"zero width", Patched(valid, 18, 0), "illegal dimensions"},
        {"negative width", Patched(valid, 18, 0xFFFFFFF0u), "illegal dimensions"},
        {"zero height", Patched(valid, 22, 0), "illegal dimensions"},
        {"huge width", Patched(valid, 18, 1000000), "illegal dimensions"},
        {"huge top-down height", Patched(valid, 22, 0x80000000u), "illegal dimensions"},
        {"bit count 7", Patched(valid, 28, 7, 2), "unsupported bit count"},
        {"run-length compression", Patched(valid, 30, 1), "unsupported compression"},
        {"embedded PNG", Patched(valid, 30, 5), "unsupported compression"},
        {"pixel rows cut short", valid.substr(0, valid.size() - 1), "pixel data truncated"},
        {"pixel offset beyond the file", Patched(valid, 10, 0xFFFFFF00u), "pixel data truncated"},
        {"palette cut short",
         BuildBitmap(SamplePicture(2, 2, 4), {"8", 8, false, 40, false, {}}).substr(0, 60),
         "palette truncated"},
    };
}

// Damaged bitmaps are refused with a log line and leave the previous texture
// exactly as it was.
TEST_F(TexturesTest, DamagedBitmapsAreRefusedAndTheTextureStays) {
    // A good texture is made first, so each refusal can be checked for leaving it untouched and
    // creating no backup. logStart is moved before each attempt so that exactly one matching
    // message is expected per case.
    const std::string texture = (dir / "kept.r16").string();
    WriteFile(dir / "good.bmp", ValidBitmap());
    ASSERT_TRUE(ConvertBitmapToTexture((dir / "good.bmp").string(), texture));
    const std::string before = ReadFile(texture);
    for (const TBadBitmap& bad : BadBitmaps()) {
        const std::string bitmap = (dir / "bad.bmp").string();
        WriteFile(bitmap, bad.bytes);
        logStart = AppLog.Count();
        EXPECT_FALSE(ConvertBitmapToTexture(bitmap, texture)) << bad.label;
        EXPECT_EQ(CountLogged("Bitmap invalid (" + bad.reason + ") : " + bitmap), 1) << bad.label;
        EXPECT_EQ(ReadFile(texture), before) << bad.label;
        EXPECT_FALSE(fs::exists(texture + ".bak")) << bad.label;
    }
}

// Neither a missing file nor a folder may convert. A bitmap one column wider than kMaxTextureSide
// must be refused with its own message and must not create the texture.
TEST_F(TexturesTest, MissingOrOversizedBitmapsAreRefused) {
    const std::string texture = (dir / "none.r16").string();
    EXPECT_FALSE(ConvertBitmapToTexture((dir / "missing.bmp").string(), texture));
    EXPECT_FALSE(ConvertBitmapToTexture(dir.string(), texture)) << "a folder is no bitmap";

    const std::string wide = (dir / "wide.bmp").string();
    WriteFile(wide, BuildBitmap(SamplePicture(kMaxTextureSide + 1, 1, 3), kTrueColourBottomUp));
    EXPECT_FALSE(ConvertBitmapToTexture(wide, texture));
    EXPECT_EQ(CountLogged("Bitmap too large for a texture : " + wide), 1);
    EXPECT_FALSE(fs::exists(texture));
}

// Every cut of a bitmap and every single damaged header byte is decoded or
// refused, never read beyond the bytes.
TEST(BitmapReader, TruncatedAndScrambledBytesNeverReadOutside) {
    // A 5 by 4 bitmap at 8 bits, with rows padded from 5 to 8 bytes. Every prefix shorter than the
    // whole file, padding included, must fail and leave no pixels. Then each of the 54 header
    // bytes takes five values in turn, and any decode that still succeeds must hold exactly width
    // * height pixels.
    const std::string valid = BuildBitmap(SamplePicture(5, 4, 16), {"8", 8, true, 40, false, {}});
    TRGBBitmap bitmap;
    std::string error;
    ASSERT_TRUE(DecodeBitmap(valid, bitmap, error));
    for (std::size_t length = 0; length < valid.size(); ++length) {
        EXPECT_FALSE(DecodeBitmap(std::string_view(valid).substr(0, length), bitmap, error)) << length;
        EXPECT_TRUE(bitmap.pixels.empty());
    }
    for (std::size_t at = 0; at < 54; ++at) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string scrambled = valid;
            scrambled[at] = static_cast<char>(value);
            if (DecodeBitmap(scrambled, bitmap, error)) {
                EXPECT_EQ(bitmap.pixels.size(),
                          static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Loader

TEST_F(TexturesTest, StoredWordsCarryRedInTheLowBitsAndLoadIntoTheRasterLayout) {
    // 2 x 2: bottom row red, green; top row blue, transparent 0.
    std::string rows;
    // Stored words with red in the low bits; the first stored row is the image's row 0.
    for (std::uint16_t word : {0x001F, 0x03E0, 0x7C00, 0x0000}) PutU16(rows, word);
    const fs::path file = dir / "words.r16";
    WriteFile(file, TextureFile(kTextureMagic, 2, 2, 4, rows));
    const TImage* image = LoadTexture(file.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixel(0, 0), ColorToBGR555(0xFF0000));
    EXPECT_EQ(image->GetPixel(1, 0), ColorToBGR555(0x00FF00));
    EXPECT_EQ(image->GetPixel(0, 1), ColorToBGR555(0x0000FF));
    // Texel 0 is not changed on loading.
    EXPECT_EQ(image->GetPixel(1, 1), 0) << "texel 0 stays transparent";
}

// The file is deleted after the first load, so the second call can only succeed from the cache. It
// must return the same pointer and log nothing more.
TEST_F(TexturesTest, SameNameIsReadOnceAndSharedFromTheCache) {
    const std::string texture = ConvertPicture(SamplePicture(3, 3, 9), kTrueColourBottomUp, "shared");
    logStart = AppLog.Count();
    TImage* first = LoadTexture(texture);
    ASSERT_NE(first, nullptr);
    fs::remove(texture);  // a second read would now fail
    EXPECT_EQ(LoadTexture(texture), first);
    EXPECT_EQ(NewLogMessages(), std::vector<std::string>{"Texture loaded : " + texture});
}

// A failed lookup is not cached: each call logs again. An empty name logs the message with nothing
// after the colon.
TEST_F(TexturesTest, MissingTextureIsLoggedEveryTimeAndGivesNone) {
    const std::string name = (dir / "nowhere" / "gone.r16").string();
    EXPECT_EQ(LoadTexture(name), nullptr);
    EXPECT_EQ(LoadTexture(name), nullptr);
    EXPECT_EQ(LoadTexture(""), nullptr);
    EXPECT_EQ(NewLogMessages(),
              (std::vector<std::string>{"Texture not found : " + name, "Texture not found : " + name,
                                        "Texture not found : "}));
}

struct TBadTexture {
    const char* label;
    std::string bytes;
    const char* message;
};

// Every case holds 16 row bytes. An 8-byte file has magic and width but no height, so it fails on
// its dimensions, not on its magic. Width 2049 comes with its own padded row length of 4100 bytes,
// so only the side limit can refuse it. A row length of 12 for width 3 exceeds the 8 bytes the
// raster uses.
std::vector<TBadTexture> BadTextures() {
    const std::string rows(8 * 2, '\x11');
    return {
        {"empty file", "", "Texture invalid (wrong magic) : "},
        {"three bytes", "\xEF\xBE\xFE", "Texture invalid (wrong magic) : "},
        {"wrong magic", TextureFile(0xCAFEBABE, 3, 2, 8, rows), "Texture invalid (wrong magic) : "},
        {"byte-swapped magic", TextureFile(0xEFBEFECA, 3, 2, 8, rows), "Texture invalid (wrong magic) : "},
        {"header cut after the width", TextureFile(kTextureMagic, 3, 2, 8, "").substr(0, 8),
         "Texture invalid (illegal dimensions) : "},
        {"width 0", TextureFile(kTextureMagic, 0, 2, 8, rows), "Texture invalid (illegal dimensions) : "},
        {"negative width", TextureFile(kTextureMagic, -3, 2, 8, rows),
         "Texture invalid (illegal dimensions) : "},
        {"width 2049", TextureFile(kTextureMagic, 2049, 1, 4100, rows),
         "Texture invalid (illegal dimensions) : "},
        {"height 2049", TextureFile(kTextureMagic, 1, 2049, 4, rows),
         "Texture invalid (illegal dimensions) : "},
        {"height 0", TextureFile(kTextureMagic, 3, 0, 8, rows), "Texture invalid (illegal dimensions) : "},
        {"huge height", TextureFile(kTextureMagic, 3, 0x7FFFFFFF, 8, rows),
         "Texture invalid (illegal dimensions) : "},
        {"negative row length", TextureFile(kTextureMagic, 3, 2, -8, rows),
         "Texture invalid (illegal dimensions) : "},
        {"rows longer than the raster's", TextureFile(kTextureMagic, 3, 2, 12, rows),
         "Texture invalid (illegal dimensions) : "},
    };
}

// Each bad file must give one message: the case's text followed by the file name.
TEST_F(TexturesTest, InvalidTexturesAreRefusedWithTheirMessage) {
    for (const TBadTexture& bad : BadTextures()) {
        const std::string name = (dir / "bad.r16").string();
        WriteFile(name, bad.bytes);
        logStart = AppLog.Count();
        EXPECT_EQ(LoadTexture(name), nullptr) << bad.label;
        EXPECT_EQ(NewLogMessages(), std::vector<std::string>{bad.message + name}) << bad.label;
    }
}

// Builds height rows of stored red words, each padded to TextureRowBytes(width).
std::string RedRows(int width, int height) {
    std::string row;
    for (int x = 0; x < width; ++x) PutU16(row, 0x001F);  // red, as stored
    row.resize(static_cast<std::size_t>(TextureRowBytes(width)), '\0');
    std::string rows;
    for (int y = 0; y < height; ++y) rows += row;
    return rows;
}

// The largest texture allowed loads; one column more does not (checked above).
TEST_F(TexturesTest, SidesUpTo2048Load) {
    const fs::path file = dir / "large.r16";
    WriteFile(file, TextureFile(kTextureMagic, kMaxTextureSide, 2, TextureRowBytes(kMaxTextureSide),
                                RedRows(kMaxTextureSide, 2)));
    const TImage* image = LoadTexture(file.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, kMaxTextureSide);
    EXPECT_EQ(image->GetPixel(kMaxTextureSide - 1, 1), ColorToBGR555(0xFF0000));
}

// A file that ends inside its rows gives the rows it has, is not cached and not
// logged; once complete, it is cached as usual.
TEST_F(TexturesTest, TextureCutShortIsReturnedButNotCached) {
    // The 3 by 4 file is 16 + 4 * 8 = 48 bytes. Dropping 11 leaves 37: rows 0 and 1 whole, then 5
    // bytes of row 2, which hold two whole words and half of the third, and nothing of row 3.
    const fs::path file = dir / "short.r16";
    const std::string complete = TextureFile(kTextureMagic, 3, 4, 8, RedRows(3, 4));
    WriteFile(file, complete.substr(0, complete.size() - 8 - 3));  // one and a half rows missing
    TImage* first = LoadTexture(file.string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(first->height, 4);
    EXPECT_EQ(first->GetPixel(2, 1), ColorToBGR555(0xFF0000));
    EXPECT_EQ(first->GetPixel(1, 2), ColorToBGR555(0xFF0000)) << "whole words of the cut row arrive";
    EXPECT_EQ(first->GetPixel(2, 2), 0) << "the half word does not";
    EXPECT_EQ(first->GetPixel(0, 3), 0);
    EXPECT_TRUE(NewLogMessages().empty());

    // A cut-short file is not cached, so a second call reads it again and returns a new image
    // while the first pointer stays usable.
    TImage* second = LoadTexture(file.string());
    EXPECT_NE(second, first) << "read again";
    EXPECT_EQ(first->GetPixel(2, 1), ColorToBGR555(0xFF0000)) << "the first image stays valid";

    // Once the file is complete it loads and is cached. Only this load writes "Texture loaded".
    WriteFile(file, complete);
    TImage* whole = LoadTexture(file.string());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetPixel(2, 3), ColorToBGR555(0xFF0000));
    EXPECT_EQ(LoadTexture(file.string()), whole);
    EXPECT_EQ(NewLogMessages(), std::vector<std::string>{"Texture loaded : " + file.string()});
}

// Writes a one-pixel texture whose colour tells where it was found.
void WriteMarkedTexture(const fs::path& file, std::uint16_t storedWord) {
    std::string row;
    PutU16(row, storedWord);
    PutU16(row, 0);
    WriteFile(file, TextureFile(kTextureMagic, 1, 1, 4, row));
}

// Chooses which of the four places hold the file and which mark the load must show.
struct TSearchCase {
    const char* label;
    bool asGiven;
    bool inPlans;
    bool inPictures;
    bool inProgramPictures;
    std::uint16_t expectedStored;  // marks: 1 as given, 2 plans, 3 pictures, 4 program
};

class TextureSearchTest : public TexturesTest, public ::testing::WithParamInterface<TSearchCase> {};

// The first place holding the file wins: the name as given, then its file name
// in the plan folder, the user's picture folder and the program's "Pictures".
TEST_P(TextureSearchTest, FirstPlaceHoldingTheFileWins) {
    // dir/given is created here; the other three folders come from SetUp.
    const TSearchCase& c = GetParam();
    fs::create_directories(dir / "given");
    const fs::path given = dir / "given" / "mark.r16";
    if (c.asGiven)
        WriteMarkedTexture(given, 1);
    if (c.inPlans)
        WriteMarkedTexture(dir / "plans" / "mark.r16", 2);
    if (c.inPictures)
        WriteMarkedTexture(dir / "pictures" / "mark.r16", 3);
    if (c.inProgramPictures)
        WriteMarkedTexture(dir / "program" / "Pictures" / "mark.r16", 4);

    const TImage* image = LoadTexture(given.string());
    ASSERT_NE(image, nullptr) << c.label;
    // The mark is stored in the red bits and appears in bits 10-14 after loading, so mark 3 reads
    // back as 3 << 10 = 0xC00.
    EXPECT_EQ(image->GetPixel(0, 0), static_cast<std::uint16_t>(c.expectedStored << 10)) << c.label;
    // Wherever the file is found, the log names the path as requested.
    EXPECT_EQ(NewLogMessages(), std::vector<std::string>{"Texture loaded : " + given.string()});
}

// Each case removes the file from every place before the one expected to win.
INSTANTIATE_TEST_SUITE_P(Places, TextureSearchTest,
                         ::testing::Values(TSearchCase{"as given", true, true, true, true, 1},
                                           TSearchCase{"plan folder", false, true, true, true, 2},
                                           TSearchCase{"picture folder", false, false, true, true, 3},
                                           TSearchCase{"program pictures", false, false, false, true, 4}));

// A stored name from a Windows plan finds the file by its file-name part.
TEST_F(TexturesTest, WindowsPathFindsTheFileByItsName) {
    // Only the pictures folder holds the file, so the backslash-separated name must be reduced to
    // its last component to be found there.
    WriteMarkedTexture(dir / "pictures" / "Dach.r16", 3);
    const std::string name = "C:\\Programme\\Loxel\\Pictures\\Dach.r16";
    const TImage* image = LoadTexture(name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(NewLogMessages(), std::vector<std::string>{"Texture loaded : " + name});
    // Cache entries are keyed by the requested string, so the bare file name loads as a separate
    // image.
    EXPECT_NE(LoadTexture("Dach.r16"), image) << "cached under the name exactly as requested";
}

// ---------------------------------------------------------------------------
// The pictures the installation ships

std::vector<fs::path> ShippedTextures() {
    // Lists the .r16 files under the source data folder's Pictures, sorted so failures appear in a
    // stable order. directory_iterator throws if that folder is missing.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(LOXEL_SOURCE_DATA_DIR) / "Pictures")) {
        if (entry.path().extension() == ".r16")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each required file must be present, and every shipped texture must load with at least 8 distinct
// pixel values.
TEST_F(TexturesTest, EveryShippedTextureLoadsAndShowsAPicture) {
    const std::vector<fs::path> files = ShippedTextures();
    std::set<std::string> names;
    for (const fs::path& file : files) names.insert(file.filename().string());
    for (const char* needed :
         {"Backstein.r16", "Dachziegel.r16", "Putz.r16", "Holz.r16", "Schotter.r16", "Gras.r16", "Wasser.r16",
          "Baumrinde.r16", "Beton.r16", "Laubbaum.r16", "Tanne.r16", "Gittermast.r16"}) {
        EXPECT_EQ(names.count(needed), 1u) << needed;
    }
    for (const fs::path& file : files) {
        const TImage* image = LoadTexture(file.string());
        ASSERT_NE(image, nullptr) << file;
        std::set<std::uint16_t> colours;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) colours.insert(image->GetPixel(x, y));
        }
        EXPECT_GE(colours.size(), 8u) << file << " is a picture, not a flat colour";
    }
}

// Billboards and the lattice mast are drawn with texel 0 transparent: they need
// a transparent surround and an opaque figure.
TEST_F(TexturesTest, ShippedCutOutsHaveTransparentAndOpaqueTexels) {
    // With the program folder pointed at the source data, bare names resolve through its Pictures
    // folder; TearDown resets the override.
    SetProgramFolderOverride(LOXEL_SOURCE_DATA_DIR);
    for (const char* name : {"Laubbaum.r16", "Tanne.r16", "Gittermast.r16"}) {
        const TImage* image = LoadTexture(name);  // found in the program's "Pictures"
        ASSERT_NE(image, nullptr) << name;
        int transparent = 0;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) transparent += image->GetPixel(x, y) == 0 ? 1 : 0;
        }
        // The transparent share must lie strictly between a tenth and nine tenths, using integer
        // division: for 64 by 64, that is more than 409 and fewer than 3686 texels.
        const int all = image->width * image->height;
        EXPECT_GT(transparent, all / 10) << name;
        EXPECT_LT(transparent, all * 9 / 10) << name;
    }
}

}  // namespace
