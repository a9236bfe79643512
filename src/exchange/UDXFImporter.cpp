/*
 * Reads DXF text as two-line pairs of group code and value. LINE, 3DFACE, POLYLINE and
 * constant-width LWPOLYLINE entities become "LSeg" and "Tri" elements under the given element.
 * ImportText splits the text into trimmed lines once, then walks them with the Pos and Line cursor
 * through NextPair. Each entity reader consumes pairs up to the next code 0 and steps back with
 * BackPair, so the main loop sees the next entity's start. Other entity kinds in ENTITIES or
 * BLOCKS are counted in skipped and logged at the end, and the guard replaces unreadable or
 * out-of-range coordinates with 0.
 */
#include "UDXFImporter.h"

#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"

namespace {

// Entities that only frame others: they are neither imported nor skipped.
bool IsStructure(std::string_view name) {
    // VERTEX and SEQEND are consumed by ReadPolyline after a POLYLINE; stray ones are passed over
    // without being counted.
    return name == "SECTION" || name == "ENDSEC" || name == "EOF" || name == "BLOCK" || name == "ENDBLK" ||
           name == "SEQEND" || name == "VERTEX";
}

std::string_view Trimmed(std::string_view s) {
    // An all-whitespace line becomes empty; trimming also lets "  0" compare equal to "0".
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Group codes 10..13, 20..23, 30..33: point 0..3, coordinate x, y or z.
bool PointCode(std::string_view code, int& point, int& axis) {
    // code[0] is the axis digit 1..3 and code[1] the point 0..3, so "21" is y of point 1 and "13"
    // is x of point 3; any other code, such as "40", is ignored.
    if (code.size() != 2 || code[0] < '1' || code[0] > '3' || code[1] < '0' || code[1] > '3') {
        return false;
    }
    axis = code[0] - '1';
    point = code[1] - '0';
    return true;
}

void SetAxis(TVector3d& v, int axis, double value) {
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
}

}  // namespace

int TDXFImporter::Import(const std::string& fileName, TElement* e) {
    std::string text;
    std::string reason;
    if (!ReadImportFile(fileName, text, reason)) {
        AppLog.Add("DXF file not imported: " + fileName + ": " + reason);
        // Counts and skipped are reset so a failed read leaves no totals from an earlier file; the
        // reason goes to the log, and the return value is 0, as after a read.
        segments = triangles = 0;
        skipped.clear();
        return 0;
    }
    return ImportText(text, fileName, e);
}

int TDXFImporter::ImportText(std::string_view text, const std::string& fileName, TElement* e) {
    segments = triangles = 0;
    skipped.clear();
    guard = TCoordinateGuard();
    Lines.clear();
    // Splits on '\n' only; trimming removes '\r', so CRLF text reads the same. A final newline
    // adds no empty line, because start then equals the size.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Lines holds views into text, so text must outlive the parse; in Import it is a local
        // that does.
        Lines.push_back(Trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    Pos = 0;
    Line = {};
    std::string_view section;
    std::string_view code;
    std::string_view value;
    while (NextPair(code, value)) {
        // Only code 0 pairs start entities; every other pair at this level is passed over.
        if (code != "0") {
            continue;
        }
        if (value == "SECTION") {
            std::string_view nameCode;
            // A section's name is expected as the next pair with code 2. Any other pair is put
            // back for the loop, and the section stays unnamed, so nothing in it counts as
            // skipped.
            if (NextPair(nameCode, section) && nameCode != "2") {
                BackPair();
                section = {};
            }
        } else if (value == "ENDSEC") {
            section = {};
        } else if (value == "LINE") {
            ReadLine(e);
        } else if (value == "3DFACE") {
            ReadFace(e);
        } else if (value == "POLYLINE") {
            ReadPolyline(e);
        } else if (value == "LWPOLYLINE") {
            ReadLightWeightPolyline(e);
        } else if ((section == "ENTITIES" || section == "BLOCKS") && !IsStructure(value) && !value.empty()) {
            ++skipped[std::string(value)];
        }
    }
    // The guard was reset at the start, so this count covers this text only.
    if (guard.Replaced() > 0) {
        AppLog.Add(fileName + ": " + std::to_string(guard.Replaced()) +
                   " coordinates were not numbers or out of range and count as 0");
    }
    ReportSkipped(fileName);
    return 0;
}

bool TDXFImporter::NextLine() {
    if (Pos >= Lines.size()) {
        Line = {};
        return false;
    }
    Line = Lines[Pos++];
    return true;
}

bool TDXFImporter::NextPair(std::string_view& code, std::string_view& value) {
    if (!NextLine()) {
        return false;
    }
    code = Line;
    NextLine();  // a value cut off by the end of the file is empty
    value = Line;
    return true;
}

void TDXFImporter::BackPair() {
    // Steps back over one pair; the readers call it right after NextPair returned a code 0, so the
    // main loop reads that pair again.
    Pos = Pos >= 2 ? Pos - 2 : 0;
}

// Fills up to four points from codes 10..33 until the next code 0 or the end of the text;
// coordinates not given keep the caller's zeros.
void TDXFImporter::ReadPoints(TVector3d (&points)[4]) {
    std::string_view code;
    std::string_view value;
    while (NextPair(code, value)) {
        if (code == "0") {
            BackPair();
            return;
        }
        int point = 0;
        int axis = 0;
        if (PointCode(code, point, axis)) {
            SetAxis(points[point], axis, guard.Sane(StrToFloatDefault(value, 0.0)));
        }
    }
}

void TDXFImporter::ReadLine(TElement* e) {
    TVector3d p[4] = {};
    ReadPoints(p);
    // DXF (x, y, z) becomes (x, z, y): the drawing's plane goes to x-z and its height to y.
    const auto map = [](const TVector3d& v) { return TVector3d{v.x, v.z, v.y}; };
    AddSegment(map(p[0]), map(p[1]), e);
}

void TDXFImporter::ReadFace(TElement* e) {
    TVector3d p[4] = {};
    ReadPoints(p);
    TVector3d m[4];
    for (int i = 0; i < 4; ++i) {
        // Faces map (x, y, z) to (x, -z, y), with the height negated, unlike LINE.
        m[i] = {p[i].x, -p[i].z, p[i].y};
    }
    // The quadrilateral is split along its 0-2 diagonal; a face whose fourth point repeats the
    // third yields a second triangle with no area.
    AddTriangle(m[0], m[1], m[2], e);
    AddTriangle(m[2], m[3], m[0], e);
}

void TDXFImporter::ReadPolyline(TElement* e) {
    TVector3d header[4] = {};
    // The header's points are read only to move past its pairs and are not used.
    ReadPoints(header);
    std::vector<TVector3d> vertices;
    std::string_view code;
    std::string_view value;
    while (NextPair(code, value)) {
        if (code != "0") {
            continue;
        }
        if (value == "VERTEX") {
            TVector3d p[4] = {};
            ReadPoints(p);
            // Polyline vertices map (x, y, z) to (x, z, -y), unlike LINE's (x, z, y).
            vertices.push_back({p[0].x, p[0].z, -p[0].y});
        } else if (value == "SEQEND") {
            break;
        } else {
            BackPair();  // a polyline without its end: the next entity is read as such
            break;
        }
    }
    AddSegments(vertices, e);
}

// Only light-weight polylines of constant width (group 43) are outlines;
// the count (90) comes first, then the width, then the vertices.
void TDXFImporter::ReadLightWeightPolyline(TElement* e) {
    // Each flag needs the one before it, in the order marker, count, width, so group 10 pairs that
    // come before group 43 are dropped.
    bool marked = false;
    bool counted = false;
    bool constantWidth = false;
    std::vector<TVector3d> vertices;
    std::string_view code;
    std::string_view value;
    while (NextPair(code, value)) {
        if (code == "0") {
            BackPair();
            break;
        }
        if (code == "100" && EqualsIgnoringCase(value, "AcDbPolyline")) {
            marked = true;
        } else if (code == "90" && marked) {
            counted = true;
        } else if (code == "43" && counted) {
            constantWidth = true;
        } else if (code == "10" && constantWidth) {
            // Group 10 starts a vertex, and 20 and 30 complete the latest one: the DXF y becomes z
            // and the elevation becomes y, with no negation; a lone x leaves both at 0.
            vertices.push_back({guard.Sane(StrToFloatDefault(value, 0.0)), 0, 0});
        } else if (code == "20" && !vertices.empty()) {
            vertices.back().z = guard.Sane(StrToFloatDefault(value, 0.0));
        } else if (code == "30" && !vertices.empty()) {
            vertices.back().y = guard.Sane(StrToFloatDefault(value, 0.0));
        }
    }
    if (!constantWidth) {
        // Such a polyline is counted under its own key even outside ENTITIES or BLOCKS.
        ++skipped["LWPOLYLINE without constant width"];
        return;
    }
    AddSegments(vertices, e);
}

void TDXFImporter::AddSegments(const std::vector<TVector3d>& vertices, TElement* e) {
    // Joins consecutive vertices only: n vertices give n - 1 segments, and zero or one vertex
    // gives none.
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        AddSegment(vertices[k], vertices[k + 1], e);
    }
}

void TDXFImporter::AddSegment(const TVector3d& p, const TVector3d& q, TElement* e) {
    // A segment stores its start, unit direction and length; (0,0,0) to (3,0,4) gives dir
    // (0.6,0,0.8) and len 5.
    TElement* segment = CreateElementWith("LSeg", {{"pos", Vector3dToStr(p)},
                                                   {"dir", Vector3dToStr(Vec3Normalize(Vec3Sub(q, p)))},
                                                   {"len", FloatToStrG(Vec3Dist(p, q))}});
    segment->parent = e;
    e->AddSubElement(segment);
    ++segments;
}

void TDXFImporter::AddTriangle(const TVector3d& a, const TVector3d& b, const TVector3d& c, TElement* e) {
    TElement* triangle =
        CreateElementWith("Tri", {{"a", Vector3dToStr(a)}, {"b", Vector3dToStr(b)}, {"c", Vector3dToStr(c)}});
    triangle->parent = e;
    e->AddSubElement(triangle);
    ++triangles;
}

void TDXFImporter::ReportSkipped(const std::string& fileName) const {
    if (skipped.empty()) {
        return;
    }
    std::string list;
    for (const auto& [name, count] : skipped) {
        // Entries are written as "NAME count" joined with ", " in the map's iteration order and
        // logged as a note.
        list += (list.empty() ? "" : ", ") + name + " " + std::to_string(count);
    }
    AppLog.Add("DXF " + fileName + ": not imported: " + list, TLogKind::Note);
}
