#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Value types for points, directions, rectangles and matrices, and their fixed
// text form. Coordinates are millimetres of the model; y points up, x and z span
// the ground plane. Matrices apply to row vectors (p' = p * M) with the
// translation in the last row. None of these functions allocates, except the
// ones that produce text.

struct TVector2d {
    double x = 0;
    double y = 0;
};

struct TVector3d {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct TRectangle {
    TVector2d A;  // minimum corner
    TVector2d B;  // maximum corner
};

struct TMatrix3x3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double* operator[](int r) { return m[r]; }
    const double* operator[](int r) const { return m[r]; }
};

struct TMatrix4x4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double* operator[](int r) { return m[r]; }
    const double* operator[](int r) const { return m[r]; }
};

extern const TMatrix4x4 IdentityMatrix;

// Vectors
TVector2d Vector2d(double x, double y);
TVector3d Vector3d(double x, double y, double z);
TVector2d Vec2Add(const TVector2d& a, const TVector2d& b);
TVector3d Vec3Add(const TVector3d& a, const TVector3d& b);
TVector2d Vec2Sub(const TVector2d& a, const TVector2d& b);
TVector3d Vec3Sub(const TVector3d& a, const TVector3d& b);
TVector3d Vec3Neg(const TVector3d& a);
TVector2d Vec2Scale(const TVector2d& a, double s);
TVector3d Vec3Scale(const TVector3d& a, double s);
double Vec2Length(const TVector2d& a);
double Vec3Length(const TVector3d& a);
double Vec2LengthSq(const TVector2d& a);
double Vec3LengthSq(const TVector3d& a);
double Vec2Dist(const TVector2d& a, const TVector2d& b);
double Vec3Dist(const TVector3d& a, const TVector3d& b);
double Vec2DistSq(const TVector2d& a, const TVector2d& b);
double Vec3DistSq(const TVector3d& a, const TVector3d& b);
TVector2d Vec2Perp(const TVector2d& a);
TVector2d Vec2Normalize(const TVector2d& a);
TVector3d Vec3Normalize(const TVector3d& a);
double Vec3Dot(const TVector3d& a, const TVector3d& b);
TVector3d Vec3Cross(const TVector3d& a, const TVector3d& b);
bool IsLeftOrOn(const TVector2d& a, const TVector2d& b, const TVector2d& c);
bool LineIntersection2d(const TVector2d& p0, const TVector2d& p1, const TVector2d& q0, const TVector2d& q1,
                        TVector2d& x);
TVector2d NearestPointOnSegment2d(const TVector2d& a, const TVector2d& b, const TVector2d& p);

// Rectangles
TRectangle Rectangle(double ax, double ay, double bx, double by);
TRectangle RectFromPoint(const TVector2d& p);
TRectangle RectFromPoints(const TVector2d& p, const TVector2d& q);
TRectangle RectExtend(const TRectangle& r, const TVector2d& p);
TRectangle RectUnion(const TRectangle& r, const TRectangle& s);
bool RectContains(const TRectangle& outer, const TRectangle& inner);

// Matrices
TMatrix4x4 TranslationMatrix(double x, double y, double z);
TMatrix4x4 TranslationMatrix(const TVector3d& v);
TMatrix4x4 ScaleMatrix(double sx, double sy, double sz);
TMatrix4x4 RotationMatrixX(double a);
TMatrix4x4 RotationMatrixY(double a);
TMatrix4x4 RotationMatrixZ(double a);
TMatrix4x4 AxisRotationMatrix(const TVector3d& u, double a);
TMatrix4x4 PlacementMatrix(const TVector3d& pos, const TVector3d& dir, const TVector3d& up);
TMatrix4x4 ViewMatrix(const TVector3d& eye, const TVector3d& viewDir, const TVector3d& up);
// The transform that applies b first and then a: p * result = (p * b) * a.
TMatrix4x4 MatrixMultiply(const TMatrix4x4& a, const TMatrix4x4& b);
TMatrix4x4 InvertMatrix(const TMatrix4x4& m);
TVector3d TransformPoint(const TMatrix4x4& m, const TVector3d& p);
TVector3d TransformDirection(const TMatrix4x4& m, const TVector3d& d);
TVector2d Transform2d(const TMatrix3x3& m, const TVector2d& p);

// Text forms. Never locale-dependent: "." is the decimal separator, there is no
// thousands separator.
std::string Vector3dToStr(const TVector3d& v);
std::string Vector2dToStr(const TVector2d& v);
std::string Vector3dToShortStr(const TVector3d& v);
std::string FloatToStrG(double x);
std::string FloatToShortStr(double x);
double StrToFloatDefault(std::string_view text, double def);
TVector3d StrToVector3d(std::string_view text);
TVector2d StrToVector2d(std::string_view text);

// Appends FloatToStrG(x) to out without a temporary string (hot path of writers).
void AppendFloatG(std::string& out, double x);

// Money: a fixed-point amount, the value times 10000 in a 64-bit integer, so
// that sums of prices are exact (0.10 + 0.20 is 0.30, never 0.30000000000000004).
// The text forms below never pass through binary floating point.
using TCurrency = std::int64_t;
inline constexpr TCurrency kCurrencyScale = 10000;

// Two decimals after a ".", a leading "-" for negative values, no grouping,
// no padding: "0.00", "12.50", "-1.50". Rounded half away from zero.
std::string CurrencyToStr(TCurrency amount);
// The 23-character scientific form of inventory files: a blank or "-", one
// digit, ".", 14 digits, "E", the exponent's sign and four digits
// (12.5 is " 1.25000000000000E+0001"). Values with more than 15 significant
// digits are rounded to 15.
std::string CurrencyToSciStr(TCurrency amount);
// Reads the whole text as a decimal number ("12.5", "-3", "+.5",
// "1.25E+0001"; no blanks) into a fixed-point amount, rounded half away from
// zero to 1/10000. "." is the decimal point; decimalPoint names a second
// character accepted in its place ("," for a German keyboard), '.' for none.
// False, with amount unchanged, when the text is not such a number or the
// amount does not fit.
bool StrToCurrency(std::string_view text, TCurrency& amount, char decimalPoint = '.');
