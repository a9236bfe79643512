#include "BenchRender3dLayout.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr double kBoardWidth = 12000.0;  // along x
constexpr double kBoardDepth = 6000.0;   // along z
constexpr int kRows = 40;                // parallel tracks
constexpr int kPiecesPerRow = 50;        // 2,000 pieces in all
constexpr double kRowDistance = 140.0;
constexpr double kPieceLength = 230.0;
constexpr double kCurveRadius = 1200.0;
constexpr double kDegree = 3.14159265358979323846 / 180;
// Track of 17 mm gauge on a 40 mm bed, sleepers as the track drawing makes them.
constexpr double kBedHalfWidth = 20.0;
constexpr double kRailHalfGauge = 8.5;
constexpr double kSleeperSpacing = 8.5;
constexpr double kSleeperWidth = 17.0 / 6;
constexpr double kSleeperHalfLength = (17.0 + 40.0) / 4;
constexpr int kBuildings = 150;
constexpr int kTrees = 400;

constexpr int kBoardColor = 0x55AA55;
constexpr int kBedColor = 0xAACCDD;
constexpr int kSleeperColor = 0xAA1111;
constexpr int kRailColor = 0x404040;
constexpr int kRoofColor = 0x884422;

// The centre line of a piece: start, heading (radians from +x towards +z) and
// curvature (1 / radius, 0 for a straight).
struct TPieceFrame {
    TVector3d start;
    double heading = 0;
    double curvature = 0;

    double HeadingAt(double s) const { return heading + curvature * s; }

    // The point `across` to the left of the centre line after s, at height y.
    TVector3d At(double s, double across, double y) const {
        const double h = HeadingAt(s);
        TVector3d centre;
        if (curvature == 0) {
            centre = {start.x + s * std::cos(heading), 0, start.z + s * std::sin(heading)};
        } else {
            centre = {start.x + (std::sin(h) - std::sin(heading)) / curvature, 0,
                      start.z - (std::cos(h) - std::cos(heading)) / curvature};
        }
        return {centre.x - across * std::sin(h), y, centre.z + across * std::cos(h)};
    }
};

// Straights in one piece, curves sampled every degree like the track drawing.
int StationsOf(const TPieceFrame& f) {
    if (f.curvature == 0) {
        return 2;
    }
    return static_cast<int>(std::ceil(kPieceLength * std::fabs(f.curvature) / kDegree)) + 1;
}

void AddStrip(T3dObj* obj, const std::vector<TVertex*>& left, const std::vector<TVertex*>& right, int color) {
    for (std::size_t i = 0; i + 1 < left.size(); ++i) {
        obj->AddTriangle(left[i], right[i], right[i + 1], color, false, nullptr, false);
        obj->AddTriangle(left[i], right[i + 1], left[i + 1], color, false, nullptr, false);
    }
}

void AddPolyline(T3dObj* obj, const std::vector<TVertex*>& points, int color) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        obj->AddLine(points[i], points[i + 1], color);
    }
}

void AddSleepers(T3dObj* obj, const TPieceFrame& f) {
    for (double d = kSleeperWidth; d < kPieceLength; d += kSleeperSpacing) {
        TVertex* a = obj->AddVertex(f.At(d - kSleeperWidth / 2, kSleeperHalfLength, 3));
        TVertex* b = obj->AddVertex(f.At(d - kSleeperWidth / 2, -kSleeperHalfLength, 3));
        TVertex* c = obj->AddVertex(f.At(d + kSleeperWidth / 2, -kSleeperHalfLength, 3));
        TVertex* e = obj->AddVertex(f.At(d + kSleeperWidth / 2, kSleeperHalfLength, 3));
        obj->AddTriangle(a, b, c, kSleeperColor, false, nullptr, false);
        obj->AddTriangle(a, c, e, kSleeperColor, false, nullptr, false);
    }
}

void BuildPiece(T3dObj* obj, const TPieceFrame& f) {
    const int stations = StationsOf(f);
    std::vector<TVertex*> bedLeft, bedRight, edgeLeft, edgeRight, railLeft, railRight;
    for (int i = 0; i < stations; ++i) {
        const double s = kPieceLength * i / (stations - 1);
        bedLeft.push_back(obj->AddVertex(f.At(s, kBedHalfWidth, 2)));
        bedRight.push_back(obj->AddVertex(f.At(s, -kBedHalfWidth, 2)));
        edgeLeft.push_back(obj->AddVertex(f.At(s, kBedHalfWidth, 4)));
        edgeRight.push_back(obj->AddVertex(f.At(s, -kBedHalfWidth, 4)));
        railLeft.push_back(obj->AddVertex(f.At(s, kRailHalfGauge, 4)));
        railRight.push_back(obj->AddVertex(f.At(s, -kRailHalfGauge, 4)));
    }
    AddStrip(obj, bedLeft, bedRight, kBedColor);
    AddSleepers(obj, f);
    AddPolyline(obj, edgeLeft, kRailColor);
    AddPolyline(obj, edgeRight, kRailColor);
    AddPolyline(obj, railLeft, kRailColor);
    AddPolyline(obj, railRight, kRailColor);
}

// Brick-red walls with lighter mortar lines.
void PaintWall(TImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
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
            const int fromCentre = std::abs(2 * x - w + 1);
            const bool trunk = y < h / 5 && fromCentre < w / 8;
            const bool crown = y >= h / 5 && fromCentre < (h - y) * w / h;
            image.PixelRow(y)[x] = trunk ? ColorToBGR555(0x664422) : (crown ? ColorToBGR555(0x226622) : 0);
        }
    }
}

}  // namespace

TBenchLayout3d::TBenchLayout3d(int width, int height)
    : wallTexture(BGR555, 64, 64), treeTexture(BGR555, 64, 64) {
    PaintWall(wallTexture);
    PaintTree(treeTexture);
    AddBaseboard();
    AddTrack();
    AddBuildings();
    AddTrees();
    world.SetSize(width, height);
    world.SetMode(true);
    LookAtWholeLayout();
}

T3dObj* TBenchLayout3d::NewObject() {
    T3dObj* obj = world.CreateIntermediate();
    elements.push_back(std::make_unique<TObject>());
    obj->SetElementBase(elements.back().get());
    return obj;
}

void TBenchLayout3d::AddObject(T3dObj* obj) {
    triangles += obj->GetNofTriangles();
    lines += obj->GetNofLines();
    vertices += obj->GetNofVertices();
    world.AddObject(obj);
}

void TBenchLayout3d::AddBaseboard() {
    constexpr int kColumns = 24;
    constexpr int kRowsOfTiles = 12;
    T3dObj* obj = NewObject();
    std::vector<std::vector<TVertex*>> grid(kRowsOfTiles + 1);
    for (int r = 0; r <= kRowsOfTiles; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            grid[r].push_back(
                obj->AddVertex({kBoardWidth * c / kColumns, 0, kBoardDepth * r / kRowsOfTiles}));
        }
    }
    for (int r = 0; r < kRowsOfTiles; ++r) {
        AddStrip(obj, grid[r + 1], grid[r], kBoardColor);
    }
    AddObject(obj);
}

// Rows of pieces joined end to end, wiggling through gentle left and right
// curves.
void TBenchLayout3d::AddTrack() {
    for (int r = 0; r < kRows; ++r) {
        TPieceFrame f{{150.0, 0, 250.0 + r * kRowDistance}, 0, 0};
        for (int k = 0; k < kPiecesPerRow; ++k) {
            const int kind = (r + k) % 4;
            f.curvature = kind == 1 ? 1 / kCurveRadius : (kind == 3 ? -1 / kCurveRadius : 0);
            T3dObj* obj = NewObject();
            BuildPiece(obj, f);
            AddObject(obj);
            const TVector3d end = f.At(kPieceLength, 0, 0);
            f = {end, f.HeadingAt(kPieceLength), 0};
        }
    }
}

void TBenchLayout3d::AddBuildings() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(200, kBoardWidth - 400);
    std::uniform_real_distribution<double> z(200, kBoardDepth - 300);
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
        AddObject(obj);
    }
}

void TBenchLayout3d::AddTrees() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(100, kBoardWidth - 100);
    std::uniform_real_distribution<double> z(100, kBoardDepth - 100);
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
        AddObject(obj);
    }
}

void TBenchLayout3d::LookFrom(const TVector3d& pos, const TVector3d& target) {
    const TVector3d view = Vec3Normalize(Vec3Sub(target, pos));
    const TVector3d right = Vec3Normalize(Vec3Cross({0, 1, 0}, view));
    world.SetCamera(pos, view, Vec3Cross(view, right));
}

void TBenchLayout3d::LookAtWholeLayout() {
    LookFrom({kBoardWidth / 2, 5000, -4000}, {kBoardWidth / 2, 0, kBoardDepth / 2});
}

void TBenchLayout3d::LookFromCab() {
    // The start of a row, where its first piece runs straight along x.
    const double row = 250.0 + 20 * kRowDistance;
    LookFrom({160, 45, row}, {6000, 45, row});
}
