#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reader of Windows bitmap files (.bmp), the pictures users convert into
// textures.
//
// Understood: the 12-byte core header and the 40- to 124-byte information
// headers; 1, 4 and 8 bits per pixel with a palette; 16 and 32 bits per pixel
// plain or with bit-field masks; 24 bits per pixel; rows bottom-up (positive
// height) and top-down (negative height). Run-length and embedded JPEG or PNG
// pictures are refused.
//
// The file is never trusted: every offset is checked against its size, the
// pixel rows must be present in full, and pictures beyond kMaxBitmapSide per
// side or files beyond kMaxBitmapFileBytes are refused before anything large
// is allocated.

// Larger than any picture worth converting into a texture (textures end at
// 2048), small enough that the decoded picture stays below 64 MB.
inline constexpr int kMaxBitmapSide = 4096;
inline constexpr std::uintmax_t kMaxBitmapFileBytes = 80u * 1024u * 1024u;

// A decoded bitmap: colours 0x00RRGGBB (the planner's colours), rows top
// first, as the picture is seen.
struct TRGBBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // Column x of row rowFromTop; 0 <= x < width, 0 <= rowFromTop < height.
    std::uint32_t At(int x, int rowFromTop) const {
        return pixels[static_cast<std::size_t>(rowFromTop) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Decodes the bytes of a bitmap file. On failure returns false, leaves bitmap
// empty and puts a short English reason into error.
bool DecodeBitmap(std::string_view bytes, TRGBBitmap& bitmap, std::string& error);

// Reads and decodes a bitmap file. On failure returns false and logs
// "Bitmap invalid (<reason>) : <fileName>".
bool ReadBitmapFile(const std::string& fileName, TRGBBitmap& bitmap);
