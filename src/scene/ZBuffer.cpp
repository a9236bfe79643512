// The buffers of the z-buffer rasterizer: sizing, clearing, keeping and
// reading back. Triangles are in ZBuffer_Triangle.cpp, lines in
// ZBuffer_Line.cpp.

#include "ZBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "ULoxelLog.h"
#include "URaster.h"

namespace {

constexpr float kFarAway = std::numeric_limits<float>::infinity();

std::size_t PixelCount(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

}  // namespace

TRasterizer::TRasterizer(TImage* image) : img(image) {}

TRasterizer::~TRasterizer() = default;

void TRasterizer::SetSize(int w, int h) {
    zBackup = {};
    inversebuffer = {};
    allowInversion = false;
    const bool drawable = img != nullptr && img->format == BGR555 && img->buffer != nullptr;
    // Never larger than the raster the depths stand for.
    const int newWidth = drawable ? std::clamp(w, 0, img->width) : 0;
    const int newHeight = drawable ? std::clamp(h, 0, img->height) : 0;
    stride = drawable ? img->scanWidth / 2 : 0;
    try {
        ZBuffer.assign(PixelCount(newWidth, newHeight), kFarAway);
        width = newWidth;
        height = newHeight;
    } catch (const std::bad_alloc&) {
        // A window too large for memory shows nothing rather than ending the
        // program.
        ZBuffer = {};
        width = 0;
        height = 0;
        AppLog.Add("Z-buffer : no memory for " + std::to_string(w) + " x " + std::to_string(h));
    }
}

void TRasterizer::Clear() {
    std::fill(ZBuffer.begin(), ZBuffer.end(), kFarAway);
    if (!allowInversion) {
        return;
    }
    try {
        inversebuffer.assign(ZBuffer.size(), nullptr);
    } catch (const std::bad_alloc&) {
        inversebuffer = {};
        AppLog.Add("Z-buffer : no memory for the pixel owners");
    }
}

void TRasterizer::Keep() {
    if (!MatchesImage()) {
        return;
    }
    img->graphics->Keep();
    zBackup = ZBuffer;
}

void TRasterizer::Restore() {
    if (!MatchesImage()) {
        return;
    }
    img->graphics->Restore();
    if (zBackup.size() == ZBuffer.size()) {
        std::copy(zBackup.begin(), zBackup.end(), ZBuffer.begin());
    }
}

TObject* TRasterizer::OwnerAt(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height || inversebuffer.size() != ZBuffer.size()) {
        return nullptr;
    }
    return inversebuffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)];
}

float TRasterizer::DepthAt(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) {
        return kFarAway;
    }
    return ZBuffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
}

bool TRasterizer::MatchesImage() const {
    return width > 0 && height > 0 && img != nullptr && img->format == BGR555 && img->buffer != nullptr &&
           img->graphics != nullptr && width <= img->width && height <= img->height &&
           stride == img->scanWidth / 2 && ZBuffer.size() == PixelCount(width, height);
}

bool TRasterizer::RecordsOwners() const {
    return allowInversion && inversebuffer.size() == ZBuffer.size();
}

std::uint16_t* TRasterizer::BottomRow() const {
    return img->PixelRow(0);
}

bool TRasterizer::IsDrawable(const TSceneVertex& v) {
    // Beyond a billion pixels single precision has nothing sensible left to
    // say, and the integer conversions of the walks would overflow.
    constexpr double kMaxCoordinate = 1e9;
    // Nearer than a micrometre the reciprocal depth leaves single precision.
    constexpr double kMinDepth = 1e-3;
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && v.pt.z >= kMinDepth &&
           v.pt.z < std::numeric_limits<double>::infinity();
}
