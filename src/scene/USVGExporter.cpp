#include "USVGExporter.h"

#include <ostream>

namespace {

// Points closer than this (millimetres) count as the same point when
// segments are joined.
constexpr double kJoinDistance = 0.1;

bool Near(const TVector2d& a, const TVector2d& b) {
    return Vec2Dist(a, b) < kJoinDistance;
}

// Text content with the characters XML reserves written as references;
// control characters (line breaks of a text element) become blanks.
std::string XmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
                break;
        }
    }
    return out;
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
    // The width and height in millimetres make the drawing print at its
    // real size; the view box's units are plan millimetres.
    *w << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Coordinate(width)
       << "mm\" height=\"" << Coordinate(height) << "mm\" viewBox=\"" << Coordinate(x) << ' ' << Coordinate(y)
       << ' ' << Coordinate(width) << ' ' << Coordinate(height) << "\">\r";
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

void TSVGExporter::TextOut(double X, double Y, double /*A*/, double /*H*/, const std::string& Text,
                           double TextSize) {
    if (Text.empty() || !(TextSize > 0)) {
        return;
    }
    FlushPolyLine();
    // (X, Y) is the text's top left corner in plan x and z; SVG places text
    // on its baseline, one text height further down.
    *w << "<text x=\"" << Coordinate(X) << "\" y=\"" << Coordinate(center - (Y - TextSize))
       << "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"" << Coordinate(TextSize)
       << "\">" << XmlText(Text) << "</text>\r";
}

void TSVGExporter::Close() {
    FlushPolyLine();
    *w << "</svg>";
}
