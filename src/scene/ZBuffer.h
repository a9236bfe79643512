#pragma once

#include <cstdint>
#include <vector>

#include "UIntermediate.h"

class TImage;

// The scan-line rasterizer of the 3D views: fills triangles and draws lines
// into a 15-bit raster with a depth test per pixel, maps textures
// perspective-correctly, and on request records for every pixel the object
// whose fragment is visible there (picking in 3D).
//
// Usage (what TDefaultWorld::Render does):
//   TRasterizer r(&image);
//   r.SetSize(image.width, image.height);
//   r.Clear();                               // depth +infinity, owners none
//   image.graphics->Clear(-1);               // white
//   r.RenderSubDivTriangle(tri, pixel, element);
//   r.Line(a, b, pixel, element);
//   TObject* owner = r.OwnerAt(x, y);        // after a pass with allowInversion
//
// The vertices come projected: x, y are raster coordinates (row 0 at the
// bottom) and pt.z is the depth in millimetres along the view direction, which
// must be positive (the caller clips at the near plane). Vertices that are not
// finite, lie at or behind depth 0 or beyond a billion pixels are refused with
// the triangle or line they belong to, so no input can make the rasterizer
// write outside its buffers.
//
// Depth and texel coordinates are single precision. The division per pixel is
// replaced by linear steps between exact values every 16 pixels on spans and
// every 8 on lines.
class TRasterizer : public TObject {
  public:
    // No buffers until SetSize.
    explicit TRasterizer(TImage* image);
    ~TRasterizer() override;
    TRasterizer(const TRasterizer&) = delete;
    TRasterizer& operator=(const TRasterizer&) = delete;

    // Sizes the depth buffer to w x h (limited to the image, which must have
    // its new size already), takes the row stride from the image, drops the
    // kept depth and the owners, and switches owner recording off. When the
    // memory cannot be had, the rasterizer stays empty and draws nothing.
    void SetSize(int w, int h);
    // Every depth := +infinity; with allowInversion every owner := none.
    void Clear();
    // Fills a triangle with the 15-bit colour acolor, or with its texture's
    // texels (unshaded), recording aobj as owner when allowInversion is set.
    // Back faces (counter-clockwise on screen) are skipped for textured
    // triangles without mask0 and untextured ones with culled. A fragment
    // wins when it lies less than 1 mm behind the stored one.
    virtual void RenderSubDivTriangle(const TSceneTriangle& tri, std::uint16_t acolor, TObject* aobj);
    // A line in the 15-bit colour color. A fragment wins only when it lies
    // strictly in front of the stored one; row and column 0 are never drawn.
    virtual void Line(const TSceneVertex& a, const TSceneVertex& b, std::uint16_t color, TObject* obj);
    // Keeps a copy of the picture and the depths, to draw moving objects over
    // a still background; Restore brings both back (owners are not kept).
    void Keep();
    void Restore();

    // The owner recorded at column x, row y (0 = bottom), or none outside the
    // raster and when the last Clear did not record owners.
    TObject* OwnerAt(int x, int y) const;
    // The depth stored at column x, row y (0 = bottom); +infinity outside.
    float DepthAt(int x, int y) const;

    TImage* img;
    // Depth per pixel, width x height, row 0 (the bottom row) first.
    std::vector<float> ZBuffer;
    std::vector<float> zBackup;
    // Owner per pixel, laid out like ZBuffer; allocated by the first Clear
    // with allowInversion, so that views which never pick pay nothing for it.
    std::vector<TObject*> inversebuffer;
    bool allowInversion = false;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels (16-bit words) from one raster row to the next

  private:
    // The buffers still fit the image (it may have been resized on its own).
    bool MatchesImage() const;
    bool RecordsOwners() const;
    // The raster's row 0 (the bottom row); the row above lies stride pixels
    // lower in memory.
    std::uint16_t* BottomRow() const;
    // The projected vertex can be drawn (see the class comment).
    static bool IsDrawable(const TSceneVertex& v);
};
