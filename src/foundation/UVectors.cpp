#include "UVectors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

const TMatrix4x4 IdentityMatrix{};

namespace {

// Below this length a direction is treated as having none (normalising,
// parallel lines, degenerate segments).
constexpr double kTinyLength = 1.6e-8;

// Long enough for any "%g" text of a double (sign, 17 digits, point, exponent)
// and for a vector of three of them.
constexpr std::size_t kNumberBufSize = 40;

// Writes x the way "%.<precision>g" does, but always with "." as the decimal
// point and with the exponent in our stored form: "E", no "+", no leading
// zeros ("1E-5", "1.5E20"). Returns the end of the written text. buf must hold
// kNumberBufSize characters.
char* FormatG(char* buf, double x, int precision) {
    if (std::isnan(x)) {
        return std::copy_n("NAN", 3, buf);
    }
    if (std::isinf(x)) {
        return x < 0 ? std::copy_n("-INF", 4, buf) : std::copy_n("INF", 3, buf);
    }
    if (x == 0) {
        // Also for -0: a sign flip of an exact zero (e.g. a rotation by 0) must
        // not change the text of a saved plan.
        *buf = '0';
        return buf + 1;
    }
    auto [end, ec] = std::to_chars(buf, buf + kNumberBufSize, x, std::chars_format::general, precision);
    if (ec != std::errc{}) {
        *buf = '0';
        return buf + 1;
    }
    char* e = std::find(buf, end, 'e');
    if (e == end) {
        return end;
    }
    // to_chars writes "e+20" / "e-05": rewrite to "E20" / "E-5".
    *e = 'E';
    char* src = e + 1;
    char* dst = e + 1;
    if (*src == '+') {
        ++src;
    } else if (*src == '-') {
        *dst++ = *src++;
    }
    while (src + 1 < end && *src == '0') {
        ++src;
    }
    while (src < end) {
        *dst++ = *src++;
    }
    return dst;
}

char* FormatWithThreshold(char* buf, double x, int precision, double zeroBelow) {
    if (std::fabs(x) < zeroBelow) {
        *buf = '0';
        return buf + 1;
    }
    return FormatG(buf, x, precision);
}

constexpr int kLongPrecision = 15;
constexpr int kShortPrecision = 5;
constexpr double kLongZero = 1e-14;
constexpr double kShortZero = 1e-6;

std::string FormatVector(const double* comps, int count, int precision, double zeroBelow) {
    char buf[3 * kNumberBufSize + 2];
    char* p = buf;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            *p++ = ',';
        }
        p = FormatWithThreshold(p, comps[i], precision, zeroBelow);
    }
    return std::string(buf, p);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsTokenChar(char c) {
    return IsDigit(c) || c == '-' || c == '.' || c == 'E';
}

// Reads the components of a stored vector. In texts with decimal commas
// ("1,5,2,0,3,5" for 1.5, 2.0, 3.5) every other comma, starting with the first,
// is a decimal point; decimalCommas says whether that reading applies.
void ParseComponents(std::string_view text, double* comps, int count, bool decimalCommas) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int commasSeen = 0;  // commas passed so far, to know which ones are decimal points
    auto mapped = [&](const char* at) -> char {
        char c = *at;
        if (c == ',' && decimalCommas && commasSeen % 2 == 0) {
            return '.';
        }
        return c;
    };
    auto advance = [&](const char*& at) {
        if (*at == ',') {
            ++commasSeen;
        }
        ++at;
    };

    std::fill_n(comps, count, 0.0);
    for (int i = 0; i < count; ++i) {
        while (p < end && !(*p == '-' || IsDigit(*p))) {
            advance(p);
        }
        if (p >= end) {
            return;
        }
        const char* start = p;
        bool hasDecimalComma = false;
        while (p < end && IsTokenChar(mapped(p))) {
            hasDecimalComma = hasDecimalComma || *p == ',';
            advance(p);
        }
        // A token that is not a number as a whole reads as its longest valid
        // prefix ("1-2" gives 1, "-" gives 0). A token out of the double range
        // reads as 0 so that no infinity enters the geometry.
        double value = 0;
        if (!hasDecimalComma) {
            auto res = std::from_chars(start, p, value, std::chars_format::general);
            if (res.ec != std::errc{}) {
                value = 0;
            }
        } else {
            // The token holds a decimal comma: parse a copy with the point in
            // place. Tokens of real files fit the stack buffer; only absurdly
            // long digit runs pay for a heap copy.
            char local[64];
            std::string heap;
            const auto len = static_cast<std::size_t>(p - start);
            char* buf = local;
            if (len > sizeof(local)) {
                heap.assign(start, p);
                buf = heap.data();
            } else {
                std::copy(start, p, buf);
            }
            for (std::size_t k = 0; k < len; ++k) {
                if (buf[k] == ',') {
                    buf[k] = '.';
                }
            }
            auto res = std::from_chars(buf, buf + len, value, std::chars_format::general);
            if (res.ec != std::errc{}) {
                value = 0;
            }
        }
        comps[i] = value;
    }
}

}  // namespace

// ---------------------------------------------------------------- vectors

TVector2d Vector2d(double x, double y) {
    return TVector2d{x, y};
}

TVector3d Vector3d(double x, double y, double z) {
    return TVector3d{x, y, z};
}

TVector2d Vec2Add(const TVector2d& a, const TVector2d& b) {
    return {a.x + b.x, a.y + b.y};
}

TVector3d Vec3Add(const TVector3d& a, const TVector3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

TVector2d Vec2Sub(const TVector2d& a, const TVector2d& b) {
    return {a.x - b.x, a.y - b.y};
}

TVector3d Vec3Sub(const TVector3d& a, const TVector3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TVector3d Vec3Neg(const TVector3d& a) {
    return {-a.x, -a.y, -a.z};
}

TVector2d Vec2Scale(const TVector2d& a, double s) {
    return {s * a.x, s * a.y};
}

TVector3d Vec3Scale(const TVector3d& a, double s) {
    return {s * a.x, s * a.y, s * a.z};
}

// Scaled by the largest component so that squaring cannot overflow or
// underflow for coordinates near the ends of the double range.
double Vec2Length(const TVector2d& a) {
    const double ax = std::fabs(a.x);
    const double ay = std::fabs(a.y);
    const double m = std::max(ax, ay);
    const double n = std::min(ax, ay);
    if (n == 0) {
        return m;
    }
    const double r = n / m;
    return m * std::sqrt(r * r + 1);
}

double Vec3Length(const TVector3d& a) {
    double d = std::fabs(a.x);
    double b = std::fabs(a.y);
    double e = std::fabs(a.z);
    if (b > d) {
        std::swap(b, d);
    }
    if (e > d) {
        std::swap(e, d);
    }
    if (d == 0) {
        return 0;
    }
    const double rb = b / d;
    const double re = e / d;
    return d * std::sqrt(rb * rb + 1 + re * re);
}

double Vec2LengthSq(const TVector2d& a) {
    return a.x * a.x + a.y * a.y;
}

double Vec3LengthSq(const TVector3d& a) {
    return a.x * a.x + a.y * a.y + a.z * a.z;
}

double Vec2Dist(const TVector2d& a, const TVector2d& b) {
    return Vec2Length(Vec2Sub(a, b));
}

double Vec3Dist(const TVector3d& a, const TVector3d& b) {
    return Vec3Length(Vec3Sub(a, b));
}

double Vec2DistSq(const TVector2d& a, const TVector2d& b) {
    return Vec2LengthSq(Vec2Sub(a, b));
}

double Vec3DistSq(const TVector3d& a, const TVector3d& b) {
    return Vec3LengthSq(Vec3Sub(a, b));
}

TVector2d Vec2Perp(const TVector2d& a) {
    return {a.y, -a.x};
}

// A vector without a usable length (zero, infinite or NaN) is returned as it
// is; callers test for the zero vector themselves where it matters.
TVector2d Vec2Normalize(const TVector2d& a) {
    const double len = Vec2Length(a);
    if (len == 0 || !std::isfinite(len)) {
        return a;
    }
    return {a.x / len, a.y / len};
}

// Directions too short to carry a direction (and NaN ones) become the default
// element direction, so a placement built from them stays a rotation.
TVector3d Vec3Normalize(const TVector3d& a) {
    const double len = Vec3Length(a);
    if (!(len > kTinyLength)) {
        return {1, 0, 0};
    }
    return {a.x / len, a.y / len, a.z / len};
}

double Vec3Dot(const TVector3d& a, const TVector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TVector3d Vec3Cross(const TVector3d& a, const TVector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool IsLeftOrOn(const TVector2d& a, const TVector2d& b, const TVector2d& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) >= 0;
}

// The segments stand for infinite lines; callers check themselves whether the
// intersection lies within them.
bool LineIntersection2d(const TVector2d& p0, const TVector2d& p1, const TVector2d& q0, const TVector2d& q1,
                        TVector2d& x) {
    const TVector2d d1 = Vec2Sub(p1, p0);
    const TVector2d d2 = Vec2Sub(q1, q0);
    const double den = d2.y * d1.x - d2.x * d1.y;
    if (std::fabs(den) < kTinyLength) {
        x = p0;
        return false;
    }
    const double t = (d1.x * (p0.y - q0.y) + d1.y * (q0.x - p0.x)) / den;
    x = Vec2Add(q0, Vec2Scale(d2, t));
    return true;
}

TVector2d NearestPointOnSegment2d(const TVector2d& a, const TVector2d& b, const TVector2d& p) {
    const TVector2d d = Vec2Sub(b, a);
    const double l = Vec2LengthSq(d);
    if (l < kTinyLength) {
        return a;
    }
    const TVector2d ap = Vec2Sub(p, a);
    const double t = (ap.x * d.x + ap.y * d.y) / l;
    if (t >= 1) {
        return b;
    }
    if (t > 0) {
        const TVector2d r = Vec2Add(a, Vec2Scale(d, t));
        // Overflowing or NaN input: fall back to the start point.
        if (std::isfinite(r.x) && std::isfinite(r.y)) {
            return r;
        }
    }
    return a;
}

// ---------------------------------------------------------------- rectangles

TRectangle Rectangle(double ax, double ay, double bx, double by) {
    return {{ax, ay}, {bx, by}};
}

TRectangle RectFromPoint(const TVector2d& p) {
    return {p, p};
}

TRectangle RectFromPoints(const TVector2d& p, const TVector2d& q) {
    return {{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::max(p.y, q.y)}};
}

TRectangle RectExtend(const TRectangle& r, const TVector2d& p) {
    return {{std::min(r.A.x, p.x), std::min(r.A.y, p.y)}, {std::max(r.B.x, p.x), std::max(r.B.y, p.y)}};
}

TRectangle RectUnion(const TRectangle& r, const TRectangle& s) {
    return RectExtend(RectExtend(r, s.A), s.B);
}

bool RectContains(const TRectangle& outer, const TRectangle& inner) {
    return inner.A.x >= outer.A.x && inner.A.y >= outer.A.y && inner.B.x <= outer.B.x &&
           inner.B.y <= outer.B.y;
}

// ---------------------------------------------------------------- matrices

TMatrix4x4 TranslationMatrix(double x, double y, double z) {
    TMatrix4x4 m = IdentityMatrix;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

TMatrix4x4 TranslationMatrix(const TVector3d& v) {
    return TranslationMatrix(v.x, v.y, v.z);
}

TMatrix4x4 ScaleMatrix(double sx, double sy, double sz) {
    TMatrix4x4 m = IdentityMatrix;
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    return m;
}

TMatrix4x4 RotationMatrixX(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    TMatrix4x4 m = IdentityMatrix;
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return m;
}

TMatrix4x4 RotationMatrixY(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    TMatrix4x4 m = IdentityMatrix;
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return m;
}

TMatrix4x4 RotationMatrixZ(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    TMatrix4x4 m = IdentityMatrix;
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

TMatrix4x4 AxisRotationMatrix(const TVector3d& u, double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double t = 1 - c;
    const double x = u.x;
    const double y = u.y;
    const double z = u.z;
    TMatrix4x4 m = IdentityMatrix;
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y - s * z;
    m[0][2] = t * x * z + s * y;
    m[1][0] = t * x * y + s * z;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z - s * x;
    m[2][0] = t * x * z - s * y;
    m[2][1] = t * y * z + s * x;
    m[2][2] = t * z * z + c;
    return m;
}

TMatrix4x4 PlacementMatrix(const TVector3d& pos, const TVector3d& dir, const TVector3d& up) {
    TMatrix4x4 r = IdentityMatrix;
    const TVector3d side = Vec3Cross(dir, up);
    const TVector3d rows[3] = {dir, up, side};
    for (int i = 0; i < 3; ++i) {
        r[i][0] = rows[i].x;
        r[i][1] = rows[i].y;
        r[i][2] = rows[i].z;
    }
    return MatrixMultiply(TranslationMatrix(pos), r);
}

TMatrix4x4 ViewMatrix(const TVector3d& eye, const TVector3d& viewDir, const TVector3d& up) {
    TMatrix4x4 r = IdentityMatrix;
    const TVector3d side = Vec3Cross(up, viewDir);
    const TVector3d cols[3] = {side, up, viewDir};
    for (int c = 0; c < 3; ++c) {
        r[0][c] = cols[c].x;
        r[1][c] = cols[c].y;
        r[2][c] = cols[c].z;
    }
    return MatrixMultiply(r, TranslationMatrix(Vec3Neg(eye)));
}

TMatrix4x4 MatrixMultiply(const TMatrix4x4& a, const TMatrix4x4& b) {
    TMatrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += b[row][k] * a[k][col];
            }
            r[row][col] = sum;
        }
    }
    return r;
}

// Gauss-Jordan elimination on [m | I]. A row is swapped in only when a pivot is
// exactly zero. A singular matrix (no non-zero pivot left in a column) or one
// whose inverse is not representable yields the identity: callers only invert
// placement and view matrices, and the identity keeps whatever they draw or
// pick finite instead of spreading infinities through the scene.
TMatrix4x4 InvertMatrix(const TMatrix4x4& m) {
    double w[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            w[r][c] = m[r][c];
            w[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (w[i][i] == 0) {
            int swapRow = -1;
            for (int r = i + 1; r < 4; ++r) {
                if (w[r][i] != 0) {
                    swapRow = r;
                    break;
                }
            }
            if (swapRow < 0) {
                return IdentityMatrix;
            }
            for (int c = 0; c < 8; ++c) {
                std::swap(w[i][c], w[swapRow][c]);
            }
        }
        const double inv = 1 / w[i][i];
        for (int c = 0; c < 8; ++c) {
            w[i][c] *= inv;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == i) {
                continue;
            }
            const double f = w[r][i];
            for (int c = 0; c < 8; ++c) {
                w[r][c] -= f * w[i][c];
            }
        }
    }
    TMatrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(w[r][c + 4])) {
                return IdentityMatrix;
            }
            result[r][c] = w[r][c + 4];
        }
    }
    return result;
}

TVector3d TransformPoint(const TMatrix4x4& m, const TVector3d& p) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

TVector3d TransformDirection(const TMatrix4x4& m, const TVector3d& d) {
    return Vec3Normalize(Vec3Sub(TransformPoint(m, d), TransformPoint(m, TVector3d{0, 0, 0})));
}

TVector2d Transform2d(const TMatrix3x3& m, const TVector2d& p) {
    return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
}

// ---------------------------------------------------------------- text forms

std::string Vector3dToStr(const TVector3d& v) {
    const double comps[3] = {v.x, v.y, v.z};
    return FormatVector(comps, 3, kLongPrecision, kLongZero);
}

std::string Vector2dToStr(const TVector2d& v) {
    const double comps[2] = {v.x, v.y};
    return FormatVector(comps, 2, kLongPrecision, kLongZero);
}

std::string Vector3dToShortStr(const TVector3d& v) {
    const double comps[3] = {v.x, v.y, v.z};
    return FormatVector(comps, 3, kShortPrecision, kShortZero);
}

std::string FloatToStrG(double x) {
    char buf[kNumberBufSize];
    return std::string(buf, FormatG(buf, x, kLongPrecision));
}

void AppendFloatG(std::string& out, double x) {
    char buf[kNumberBufSize];
    out.append(buf, FormatG(buf, x, kLongPrecision));
}

std::string FloatToShortStr(double x) {
    char buf[kNumberBufSize];
    return std::string(buf, FormatWithThreshold(buf, x, kShortPrecision, kShortZero));
}

// Accepts exactly: [+|-] (digits [. [digits]] | . digits) [(E|e) [+|-] digits].
// Everything else, including surrounding blanks, "inf", "nan" and hex, gives
// def. A number too small for a double reads as (signed) zero, one too large
// for it as def.
double StrToFloatDefault(std::string_view text, double def) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const numberStart = p;

    // Decimal position of the leading significant digit, to tell an underflow
    // from an overflow when the value does not fit a double.
    long leadPosition = 0;
    bool seenSignificant = false;
    int mantissaDigits = 0;
    while (p < end && IsDigit(*p)) {
        if (seenSignificant) {
            ++leadPosition;
        } else if (*p != '0') {
            seenSignificant = true;
        }
        ++mantissaDigits;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) {
            if (!seenSignificant) {
                --leadPosition;
                seenSignificant = *p != '0';
            }
            ++mantissaDigits;
            ++p;
        }
    }
    if (mantissaDigits == 0) {
        return def;
    }
    long exponent = 0;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        if (p == end) {
            return def;
        }
        while (p < end && IsDigit(*p)) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (*p - '0');
            }
            ++p;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    if (p != end) {
        return def;
    }
    if (!seenSignificant) {
        return negative ? -0.0 : 0.0;
    }

    double value = 0;
    const auto res = std::from_chars(numberStart, end, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (leadPosition + exponent < 0) {
            return negative ? -0.0 : 0.0;
        }
        return def;
    }
    if (res.ec != std::errc{} || res.ptr != end) {
        return def;
    }
    return negative ? -value : value;
}

TVector3d StrToVector3d(std::string_view text) {
    const bool decimalCommas = std::count(text.begin(), text.end(), ',') == 5;
    double comps[3];
    ParseComponents(text, comps, 3, decimalCommas);
    return {comps[0], comps[1], comps[2]};
}

TVector2d StrToVector2d(std::string_view text) {
    const bool decimalCommas = std::count(text.begin(), text.end(), ',') == 3;
    double comps[2];
    ParseComponents(text, comps, 2, decimalCommas);
    return {comps[0], comps[1]};
}
