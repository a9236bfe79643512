#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "UDefaultI3d.h"

// The peer of the 3D benchmark: the same scene drawn with the software
// OpenGL of the machine (Mesa's llvmpipe in an off-screen EGL context,
// rasterizing in the calling thread), the way an application would use it: geometry uploaded
// once into vertex buffers, then per frame clear, draw with depth test and
// perspective-correct textures, and read the picture back as 15-bit pixels.
// Triangle colours are shaded with the same fixed light beforehand; textured
// triangles with transparent texel 0 use the alpha test, the others are
// one-sided where the scene says so.
class TSoftwareGLPeer {
  public:
    TSoftwareGLPeer(int width, int height);
    ~TSoftwareGLPeer();
    TSoftwareGLPeer(const TSoftwareGLPeer&) = delete;
    TSoftwareGLPeer& operator=(const TSoftwareGLPeer&) = delete;

    // False when the machine offers no off-screen OpenGL context.
    bool Ready() const { return context != nullptr; }
    // Uploads every triangle and line of the world's visible objects.
    void Upload(const TDefaultWorld& world);
    // One frame with the world's camera; the picture ends in Pixels().
    void RenderFrame(const TDefaultWorld& world);
    const std::vector<std::uint16_t>& Pixels() const { return pixels; }

  private:
    struct TContext;
    struct TBatch;

    void DrawBatch(const TBatch& batch) const;
    void LoadCamera(const TDefaultWorld& world) const;

    int width;
    int height;
    std::unique_ptr<TContext> context;
    std::vector<TBatch> batches;
    std::vector<std::uint16_t> pixels;
};
