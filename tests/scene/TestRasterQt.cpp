#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "URaster.h"

// A window shows the raster through a QImage that shares its pixel memory. These
// tests check that the picture appears the right way up and in the right colours,
// both in the shared image and after QPainter has drawn it onto a screen-like
// target.

namespace {

struct TScreenPixel {
    int x;
    int y;  // drawing coordinates, 0 = bottom row
    QRgb rgb;
};

void PaintSample(TImage& image) {
    TGraphics& g = *image.graphics;
    g.Clear(-1);
    g.SetPixel(0, 0, 0x00FF0000);  // bottom left
    g.SetPixel(6, 4, 0x000000FF);  // top right
    g.SetPixel(0, 4, 0x0000FF00);  // top left
    g.SetPixel(3, 2, 0x00808080);  // 5-bit 16 on each channel
    g.Triangle({4, 0}, {8, 0}, {8, 2}, 0x00102030);
}

const std::vector<TScreenPixel> kExpected = {
    {0, 0, qRgb(255, 0, 0)},     {6, 4, qRgb(0, 0, 255)},  {0, 4, qRgb(0, 255, 0)},
    {3, 2, qRgb(132, 132, 132)}, {6, 0, qRgb(16, 33, 49)}, {1, 1, qRgb(255, 255, 255)},
};

QImage SharedView(TImage& image) {
    return QImage(image.Bits(), image.width, image.height, image.scanWidth, QImage::Format_RGB555);
}

TEST(RasterQt, AQImageOverTheBufferSharesItAndShowsThePictureUpright) {
    TImage image(BGR555, 7, 5);  // odd width: rows carry padding
    PaintSample(image);
    const QImage view = SharedView(image);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.constBits(), image.Bits());
    EXPECT_EQ(view.bytesPerLine(), image.scanWidth);
    for (const TScreenPixel& p : kExpected) {
        EXPECT_EQ(view.pixel(p.x, image.height - 1 - p.y), p.rgb) << p.x << "," << p.y;
    }
}

TEST(RasterQt, PaintingTheViewOntoAScreenImageKeepsPositionsAndColours) {
    TImage image(BGR555, 7, 5);
    PaintSample(image);
    QImage screen(20, 10, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    {
        QPainter painter(&screen);
        painter.drawImage(QPoint(3, 2), SharedView(image));
    }
    for (const TScreenPixel& p : kExpected) {
        EXPECT_EQ(screen.pixel(3 + p.x, 2 + image.height - 1 - p.y), p.rgb) << p.x << "," << p.y;
    }
}

TEST(RasterQt, LaterDrawingShowsThroughTheSameView) {
    TImage image(BGR555, 4, 3);
    image.graphics->Clear(0);
    const QImage view = SharedView(image);
    image.graphics->Line(0, 2, 3, 2, -1);  // top row, drawn after the view was made
    EXPECT_EQ(view.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(view.pixel(1, 2), qRgb(0, 0, 0));
}

}  // namespace
