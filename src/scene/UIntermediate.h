#pragma once

#include <cmath>
#include <cstdint>

#include "UObject.h"
#include "UVectors.h"

// The intermediate scene. Plan elements never draw themselves: they write
// vertices, triangles and lines into a builder (TIntermediate), and a world
// (TInterWorld) holds the builders of one view and draws, renders, picks and
// exports them. These are the interfaces; the only implementation is
// T3dObj/TDefaultWorld in UDefaultI3d.
//
// Colours are 0x00RRGGBB integers throughout (blue in the lowest byte); -1 is
// white. They are converted only where a canvas or the raster takes them.

class TImage;   // 15-bit raster (URaster)
class TCanvas;  // abstract 2D canvas (pen, brush, polygon, text); the ui layer implements it

// Layers of a world: 1024 of them, each drawn in one of four modes.
inline constexpr int kNofLayers = 1024;
inline constexpr int kDrawModeHidden = 0;     // not drawn, not picked, not exported
inline constexpr int kDrawModeWireFrame = 1;  // triangle outlines, pickable
inline constexpr int kDrawModeFaint = 2;      // triangle outlines, not pickable
inline constexpr int kDrawModeNormal = 3;     // filled triangles (the default of every layer)

// A corner of scene geometry. Elements only set its position, texture
// coordinates and colour; renderers read the concrete TSceneVertex.
class TVertex : public TObject {
public:
    virtual void SetPos(const TVector3d& p) = 0;
    virtual void SetUV(double u, double v) = 0;
    virtual void SetColor(int color) = 0;
};

// A texture handed out by a builder. It has no operations of its own; the
// pure destructor only keeps the interface abstract.
class TTexture : public TObject {
public:
    ~TTexture() override = 0;
};

// The vertex as the scene stores it. Triangles and lines refer to vertices
// instead of copying positions, so that a render transforms every corner once.
class TSceneVertex final : public TVertex {
public:
    TSceneVertex() = default;
    explicit TSceneVertex(const TVector3d& pos) : p(pos) {}

    // Only moves the vertex: the object's box keeps what AddVertex put in
    // (elements hand final positions to AddVertex).
    void SetPos(const TVector3d& aPos) override { p = aPos; }
    void SetUV(double au, double av) override {
        u = au;
        v = av;
    }
    void SetColor(int aColor) override { color = aColor; }

    TVector3d p;   // position in plan space (millimetres, y is height)
    TVector3d pt;  // position after the world's current transform
    double u = 0;  // texture coordinates, 0..1 across the texture image
    double v = 0;
    double x = 0;  // screen position after perspective projection
    double y = 0;
    int color = 0;  // stored for the element's sake; no renderer reads it
    // Scratch of the 3D render: the frustum planes the vertex lies outside of,
    // found once per vertex when an object is projected, so that the triangles
    // sharing the vertex need not test it again.
    std::uint8_t clipCodes = 0;
};

// A texture of a scene object. The image belongs to the texture cache and
// outlives every scene, so the texture only refers to it.
class TSceneTexture final : public TTexture {
public:
    explicit TSceneTexture(TImage* image) : img(image) {}
    ~TSceneTexture() override = default;

    TImage* img = nullptr;
};

// One triangle of a scene object. (The plan's triangle element is TTriangle.)
struct TSceneTriangle {
    TVector3d normal;  // unit normal, computed when the triangle is added
    TSceneVertex* vert[3] = {nullptr, nullptr, nullptr};
    int color = 0;
    TSceneTexture* tex = nullptr;
    bool mask0 = false;   // texel value 0 is transparent
    bool culled = false;  // back faces are removed even without a texture
};

struct TLine {
    TSceneVertex* a = nullptr;
    TSceneVertex* b = nullptr;
    int color = 0;
};

// Axis-aligned box with minimum corner a and maximum corner b.
struct TAABB {
    bool empty = true;
    TVector3d a;
    TVector3d b;
};

inline bool IsFiniteVector(const TVector3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
// Grows box to hold p. Points with a non-finite coordinate are left out: one
// damaged vertex must not turn the box of a whole plan (zoom to fit, export
// rectangle) into infinities or NaN.
void AABBInclude(TAABB& box, const TVector3d& p);

// A pixel position on a raster or window. (TPoint is the plan point element.)
struct TScreenPoint {
    int x = 0;
    int y = 0;
};

// The builder an element writes its geometry into. The order every element
// follows: SetElementBase, AddVertex for each corner (SetUV where textured),
// AddTextureFromDib where needed, AddTriangle and AddLine with the returned
// vertices, SetLayer, SetIsMoving for animated objects; then the world's
// AddObject.
class TIntermediate : public TObject {
public:
    // Creates a new vertex at p; equal positions are never shared.
    virtual TVertex* AddVertex(const TVector3d& p) = 0;
    // Records the element the geometry comes from (for picking); not owned.
    virtual void SetElementBase(TObject* o) = 0;
    // The same as AddVertex.
    virtual TVertex* GetVertex(const TVector3d& p) = 0;
    // a, b, c and tex must have been handed out by this builder; tex may be none.
    virtual void AddTriangle(TVertex* a, TVertex* b, TVertex* c, int color, bool culled, TTexture* tex,
                             bool mask0) = 0;
    virtual void AddLine(TVertex* a, TVertex* b, int color) = 0;
    // Drops all geometry and textures; keeps layer, draw mode and element.
    virtual void Clear() = 0;
    virtual void SetLayer(int x) = 0;
    virtual void SetIsMoving(bool moving) = 0;
    // A texture over dib, owned by the builder (dib is not).
    virtual TTexture* AddTextureFromDib(TImage* dib) = 0;
};

// The world of one view: holds the builders and draws them. A world owns every
// object added with AddObject until RemoveObject hands it back.
class TInterWorld : public TObject {
public:
    // A new empty object, owned by the caller until AddObject.
    virtual TIntermediate* CreateIntermediate() = 0;
    virtual void AddObject(TIntermediate* x) = 0;
    // Takes x out without freeing it; nothing happens when x is not in the world.
    virtual void RemoveObject(TIntermediate* x) = 0;
    // Frees all objects.
    virtual void Clear() = 0;
    // true: perspective camera (SetCamera); false: plan view (SetTransform).
    virtual void SetMode(bool camera) = 0;
    // lookAt is a viewing direction, not a target point.
    virtual void SetCamera(const TVector3d& pos, const TVector3d& lookAt, const TVector3d& up) = 0;
    virtual void SetTransform(const TMatrix4x4& m) = 0;
    virtual void Render(int layerOverride, bool movedOnly) = 0;
    virtual void Draw(TCanvas* canvas) = 0;
    virtual TScreenPoint GetScreenPos(const TVector3d& x) = 0;
    virtual bool GetPostionOwner(int x, int y, TObject*& e) = 0;
    virtual void SetSize(int w, int h) = 0;
    virtual void SetLayerDrawMode(int x, int layerDrawMode) = 0;
    // Copies the layer table into the draw mode of every object.
    virtual void RefreshLayers() = 0;
    virtual bool SupportsMoveOptimization() = 0;
    virtual void SetMoveOptimization(bool enabled) = 0;
    virtual void GetCounters(int& nofVertices, int& nofTri, int& nofLines, int& nofObjects) = 0;
};

// How plan windows create their world without naming the implementation: a
// plain function that returns a new world owned by the caller.
using TWorldFactory = TInterWorld* (*)();
