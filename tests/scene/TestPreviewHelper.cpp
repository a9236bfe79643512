#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "UDefaultI3d.h"
#include "UPreviewHelper.h"
#include "URaster.h"
#include "URenderPass3d.h"

// The preview seen from its start: the camera lies on the +x side of the
// target at the target's height, looking along -x. The test object is a
// square upright in the y-z plane through the origin, facing the camera.

namespace {

constexpr std::uint16_t kWhite = 0x7FFF;
constexpr int kSize = 100;
constexpr int kBrick = 0xB84020;

// A square of side 2 * half around (0, cy, 0) in the y-z plane.
TPreviewFiller Square(double half, double cy, int color) {
    return [=](const TMatrix4x4& mat, TIntermediate* target) {
        const auto corner = [&](double y, double z) {
            return target->AddVertex(TransformPoint(mat, {0, cy + y, z}));
        };
        TVertex* a = corner(-half, -half);
        TVertex* b = corner(-half, half);
        TVertex* c = corner(half, half);
        TVertex* d = corner(half, -half);
        target->AddTriangle(a, b, c, color, false, nullptr, false);
        target->AddTriangle(a, c, d, color, false, nullptr, false);
    };
}

std::uint16_t CentrePixel(const TPreviewHelper& ph) {
    const TImage& image = ph.Image();
    return image.GetPixel(image.width / 2, image.height / 2);
}

TEST(PreviewHelper, StartsAtItsSpecifiedCamera) {
    TPreviewHelper ph(kSize, kSize);
    EXPECT_EQ(ph.radius, 1000.0);
    EXPECT_EQ(ph.yAngle, 0.0);
    EXPECT_EQ(ph.height, 0.0);
    EXPECT_EQ(ph.Image().width, kSize);
    EXPECT_TRUE(ph.Box().empty);
}

TEST(PreviewHelper, RendersAnElementInItsColourAtTheCentre) {
    TPreviewHelper ph(kSize, kSize);
    int rendered = 0;
    ph.onRendered = [&] { ++rendered; };
    ph.SetElement(Square(100, 500, kBrick), true, false);
    EXPECT_EQ(rendered, 1);
    // The target follows the object: its centre is 500 mm up.
    EXPECT_DOUBLE_EQ(ph.lookAt.y, 500.0);
    EXPECT_DOUBLE_EQ(ph.height, 500.0);
    EXPECT_NEAR(ph.cameraPos.x, 1000.0, 1e-9);
    EXPECT_NEAR(ph.cameraPos.y, 500.0, 1e-9);
    EXPECT_NEAR(ph.cameraDir.x, -1.0, 1e-12);
    EXPECT_EQ(CentrePixel(ph), TRenderPass3d::ShadedPixel(kBrick, {1, 0, 0}));
    EXPECT_EQ(ph.Image().GetPixel(1, 1), kWhite);
}

TEST(PreviewHelper, TurningAQuarterShowsTheSquareEdgeOn) {
    TPreviewHelper ph(kSize, kSize);
    ph.SetElement(Square(100, 0, kBrick), true, false);
    ASSERT_NE(CentrePixel(ph), kWhite);
    ph.RotateY(std::numbers::pi / 2);
    EXPECT_NEAR(ph.cameraPos.z, 1000.0, 1e-9);
    EXPECT_NEAR(ph.cameraPos.x, 0.0, 1e-9);
    EXPECT_EQ(CentrePixel(ph), kWhite);
}

TEST(PreviewHelper, FixedTargetStaysWhereItWas) {
    TPreviewHelper ph(kSize, kSize);
    ph.SetElement(Square(100, 500, kBrick), false, true);
    EXPECT_EQ(ph.lookAt.y, 0.0);
    // A second call without fixing moves it; AddElement keeps the first
    // object and the box grows around both.
    ph.AddElement(Square(100, 1500, kBrick), false, false);
    EXPECT_DOUBLE_EQ(ph.lookAt.y, 1000.0);
    EXPECT_DOUBLE_EQ(ph.Box().a.y, 400.0);
    ph.SetElements({Square(10, 0, kBrick)}, false, false);
    EXPECT_DOUBLE_EQ(ph.Box().b.y, 10.0);
    ph.AddElementsWithTrans(TranslationMatrix(0, 200, 0), {Square(10, 0, kBrick)}, false, false);
    EXPECT_DOUBLE_EQ(ph.lookAt.y, 200.0);
    ph.ClearElement();
    EXPECT_TRUE(ph.Box().empty);
}

struct TDragCase {
    const char* name;
    int buttons;  // held during the drag
    int dx;
    int dy;
    double radius;
    double height;
    double yAngle;
};

class PreviewDrag : public ::testing::TestWithParam<TDragCase> {};

// The paint area is 100 pixels wide: 50 pixels sideways turn half a circle.
TEST_P(PreviewDrag, MovesTheCameraAsTheButtonsSay) {
    const TDragCase& c = GetParam();
    TPreviewHelper ph(kSize, kSize);
    for (TPreviewButton b : {pbLeft, pbRight}) {
        if ((c.buttons & b) != 0) {
            ph.MouseDown(10, 20, b);
        }
    }
    ph.MouseMove(10 + c.dx, 20 + c.dy);
    EXPECT_DOUBLE_EQ(ph.radius, c.radius) << c.name;
    EXPECT_DOUBLE_EQ(ph.height, c.height) << c.name;
    EXPECT_NEAR(ph.yAngle, c.yAngle, 1e-12) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewDrag,
    ::testing::Values(TDragCase{"NoButton", 0, 25, 30, 1000, 0, 0},
                      TDragCase{"RightAlone", pbRight, 25, 30, 1000, 0, 0},
                      TDragCase{"LeftRaises", pbLeft, 0, 30, 1000, 30, 0},
                      TDragCase{"LeftOrbits", pbLeft, 25, 0, 1000, 0, -std::numbers::pi / 2},
                      TDragCase{"BothComeNearer", pbLeft | pbRight, 0, 20, 800, 0, 0},
                      TDragCase{"BothMoveAway", pbLeft | pbRight, 0, -20, 1200, 0, 0},
                      TDragCase{"NeverNearerThan100mm", pbLeft | pbRight, 0, 500, 100, 0, 0}),
    [](const ::testing::TestParamInfo<TDragCase>& p) { return std::string(p.param.name); });

TEST(PreviewHelper, ReleasedButtonEndsTheDrag) {
    TPreviewHelper ph(kSize, kSize);
    ph.MouseDown(0, 0, pbLeft);
    ph.MouseMove(0, 10);
    ph.MouseUp(pbLeft);
    ph.MouseMove(0, 50);
    EXPECT_EQ(ph.height, 10.0);
    EXPECT_EQ(ph.mouseState, 0);
}

TEST(PreviewHelper, ZoomButtonsAndResize) {
    TPreviewHelper ph(kSize, kSize);
    ph.Bigger();
    EXPECT_DOUBLE_EQ(ph.radius, 950.0);
    ph.Smaller();
    EXPECT_DOUBLE_EQ(ph.radius, 997.5);
    ph.Resized(40, 30);
    EXPECT_EQ(ph.Image().width, 40);
    EXPECT_EQ(ph.Image().height, 30);
}

TEST(PreviewHelper, CameraResetTakesInLargeObjects) {
    TPreviewHelper ph(kSize, kSize);
    ph.SetElement(Square(2000, 0, kBrick), false, false);
    ph.yAngle = 1;
    ph.ResetCamera(true);
    EXPECT_EQ(ph.yAngle, 0.0);
    EXPECT_GT(ph.radius, 4000.0);
    // All of the square is in view: the white border shows round it.
    EXPECT_EQ(ph.Image().GetPixel(0, 0), kWhite);
    EXPECT_NE(CentrePixel(ph), kWhite);
    ph.SetElement(Square(10, 0, kBrick), false, false);
    ph.ResetCamera(false);
    EXPECT_EQ(ph.radius, 1000.0);
}

}  // namespace
