/*
 * Builds a fixed 3D test scene for the renderer benchmarks and places its camera. The constructor
 * loads the club plan into the world first, because the baseboard, buildings and trees are all
 * placed inside the plan's ground rectangle plus a margin. It then adds a tiled baseboard, 150
 * textured boxes and 400 crossed tree billboards. After that it totals triangles, lines and
 * vertices over every object. LookAtWholeLayout and LookFromCab aim the camera through LookFrom
 * and can be switched between frames.
 */
#include "BenchRender3dLayout.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>

#include "UPlanScene.h"

namespace {

// The baseboard reaches this far beyond the track all round.
constexpr double kBoardMargin = 400.0;
constexpr int kBuildings = 150;
constexpr int kTrees = 400;

constexpr int kBoardColor = 0x55AA55;
constexpr int kRoofColor = 0x884422;

// Joins two equally long rows of vertices with two triangles per gap; rows of 25 vertices give 24
// quads and 48 triangles. The argument order fixes the winding.
void AddStrip(T3dObj* obj, const std::vector<TVertex*>& left, const std::vector<TVertex*>& right, int color) {
    for (std::size_t i = 0; i + 1 < left.size(); ++i) {
        obj->AddTriangle(left[i], right[i], right[i + 1], color, false, nullptr, false);
        obj->AddTriangle(left[i], right[i + 1], left[i + 1], color, false, nullptr, false);
    }
}

// Brick-red walls with lighter mortar lines.
void PaintWall(TImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Mortar lies on every eighth row, and a vertical joint every 16 texels, shifted by 8
            // on odd courses: for y = 9 the joints fall at x = 8, 24, 40.
            const bool mortar = y % 8 == 0 || (x + (y / 8) % 2 * 8) % 16 == 0;
            image.PixelRow(y)[x] = ColorToBGR555(mortar ? 0xCCCCBB : 0xAA4433);
        }
    }
}

// A green crown over a brown trunk; texel 0 around them is transparent.
void PaintTree(TImage& image) {
    const int w = image.width;
    const int h = image.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Twice the distance from the middle of the row: for w = 64, x = 0 gives 63 and x = 31
            // gives 1.
            const int fromCentre = std::abs(2 * x - w + 1);
            const bool trunk = y < h / 5 && fromCentre < w / 8;
            // The crown's half width shrinks linearly to zero at the last row, forming a triangle;
            // texels outside both shapes are 0.
            const bool crown = y >= h / 5 && fromCentre < (h - y) * w / h;
            image.PixelRow(y)[x] = trunk ? ColorToBGR555(0x664422) : (crown ? ColorToBGR555(0x226622) : 0);
        }
    }
}

}  // namespace

// The order matters: AddPlan sets board, which AddBaseboard, AddBuildings and AddTrees read. The
// totals are taken only after every object has been added.
TBenchLayout3d::TBenchLayout3d(int width, int height)
    : club(LoadClubPlan(true)), wallTexture(BGR555, 64, 64), treeTexture(BGR555, 64, 64) {
    PaintWall(wallTexture);
    PaintTree(treeTexture);
    AddPlan();
    AddBaseboard();
    AddBuildings();
    AddTrees();
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj* obj = world.GetElement(i);
        triangles += obj->GetNofTriangles();
        lines += obj->GetNofLines();
        vertices += obj->GetNofVertices();
    }
    world.SetSize(width, height);
    world.SetMode(true);
    LookAtWholeLayout();
}

T3dObj* TBenchLayout3d::NewObject() {
    T3dObj* obj = world.CreateIntermediate();
    // Each object gets its own element, owned by elements; unique_ptr keeps the address fixed
    // while the vector grows.
    elements.push_back(std::make_unique<TObject>());
    obj->SetElementBase(elements.back().get());
    return obj;
}

// The track and scenery of the plan as the 3D view converts them; the
// baseboard spans the ground plan of all of it.
void TBenchLayout3d::AddPlan() {
    if (club.plan != nullptr)
        BuildPlanScene(club.plan.get(), &world);
    else
        std::cerr << "Pläne/Clubanlage.arf beside the program could not be read: the layout has no track\n";
    board = world.GetAABB();
    // With no track the box is empty; a unit square stands in, which the margin widens to run from
    // -400 to 401.
    if (board.empty)
        board = {false, {0, 0, 0}, {1, 0, 1}};
    board.a = Vec3Sub(board.a, {kBoardMargin, 0, kBoardMargin});
    board.b = Vec3Add(board.b, {kBoardMargin, 0, kBoardMargin});
}

void TBenchLayout3d::AddBaseboard() {
    constexpr int kColumns = 24;
    constexpr int kRowsOfTiles = 12;
    T3dObj* obj = NewObject();
    std::vector<std::vector<TVertex*>> grid(kRowsOfTiles + 1);
    for (int r = 0; r <= kRowsOfTiles; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            // A 25 by 13 grid of shared vertices, one unit below height 0, where buildings and
            // trees stand; that comes to 576 triangles.
            grid[r].push_back(obj->AddVertex({board.a.x + (board.b.x - board.a.x) * c / kColumns, -1,
                                              board.a.z + (board.b.z - board.a.z) * r / kRowsOfTiles}));
        }
    }
    for (int r = 0; r < kRowsOfTiles; ++r) {
        AddStrip(obj, grid[r + 1], grid[r], kBoardColor);
    }
    world.AddObject(obj);
}

void TBenchLayout3d::AddBuildings() {
    std::mt19937 random(7);
    // The upper bounds leave room for the 150 by 100 footprint, so every building ends inside the
    // board.
    std::uniform_real_distribution<double> x(board.a.x + 200, board.b.x - 400);
    std::uniform_real_distribution<double> z(board.a.z + 200, board.b.z - 300);
    constexpr double kLength = 150;
    constexpr double kDepth = 100;
    constexpr double kHeight = 120;
    for (int i = 0; i < kBuildings; ++i) {
        T3dObj* obj = NewObject();
        TTexture* tex = obj->AddTextureFromDib(&wallTexture);
        const double x0 = x(random);
        const double z0 = z(random);
        // Around the ground plan so that every wall faces outwards.
        const TVector3d ground[4] = {
            {x0, 0, z0}, {x0 + kLength, 0, z0}, {x0 + kLength, 0, z0 + kDepth}, {x0, 0, z0 + kDepth}};
        for (int w = 0; w < 4; ++w) {
            const TVector3d& p = ground[w];
            const TVector3d& q = ground[(w + 1) % 4];
            // Each wall has its own four vertices so that its texture coordinates run from 0 to 1
            // on every wall; a building has 20 vertices and 10 triangles.
            TVertex* a = obj->AddVertex(p);
            TVertex* b = obj->AddVertex({p.x, kHeight, p.z});
            TVertex* c = obj->AddVertex({q.x, kHeight, q.z});
            TVertex* d = obj->AddVertex(q);
            a->SetUV(0, 0);
            b->SetUV(0, 1);
            c->SetUV(1, 1);
            d->SetUV(1, 0);
            obj->AddTriangle(a, b, c, 0, false, tex, false);
            obj->AddTriangle(a, c, d, 0, false, tex, false);
        }
        TVertex* roof[4];
        for (int k = 0; k < 4; ++k) {
            roof[k] = obj->AddVertex({ground[k].x, kHeight, ground[k].z});
        }
        obj->AddTriangle(roof[0], roof[3], roof[2], kRoofColor, true, nullptr, false);
        obj->AddTriangle(roof[0], roof[2], roof[1], kRoofColor, true, nullptr, false);
        world.AddObject(obj);
    }
}

void TBenchLayout3d::AddTrees() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(board.a.x + 100, board.b.x - 100);
    std::uniform_real_distribution<double> z(board.a.z + 100, board.b.z - 100);
    constexpr double kHalfWidth = 30;
    constexpr double kHeight = 120;
    for (int i = 0; i < kTrees; ++i) {
        T3dObj* obj = NewObject();
        TTexture* tex = obj->AddTextureFromDib(&treeTexture);
        const TVector3d foot{x(random), 0, z(random)};
        // Two crossed billboards.
        for (const TVector3d& across : {TVector3d{kHalfWidth, 0, 0}, TVector3d{0, 0, kHalfWidth}}) {
            TVertex* a = obj->AddVertex(Vec3Sub(foot, across));
            TVertex* b = obj->AddVertex(Vec3Add(Vec3Sub(foot, across), {0, kHeight, 0}));
            TVertex* c = obj->AddVertex(Vec3Add(Vec3Add(foot, across), {0, kHeight, 0}));
            TVertex* d = obj->AddVertex(Vec3Add(foot, across));
            a->SetUV(0, 0);
            b->SetUV(0, 1);
            c->SetUV(1, 1);
            d->SetUV(1, 0);
            obj->AddTriangle(a, b, c, 0, false, tex, true);
            obj->AddTriangle(a, c, d, 0, false, tex, true);
        }
        world.AddObject(obj);
    }
}

void TBenchLayout3d::LookFrom(const TVector3d& pos, const TVector3d& target) {
    const TVector3d view = Vec3Normalize(Vec3Sub(target, pos));
    // right is up crossed with the view, and the camera's up is the view crossed with right, so
    // all three stay orthogonal. target must not lie straight above or below pos, or right has
    // zero length.
    const TVector3d right = Vec3Normalize(Vec3Cross({0, 1, 0}, view));
    world.SetCamera(pos, view, Vec3Cross(view, right));
}

// From above and before the front edge of the baseboard, at a distance
// that grows with the board's length, so that all of it is in view.
void TBenchLayout3d::LookAtWholeLayout() {
    const double length = board.b.x - board.a.x;
    const TVector3d middle = Vec3Scale(Vec3Add(board.a, board.b), 0.5);
    // For a board 4000 long, the eye sits 1800 high and 1400 in front of the front edge, looking
    // at the middle of the board at height 0.
    LookFrom({middle.x, 0.45 * length, board.a.z - 0.35 * length}, {middle.x, 0, middle.z});
}

// The club plan's inner main line starts at the origin and runs east along
// the ground level's through station.
void TBenchLayout3d::LookFromCab() {
    // Eye and target are at the same height of 45, so the view runs level along +x.
    LookFrom({10, 45, 0}, {6000, 45, 0});
}
