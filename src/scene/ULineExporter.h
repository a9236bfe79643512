#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "UObject.h"
#include "UVectors.h"

// Vector drawings of a plan for plotters and drawing programs. A line exporter
// receives the plan's bounding rectangle, pen selections, 3D line segments and
// texts and writes them in one file format. TDefaultWorld::RenderToLineExporter
// feeds it with the lines of a scene; the caller owns the stream and calls
// Open, the render, optional TextOut calls and Close in that order.
//
// Usage:
//   std::ofstream file("plan.dxf", std::ios::binary);
//   TDXF dxf;
//   dxf.Open(file);
//   world.RenderToLineExporter(&dxf);
//   dxf.Close();
//
// Stream errors are not reported here: the stream's state tells the caller.

class TLineExport : public TObject {
  public:
    // Whether the format supports capability code X (no caller asks today).
    virtual bool HasDeviceCaps(int X) = 0;
    // Starts the drawing on stream, which must outlive the exporter's use.
    virtual void Open(std::ostream& stream) = 0;
    virtual void Close() = 0;
    // The plan area (plan x from Left to Right, plan z from Top to Bottom).
    virtual void SetRectAround(double Left, double Top, double Right, double Bottom) = 0;
    virtual int GetPenCount() = 0;
    // Selects the pen (the scene's layer) of the following lines.
    virtual void SetPen(int Nr) = 0;
    virtual void SetPenWidth(int Nr, double Width) = 0;
    virtual void SetPenColor(int Nr, int Color) = 0;
    // A segment in plan space; the formats draw it seen from above.
    virtual void Line3d(const TVector3d& A, const TVector3d& B) = 0;
    // A text with its anchor (X, Y) in plan x and z, angle A, height H.
    virtual void TextOut(double X, double Y, double A, double H, const std::string& Text,
                         double TextSize) = 0;
};

// value in fixed notation with the given number of decimals and "." as the
// separator, whatever the locale ("12.5" for 12.5 and one decimal).
std::string FloatToStrFixed(double value, int decimals);

// HP-GL plotter commands. The plan rectangle is stretched over a plot area of
// 10000 x 7500 plotter units, each axis by itself, with plan x to the right and
// plan z upwards.
class THPGL : public TLineExport {
  public:
    static constexpr int kPlotWidth = 10000;
    static constexpr int kPlotHeight = 7500;

    bool HasDeviceCaps(int X) override;
    void Open(std::ostream& stream) override;
    void Close() override;
    void SetRectAround(double Left, double Top, double Right, double Bottom) override;
    int GetPenCount() override { return 8; }
    // Layers 0 to 8 select pens 1 to 9; higher layers wrap round to them, so
    // every command names a pen a plotter knows.
    void SetPen(int Nr) override;
    void SetPenWidth(int, double) override {}
    void SetPenColor(int, int) override {}
    void Line3d(const TVector3d& A, const TVector3d& B) override;
    void TextOut(double, double, double, double, const std::string&, double) override {}

    std::ostream* w = nullptr;
    bool Down = false;  // the pen is down
    double XScal = 1;
    double YScal = 1;
    double MyX1 = 0;  // plan coordinates of the plot origin
    double MyY1 = 0;
    std::uint16_t PlotX = kPlotWidth;  // plot size in plotter units
    std::uint16_t PlotY = kPlotHeight;
    int LastX = -1;  // last plotted point
    int LastY = -1;
    double MoveToX = 0;
    double MoveToY = 0;

  private:
    // Plotter coordinates of a plan point (plan x and z).
    int PlotterX(double x) const;
    int PlotterY(double z) const;
};

// DXF drawing exchange text: one line per value, each ended by a single
// carriage return. Every scene layer becomes a DXF layer of the same number.
class TDXF : public TLineExport {
  public:
    bool HasDeviceCaps(int X) override;
    void Open(std::ostream& stream) override;
    void Close() override;
    void SetRectAround(double Left, double Top, double Right, double Bottom) override;
    int GetPenCount() override { return 8; }
    void SetPen(int Nr) override { ActualPen = Nr; }
    void SetPenWidth(int, double) override {}
    // Keeps a colour name for pens 1 to 8; the names are not written.
    void SetPenColor(int Nr, int Color) override;
    void Line3d(const TVector3d& A, const TVector3d& B) override;
    void TextOut(double X, double Y, double A, double H, const std::string& Text, double TextSize) override;

    std::ostream* w = nullptr;
    double MoveToX = 0;
    double MoveToY = 0;
    std::array<std::string, 8> Pen{"0", "RED", "BLUE", "GREEN", "MAGENTA", "YELLOW", "CYAN", "DARKGRAY"};
    int ActualPen = 1;  // the DXF layer of the following entities
    double FTop = 0;
    double fHeight = 0;

  private:
    // One value line.
    void Put(const std::string& value);
    void PutPair(const std::string& groupCode, const std::string& value);
    void PutNumber(const std::string& groupCode, double value);
    void WriteTables();
    void WriteLayerTable();
    void WriteStyleTable();
};
