#include "ULineExporter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

// Rounds to the nearest plotter unit, halves to the even neighbour. Values
// that do not fit an int (only a damaged rectangle produces them) saturate
// instead of being undefined.
int RoundToPlotter(double v) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    if (!(std::fabs(v) < kLimit)) {
        return std::isnan(v) || v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(std::nearbyint(v));
}

// Plotter units per millimetre for one axis. A rectangle without extent on an
// axis (a single straight line, an empty plan) would make the scale infinite
// and every coordinate on that axis NaN; the axis is then scaled as if the
// extent were one millimetre, which puts all its points on the plot's edge.
double AxisScale(int plotUnits, double from, double to) {
    const double extent = to - from;
    return std::isfinite(extent) && extent > 0 ? plotUnits / extent : plotUnits;
}

// Every DXF value is one line: a line break inside a text would end the value
// early and make the reader take the rest as the next group code.
std::string SingleLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

bool IsOneOf(int x, std::initializer_list<int> codes) {
    for (const int code : codes) {
        if (x == code) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FloatToStrFixed(double value, int decimals) {
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, result.ptr);
}

// ------------------------------------------------------------------ HP-GL

bool THPGL::HasDeviceCaps(int X) {
    return IsOneOf(X, {100, 200, 300, 600, 700, 800});
}

void THPGL::Open(std::ostream& stream) {
    w = &stream;
    Down = false;
    LastX = -1;
    LastY = -1;
    *w << "IN;SP1;IW 0,0," << kPlotWidth << ',' << kPlotHeight << ';';
}

void THPGL::Close() {
    *w << "SP0;";
}

void THPGL::SetRectAround(double Left, double Top, double Right, double Bottom) {
    PlotX = kPlotWidth;
    PlotY = kPlotHeight;
    MyX1 = Left;
    MyY1 = Top;
    XScal = AxisScale(PlotX, Left, Right);
    YScal = AxisScale(PlotY, Top, Bottom);
}

void THPGL::SetPen(int Nr) {
    constexpr int kPens = 9;
    const int pen = ((Nr % kPens) + kPens) % kPens;
    *w << "SP" << static_cast<char>('1' + pen) << ';';
}

int THPGL::PlotterX(double x) const {
    return RoundToPlotter((x - MyX1) * XScal);
}

int THPGL::PlotterY(double z) const {
    return RoundToPlotter((z - MyY1) * YScal);
}

void THPGL::Line3d(const TVector3d& A, const TVector3d& B) {
    const int ax = PlotterX(A.x);
    const int ay = PlotterY(A.z);
    const int bx = PlotterX(B.x);
    const int by = PlotterY(B.z);
    if (ax != LastX || ay != LastY || !Down) {
        *w << "PU" << ax << ',' << ay << ";PD;";
        Down = true;
    }
    *w << "PA" << bx << ',' << by << ';';
    LastX = bx;
    LastY = by;
}

// ------------------------------------------------------------------ DXF

bool TDXF::HasDeviceCaps(int X) {
    return IsOneOf(X, {100, 200, 300, 600, 700, 800, 900, 1000, 1100});
}

void TDXF::Put(const std::string& value) {
    *w << value << '\r';
}

void TDXF::PutPair(const std::string& groupCode, const std::string& value) {
    Put(groupCode);
    Put(value);
}

void TDXF::PutNumber(const std::string& groupCode, double value) {
    PutPair(groupCode, FloatToStrFixed(value, 1));
}

void TDXF::Open(std::ostream& stream) {
    w = &stream;
    PutPair(" 0", "SECTION");
    PutPair(" 2", "HEADER");
    PutPair(" 0", "ENDSEC");
    WriteTables();
    PutPair(" 0", "SECTION");
    PutPair(" 2", "ENTITIES");
}

void TDXF::WriteTables() {
    PutPair(" 0", "SECTION");
    PutPair(" 2", "TABLES");
    PutPair(" 0", "TABLE");
    PutPair(" 2", "VPORT");
    PutPair(" 0", "ENDTAB");
    // One solid line type, which every layer uses.
    PutPair(" 0", "TABLE");
    PutPair(" 2", "LTYPE");
    PutPair(" 70", "1");
    PutPair(" 0", "LTYPE");
    PutPair(" 2", "CONTINUOUS");
    PutPair(" 70", "64");
    PutPair(" 3", "Solid line");
    PutPair(" 72", "65");
    PutPair(" 73", "0");
    PutPair(" 40", "0.0");
    PutPair(" 0", "ENDTAB");
    WriteLayerTable();
    WriteStyleTable();
    for (const char* table : {"VIEW", "DIMSTYLE", "UCS", "APPID"}) {
        PutPair(" 0", "TABLE");
        PutPair(" 2", table);
        PutPair(" 0", "ENDTAB");
    }
    PutPair(" 0", "ENDSEC");
}

// Layers "0" to "300", white, solid. The count field says 300 although 301
// entries follow; readers go by the entries, and files written earlier look
// exactly like this.
void TDXF::WriteLayerTable() {
    constexpr int kLastLayer = 300;
    PutPair(" 0", "TABLE");
    PutPair(" 2", "LAYER");
    PutPair(" 70", std::to_string(kLastLayer));
    Put(" 0");
    for (int n = 0; n <= kLastLayer; ++n) {
        PutPair("LAYER", " 2");
        PutPair(std::to_string(n), " 70");
        PutPair("0", " 62");
        PutPair("7", " 6");
        PutPair("CONTINUOUS", " 0");
    }
    Put("ENDTAB");
}

void TDXF::WriteStyleTable() {
    PutPair(" 0", "TABLE");
    PutPair(" 2", "STYLE");
    PutPair(" 70", "1");
    PutPair(" 0", "STYLE");
    PutPair(" 2", "STANDARD");
    PutPair(" 70", "64");
    PutPair(" 40", "0.0");
    PutPair(" 41", "1.0");
    PutPair(" 50", "0.0");
    PutPair(" 71", "0");
    PutPair(" 42", "0.5");
    // The font file's group code has always been written after a tab.
    PutPair("\t3", "txt");
    PutPair(" 4", "");
    PutPair(" 0", "ENDTAB");
}

void TDXF::Close() {
    PutPair(" 0", "ENDSEC");
    PutPair(" 0", "EOF");
}

void TDXF::SetRectAround(double /*Left*/, double Top, double /*Right*/, double Bottom) {
    FTop = std::fmin(Top, Bottom);
    fHeight = std::fabs(Bottom - Top);
}

void TDXF::SetPenColor(int Nr, int Color) {
    if (Nr < 1 || Nr > static_cast<int>(Pen.size())) {
        return;
    }
    // The platform's named colours, 0x00RRGGBB.
    static const std::pair<int, const char*> kNames[] = {
        {0xFF0000, "RED"},      {0x008000, "GREEN"}, {0xFFFF00, "YELLOW"}, {0x800080, "MAGENTA"},
        {0x808080, "DARKGRAY"}, {0x0000FF, "BLUE"},  {0x00FFFF, "CYAN"}};
    std::string name = "0";
    for (const auto& [color, colorName] : kNames) {
        if (color == Color) {
            name = colorName;
        }
    }
    Pen[static_cast<std::size_t>(Nr - 1)] = name;
}

void TDXF::Line3d(const TVector3d& A, const TVector3d& B) {
    PutPair(" 0", "LINE");
    PutPair(" 8", std::to_string(ActualPen));
    PutNumber(" 10", A.x);
    PutNumber(" 20", FTop + A.z);
    PutNumber(" 30", A.y);
    PutNumber(" 11", B.x);
    PutNumber(" 21", FTop + B.z);
    PutNumber(" 31", B.y);
}

void TDXF::TextOut(double X, double Y, double /*A*/, double /*H*/, const std::string& Text, double TextSize) {
    PutPair(" 0", "TEXT");
    PutPair(" 8", "0");
    PutNumber(" 10", X);
    PutNumber(" 20", FTop + Y - TextSize + 2);
    PutPair(" 30", "0.0");
    PutNumber(" 40", TextSize);
    PutPair(" 1", SingleLine(Text));
}
