// Paints the pictures of the installation's "Pictures" folder and writes them
// through the planner's own bitmap-to-texture converter.
//
//   make-textures <folder>      e.g. make-textures data/Pictures
//
// Each picture is painted into a raster, saved as a 24-bit bitmap, converted,
// and loaded back to check that the texture shows exactly what was painted.

#include <cstdio>
#include <filesystem>
#include <string>

#include "URaster.h"
#include "UTexturePainters.h"
#include "UTextures.h"

namespace fs = std::filesystem;

namespace {

bool SameImage(const TImage& a, const TImage& b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
        }
    }
    return true;
}

bool MakePicture(const TShippedPicture& picture, const fs::path& folder) {
    TImage painted(BGR555, picture.width, picture.height);
    picture.paint(painted);
    const fs::path bitmap =
        fs::temp_directory_path() / ("make-textures-" + std::string(picture.fileName) + ".bmp");
    const fs::path texture = folder / picture.fileName;
    // This tool owns these files: no ".bak" of the previous run is wanted.
    std::error_code ec;
    fs::remove(texture, ec);
    const bool written = SaveImageToBMP(painted, bitmap.string(), 24) &&
                         ConvertBitmapToTexture(bitmap.string(), texture.string());
    fs::remove(bitmap, ec);
    const TImage* loaded = written ? LoadTexture(texture.string()) : nullptr;
    if (loaded == nullptr || !SameImage(painted, *loaded)) {
        std::fprintf(stderr, "make-textures: %s failed\n", texture.string().c_str());
        return false;
    }
    std::printf("%-16s %4d x %-4d %s\n", picture.fileName, picture.width, picture.height, picture.content);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-textures <output folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = true;
    for (const TShippedPicture& picture : ShippedPictures()) ok = MakePicture(picture, folder) && ok;
    FreeTextureCache();
    return ok ? 0 : 1;
}
