/*
 * Checks the 3D renderer end to end and piece by piece. A TDefaultWorld is given objects built
 * through T3dObj and asked to Render; the tests then read its BGR555 raster, its depth buffer
 * (DepthAt) and its owner buffer (OwnerAt). The Render3dTest fixture fixes size, mode and camera
 * in SetUp, so every scene is laid out with the projection described below. Loops that try several
 * cases call world.Clear() first, so each case starts from its own scene. A second fixture drives
 * a TRasterizer directly on a 32 x 32 image, and free tests cover the shading helpers and
 * TFrustum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "UDefaultI3d.h"
#include "UGeometryHelp.h"
#include "UIntermediate.h"
#include "URaster.h"
#include "URenderPass3d.h"
#include "ZBuffer.h"

// The camera of most tests sits at the origin looking along +z with y up, on
// a 200 x 100 raster; the focal distance is then 100 pixels, so a point
// (X, Y, Z) lands on column X * 100 / Z + 100, row Y * 100 / Z + 50.

namespace {

// The background every render starts from: all three 5-bit channels at 31.
constexpr std::uint16_t kWhite = 0x7FFF;
constexpr int kWidth = 200;
constexpr int kHeight = 100;
// NaN and infinity feed the tests for damaged vertices and cameras.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Colours as 0xRRGGBB ints with 0xF8 in a byte, which keeps only its top five bits; ColorToBGR555
// turns them into raster pixels.
constexpr int kRed = 0xF80000;
constexpr int kGreen = 0x00F800;
constexpr int kBlue = 0x0000F8;
constexpr int kGrey = 0xF8F8F8;

// The pixel a face of this colour and unit normal gets under the fixed light
// from (0.2, 0.9, 0.4): every 5-bit channel times (|n . L| + 1) / 2, rounded.
std::uint16_t LitPixel(int color, const TVector3d& normal) {
    // Normalizing the light here lets callers pass any unit normal. For the normal (0, 0, 1): len
    // = sqrt(1.01) = 1.005, so |n . L| / len = 0.398 and k = 0.699.
    const double len = std::sqrt(0.2 * 0.2 + 0.9 * 0.9 + 0.4 * 0.4);
    const double k = (std::fabs(normal.x * 0.2 + normal.y * 0.9 + normal.z * 0.4) / len + 1) / 2;
    const std::uint16_t p = ColorToBGR555(color);
    // floor(x + 0.5) rounds halves upwards. A full channel of 31 under k = 0.699 gives 21.67,
    // which rounds to 22.
    const auto lit = [k](int channel) { return static_cast<int>(std::floor(channel * k + 0.5)); };
    // Each 5-bit channel is lit on its own and packed back at bits 10-14, 5-9 and 0-4.
    return static_cast<std::uint16_t>((lit((p >> 10) & 31) << 10) | (lit((p >> 5) & 31) << 5) | lit(p & 31));
}

// A face square to the view direction.
std::uint16_t FacingPixel(int color) {
    // For a full channel this gives 22 of 31, as traced in LitPixel.
    return LitPixel(color, {0, 0, 1});
}

// An empty TObject subclass, so each instance gives the owner buffer a distinct address to report.
class TElement : public TObject {};

class Render3dTest : public ::testing::Test {
  protected:
    // SetMode(true) selects 3D rendering; PlanModeOnlyClears shows that false makes Render only
    // clear the raster.
    void SetUp() override {
        world.SetSize(kWidth, kHeight);
        world.SetMode(true);
        world.SetCamera({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    }

    // One triangle as its own object. Corners listed clockwise as seen by the
    // camera face it.
    T3dObj* AddTriangle(const TVector3d& a, const TVector3d& b, const TVector3d& c, int color,
                        TObject* element = nullptr, bool culled = false, int layer = 0) {
        // The object is handed to the world by AddObject. After RemoveObject the caller deletes
        // it, as the moving test does.
        T3dObj* obj = world.CreateIntermediate();
        obj->SetElementBase(element);
        // No texture is attached and mask0 is off, so the face is drawn in its colour shaded by
        // its normal.
        obj->AddTriangle(obj->AddVertex(a), obj->AddVertex(b), obj->AddVertex(c), color, culled, nullptr,
                         false);
        // The layer lets a test give the object a per-layer draw mode through SetLayerDrawMode.
        obj->SetLayer(layer);
        world.AddObject(obj);
        return obj;
    }

    // A triangle square to the view at depth z, facing the camera, covering
    // the middle of the raster (about 100 pixels wide at depth 200).
    T3dObj* AddFacing(double z, int color, TObject* element = nullptr, int layer = 0) {
        // Because every corner scales with z, the screen footprint is the same for any positive
        // depth. The corners land at column 75 row 25, column 100 row 75 and column 125 row 25.
        return AddTriangle({-z / 4, -z / 4, z}, {0, z / 4, z}, {z / 4, -z / 4, z}, color, element, false,
                           layer);
    }

    // Lines get no layer and no culling flag. Tests expect their pixels to be the plain unshaded
    // ColorToBGR555 of the colour.
    T3dObj* AddLine(const TVector3d& a, const TVector3d& b, int color, TObject* element = nullptr) {
        T3dObj* obj = world.CreateIntermediate();
        obj->SetElementBase(element);
        obj->AddLine(obj->AddVertex(a), obj->AddVertex(b), color);
        world.AddObject(obj);
        return obj;
    }

    // Reads the raster in drawing coordinates, where row 0 is the bottom. GetPostionOwner instead
    // takes window rows that count from the top.
    std::uint16_t Pixel(int x, int y) const { return world.image->GetPixel(x, y); }

    bool AllWhite() const {
        for (int y = 0; y < world.image->height; ++y) {
            for (int x = 0; x < world.image->width; ++x) {
                if (Pixel(x, y) != kWhite) {
                    return false;
                }
            }
        }
        return true;
    }

    // Counts exact matches, so shaded edge pixels are only counted when they equal the value asked
    // for.
    int CountPixels(std::uint16_t value) const {
        int n = 0;
        for (int y = 0; y < world.image->height; ++y) {
            for (int x = 0; x < world.image->width; ++x) {
                n += Pixel(x, y) == value ? 1 : 0;
            }
        }
        return n;
    }

    TDefaultWorld world;
};

// ---------------------------------------------------------------- depth

TEST_F(Render3dTest, NearerTriangleHidesFartherOneWhateverTheDrawingOrder) {
    // Both faces share one footprint on screen, so only the depth test can decide the pixel.
    // Running both orders shows the result does not come from drawing last.
    for (const bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near drawn first" : "far drawn first");
        world.Clear();
        if (nearFirst) {
            AddFacing(200, kRed);
            AddFacing(400, kGreen);
        } else {
            AddFacing(400, kGreen);
            AddFacing(200, kRed);
        }
        world.Render(kDrawModeNormal, false);
        // Both cover the same pixels on screen.
        EXPECT_EQ(Pixel(100, 50), FacingPixel(kRed));
        // The depth buffer holds the view depth of the visible fragment: 200 for the red face, not
        // 400.
        EXPECT_NEAR(world.rasterizer->DepthAt(100, 50), 200.0, 0.1);
    }
}

TEST_F(Render3dTest, PartlyCoveredTriangleShowsBesideTheNearerOne) {
    AddFacing(200, kRed);
    // Farther and shifted to the right: its left part lies behind the red one.
    AddTriangle({0, -100, 400}, {100, 100, 400}, {200, -100, 400}, kGreen);
    world.Render(kDrawModeNormal, false);
    EXPECT_EQ(Pixel(110, 40), FacingPixel(kRed));
    EXPECT_EQ(Pixel(140, 40), FacingPixel(kGreen));
    EXPECT_EQ(Pixel(20, 50), kWhite);
}

TEST_F(Render3dTest, CoplanarFragmentsWithinOneMillimetreGoToTheLaterTriangle) {
    struct TCase {
        double laterBehindBy;  // millimetres
        bool laterWins;
    };
    // The rule under test: a later fragment up to 1 mm behind the stored depth still replaces it,
    // 0.5 behind included. At 2 mm behind, the earlier red face stays.
    const TCase cases[] = {{0.0, true}, {0.5, true}, {2.0, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.laterBehindBy);
        world.Clear();
        AddFacing(200, kRed);
        AddFacing(200 + c.laterBehindBy, kGreen);
        world.Render(kDrawModeNormal, false);
        EXPECT_EQ(Pixel(100, 45), FacingPixel(c.laterWins ? kGreen : kRed));
    }
}

TEST_F(Render3dTest, LineOnAFaceShowsOnlyWhenStrictlyInFront) {
    struct TCase {
        double lineDepth;
        bool visible;
    };
    // Lines follow a stricter rule than faces. At equal depth, and even 0.5 mm behind, the face
    // keeps the pixel; 0.5 mm in front is enough for the line to show.
    const TCase cases[] = {{200.0, false}, {199.5, true}, {200.5, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lineDepth);
        world.Clear();
        AddFacing(200, kRed);
        // A horizontal line through row 50 (y = 0), ending inside the face.
        AddLine({-20, 0, c.lineDepth}, {20, 0, c.lineDepth}, kBlue);
        world.Render(kDrawModeNormal, false);
        EXPECT_EQ(Pixel(100, 50), c.visible ? ColorToBGR555(kBlue) : FacingPixel(kRed));
    }
}

// ------------------------------------------------------ near-plane clipping

TEST_F(Render3dTest, TriangleCrossingTheNearPlaneKeepsItsVisiblePart) {
    // A floor 10 mm below the camera reaching behind it. Row r of the picture
    // below the horizon shows the floor at depth 1000 / (50 - r).
    struct TCase {
        const char* name;
        TVector3d a, b, c;
        bool drawn;
    };
    // In the first two cases the corner at depth 200 and those at -100 meet depth 50 at x = -50
    // and +50, so column 100 stays inside. In the third case every corner has negative depth, so
    // nothing may be drawn.
    const TCase cases[] = {
        {"one corner behind", {-100, -10, 200}, {0, -10, -100}, {100, -10, 200}, true},
        {"two corners behind", {0, -10, 200}, {-100, -10, -100}, {100, -10, -100}, true},
        {"three corners behind", {0, -10, -5}, {-100, -10, -100}, {100, -10, -100}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Clear();
        AddTriangle(c.a, c.b, c.c, kGrey);
        world.Render(kDrawModeNormal, false);
        // Flat floor under the fixed light: |n . L| = 0.9 / 1.005, so k = 0.948 and a channel of
        // 31 becomes 29. The sign of the normal does not matter, since the shading uses its
        // absolute value.
        const std::uint16_t floor = LitPixel(kGrey, {0, 1, 0});
        // Depth 50: inside the triangle in the first two cases.
        EXPECT_EQ(Pixel(100, 30), c.drawn ? floor : kWhite);
        if (c.drawn) {
            EXPECT_NEAR(world.rasterizer->DepthAt(100, 30), 50.0, 1.0);
            // Row 1 shows depth 1000 / 49, just beyond the near plane at 20.
            EXPECT_EQ(Pixel(100, 1), floor);
        }
        // Above the horizon nothing.
        EXPECT_EQ(Pixel(100, 60), kWhite);
    }
}

TEST_F(Render3dTest, SceneBehindTheCameraLeavesTheRasterWhite) {
    // Both the face and the line lie wholly at negative depth and must be dropped entirely.
    AddFacing(-200, kRed);
    AddLine({-50, 0, -100}, {50, 0, -100}, kBlue);
    world.Render(kDrawModeNormal, false);
    EXPECT_TRUE(AllWhite());
}

TEST_F(Render3dTest, LineCrossingTheNearPlaneIsCutThere) {
    // From behind the camera to depth 200, 10 mm below it: on screen from the
    // near plane's row 0 (depth 20) up to row 45.
    AddLine({0, -10, -100}, {0, -10, 200}, kBlue);
    world.Render(kDrawModeNormal, false);
    EXPECT_EQ(Pixel(100, 30), ColorToBGR555(kBlue));
    EXPECT_EQ(Pixel(100, 44), ColorToBGR555(kBlue));
    EXPECT_EQ(Pixel(100, 47), kWhite);
}

TEST_F(Render3dTest, LineNeedsAnEndInsideTheSidePlanes) {
    struct TCase {
        const char* name;
        TVector3d a, b;
        bool drawn;
    };
    // From x = -5000 to 5000 at depth 200 the line crosses the whole view at columns -2400 to
    // 2600. It is still dropped because neither end is inside. Column 150 corresponds to X = 100.
    const TCase cases[] = {
        {"both ends far outside, crossing the view", {-5000, 0, 200}, {5000, 0, 200}, false},
        {"one end inside", {0, 0, 200}, {5000, 0, 200}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Clear();
        AddLine(c.a, c.b, kBlue);
        world.Render(kDrawModeNormal, false);
        EXPECT_EQ(Pixel(150, 50), c.drawn ? ColorToBGR555(kBlue) : kWhite);
    }
}

// ------------------------------------------------------------- back faces

TEST_F(Render3dTest, BackFacesAreRemovedOnlyWhereTheFlagsAskForIt) {
    TImage texture(BGR555, 4, 4);
    // Clear takes an int colour here, so every texel is the green pixel; only whether something is
    // drawn is checked.
    texture.graphics->Clear(kGreen);
    struct TCase {
        const char* name;
        bool textured;
        bool culled;
        bool mask0;
        bool drawnFromBehind;
    };
    // What the table shows: plain faces are culled only when flagged, textured faces are always
    // culled from behind, and mask0 keeps a textured face from behind as well.
    const TCase cases[] = {
        {"plain", false, false, false, true},
        {"plain, culled", false, true, false, false},
        {"textured", true, false, false, false},
        {"textured with mask0", true, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool seenFromBehind : {false, true}) {
            world.Clear();
            T3dObj* obj = world.CreateIntermediate();
            TVertex* a = obj->AddVertex({-50, -50, 200});
            TVertex* b = obj->AddVertex({0, 50, 200});
            TVertex* d = obj->AddVertex({50, -50, 200});
            TTexture* tex = c.textured ? obj->AddTextureFromDib(&texture) : nullptr;
            if (seenFromBehind) {
                // Swapping b and d reverses the winding, so the same face is seen from behind.
                obj->AddTriangle(a, d, b, kRed, c.culled, tex, c.mask0);
            } else {
                obj->AddTriangle(a, b, d, kRed, c.culled, tex, c.mask0);
            }
            world.AddObject(obj);
            world.Render(kDrawModeNormal, false);
            const bool drawn = !seenFromBehind || c.drawnFromBehind;
            // Pixel (100, 45) lies inside the footprint whichever winding is used, so a white
            // pixel means the face was removed.
            EXPECT_EQ(Pixel(100, 45) != kWhite, drawn) << (seenFromBehind ? "from behind" : "from the front");
        }
    }
}

// ---------------------------------------------------------------- textures

// A texture whose texel tells its own column (blue) and row (green).
class TCoordinateTexture {
  public:
    // Bit 10 is a marker that lets a test assert the pixel came from this texture unchanged. Row
    // and column take five bits each, so size must be at most 32. The marker also keeps every
    // texel nonzero, so mask0 never hides any of them.
    explicit TCoordinateTexture(int size) : image(BGR555, size, size) {
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                image.PixelRow(row)[column] = static_cast<std::uint16_t>((1 << 10) | (row << 5) | column);
            }
        }
    }
    // Column is in the low five bits and row in bits 5 to 9, matching the packing in the
    // constructor.
    static int Column(std::uint16_t texel) { return texel & 31; }
    static int Row(std::uint16_t texel) { return (texel >> 5) & 31; }

    TImage image;
};

TEST_F(Render3dTest, TexturedQuadIsMappedPerspectiveCorrectly) {
    // A wall receding to the right: its left edge at depth 100, its right edge
    // at depth 300; u runs 0 to 1 from left to right. At screen column x the
    // wall point has X / Z = (x - 100) / 100, X = -100 + 200 s, Z = 100 + 200 s,
    // so s = (100 + 100 q) / (200 - 200 q) with q = (x - 100) / 100.
    TCoordinateTexture texture(32);
    T3dObj* obj = world.CreateIntermediate();
    TTexture* tex = obj->AddTextureFromDib(&texture.image);
    TVertex* bottomLeft = obj->AddVertex({-100, -50, 100});
    TVertex* topLeft = obj->AddVertex({-100, 50, 100});
    // The left edge projects to column 0 and the right edge (X / Z = 1/3) to column 133.3. Row 50
    // (Y = 0) is inside for every column in between.
    TVertex* topRight = obj->AddVertex({100, 50, 300});
    TVertex* bottomRight = obj->AddVertex({100, -50, 300});
    bottomLeft->SetUV(0, 0);
    topLeft->SetUV(0, 1);
    topRight->SetUV(1, 1);
    bottomRight->SetUV(1, 0);
    // Colour 0 with a texture: the expected pixel is the texel itself, with no shading applied.
    obj->AddTriangle(bottomLeft, topLeft, topRight, 0, false, tex, false);
    obj->AddTriangle(bottomLeft, topRight, bottomRight, 0, false, tex, false);
    world.AddObject(obj);
    world.Render(kDrawModeNormal, false);

    for (const int x : {10, 40, 67, 100, 125}) {
        SCOPED_TRACE(x);
        const double q = (x - 100) / 100.0;
        // Worked value at x = 10: q = -0.9, so s = 10 / 380 = 0.026, column 0.8. At x = 125: q =
        // 0.25, so s = 125 / 150 = 0.83, column 25.8.
        const double s = (100 + 100 * q) / (200 - 200 * q);
        const std::uint16_t texel = Pixel(x, 50);
        // Texels are drawn unshaded, so the pixel is the texel itself.
        ASSERT_EQ(texel >> 10, 1);
        EXPECT_NEAR(TCoordinateTexture::Column(texel), 31 * s, 1.0);
    }
    // Half way across the screen image of the wall lies only a quarter of its
    // width: an affine mapping would show column 15 here.
    EXPECT_NEAR(TCoordinateTexture::Column(Pixel(67, 50)), 7, 1);
}

TEST_F(Render3dTest, ClippedTexturedFloorKeepsItsTexelsAtTheCut) {
    // A floor 10 mm below the camera from depth -100 to 300, v running along
    // the depth; row r below the horizon shows depth 1000 / (50 - r).
    TCoordinateTexture texture(32);
    T3dObj* obj = world.CreateIntermediate();
    TTexture* tex = obj->AddTextureFromDib(&texture.image);
    TVertex* nearLeft = obj->AddVertex({-50, -10, -100});
    TVertex* farLeft = obj->AddVertex({-50, -10, 300});
    TVertex* farRight = obj->AddVertex({50, -10, 300});
    TVertex* nearRight = obj->AddVertex({50, -10, -100});
    nearLeft->SetUV(0, 0);
    farLeft->SetUV(0, 1);
    farRight->SetUV(1, 1);
    nearRight->SetUV(1, 0);
    // mask0 is set, which by the back-face test keeps a textured face drawn from either side.
    // Corners at depth -100 make the near-plane cut produce new corners, whose u and v must be
    // interpolated.
    obj->AddTriangle(nearLeft, farLeft, farRight, 0, false, tex, true);
    obj->AddTriangle(nearLeft, farRight, nearRight, 0, false, tex, true);
    world.AddObject(obj);
    world.Render(kDrawModeNormal, false);

    for (const int row : {5, 10, 20, 30, 40}) {
        SCOPED_TRACE(row);
        const double depth = 1000.0 / (50 - row);
        // Worked value at row 5: depth = 1000 / 45 = 22.2, v = 0.306, texture row 9.5. At row 40:
        // depth 100, v = 0.5, row 15.5.
        const double v = (depth + 100) / 400;
        const std::uint16_t texel = Pixel(100, row);
        ASSERT_EQ(texel >> 10, 1);
        EXPECT_NEAR(TCoordinateTexture::Row(texel), 31 * v, 1.0);
        // Column 100 is X = 0, half way between u = 0 and u = 1, so the texel column is 31 * 0.5.
        EXPECT_NEAR(TCoordinateTexture::Column(texel), 15.5, 1.0);
    }
}

TEST_F(Render3dTest, TexelZeroIsTransparentWithMask0) {
    // The texture's left half is 0, its right half green.
    TImage texture(BGR555, 8, 8);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // A texel of exactly 0 is what mask0 treats as transparent.
            texture.PixelRow(row)[column] = column < 4 ? 0 : ColorToBGR555(kGreen);
        }
    }
    TElement back;
    TElement front;
    for (const bool mask0 : {true, false}) {
        SCOPED_TRACE(mask0 ? "mask0" : "no mask0");
        world.Clear();
        AddFacing(400, kRed, &back);
        T3dObj* obj = world.CreateIntermediate();
        obj->SetElementBase(&front);
        TTexture* tex = obj->AddTextureFromDib(&texture);
        TVertex* a = obj->AddVertex({-100, -50, 200});
        TVertex* b = obj->AddVertex({-100, 50, 200});
        TVertex* c = obj->AddVertex({100, 50, 200});
        // The quad projects to columns 50 to 150 and rows 25 to 75. Column 90 is u = 0.4, texel
        // column 3.2, in the zero half; column 130 is u = 0.8, texel column 6.4, in the green
        // half.
        TVertex* d = obj->AddVertex({100, -50, 200});
        a->SetUV(0, 0);
        b->SetUV(0, 1);
        c->SetUV(1, 1);
        d->SetUV(1, 0);
        obj->AddTriangle(a, b, c, 0, false, tex, mask0);
        obj->AddTriangle(a, c, d, 0, false, tex, mask0);
        world.AddObject(obj);
        // Owners are only recorded while allowInversion is set. The fixture is rebuilt for every
        // test, so the flag is not reset here.
        world.rasterizer->allowInversion = true;
        world.Render(kDrawModeNormal, false);

        // Left of the middle the texel is 0.
        const int x = 90;
        const int y = 45;
        if (mask0) {
            // A transparent texel must leave pixel, depth and owner all to the red face behind it,
            // not just the colour.
            EXPECT_EQ(Pixel(x, y), FacingPixel(kRed));
            EXPECT_NEAR(world.rasterizer->DepthAt(x, y), 400.0, 0.5);
            EXPECT_EQ(world.rasterizer->OwnerAt(x, y), &back);
        } else {
            EXPECT_EQ(Pixel(x, y), 0);
            EXPECT_NEAR(world.rasterizer->DepthAt(x, y), 200.0, 0.5);
            EXPECT_EQ(world.rasterizer->OwnerAt(x, y), &front);
        }
        EXPECT_EQ(Pixel(130, y), ColorToBGR555(kGreen));
        EXPECT_EQ(world.rasterizer->OwnerAt(130, y), &front);
    }
}

// ------------------------------------------------------------------ owners

TEST_F(Render3dTest, OwnerBufferNamesTheElementWhoseFragmentIsVisible) {
    TElement nearElement;
    TElement farElement;
    AddFacing(400, kGreen, &farElement);
    // Projected, this is columns 100 to 150 along row 0 with an apex at column 125, row 100. At
    // row 40 it spans 110 to 140, so column 130 is near only and column 85 is in the far face
    // only.
    AddTriangle({0, -100, 200}, {50, 100, 200}, {100, -100, 200}, kRed, &nearElement);
    world.rasterizer->allowInversion = true;
    world.Render(kDrawModeNormal, false);
    // Reset so that the next Render is an ordinary one.
    world.rasterizer->allowInversion = false;
    EXPECT_TRUE(world.invertable);
    EXPECT_EQ(world.rasterizer->OwnerAt(130, 40), &nearElement);
    EXPECT_EQ(world.rasterizer->OwnerAt(85, 40), &farElement);
    EXPECT_EQ(world.rasterizer->OwnerAt(5, 95), nullptr);
    // Columns outside the raster on either side give nullptr rather than reading past the buffer.
    EXPECT_EQ(world.rasterizer->OwnerAt(-1, 40), nullptr);
    EXPECT_EQ(world.rasterizer->OwnerAt(kWidth, 40), nullptr);

    // An ordinary render does not record owners and says so; picking then
    // renders once more with owners (window rows count from the top).
    world.Render(kDrawModeNormal, false);
    EXPECT_FALSE(world.invertable);
    TObject* picked = nullptr;
    // kHeight - 40 turns drawing row 40 into a window row. GetPostionOwner returns true when it
    // found an owner and leaves invertable set by its own render.
    EXPECT_TRUE(world.GetPostionOwner(130, kHeight - 40, picked));
    EXPECT_EQ(picked, &nearElement);
    EXPECT_TRUE(world.invertable);
}

// ------------------------------------------------------ wire frame, layers

TEST_F(Render3dTest, DrawModesAndOverrideChooseBetweenFillAndEdges) {
    struct TCase {
        int layerMode;
        int layerOverride;
        const char* expect;  // "filled", "edges" or "nothing"
    };
    // Reading the table: a wire-frame override turns a normal layer into edges, a wire-frame or
    // faint layer always draws edges, and a hidden layer draws nothing even under a wire-frame
    // override.
    const TCase cases[] = {
        {kDrawModeNormal, kDrawModeNormal, "filled"},   {kDrawModeNormal, kDrawModeWireFrame, "edges"},
        {kDrawModeWireFrame, kDrawModeNormal, "edges"}, {kDrawModeFaint, kDrawModeNormal, "edges"},
        {kDrawModeHidden, kDrawModeNormal, "nothing"},  {kDrawModeHidden, kDrawModeWireFrame, "nothing"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.layerMode) + " / " + std::to_string(c.layerOverride));
        world.Clear();
        world.SetLayerDrawMode(7, c.layerMode);
        // Bottom edge along row 25, apex at row 75.
        AddFacing(200, kRed, nullptr, 7);
        world.Render(c.layerOverride, false);
        const std::uint16_t red = FacingPixel(kRed);
        const std::string expect = c.expect;
        // (100, 50) is inside the face and (100, 25) is on its bottom edge. Filled mode colours
        // both; edge modes colour only the edge.
        EXPECT_EQ(Pixel(100, 50) == red, expect == "filled");
        EXPECT_EQ(Pixel(100, 25) == red, expect != "nothing");
        if (expect == "edges") {
            EXPECT_EQ(Pixel(100, 50), kWhite);
            // Edge pixels carry the same shaded colour as the fill. The outline is about 50 + 2 *
            // 56 pixels long, well above 100.
            EXPECT_GT(CountPixels(red), 100);
        }
    }
}

// ------------------------------------------------------------------- light

TEST_F(Render3dTest, FaceTurnedAwayFromTheLightIsDarker) {
    // Both cases reach the same shading rule as LitPixel, with the light normalized once here.
    const TVector3d light = Vec3Normalize({0.2, 0.9, 0.4});
    struct TCase {
        const char* name;
        TVector3d normal;
        int channel;  // of a mid grey with 16 in every channel
    };
    const TCase cases[] = {
        {"facing the light: full brightness", light, 16},
        {"grazed by the light: half", Vec3Normalize(Vec3Cross(light, {1, 0, 0})), 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Clear();
        // A triangle around (0, 0, 200) in the plane with that normal; both
        // normals still let the camera see the face.
        const TVector3d e1 = Vec3Normalize(Vec3Cross(c.normal, {1, 0, 0}));
        const TVector3d e2 = Vec3Cross(c.normal, e1);
        const TVector3d centre{0, 0, 200};
        // The three corners sum to 3 * centre, so the centroid is (0, 0, 200) and lands on pixel
        // (100, 50).
        AddTriangle(Vec3Add(centre, Vec3Scale(e1, 60)), Vec3Add(centre, Vec3Scale(e2, 60)),
                    Vec3Sub(Vec3Sub(centre, Vec3Scale(e1, 60)), Vec3Scale(e2, 60)), 0x808080);
        world.Render(kDrawModeNormal, false);
        // 0x808080 gives 16 in each 5-bit channel, as the comment in the first file also records.
        EXPECT_EQ(Pixel(100, 50), (c.channel << 10) | (c.channel << 5) | c.channel);
    }
}

TEST(ShadeTest, FactorRunsFromHalfToOneAndIgnoresTheSide) {
    const TVector3d light = Vec3Normalize({0.2, 0.9, 0.4});
    EXPECT_NEAR(TRenderPass3d::ShadeFactor(light), 1.0, 1e-12);
    // The negated light gives the same factor, so faces lit from either side are equally bright.
    EXPECT_NEAR(TRenderPass3d::ShadeFactor(Vec3Neg(light)), 1.0, 1e-12);
    EXPECT_NEAR(TRenderPass3d::ShadeFactor(Vec3Normalize(Vec3Cross(light, {0, 0, 1}))), 0.5, 1e-12);
    // Ties the test's own LitPixel to the production ShadedPixel, so the other tests' expected
    // pixels follow the real rule.
    EXPECT_EQ(TRenderPass3d::ShadedPixel(kGrey, {0, 1, 0}), LitPixel(kGrey, {0, 1, 0}));
}

// --------------------------------------------------------- modes and moves

TEST_F(Render3dTest, PlanModeOnlyClears) {
    AddFacing(200, kRed);
    // The raster is set to black first, so the white that follows proves plan mode cleared it
    // rather than leaving it untouched.
    world.image->graphics->Clear(0);
    world.SetMode(false);
    world.Render(kDrawModeNormal, false);
    EXPECT_TRUE(AllWhite());
}

TEST_F(Render3dTest, MovingRenderRestoresTheKeptBackgroundUntilTheOverrideChanges) {
    T3dObj* still = AddFacing(400, kGreen);
    // The red triangle projects to columns 100, 120 and 140 at rows 30, 70 and 30. At row 45 it
    // spans 107.5 to 132.5, so (110, 45) is red; at row 55 its left edge is at 112.5, so (100, 55)
    // still shows the green face.
    T3dObj* moving = AddTriangle({0, -20, 100}, {20, 20, 100}, {40, -20, 100}, kRed);
    moving->SetIsMoving(true);
    world.SetMoveOptimization(true);
    world.Render(kDrawModeNormal, true);
    EXPECT_EQ(Pixel(100, 55), FacingPixel(kGreen));
    EXPECT_EQ(Pixel(110, 45), FacingPixel(kRed));
    // moveOpt3dValid marks that a background without the moving objects has been kept for the next
    // moving render.
    EXPECT_TRUE(world.moveOpt3dValid);

    // Take the still object away and move the moving one to the left: the
    // background is restored, not drawn again, so the still object stays.
    world.RemoveObject(still);
    // After RemoveObject the world no longer refers to the object, so the test deletes it.
    delete still;
    // Clear empties the object's geometry while it stays in the world and keeps its moving flag.
    moving->Clear();
    moving->AddTriangle(moving->AddVertex({-40, -20, 100}), moving->AddVertex({-20, 20, 100}),
                        moving->AddVertex({0, -20, 100}), kRed, false, nullptr, false);
    world.Render(kDrawModeNormal, true);
    EXPECT_EQ(Pixel(100, 55), FacingPixel(kGreen)) << "background restored";
    EXPECT_EQ(Pixel(110, 45), FacingPixel(kGreen)) << "the old place of the moving object";
    // The new triangle spans columns 60 to 100, and column 80 at row 45 is inside it.
    EXPECT_EQ(Pixel(80, 45), FacingPixel(kRed));

    world.Render(kDrawModeWireFrame, true);
    // A different override makes the kept background invalid, so the scene is drawn again without
    // the removed still object.
    EXPECT_EQ(Pixel(100, 55), kWhite) << "background drawn again for the new override";
}

// ---------------------------------------------------- rasterizer directly

class RasterizerTest : public ::testing::Test {
  protected:
    // The rasterizer draws into the image it was given. SetSize and Clear prepare its buffers, and
    // the image is cleared to white separately.
    RasterizerTest() : image(BGR555, 32, 32), rasterizer(&image) {
        rasterizer.SetSize(32, 32);
        rasterizer.Clear();
        image.graphics->Clear(-1);
    }

    // Only x, y and the depth in pt.z are set. These tests show the rasterizer takes its depth
    // from pt.z, since DepthAt later returns it.
    static TSceneVertex At(double x, double y, double depth) {
        TSceneVertex v;
        v.x = x;
        v.y = y;
        v.pt = {0, 0, depth};
        return v;
    }

    // Counts every non-white pixel, so calls made earlier in the same test add up.
    int Drawn() const {
        int n = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                n += image.GetPixel(x, y) != kWhite ? 1 : 0;
            }
        }
        return n;
    }

    TImage image;
    TRasterizer rasterizer;
};

TEST_F(RasterizerTest, TriangleThinnerThanAPixelAtItsMiddleRowDrawsNothing) {
    // The long edge from a to c is at x = 10.55 on row 20, so the middle row is only 0.05 pixels
    // wide.
    TSceneVertex a = At(10.2, 0, 50);
    TSceneVertex b = At(10.6, 20, 50);
    TSceneVertex c = At(10.9, 40, 50);
    TSceneTriangle tri;
    tri.vert[0] = &a;
    tri.vert[1] = &b;
    tri.vert[2] = &c;
    rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
    EXPECT_EQ(Drawn(), 0);

    // One pixel wider at the middle row and it fills.
    b.x = 11.6;
    rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
    EXPECT_GT(Drawn(), 0);
}

// The colour is written as a raw BGR555 value, which GetPixel returns unchanged.
TEST_F(RasterizerTest, LinesLeaveRowAndColumnZeroAlone) {
    TSceneVertex a = At(0, 0, 50);
    TSceneVertex b = At(31, 0, 50);
    rasterizer.Line(a, b, 0x1234, nullptr);
    TSceneVertex c = At(0, 5, 50);
    TSceneVertex d = At(0, 30, 50);
    rasterizer.Line(c, d, 0x1234, nullptr);
    EXPECT_EQ(Drawn(), 0);
    TSceneVertex e = At(0, 5, 50);
    TSceneVertex f = At(31, 5, 50);
    rasterizer.Line(e, f, 0x1234, nullptr);
    // The row-5 line spans the 32 columns 0 to 31 but yields 31 pixels, column 0 among them.
    EXPECT_EQ(Drawn(), 31);
    EXPECT_EQ(image.GetPixel(0, 5), 0x1234);
}

TEST_F(RasterizerTest, KeepAndRestoreBringBackPictureAndDepths) {
    TSceneVertex a = At(2, 2, 50);
    TSceneVertex b = At(16, 30, 50);
    TSceneVertex c = At(30, 2, 50);
    TSceneTriangle tri;
    tri.vert[0] = &a;
    tri.vert[1] = &b;
    tri.vert[2] = &c;
    rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
    // Keep takes a snapshot of both the picture and the depths.
    rasterizer.Keep();
    // tri holds pointers to a, b and c, so changing their depths moves the same triangle to depth
    // 10, in front of the kept one.
    a.pt.z = b.pt.z = c.pt.z = 10;
    rasterizer.RenderSubDivTriangle(tri, 0x0042, nullptr);
    EXPECT_EQ(image.GetPixel(16, 10), 0x0042);
    rasterizer.Restore();
    EXPECT_EQ(image.GetPixel(16, 10), 0x1234);
    // Restore must bring back the stored depth too, not only the pixel colour.
    EXPECT_FLOAT_EQ(rasterizer.DepthAt(16, 10), 50.0f);
}

TEST_F(RasterizerTest, RefusesVerticesItCannotDraw) {
    struct TCase {
        const char* name;
        TSceneVertex bad;
    };
    // Both the triangle and the line must reject each of these vertices. A coordinate of 1e12 is
    // beyond the limit, while the 9e8 of the next test is within it.
    const TCase cases[] = {
        {"NaN x", At(kNaN, 10, 50)},          {"infinite y", At(10, kInf, 50)},
        {"depth 0", At(10, 10, 0)},           {"negative depth", At(10, 10, -5)},
        {"NaN depth", At(10, 10, kNaN)},      {"beyond a billion pixels", At(1e12, 10, 50)},
        {"infinite depth", At(10, 10, kInf)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSceneVertex bad = c.bad;
        TSceneVertex b = At(30, 30, 50);
        TSceneVertex d = At(30, 2, 50);
        TSceneTriangle tri;
        tri.vert[0] = &bad;
        tri.vert[1] = &b;
        tri.vert[2] = &d;
        rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
        rasterizer.Line(bad, b, 0x1234, nullptr);
        // No clear happens between cases, so every case must leave the count at zero.
        EXPECT_EQ(Drawn(), 0);
    }
}

TEST_F(RasterizerTest, HugeButFiniteTrianglesAreClippedToTheRaster) {
    TSceneVertex a = At(-9e8, -9e8, 50);
    TSceneVertex b = At(0, 9e8, 50);
    TSceneVertex c = At(9e8, -9e8, 50);
    TSceneTriangle tri;
    tri.vert[0] = &a;
    tri.vert[1] = &b;
    tri.vert[2] = &c;
    rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
    // Corners near 9e8 pixels are accepted and clipped, so all 32 x 32 pixels are covered.
    EXPECT_EQ(Drawn(), 32 * 32);
}

TEST_F(RasterizerTest, DrawsNothingWhenTheImageWasResizedBehindItsBack) {
    // The rasterizer still believes the image is 32 x 32. Every call below must notice the
    // mismatch and touch nothing, Keep and Restore included.
    image.SetSize(8, 8);
    image.graphics->Clear(-1);
    TSceneVertex a = At(0, 0, 50);
    TSceneVertex b = At(16, 31, 50);
    TSceneVertex c = At(31, 0, 50);
    TSceneTriangle tri;
    tri.vert[0] = &a;
    tri.vert[1] = &b;
    tri.vert[2] = &c;
    rasterizer.RenderSubDivTriangle(tri, 0x1234, nullptr);
    rasterizer.Line(a, b, 0x1234, nullptr);
    rasterizer.Keep();
    rasterizer.Restore();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(image.GetPixel(x, y), kWhite);
        }
    }
}

// ------------------------------------------------------------- bad input

TEST_F(Render3dTest, DamagedVerticesAreSkippedWithoutHarmingTheRest) {
    struct TCase {
        const char* name;
        TVector3d moveTo;
    };
    const TCase cases[] = {
        {"NaN", {kNaN, 0, 200}},
        {"infinite", {0, kInf, 200}},
        {"huge", {1e300, -1e300, 1e-300}},
        {"at the camera", {0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Clear();
        AddFacing(400, kGreen);
        T3dObj* obj = world.CreateIntermediate();
        TVertex* a = obj->AddVertex({-50, -50, 200});
        TVertex* b = obj->AddVertex({0, 50, 200});
        TVertex* d = obj->AddVertex({50, -50, 200});
        // The line shares vertex b, so moving b damages both primitives.
        obj->AddTriangle(a, b, d, kRed, false, nullptr, false);
        obj->AddLine(a, b, kBlue);
        world.AddObject(obj);
        // Elements may move a vertex after adding it; the box does not follow.
        b->SetPos(c.moveTo);
        for (const int layerOverride : {kDrawModeNormal, kDrawModeWireFrame}) {
            // Owners are recorded only in the normal pass, so both the owner path and the plain
            // wire-frame path see the damaged vertex.
            world.rasterizer->allowInversion = layerOverride == kDrawModeNormal;
            world.Render(layerOverride, false);
        }
        world.rasterizer->allowInversion = false;
        world.Render(kDrawModeNormal, false);
        EXPECT_EQ(Pixel(100, 60), FacingPixel(kGreen)) << "the sound object is still drawn";
    }
}

TEST_F(Render3dTest, DegenerateTrianglesDrawNothing) {
    // A point, a horizontal segment and a vertical segment: each has zero area on screen.
    AddTriangle({0, 0, 200}, {0, 0, 200}, {0, 0, 200}, kRed);
    AddTriangle({-50, 0, 200}, {0, 0, 200}, {50, 0, 200}, kRed);
    AddTriangle({0, -50, 200}, {0, 0, 200}, {0, 50, 200}, kRed);
    world.Render(kDrawModeNormal, false);
    EXPECT_TRUE(AllWhite());
}

TEST_F(Render3dTest, CamerasThatSeeNothingLeaveTheRasterWhite) {
    struct TCase {
        const char* name;
        TVector3d pos, lookAt, up;
    };
    // Each camera has no usable basis: no view direction, up parallel to the view, a zero up, a
    // NaN position, or an infinite look-at point.
    const TCase cases[] = {
        {"at its look-at point", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"up along the view", {0, 0, 0}, {0, 0, 1}, {0, 0, 2}},
        {"no up", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        {"NaN position", {kNaN, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"infinite view", {0, 0, 0}, {0, 0, kInf}, {0, 1, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Clear();
        AddFacing(200, kRed);
        AddLine({-20, 0, 150}, {20, 0, 150}, kBlue);
        world.SetCamera(c.pos, c.lookAt, c.up);
        // The raster is set to black first, so a white result shows that Render still cleared it
        // and then drew nothing.
        world.image->graphics->Clear(0);
        world.rasterizer->allowInversion = true;
        world.Render(kDrawModeNormal, false);
        world.Render(kDrawModeWireFrame, false);
        EXPECT_TRUE(AllWhite());
    }
}

TEST_F(Render3dTest, UpNotSquareToTheViewIsStraightenedForCulling) {
    // Up leaning forwards: the frustum must still hold the face in front.
    world.SetCamera({0, 0, 0}, {0, 0, 1}, Vec3Normalize({0, 1, 0.3}));
    // The face must survive culling by the frustum built from the straightened up vector.
    AddFacing(200, kRed);
    world.Render(kDrawModeNormal, false);
    // The view matrix keeps the leaning up: the face's centroid (0, -50/3,
    // 200) has view height 0.958 * -16.7 + 0.287 * 200 = 41.5, row 70.7.
    EXPECT_EQ(Pixel(100, 70), FacingPixel(kRed));
}

TEST_F(Render3dTest, EmptySceneAndOddWindowSizesRenderWhite) {
    struct TCase {
        int w, h;
        int expectedW, expectedH;
    };
    // Sizes are clamped to at least 1 on each side and at most kMaxRasterSide; a negative width
    // becomes 1.
    const TCase cases[] = {{0, 0, 1, 1}, {-5, 3, 1, 3}, {1, 1, 1, 1}, {1000000, 3, kMaxRasterSide, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        world.SetSize(c.w, c.h);
        world.image->graphics->Clear(0);
        world.Render(kDrawModeNormal, false);
        EXPECT_EQ(world.image->width, c.expectedW);
        EXPECT_EQ(world.image->height, c.expectedH);
        EXPECT_TRUE(AllWhite());
        // With something to draw as well.
        AddFacing(200, kRed);
        world.rasterizer->allowInversion = true;
        world.Render(kDrawModeNormal, false);
        world.Render(kDrawModeWireFrame, false);
        world.rasterizer->allowInversion = false;
        world.Clear();
    }
}

// ---------------------------------------------------------------- frustum

TEST(FrustumTest, PlanesEncloseTheViewWithTheInsidePositive) {
    TFrustum f;
    // The call sets near 20 and far 5000 along the view, which the first four checks bound on both
    // sides.
    f.MakeFrustum({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 100, 200, 100, 20, 5000);
    EXPECT_FALSE(f.IsBehind({0, 0, 21}));
    EXPECT_TRUE(f.IsBehind({0, 0, 19}));
    EXPECT_FALSE(f.IsTooFar({0, 0, 4999}));
    EXPECT_TRUE(f.IsTooFar({0, 0, 5001}));
    EXPECT_TRUE(f.IsInside({0, 0, 1000}));
    // The sides open at 45 degrees from an apex 100 behind the camera.
    EXPECT_TRUE(f.IsInside({1090, 0, 1000}));
    EXPECT_FALSE(f.IsInside({1110, 0, 1000}));
    EXPECT_FALSE(f.IsInside({-1110, 0, 1000}));
    // The vertical sides open half as steeply, at y = +550 and -550 at depth 1000, between 540 and
    // 560.
    EXPECT_TRUE(f.IsInside({0, 540, 1000}));
    EXPECT_FALSE(f.IsInside({0, -560, 1000}));
    // A sphere at depth -100 with radius 50 reaches only to -50, short of the near plane at 20.
    // With radius 150 it reaches 50, past the near plane.
    EXPECT_TRUE(f.IsBSOutsideBehind({0, 0, -100}, 50));
    EXPECT_FALSE(f.IsBSOutsideBehind({0, 0, -100}, 150));
    // All three corners lie beyond the right side plane, whose half width is 200 at depth 100 and
    // 600 at depth 500.
    EXPECT_TRUE(f.TriangleIsOutside({2000, 0, 100}, {3000, 0, 100}, {2000, 10, 500}));
    // Outside different planes is not outside one plane.
    EXPECT_FALSE(f.TriangleIsOutside({2000, 0, 100}, {-2000, 0, 100}, {0, 0, -100}));
}

}  // namespace
