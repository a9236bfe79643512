#pragma once

#include <cstdint>
#include <string>

#include "UBitmapReader.h"
#include "URaster.h"

// Textures: small 15-bit pictures in a file format of the planner's own
// (".r16"), converted once from ordinary bitmaps and loaded on demand into a
// process-wide cache.
//
// File layout (all integers 32-bit little-endian):
//   0   magic 0xCAFEBEEF
//   4   width in pixels
//   8   height in pixels
//   12  bytes per row: 2 x width, plus 2 when that is not a multiple of 4
//   16  the rows, bottom row of the picture first; each row holds one 16-bit
//       little-endian word per pixel and ends in its padding bytes.
// A stored word holds the pixel's platform colour value (red in the low byte)
// reduced to 5 bits per byte: red in bits 0-4, green in 5-9, blue in 10-14.
// Pictures converted by earlier versions of the planner have that layout, so it
// stays; the loader exchanges red and blue on the way into the raster, whose
// pixels carry red in the high bits. A word of 0 stays 0, so "texel 0 is
// transparent" keeps working.
//
// Usage:
//   ConvertBitmapToTexture("/home/me/brick.bmp", pictureFolder + "brick.r16");
//   if (TImage* img = LoadTexture("brick.r16")) obj.AddTextureFromDib(img);

inline constexpr std::uint32_t kTextureMagic = 0xCAFEBEEF;
inline constexpr int kTextureHeaderBytes = 16;
// Textures larger than this per side are refused when loading.
inline constexpr int kMaxTextureSide = 2048;

// Bytes per stored row of a texture of the given width (the raster's row length).
constexpr int TextureRowBytes(int width) {
    return 2 * width % 4 == 0 ? 2 * width : 2 * width + 2;
}

// Converts the bitmap file into the texture file. False when the bitmap does
// not exist or cannot be read (logged by the bitmap reader), is too large for a
// texture, or the texture cannot be written; the previous texture file is then
// untouched. An existing texture file is kept as textureFile + ".bak" (an older
// ".bak" is deleted first).
bool ConvertBitmapToTexture(const std::string& bitmapFile, const std::string& textureFile);

// Writes a decoded picture (from any reader: the bitmap reader, or the
// windows' image readers for PNG and JPEG) as the texture file, with the same
// rules; sourceName names the picture in the log.
bool ConvertPictureToTexture(const TRGBBitmap& picture, const std::string& textureFile,
                             const std::string& sourceName);

// The texture of that name, or null (logged) when it cannot be found or is not
// a valid texture. The file is looked for, first hit winning, under name
// itself, then by its file-name part in the plan folder, the user's picture
// folder and the "Pictures" folder beside the program.
//
// A loaded texture is cached under name exactly as given and returned for every
// later request without touching the file again. A file that ends before its
// rows do is returned (missing rows black) but not cached, so a later request
// reads it again.
//
// The images belong to the cache and stay valid until FreeTextureCache: the
// scene's textures only refer to them.
TImage* LoadTexture(const std::string& name);

// Frees every image handed out by LoadTexture. Only at shutdown (and between
// tests): pointers handed out before dangle afterwards.
void FreeTextureCache();
