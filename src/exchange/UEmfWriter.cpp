/*
 * Serializes canvas drawing calls into the bytes of an enhanced metafile. Each drawing method
 * appends one or more little-endian records to body through BeginRecord and the Put helpers, and
 * every record is counted. A change of pen, brush or font deletes the object in its fixed handle
 * slot (1, 2 or 3) and creates the new one there. Finish builds the header, which needs the final
 * byte size and record count, and returns it followed by the body, so the header is only right
 * once every drawing call has been made.
 */
#include "UEmfWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "URaster.h"

namespace {

constexpr std::uint32_t kHeaderSize = 108;        // with both header extensions
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kHandles = 4;  // slot 0 is the metafile's own
constexpr std::uint32_t kPenHandle = 1;
constexpr std::uint32_t kBrushHandle = 2;
constexpr std::uint32_t kFontHandle = 3;
// Stock objects selected while a handle is replaced.
constexpr std::uint32_t kStockBlackPen = 0x80000007;
constexpr std::uint32_t kStockWhiteBrush = 0x80000000;
constexpr std::uint32_t kStockSystemFont = 0x8000000D;
constexpr std::uint32_t kTransparent = 1;
constexpr std::uint32_t kGraphicsModeCompatible = 1;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr int kFaceNameChars = 32;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;

// Maps the canvas pen style to the metafile pen style number; Solid falls through to 0, the solid
// style.
std::uint32_t PenStyleCode(TPenStyle s) {
    switch (s) {
        case TPenStyle::Dash:
            return 1;
        case TPenStyle::Dot:
            return 2;
        case TPenStyle::DashDot:
            return 3;
        case TPenStyle::Clear:
            return 5;
        case TPenStyle::Solid:
            break;
    }
    return 0;
}

// UTF-8 to UTF-16; a broken sequence becomes U+FFFD.
std::u16string Utf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // extra is the count of continuation bytes the lead byte announces: 0xxxxxxx gives 0,
        // 110xxxxx gives 1, 1110xxxx gives 2 and 11110xxx gives 3; a stray continuation byte or
        // any byte from 0xF8 up gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte, or one whose continuation bytes would run past the end, becomes U+FFFD
        // and consumes only that byte, so decoding resumes at the next byte; for extra 0 the added
        // 1 makes the length test always false.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The lead byte keeps its low 6 - extra bits (0x3F >> extra) and each continuation byte
        // adds six more. Example: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The whole announced sequence is consumed even when one of its continuation bytes was
        // wrong.
        i += static_cast<std::size_t>(extra) + 1;
        if (!ok || cp > 0x10FFFF) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Rounds a byte count up to a multiple of four, since records are four-byte aligned: 5 gives 8,
// and 8 stays 8.
std::uint32_t Padded(std::size_t bytes) {
    return static_cast<std::uint32_t>((bytes + 3) / 4 * 4);
}

// Little-endian: the lowest byte is written first.
void Append32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void Append16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// Writes the UTF-16 units little-endian, then zero-fills up to paddedBytes, which must be at least
// twice the unit count.
void AppendUtf16(std::string& s, const std::u16string& text, std::size_t paddedBytes) {
    for (const char16_t c : text) {
        Append16(s, static_cast<std::uint16_t>(c));
    }
    s.append(paddedBytes - text.size() * 2, '\0');
}

}  // namespace

// Swaps the red and blue bytes and drops the top byte: 0x112233 gives 0x332211.
std::uint32_t EmfColor(int color) {
    const auto c = static_cast<std::uint32_t>(color) & 0xFFFFFFu;
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A size below 1 becomes 1, so the header's inclusive bounds never go negative. The first records
// make text backgrounds transparent and anchor text at its top left corner. They then create and
// select a pen and a brush from the canvas's current settings; the font waits for the first text
// or font change.
TEmfCanvas::TEmfCanvas(int aWidth, int aHeight, std::string_view program, std::string_view picture)
    : width(std::max(aWidth, 1)), height(std::max(aHeight, 1)) {
    description = Utf16(program);
    description.push_back(u'\0');
    description += Utf16(picture);
    description.push_back(u'\0');
    description.push_back(u'\0');
    BeginRecord(kEmrSetBkMode, 12);
    Put32(kTransparent);
    BeginRecord(kEmrSetTextAlign, 12);
    Put32(0);  // top left
    PenChanged();
    BrushChanged();
}

// size is the whole record in bytes, these eight included. Every caller must append exactly size -
// 8 bytes after this call, or the records that follow are misread. Each call is counted for the
// header.
void TEmfCanvas::BeginRecord(std::uint32_t type, std::uint32_t size) {
    Put32(type);
    Put32(size);
    ++records;
}

void TEmfCanvas::Put32(std::uint32_t v) {
    Append32(body, v);
}

void TEmfCanvas::PutRect(int left, int top, int right, int bottom) {
    PutInt(left);
    PutInt(top);
    PutInt(right);
    PutInt(bottom);
}

// Drops the object in a handle slot (after selecting a stock object so that
// no selected object is deleted); the caller creates the new one.
void TEmfCanvas::Replace(std::uint32_t handle, std::uint32_t stock) {
    BeginRecord(kEmrSelectObject, 12);
    Put32(stock);
    BeginRecord(kEmrDeleteObject, 12);
    Put32(handle);
}

// The first call only creates the pen; later calls free slot 1 first. Record size 28 is type and
// size 8, handle 4, style 4, width as the point (x, 0) 8 and colour 4. A width below 1 is written
// as 1.
void TEmfCanvas::PenChanged() {
    if (penCreated) {
        Replace(kPenHandle, kStockBlackPen);
    }
    penCreated = true;
    BeginRecord(kEmrCreatePen, 28);
    Put32(kPenHandle);
    Put32(PenStyleCode(Pen().style));
    PutInt(std::max(Pen().width, 1));
    Put32(0);
    Put32(EmfColor(Pen().color));
    BeginRecord(kEmrSelectObject, 12);
    Put32(kPenHandle);
}

// Record size 24 is type and size, handle, style (1, hollow, for a clear brush, otherwise 0,
// solid), colour and a hatch of 0.
void TEmfCanvas::BrushChanged() {
    if (brushCreated) {
        Replace(kBrushHandle, kStockWhiteBrush);
    }
    brushCreated = true;
    BeginRecord(kEmrCreateBrushIndirect, 24);
    Put32(kBrushHandle);
    Put32(Brush().style == TBrushStyle::Clear ? 1 : 0);
    Put32(EmfColor(Brush().color));
    Put32(0);
    BeginRecord(kEmrSelectObject, 12);
    Put32(kBrushHandle);
}

// Recreates the font at once, so any text written later uses the new settings.
void TEmfCanvas::FontChanged() {
    SelectFontNow();
}

// Record size 12 + 92 is type, size and handle, then a 92-byte logical font: five integers (20
// bytes), eight flag bytes and a 64-byte face name.
void TEmfCanvas::SelectFontNow() {
    if (fontCreated) {
        Replace(kFontHandle, kStockSystemFont);
    }
    fontCreated = true;
    const TCanvasFont& f = Font();
    BeginRecord(kEmrExtCreateFontIndirectW, 12 + 92);
    Put32(kFontHandle);
    // A negative height asks for the character height without the leading,
    // matching the canvas's character cell closely enough.
    PutInt(-std::max(f.height, 1));
    PutInt(0);
    // Escapement and orientation are in tenths of a degree, so an angle of 45.5 gives 455.
    PutInt(static_cast<int>(std::lround(f.angle * 10)));
    PutInt(static_cast<int>(std::lround(f.angle * 10)));
    PutInt(f.bold ? kBoldWeight : kNormalWeight);
    std::string flags;
    flags.push_back(f.italic ? 1 : 0);
    flags.push_back(f.underline ? 1 : 0);
    flags.push_back(f.strikeOut ? 1 : 0);
    flags.push_back(1);  // default character set
    // The output precision, clip precision, quality and pitch bytes stay 0.
    flags.append(4, '\0');
    body += flags;
    std::u16string face = Utf16(f.name.empty() ? "Arial" : f.name);
    // The face name is cut or zero-padded to 31 units plus a terminating zero, which fills the 64
    // bytes exactly; an empty name uses Arial.
    face.resize(kFaceNameChars - 1);
    face.push_back(u'\0');
    AppendUtf16(body, face, kFaceNameChars * 2);
    BeginRecord(kEmrSelectObject, 12);
    Put32(kFontHandle);
    // The text colour is recorded along with the font, because metafile text takes its colour from
    // this state.
    BeginRecord(kEmrSetTextColor, 12);
    Put32(EmfColor(f.color));
}

// An empty list writes no record. Otherwise the record holds the points' inclusive bounding box
// and their count: 28 bytes (8 header, 16 box, 4 count) plus 8 per point, so a triangle takes 52.
void TEmfCanvas::PutPoints(std::uint32_t type, std::span<const TScreenPoint> points) {
    if (points.empty()) {
        return;
    }
    int left = points[0].x;
    int right = points[0].x;
    int top = points[0].y;
    int bottom = points[0].y;
    for (const TScreenPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    BeginRecord(type, static_cast<std::uint32_t>(28 + 8 * points.size()));
    PutRect(left, top, right, bottom);
    Put32(static_cast<std::uint32_t>(points.size()));
    for (const TScreenPoint& p : points) {
        PutInt(p.x);
        PutInt(p.y);
    }
}

void TEmfCanvas::Polygon(std::span<const TScreenPoint> points) {
    PutPoints(kEmrPolygon, points);
}

void TEmfCanvas::Polyline(std::span<const TScreenPoint> points) {
    PutPoints(kEmrPolyline, points);
}

void TEmfCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    BeginRecord(kEmrRectangle, 24);
    PutRect(x1, y1, x2, y2);
}

void TEmfCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    BeginRecord(kEmrEllipse, 24);
    PutRect(x1, y1, x2, y2);
}

// A line is a move to from followed by a line to to, written as two 16-byte records.
void TEmfCanvas::DrawLine(TScreenPoint from, TScreenPoint to) {
    BeginRecord(kEmrMoveToEx, 16);
    PutInt(from.x);
    PutInt(from.y);
    BeginRecord(kEmrLineTo, 16);
    PutInt(to.x);
    PutInt(to.y);
}

// Estimates half the font height per UTF-16 unit: "abc" at height 20 gives 30 by 20.
TCanvasSize TEmfCanvas::TextExtent(std::string_view text) {
    const int h = std::max(Font().height, 1);
    return {static_cast<int>(Utf16(text).size()) * h / 2, h};
}

// Empty text writes nothing.
void TEmfCanvas::TextOut(int x, int y, std::string_view text) {
    const std::u16string chars = Utf16(text);
    if (chars.empty()) {
        return;
    }
    // A font must be selected before text is drawn, so one is created from the current settings if
    // none exists yet.
    if (!fontCreated) {
        SelectFontNow();
    }
    const TCanvasSize size = TextExtent(text);
    const std::uint32_t stringBytes = Padded(chars.size() * 2);
    // The string starts 76 bytes into the record. The first 36 bytes hold header, bounds, graphics
    // mode and the two scales. The next 40 hold the text block: reference point, count, string
    // offset, options, rectangle and advance offset. Offsets count from the record's start.
    const std::uint32_t offString = 76;
    const std::uint32_t offDx = offString + stringBytes;
    // Example: two units take Padded(4) = 4 string bytes, so the advances start at byte 80 and the
    // record is 88 bytes long.
    BeginRecord(kEmrExtTextOutW, offDx + static_cast<std::uint32_t>(4 * chars.size()));
    PutRect(x, y, x + size.cx, y + size.cy);
    Put32(kGraphicsModeCompatible);
    // Both scales are the float 1.0, written as its bit pattern.
    Put32(std::bit_cast<std::uint32_t>(1.0f));
    Put32(std::bit_cast<std::uint32_t>(1.0f));
    PutInt(x);
    PutInt(y);
    Put32(static_cast<std::uint32_t>(chars.size()));
    Put32(offString);
    Put32(0);  // no options, no clipping rectangle
    // An empty rectangle, because no clipping option is set.
    PutRect(0, 0, -1, -1);
    Put32(offDx);
    AppendUtf16(body, chars, stringBytes);
    // Every character advances by half the font height, the same estimate TextExtent uses, so the
    // record's bounds match its spacing.
    const int advance = std::max(Font().height, 1) / 2;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        PutInt(advance);
    }
}

// A device-independent bitmap of the 5-5-5 raster: its rows are stored bottom
// first, as the raster's drawing rows count.
void TEmfCanvas::DrawRaster(int x, int y, const TImage& image) {
    // Empty images, and any format other than BGR555, are left out without a record.
    if (image.width <= 0 || image.height <= 0 || image.format != TFormat::BGR555) {
        return;
    }
    // Each row is padded to four bytes: width 3 takes 6 pixel bytes and 2 padding bytes.
    const std::uint32_t rowBytes = Padded(static_cast<std::size_t>(image.width) * 2);
    const std::uint32_t bitsBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    // The fixed part is 80 bytes: header 8, bounds 16, destination and source position and source
    // size 24, the four bitmap offsets and sizes 16, colour usage 4, raster operation 4 and
    // destination size 8.
    constexpr std::uint32_t kFixed = 80;
    constexpr std::uint32_t kInfoHeader = 40;
    BeginRecord(kEmrStretchDIBits, kFixed + kInfoHeader + bitsBytes);
    PutRect(x, y, x + image.width - 1, y + image.height - 1);
    PutInt(x);
    PutInt(y);
    PutInt(0);
    PutInt(0);
    PutInt(image.width);
    PutInt(image.height);
    Put32(kFixed);
    Put32(kInfoHeader);
    Put32(kFixed + kInfoHeader);
    Put32(bitsBytes);
    Put32(0);  // colours are RGB values
    Put32(kSrcCopy);
    PutInt(image.width);
    PutInt(image.height);
    // The 40-byte bitmap header: a positive height marks the rows as bottom-up, followed by one
    // plane of 16 bits per pixel.
    Put32(kInfoHeader);
    PutInt(image.width);
    PutInt(image.height);
    Append16(body, 1);
    Append16(body, 16);
    Put32(0);  // uncompressed: 16 bits mean 5-5-5
    Put32(bitsBytes);
    // The resolutions and colour-table counts are all 0.
    Put32(0);
    Put32(0);
    Put32(0);
    Put32(0);
    for (int row = 0; row < image.height; ++row) {
        const std::uint16_t* pixels = image.PixelRow(row);
        for (int i = 0; i < image.width; ++i) {
            Append16(body, pixels[i]);
        }
        body.append(rowBytes - static_cast<std::uint32_t>(image.width) * 2, '\0');
    }
}

// Each call appends another end record to body, so only the first call's result is valid. The end
// record is 20 bytes: no palette entries, their offset 16, and its own size 20 repeated at its
// end.
std::string TEmfCanvas::Finish() {
    BeginRecord(kEmrEof, 20);
    Put32(0);
    Put32(16);
    Put32(20);
    const std::uint32_t descriptionBytes = Padded(description.size() * 2);
    const std::uint32_t headerBytes = kHeaderSize + descriptionBytes;
    std::string file;
    Append32(file, kEmrHeader);
    Append32(file, headerBytes);
    // Bounds in units (inclusive), frame in 0.01 mm.
    for (const int v : {0, 0, width - 1, height - 1}) {
        Append32(file, static_cast<std::uint32_t>(v));
    }
    // frameScale is the number of 0.01 mm steps per unit: 100 / 10 = 10, so a width of 1000 units
    // gives a frame right edge of 9999.
    const int frameScale = 100 / kUnitsPerMm;
    for (const int v : {0, 0, width * frameScale - 1, height * frameScale - 1}) {
        Append32(file, static_cast<std::uint32_t>(v));
    }
    Append32(file, kSignature);
    Append32(file, kVersion);
    // Both the file size and the record count include the header, hence records + 1.
    Append32(file, static_cast<std::uint32_t>(headerBytes + body.size()));
    Append32(file, static_cast<std::uint32_t>(records + 1));
    Append16(file, static_cast<std::uint16_t>(kHandles));
    Append16(file, 0);
    // The description length is counted in UTF-16 units, nul characters included; the description
    // starts right after the 108 header bytes.
    Append32(file, static_cast<std::uint32_t>(description.size()));
    Append32(file, kHeaderSize);
    Append32(file, 0);  // no palette
    // The reference device: ten units per millimetre.
    Append32(file, static_cast<std::uint32_t>(width));
    Append32(file, static_cast<std::uint32_t>(height));
    // Millimetres are rounded up: 1005 units give 101 mm.
    Append32(file, static_cast<std::uint32_t>((width + kUnitsPerMm - 1) / kUnitsPerMm));
    Append32(file, static_cast<std::uint32_t>((height + kUnitsPerMm - 1) / kUnitsPerMm));
    Append32(file, 0);  // no pixel format
    Append32(file, 0);
    Append32(file, 0);  // not OpenGL
    // Micrometres: 1000 units give 100000.
    Append32(file, static_cast<std::uint32_t>(width * 1000 / kUnitsPerMm));
    Append32(file, static_cast<std::uint32_t>(height * 1000 / kUnitsPerMm));
    AppendUtf16(file, description, descriptionBytes);
    return file + body;
}
