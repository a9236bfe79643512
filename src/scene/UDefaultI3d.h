#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "UGeometryHelp.h"
#include "UIntermediate.h"
#include "ULevelOfDetail.h"
#include "ZBuffer.h"

// The scene implementation: T3dObj (the builder of one element's geometry) and
// TDefaultWorld (the world of one view). This unit does the bookkeeping; the
// plan drawing and picking live in UDefaultI3d_Draw2d.cpp, the 3D render in
// UDefaultI3d_Render3d.cpp.

class TGraphics;    // drawing target of a 15-bit raster (URaster)
class TLineExport;  // vector drawing writer (ULineExporter)

// The vertices of one object. They are stored in chunks that never move, so a
// vertex pointer handed to an element stays valid while the object grows; the
// chunks double in size (16, 16, 32, 64, ...) so the capacity doubles like a
// growable array, and they are kept across Clear so that rebuilding an object
// in place allocates nothing.
class TSceneVertexPool {
  public:
    TSceneVertex* Add(const TVector3d& p);
    // Forgets all vertices but keeps the chunks.
    void Clear() { count = 0; }
    int Count() const { return count; }
    int Capacity() const;
    // Vertex i, or none when i is out of range.
    TSceneVertex* At(int i) const;
    // The vertex v when it is one of the live vertices of this pool, else none.
    // Compares addresses only and never reads through v, so a pointer into
    // another object or a freed one is refused safely.
    TSceneVertex* Find(const TVertex* v) const;

    template <typename F>
    void ForEach(F&& f) const {
        int left = count;
        for (int k = 0; left > 0; ++k) {
            const int n = left < ChunkSize(k) ? left : ChunkSize(k);
            TSceneVertex* chunk = chunks[static_cast<std::size_t>(k)].get();
            for (int i = 0; i < n; ++i) {
                f(chunk[i]);
            }
            left -= n;
        }
    }

  private:
    static constexpr int kFirstChunkSize = 16;
    static int ChunkOf(int i);
    static int ChunkStart(int k);
    static int ChunkSize(int k);

    std::vector<std::unique_ptr<TSceneVertex[]>> chunks;
    int count = 0;
};

class TDefaultWorld;

class T3dObj : public TIntermediate {
  public:
    T3dObj() = default;
    ~T3dObj() override;
    T3dObj(const T3dObj&) = delete;
    T3dObj& operator=(const T3dObj&) = delete;

    TSceneVertex* AddVertex(const TVector3d& p) override;
    void SetElementBase(TObject* o) override;
    TSceneVertex* GetVertex(const TVector3d& p) override;
    // Ignored when a vertex or the texture was not handed out by this object
    // (none, another object's, one from before the last Clear) or when a corner
    // is not finite, so that no renderer ever follows a foreign pointer.
    void AddTriangle(TVertex* a, TVertex* b, TVertex* c, int color, bool culled, TTexture* tex,
                     bool mask0) override;
    // Ignored under the same conditions as AddTriangle.
    void AddLine(TVertex* a, TVertex* b, int color) override;
    void Clear() override;
    void SetLayer(int x) override;
    void SetIsMoving(bool moving) override;
    // None for a missing image (the element then draws untextured).
    TSceneTexture* AddTextureFromDib(TImage* dib) override;

    // Bounding sphere from the box: centre in the middle, radius the full
    // diagonal (generous, so culling never loses an object).
    void CalcBS();

    int GetNofVertices() const { return vertices.Count(); }
    int GetNofTriangles() const { return static_cast<int>(triangles.size()); }
    int GetNofLines() const { return static_cast<int>(lines.size()); }
    // Vertex i in insertion order, or none when out of range.
    TSceneVertex* VertexAt(int i) const { return vertices.At(i); }
    // Visits every vertex in insertion order (the per-frame transform).
    template <typename F>
    void ForEachVertex(F&& f) const {
        vertices.ForEach(static_cast<F&&>(f));
    }
    const std::vector<TSceneTriangle>& GetTriangles() const { return triangles; }
    const std::vector<TLine>& GetLines() const { return lines; }
    // The world holding this object, or none.
    const TDefaultWorld* GetWorld() const { return world; }
    // The copy of the geometry for a view of pixelsPerMm pixels per
    // millimetre in which the primitives below a pixel are points; none
    // when the object has no such primitive there (ULevelOfDetail.h).
    TDetailLevel* DetailFor(double pixelsPerMm) const { return detail.For(*this, pixelsPerMm); }

    TAABB bb;  // around all finite vertices added since the last Clear
    TVector3d bsCenter;
    double bsRadius = 0;
    bool bsValid = false;
    TObject* elementBase = nullptr;  // the element this was built from; not owned
    int layer = 0;
    int renderStyle = kDrawModeHidden;  // copied from the world's layer table
    bool isMoving = false;

  private:
    friend class TDefaultWorld;

    // Back to the state of a new object, keeping the storage.
    void Reset();
    TSceneTexture* FindOwnTexture(const TTexture* tex) const;
    // The three vertices as this object's own, finite vertices, or false.
    bool ResolveCorners(TVertex* const* in, TSceneVertex** out, int n) const;

    TSceneVertexPool vertices;
    std::vector<TLine> lines;
    std::vector<TSceneTriangle> triangles;
    std::vector<std::unique_ptr<TSceneTexture>> killList;
    // Set while a world owns the object, so that it is never owned twice.
    const TDefaultWorld* world = nullptr;
    // Made when a view asks, dropped whenever the geometry changes.
    mutable TDetailLevels detail;
};

class TDefaultWorld : public TInterWorld {
  public:
    TDefaultWorld();
    ~TDefaultWorld() override;
    TDefaultWorld(const TDefaultWorld&) = delete;
    TDefaultWorld& operator=(const TDefaultWorld&) = delete;

    // A new object in the state of a fresh T3dObj (empty, layer 0, draw mode
    // 0, not moving, no element); it may reuse the storage of an object freed
    // by an earlier Clear.
    T3dObj* CreateIntermediate() override;
    // Takes ownership of a T3dObj that is in no world. Anything else (none, an
    // object already in a world, another builder type) is refused and stays
    // with the caller, so an object can never be freed twice.
    void AddObject(TIntermediate* x) override;
    void RemoveObject(TIntermediate* x) override;
    // Gives up all objects: none of them may be used afterwards. Plain T3dObj
    // objects are emptied and kept for CreateIntermediate instead of being
    // deleted (others are deleted): the plan is rebuilt after every edit, and
    // reusing their storage saves the allocation and the page faults of a
    // whole scene each time. The memory kept never exceeds that of the
    // largest scene the world has held; the destructor frees it.
    void Clear() override;
    // Hands every object back to the caller in scene order and leaves the
    // world empty, so that a scene can be put together anew from objects
    // that are kept and objects that are rebuilt (AddObject them again in
    // the new order).
    std::vector<std::unique_ptr<T3dObj>> ReleaseObjects();
    void SetMode(bool camera) override;
    void SetCamera(const TVector3d& aPos, const TVector3d& aLookAt, const TVector3d& aUp) override;
    void SetTransform(const TMatrix4x4& m) override;
    // Sizes below 1 pixel are raised to 1 (a minimised window reports 0).
    void SetSize(int w, int h) override;
    // Layers outside 0..kNofLayers-1 are ignored.
    void SetLayerDrawMode(int x, int layerDrawMode) override;
    void RefreshLayers() override;
    bool SupportsMoveOptimization() override { return true; }
    void SetMoveOptimization(bool enabled) override { optimizeMoves = enabled; }
    void GetCounters(int& nofVertices, int& nofTri, int& nofLines, int& nofObjects) override;

    // Box around the boxes of all objects, whatever their draw mode.
    TAABB GetAABB() const;
    // The draw mode of a layer; a layer outside the table counts as normal, so
    // that an element with a damaged layer number stays visible.
    int GetLayerDrawMode(int x) const;
    int GetNofElements() const { return static_cast<int>(elements.size()); }
    // Object i in insertion order, or none when out of range.
    T3dObj* GetElement(int i) const;

    // Writes the raster as a Windows bitmap file (bits as for the raster's
    // bitmap writer); false when it could not be written.
    bool SaveBMP(const std::string& fileName, int bits, std::string* reason = nullptr) const;

    // 3D render into image (UDefaultI3d_Render3d.cpp).
    void Render(int layerOverride, bool movedOnly) override;

    // Plan drawing, picking and screen mapping (UDefaultI3d_Draw2d.cpp,
    // UDefaultI3d_Canvas2d.cpp, UDefaultI3d_Pick.cpp).
    void Draw(TCanvas* canvas) override;
    TScreenPoint GetScreenPos(const TVector3d& x) override;
    bool GetPostionOwner(int x, int y, TObject*& e) override;
    void Render2d(int layerOverride, bool moving, int raster, double rx, double rz);
    // Draws the plan anew in the raster's columns left..right-1 and rows
    // bottom..top-1 (row 0 at the bottom) alone, as after an edit that
    // changed only that area; the rest keeps what the last Render2d drew.
    // Inside, every pixel comes out as a whole Render2d makes it. With
    // moving, the part is drawn without the moving objects and the raster
    // is kept as the background of the move optimisation, and then the
    // moving objects are drawn over it, as Render2d with moving does.
    void Render2dPart(int layerOverride, bool moving, int raster, double rx, double rz, int left, int bottom,
                      int right, int top);
    void Render2dCanvas(TCanvas* x, int wHalf, int hHalf, const TMatrix4x4& trans, int layerOverride,
                        int raster, double rx, double rz, bool bw, bool lineonly, int penWidth);
    void Render2dOverview(TGraphics* x, int wHalf, int hHalf, const TMatrix4x4& trans, int layerOverride);
    bool GetNearestObject(int x, int y, TVector3d& aPos, double& dist, TObject*& rese);
    // The element whose filled surface covers the point (the same pixel
    // coordinates as GetNearestObject); among overlapping objects the one
    // drawn last, which is the one on top. False when no pickable triangle
    // covers it.
    bool GetObjectCovering(int x, int y, TObject*& rese);

    // Feeds the exporter with the scene: the box of all objects as its
    // rectangle, then the lines of every object that is not hidden, each
    // object with its layer as the pen. Triangles are not exported.
    // UDefaultI3d_LineExport.cpp.
    void RenderToLineExporter(TLineExport* l);

    bool invertable = false;  // the last 3D render also recorded pixel owners
    TMatrix4x4 transform;     // plan to view: SetTransform (plan) or SetCamera (3D)
    bool cameraMode = false;
    double distpp = 1000.0;  // focal distance in pixels
    TVector3d pos;
    TVector3d up;
    TVector3d lookAt;
    std::array<int, kNofLayers> layerInfo{};
    bool optimizeMoves = false;
    bool moveOpt2dValid = false;
    bool moveOpt3dValid = false;
    int lastOverride = 0;
    // The raster views (plan view and 3D) draw the primitives of an object
    // that are below a pixel as points (ULevelOfDetail.h); off, every
    // primitive is drawn as it is.
    bool levelOfDetail = true;
    // Counts the renders into the raster (2D and 3D, whole or in part), so
    // that a caller can tell whether the raster still holds its picture.
    unsigned long long rasterRenders = 0;
    // The 15-bit raster all drawing of this world goes to.
    std::unique_ptr<TImage> image;
    // The depth buffer of the 3D render over image (UDefaultI3d_Render3d.cpp).
    // allowInversion makes a render record pixel owners; OwnerAt reads them.
    std::unique_ptr<TRasterizer> rasterizer = std::make_unique<TRasterizer>(image.get());
    // The view volume of the last 3D render.
    TFrustum frustum;

  private:
    std::vector<std::unique_ptr<T3dObj>> elements;
    // Emptied objects of earlier Clears, waiting for CreateIntermediate.
    std::vector<std::unique_ptr<T3dObj>> spareObjects;

    // The pixel owners of the 3D view for GetPostionOwner: a render that
    // records them, and the element recorded for a raster pixel (none when
    // nothing was drawn there). UDefaultI3d_Pick.cpp.
    void RenderPixelOwners();
    TObject* PixelOwner(int column, int row) const;
};

// The default world factory: a new TDefaultWorld, owned by the caller.
TInterWorld* CreateDefaultWorld();

// The lines of one object for previews (the quick-pick strip, the catalogue
// administration): each line from (cx + a'.x, cy - a'.z) to (cx + b'.x,
// cy - b'.z) with a' = a.p * m, into a raster or onto a canvas in the lines'
// colours. UDefaultI3d_Draw2d.cpp and UDefaultI3d_Canvas2d.cpp.
void DrawObjectLines(TGraphics* g, int cx, int cy, const T3dObj* obj, const TMatrix4x4& m);
void DrawObjectLinesCanvas(TCanvas* c, int cx, int cy, const T3dObj* obj, const TMatrix4x4& m);
