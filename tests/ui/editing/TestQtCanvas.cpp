// The QPainter canvas must put on screen what the scene asks of a canvas: the
// same calls a recording canvas sees, in the right colours (scene colours are
// 0x00RRGGBB), with the canvas's conventions for end pixels, rectangle edges
// and raster rows.

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "RecordingCanvas.h"
#include "UDefaultI3d.h"
#include "UQtCanvas.h"
#include "URaster.h"

namespace {

// The scene colour of the background that WhiteImage paints, used to prove a pixel was left
// untouched.
constexpr int kWhite = 0xFFFFFF;

// Turns a 0x00RRGGBB scene colour into the opaque QRgb that QImage::pixel returns, so image reads
// compare directly; for example 0xC03010 becomes red 0xC0, green 0x30 and blue 0x10.
QRgb ScenePixel(int color) {
    return qRgb((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Every pixel starts white, so any pixel no call reaches still equals ScenePixel(kWhite).
QImage WhiteImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A world with one filled triangle and one line of distinct colours in
// every byte, so a swapped red and blue cannot pass.
constexpr int kTriangleColor = 0x2050A0;
constexpr int kLineColor = 0xC03010;

// One intermediate object holds both the triangle and the line, all at y 0. The layers are
// refreshed after the object is added and before either render.
void BuildScene(TDefaultWorld& world) {
    T3dObj* obj = world.CreateIntermediate();
    TVertex* a = obj->AddVertex({20, 0, 20});
    TVertex* b = obj->AddVertex({120, 0, 20});
    TVertex* c = obj->AddVertex({20, 0, 100});
    obj->AddTriangle(a, b, c, kTriangleColor, false, nullptr, false);
    TVertex* l0 = obj->AddVertex({10, 0, 150});
    TVertex* l1 = obj->AddVertex({180, 0, 150});
    obj->AddLine(l0, l1, kLineColor);
    world.AddObject(obj);
    world.RefreshLayers();
}

}  // namespace

class TestQtCanvas : public QObject {
    Q_OBJECT

  private slots:
    // The same world is rendered twice: first into the recorder, to learn the screen points and
    // colours the scene asks for, then through a QPainter. The triangle's centroid and the line's
    // midpoint must then show both the recorded colour and the constant it came from.
    void DrawsWhatTheSceneAsksInItsColours() {
        TDefaultWorld world;
        BuildScene(world);
        TRecordingCanvas recorder;
        // The QPainter pass uses exactly these arguments, so the recorded points hold for its
        // pixels too.
        world.Render2dCanvas(&recorder, 0, 0, IdentityMatrix, 0, 0, 0, 0, false, false, 1);
        const auto polygons = recorder.Calls(TCanvasOp::Polygon);
        const auto lines = recorder.Calls(TCanvasOp::Line);
        QCOMPARE(polygons.size(), std::size_t{1});
        QCOMPARE(lines.size(), std::size_t{1});

        QImage image = WhiteImage(200, 200);
        {
            // The painter lives in its own block so that it has finished with the image before any
            // pixel is read.
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            world.Render2dCanvas(&canvas, 0, 0, IdentityMatrix, 0, 0, 0, 0, false, false, 1);
        }
        const auto& corners = polygons[0].points;
        // Integer centroid, which lies inside any triangle; corners (0,0), (30,0) and (0,30) would
        // give (10,10).
        const int cx = (corners[0].x + corners[1].x + corners[2].x) / 3;
        const int cy = (corners[0].y + corners[1].y + corners[2].y) / 3;
        QCOMPARE(image.pixel(cx, cy), ScenePixel(polygons[0].brush.color));
        QCOMPARE(image.pixel(cx, cy), ScenePixel(kTriangleColor));
        const auto& ends = lines[0].points;
        const int mx = (ends[0].x + ends[1].x) / 2;
        const int my = (ends[0].y + ends[1].y) / 2;
        QCOMPARE(image.pixel(mx, my), ScenePixel(lines[0].pen.color));
        QCOMPARE(image.pixel(mx, my), ScenePixel(kLineColor));
        // Nothing was drawn where the recorder saw nothing.
        QCOMPARE(image.pixel(190, 190), ScenePixel(kWhite));
    }

    // Each row names the last pixel LineTo should still draw, one step short of the end point. The
    // one-pixel row from (7,14) to (8,14) draws only (7,14).
    void LinesLeaveTheirEndPixelOut_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("lastDrawn");
        QTest::newRow("right") << QPoint(5, 5) << QPoint(15, 5) << QPoint(14, 5);
        QTest::newRow("left") << QPoint(15, 8) << QPoint(5, 8) << QPoint(6, 8);
        QTest::newRow("down") << QPoint(3, 2) << QPoint(3, 12) << QPoint(3, 11);
        QTest::newRow("one pixel") << QPoint(7, 14) << QPoint(8, 14) << QPoint(7, 14);
    }
    void LinesLeaveTheirEndPixelOut() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, lastDrawn);
        QImage image = WhiteImage(20, 20);
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            canvas.SetPenColor(0x0000FF);
            canvas.MoveTo(from.x(), from.y());
            canvas.LineTo(to.x(), to.y());
        }
        // The start pixel is drawn and the end pixel stays white.
        QCOMPARE(image.pixel(lastDrawn), ScenePixel(0x0000FF));
        QCOMPARE(image.pixel(from), ScenePixel(0x0000FF));
        QCOMPARE(image.pixel(to), ScenePixel(kWhite));
    }

    // Rectangle(10, 10, 20, 20) covers columns and rows 10 to 19: the outline takes the pen colour
    // at 10 and at 19, the inside takes the brush, and column or row 20 stays white.
    void RectanglesExcludeTheirRightAndBottomEdge() {
        QImage image = WhiteImage(30, 30);
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            canvas.SetPenColor(0x00FF00);
            canvas.SetBrushColor(0xFF0000);
            canvas.Rectangle(10, 10, 20, 20);
        }
        QCOMPARE(image.pixel(10, 10), ScenePixel(0x00FF00));  // outline
        QCOMPARE(image.pixel(19, 19), ScenePixel(0x00FF00));
        QCOMPARE(image.pixel(15, 15), ScenePixel(0xFF0000));  // fill
        QCOMPARE(image.pixel(20, 15), ScenePixel(kWhite));
        QCOMPARE(image.pixel(15, 20), ScenePixel(kWhite));
    }

    // Blank text with a solid yellow brush paints only its background over the measured extent.
    // After the brush style becomes Clear, the second blank run at y 40 must leave its pixels
    // white.
    void TextBackgroundFollowsTheBrush() {
        QImage image = WhiteImage(200, 60);
        TCanvasSize extent;
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            TCanvasFont font;
            font.height = 20;
            font.color = 0x000000;
            canvas.SetFont(font);
            canvas.SetBrushColor(0xFFFF00);
            // Blanks: only the background shows, so every pixel can be checked.
            canvas.TextOut(10, 10, "      ");
            extent = canvas.TextExtent("      ");
            canvas.SetBrushStyle(TBrushStyle::Clear);
            canvas.TextOut(10, 40, "      ");
        }
        QVERIFY(extent.cx > 0);
        // The expected height is measured from an Arial font of height 20, so the canvas's font
        // must give the same metrics.
        QCOMPARE(extent.cy, QFontMetrics(TQtCanvas::ToQFont(TCanvasFont{"Arial", 20})).height());
        QCOMPARE(image.pixel(10, 10), ScenePixel(0xFFFF00));
        // The last pixel inside the extent is yellow, and the pixel just past its right edge is
        // white.
        QCOMPARE(image.pixel(10 + extent.cx - 1, 10 + extent.cy - 1), ScenePixel(0xFFFF00));
        QCOMPARE(image.pixel(10 + extent.cx + 1, 10), ScenePixel(kWhite));
        QCOMPARE(image.pixel(12, 45), ScenePixel(kWhite));
    }

    // The raster keeps its top row first in memory: its bottom-left pixel
    // must land at the bottom left of where it is drawn.
    void RastersAreDrawnUpright() {
        // The 4 by 3 raster is drawn at (2,2) and so covers columns 2 to 5 and rows 2 to 4. Its
        // pixel (0,0), set green, must appear at (2,4), the bottom left, while column 6 stays
        // white.
        TImage raster(BGR555, 4, 3);
        raster.graphics->Clear(0xFF0000);
        raster.graphics->SetPixel(0, 0, 0x00FF00);
        QImage image = WhiteImage(10, 10);
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            canvas.DrawRaster(2, 2, raster);
        }
        QCOMPARE(image.pixel(2, 4), ScenePixel(0x00FF00));
        QCOMPARE(image.pixel(2, 2), ScenePixel(0xFF0000));
        QCOMPARE(image.pixel(5, 4), ScenePixel(0xFF0000));
        QCOMPARE(image.pixel(6, 4), ScenePixel(kWhite));
    }
};

QTEST_MAIN(TestQtCanvas)
#include "TestQtCanvas.moc"
