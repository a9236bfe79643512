// Fuzz target of the bitmap reader that pictures are converted into textures
// with: any bytes must decode or be refused without a crash, a hang or an
// allocation beyond the picture's limits; a decoded picture has all its
// pixels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UBitmapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TRGBBitmap bitmap;
    std::string error;
    const bool decoded =
        DecodeBitmap(std::string_view(reinterpret_cast<const char*>(data), size), bitmap, error);
    if (decoded) {
        if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > kMaxBitmapSide ||
            bitmap.height > kMaxBitmapSide ||
            bitmap.pixels.size() !=
                static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
            std::abort();
        }
    } else if (error.empty() || !bitmap.pixels.empty()) {
        std::abort();
    }
    return 0;
}
