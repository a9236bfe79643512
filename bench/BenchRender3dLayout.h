#pragma once

#include <memory>
#include <vector>

#include "UDefaultI3d.h"
#include "URaster.h"

// A model railway layout for the 3D benchmarks, built straight into scene
// objects the way the track and scenery elements convert themselves: a
// 12 x 6 metre baseboard carrying 2,000 track pieces (straights and curves
// with a filled bed, sleepers as triangles, rails and bed edges as lines),
// textured buildings and trees with transparent texels.
class TBenchLayout3d {
  public:
    TBenchLayout3d(int width, int height);

    // A camera looking from pos towards target, with up square to the view.
    void LookFrom(const TVector3d& pos, const TVector3d& target);
    // Above the front edge of the baseboard, the whole layout in view.
    void LookAtWholeLayout();
    // A driver's view a few centimetres above the track, looking along it:
    // much of the scene lies beside or behind the camera and crosses the
    // near plane.
    void LookFromCab();

    int NofTriangles() const { return triangles; }
    int NofLines() const { return lines; }
    int NofVertices() const { return vertices; }

    // The textures outlive the world, whose objects refer to them.
    TImage wallTexture;
    TImage treeTexture;
    std::vector<std::unique_ptr<TObject>> elements;
    TDefaultWorld world;

  private:
    void AddBaseboard();
    void AddTrack();
    void AddBuildings();
    void AddTrees();
    T3dObj* NewObject();
    void AddObject(T3dObj* obj);

    int triangles = 0;
    int lines = 0;
    int vertices = 0;
};
