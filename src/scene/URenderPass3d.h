#pragma once

#include <cstdint>

#include "UGeometryHelp.h"
#include "UIntermediate.h"

class T3dObj;
class TRasterizer;
struct TDetailLevel;

// The camera of a 3D render: the plan-to-view matrix (x right, y up, z depth
// along the view direction, millimetres from the camera), the focal distance
// in pixels and the raster size.
struct TCamera3d {
    TMatrix4x4 transform;
    double distpp = 1000;
    int width = 0;
    int height = 0;
};

// One 3D render pass over scene objects: projects the vertices of each object,
// rejects objects by their bounding sphere and triangles and lines by the view
// frustum, clips what crosses the near plane, shades each triangle by one
// fixed light and hands the rest to the rasterizer.
//
//   TRenderPass3d pass(camera, frustum, rasterizer);
//   for (T3dObj* obj : objects) pass.RenderObject(*obj, filled);
//
// RenderObject is IsOutside, ProjectVertices, DrawLines and DrawTriangles in
// that order; the steps are public so that each can be measured alone.
class TRenderPass3d {
  public:
    TRenderPass3d(const TCamera3d& camera, const TFrustum& frustum, TRasterizer& rasterizer);

    // filled: triangles are filled; otherwise only their edges are drawn.
    // False when the object lies outside the view and nothing was done.
    bool RenderObject(T3dObj& obj, bool filled);
    // With levelOfDetail, an object whose nearest part is far enough for
    // some of its primitives to shrink below a pixel is drawn from its detail
    // level (ULevelOfDetail.h): its points of lines as single pixels, its
    // points of triangles not at all, as the rasterizer draws nothing of a
    // triangle less than a pixel wide.
    bool levelOfDetail = false;

    // The bounding sphere (computed when not valid) lies wholly outside the
    // near plane or a side plane.
    bool IsOutside(T3dObj& obj) const;
    // Sets pt, the screen position and the clip codes of every vertex. A
    // vertex at depth 0 keeps its previous screen position.
    void ProjectVertices(const T3dObj& obj) const;
    // Needs ProjectVertices of the same object first.
    void DrawLines(const T3dObj& obj);
    void DrawTriangles(const T3dObj& obj, bool filled);

    // The light falls from above, slightly from the right and the front; both
    // faces of a triangle are lit alike. The factor runs from 0.5 for a face
    // the light grazes to 1 for a face square to it.
    static double ShadeFactor(const TVector3d& normal);
    // The colour as a 15-bit pixel with every channel scaled by the shade
    // factor and rounded.
    static std::uint16_t ShadedPixel(int color, const TVector3d& normal);

  private:
    void Project(TSceneVertex& v) const;
    // The point where the ray from `from` towards `to` meets the near plane,
    // projected, with texture coordinates interpolated when textured. False
    // when the ray runs parallel to the plane.
    bool CutAtNearPlane(const TSceneVertex& from, const TSceneVertex& to, bool textured,
                        TSceneVertex& cut) const;
    // The detail level the object's nearest depth calls for, or none.
    TDetailLevel* DetailLevelOf(const T3dObj& obj) const;
    void DrawLevel(TDetailLevel& level, bool filled, TObject* owner);
    void DrawLine(const TLine& line, TObject* owner);
    void DrawTriangle(const TSceneTriangle& tri, bool filled, TObject* owner);
    // A triangle wholly in front of the near plane.
    void Emit(const TSceneTriangle& tri, std::uint16_t pixel, bool filled, TObject* owner);

    TCamera3d camera;
    double halfWidth = 0;   // w div 2: the column of the view axis
    double halfHeight = 0;  // h - h div 2: the row of the view axis
    const TFrustum& frustum;
    TRasterizer& rasterizer;
    // Corners made where edges cross the near plane.
    TSceneVertex sparev0;
    TSceneVertex sparev1;
};
