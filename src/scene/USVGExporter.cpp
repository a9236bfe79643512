#include "USVGExporter.h"

#include <ostream>

namespace {

// Points closer than this (millimetres) count as the same point when
// segments are joined.
constexpr double kJoinDistance = 0.1;

bool Near(const TVector2d& a, const TVector2d& b) {
    return Vec2Dist(a, b) < kJoinDistance;
}

}  // namespace

std::string TSVGExporter::Coordinate(double v) const {
    return FloatToStrFixed(v, 2);
}

void TSVGExporter::SetRectAround(double Left, double Top, double Right, double Bottom) {
    center = 0;
    const double x = Left - 1;
    const double y = -(Bottom + 1);
    const double width = (Right + 1) - (Left - 1);
    const double height = (Bottom + 1) - (Top - 1);
    *w << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"" << Coordinate(x) << ' '
       << Coordinate(y) << ' ' << Coordinate(width) << ' ' << Coordinate(height) << "\">\r";
}

void TSVGExporter::SetPenColor(int /*Nr*/, int aColor) {
    if (aColor != Color) {
        FlushPolyLine();
    }
    Color = aColor;
}

void TSVGExporter::Line3d(const TVector3d& A, const TVector3d& B) {
    const TVector2d P{A.x, A.z};
    const TVector2d Q{B.x, B.z};
    if (polyLine.empty() || Near(polyLine.back(), P)) {
        polyLine.insert(polyLine.end(), {P, Q});
    } else if (Near(polyLine.back(), Q)) {
        polyLine.insert(polyLine.end(), {Q, P});
    } else if (Near(polyLine.front(), P)) {
        polyLine.insert(polyLine.begin(), {Q, P});
    } else if (Near(polyLine.front(), Q)) {
        polyLine.insert(polyLine.begin(), {P, Q});
    } else {
        FlushPolyLine();
        polyLine = {P, Q};
    }
}

void TSVGExporter::FlushPolyLine() {
    if (polyLine.empty()) {
        return;
    }
    if (polyLine.size() == 2) {
        *w << "<line x1=\"" << Coordinate(polyLine[0].x) << "\" y1=\"" << Coordinate(center - polyLine[0].y)
           << "\" x2=\"" << Coordinate(polyLine[1].x) << "\" y2=\"" << Coordinate(center - polyLine[1].y)
           << "\" vector-effect=\"non-scaling-stroke\" style=\"stroke:rgb(0,0,0);stroke-width:1\" />\r";
    } else {
        *w << "<polyline points=\"";
        for (std::size_t i = 0; i < polyLine.size(); ++i) {
            *w << (i > 0 ? ", " : "") << Coordinate(polyLine[i].x) << ", "
               << Coordinate(center - polyLine[i].y);
        }
        *w << "\" vector-effect=\"non-scaling-stroke\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:1\" "
              "/>\r";
    }
    polyLine.clear();
}

void TSVGExporter::Close() {
    FlushPolyLine();
    *w << "</svg>";
}
