#pragma once

#include <memory>
#include <vector>

#include "BenchClubPlan.h"
#include "UDefaultI3d.h"
#include "URaster.h"

// A model railway layout for the 3D benchmarks: the sample plan "Clubanlage"
// (about 300 track pieces on two levels, each with a filled bed, sleepers,
// rails and centre line) converted into scene objects as the 3D view does, on
// a baseboard with textured buildings and trees with transparent texels
// scattered over it.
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

    // False when the plan beside the program could not be read.
    bool HasPlan() const { return club.pieces > 0; }
    int NofPieces() const { return club.pieces; }
    int NofTriangles() const { return triangles; }
    int NofLines() const { return lines; }
    int NofVertices() const { return vertices; }

    // The plan and the textures outlive the world, whose objects refer to them.
    TClubPlan club;
    TImage wallTexture;
    TImage treeTexture;
    std::vector<std::unique_ptr<TObject>> elements;
    TDefaultWorld world;

  private:
    void AddBaseboard();
    void AddPlan();
    void AddBuildings();
    void AddTrees();
    T3dObj* NewObject();

    // The baseboard under the plan, in plan coordinates.
    TAABB board;
    int triangles = 0;
    int lines = 0;
    int vertices = 0;
};
