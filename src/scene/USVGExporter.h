#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ULineExporter.h"

// SVG drawing of a plan's lines, seen from above: plan x to the right, plan z
// up the picture (SVG y is the negated plan z). Consecutive segments that
// share an end are joined into one polyline, which keeps the file small and
// lets drawing programs treat a track's outline as one path. Lines are black
// and keep their width however the picture is scaled. The drawing carries its
// size in millimetres, so it prints at the plan's real size, and the plan's
// texts as text elements.
class TSVGExporter : public TLineExport {
  public:
    // No capability is defined for SVG.
    bool HasDeviceCaps(int) override { return false; }
    void Open(std::ostream& stream) override { w = &stream; }
    void Close() override;
    // Writes the start tag; the view box has a margin of 1 mm.
    void SetRectAround(double Left, double Top, double Right, double Bottom) override;
    int GetPenCount() override { return 0; }
    void SetPen(int) override {}
    void SetPenWidth(int, double) override {}
    // A new colour ends the open polyline.
    void SetPenColor(int Nr, int aColor) override;
    void Line3d(const TVector3d& A, const TVector3d& B) override;
    // A text element with its top left corner at (X, Y) in plan x and z and
    // TextSize millimetres high; the angle and H are not used.
    void TextOut(double X, double Y, double A, double H, const std::string& Text, double TextSize) override;

    int Color = 0;  // colour of the open polyline
    std::ostream* w = nullptr;
    std::vector<TVector2d> polyLine;  // points of the open polyline
    double center = 0;                // SVG y = center - plan z

  private:
    // Writes the open polyline (a line element for two points) and empties it.
    void FlushPolyLine();
    std::string Coordinate(double v) const;
};
