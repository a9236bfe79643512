/*
 * Turns special objects into triangle elements and reads and writes them as element files. A part
 * is a stack of outlines with equal point counts. BuildHLObject joins each pair of consecutive
 * outlines with wall quads, two triangles each, and triangulates the bottom and top outlines into
 * caps when asked. Picture coordinates come from the part box stored when a part is read or a
 * picture assigned. ReadHLObjects checks every limit and shape rule and replaces the caller's
 * parts only when the whole file passes. ExportWallCoordinates writes the wall outlines as array
 * source text.
 */
#include "UHLObjects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "UHelper.h"
#include "UPolygon.h"

namespace {

// ------------------------------------------------------------------ triangles

std::string ColorText(int color) {
    // Six upper-case hex digits of the low 24 bits: 0xFF8000 gives "FF8000".
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color) & 0xFFFFFFu);
    return text;
}

// Extents below this count as this, so a flat side still gets coordinates.
constexpr double kMinExtent = 0.0001;

double Extent(double e) {
    return e <= kMinExtent ? kMinExtent : e;
}

// u runs along the side and v up the part's height, both as fractions of the box. Front runs with
// x, right with z, back against x and left against z, so the four sides wind around the box. With
// x from 0 to 200, a point at x 50 gets u 0.25 on the front and 0.75 on the back.
TVector2d SideUV(const THLObject& part, THLSide side, const TVector3d& p) {
    const TVector3d d = Vec3Sub(p, part.aabb.a);
    const double dx = Extent(part.aabb.b.x - part.aabb.a.x);
    const double dy = Extent(part.aabb.b.y - part.aabb.a.y);
    const double dz = Extent(part.aabb.b.z - part.aabb.a.z);
    switch (side) {
        case THLSide::Front:
            return {d.x / dx, d.y / dy};
        case THLSide::Right:
            return {d.z / dz, d.y / dy};
        case THLSide::Back:
            return {(dx - d.x) / dx, d.y / dy};
        case THLSide::Left:
            break;
    }
    return {(dz - d.z) / dz, d.y / dy};
}

// The picture seen from above: u runs along x and v along z.
TVector2d TopUV(const THLObject& part, const TVector3d& p) {
    const TVector3d d = Vec3Sub(p, part.aabb.a);
    return {d.x / Extent(part.aabb.b.x - part.aabb.a.x), d.z / Extent(part.aabb.b.z - part.aabb.a.z)};
}

const std::string& SidePicture(const THLObject& part, THLSide side) {
    switch (side) {
        case THLSide::Front:
            return part.frontBitmap;
        case THLSide::Right:
            return part.rightBitmap;
        case THLSide::Back:
            return part.backBitmap;
        case THLSide::Left:
            break;
    }
    return part.leftBitmap;
}

// One triangle; with a picture, its corners' picture coordinates from uv.
template <typename TUV>
void AddTri(TElement& group, const THLObject& part, const std::array<TVector3d, 3>& corner,
            const std::string& picture, TUV uv, bool transparent) {
    // Corners and colour are always written; the picture name and coordinates only with a picture,
    // and the transparency flag only then too.
    std::vector<TAttribute> attributes = {{"a", Vector3dToStr(corner[0])},
                                          {"b", Vector3dToStr(corner[1])},
                                          {"c", Vector3dToStr(corner[2])},
                                          {"color", ColorText(part.color)}};
    if (!picture.empty()) {
        attributes.push_back({"tex", picture});
        attributes.push_back({"auv", Vector2dToStr(uv(corner[0]))});
        attributes.push_back({"buv", Vector2dToStr(uv(corner[1]))});
        attributes.push_back({"cuv", Vector2dToStr(uv(corner[2]))});
        if (transparent) {
            attributes.push_back({"trans", "true"});
        }
    }
    group.AddSubElement(CreateElementWith("Tri", attributes));
}

// For each pair of consecutive outlines, quad i runs from lower points i and i+1 to upper points
// i+1 and i, each taken modulo its outline's count. Each quad is split into the triangles A-D-B
// and D-C-B, and its index picks its side through SideOfQuad.
void AddWalls(TElement& group, const THLObject& part) {
    for (std::size_t k = 1; k < part.hls.size(); ++k) {
        const std::vector<TPointInfo>& lower = part.hls[k - 1].points;
        const std::vector<TPointInfo>& upper = part.hls[k].points;
        const std::size_t nL = lower.size();
        const std::size_t nU = upper.size();
        if (nL == 0 || nU == 0) {
            continue;
        }
        for (std::size_t i = 0; i < nU; ++i) {
            const TVector3d A = lower[i % nL].pos;
            const TVector3d B = lower[(i + 1) % nL].pos;
            const TVector3d C = upper[(i + 1) % nU].pos;
            const TVector3d D = upper[i].pos;
            const THLSide side = SideOfQuad(part, static_cast<int>(i));
            auto uv = [&part, side](const TVector3d& p) { return SideUV(part, side, p); };
            auto top = [&part](const TVector3d& p) { return TopUV(part, p); };
            // With side textures, each side uses its own picture and coordinates and may be
            // transparent; otherwise the top picture is projected from above and is never
            // transparent.
            if (part.sideTextures) {
                const std::string& picture = SidePicture(part, side);
                AddTri(group, part, {A, D, B}, picture, uv, part.transTex);
                AddTri(group, part, {D, C, B}, picture, uv, part.transTex);
            } else {
                AddTri(group, part, {A, D, B}, part.topBitmap, top, false);
                AddTri(group, part, {D, C, B}, part.topBitmap, top, false);
            }
        }
    }
}

// The bottom cap keeps the outline order and the top cap reverses it, which reverses the winding
// of its triangles. Triangulation runs on x and z, and the indices it returns refer to the points
// after any reversal.
void AddCapTriangles(TElement& group, const THLObject& part, const THL& outline, bool inOrder,
                     bool textured) {
    std::vector<TVector3d> points;
    for (const TPointInfo& point : outline.points) points.push_back(point.pos);
    if (!inOrder) {
        std::reverse(points.begin(), points.end());
    }
    std::vector<TVector2d> ground;
    for (const TVector3d& p : points) ground.push_back({p.x, p.z});
    // A crossing or degenerate outline leaves the cap open.
    TIndexTripleArray triangles;
    if (!Triangulate(ground, triangles)) {
        return;
    }
    // Only a cap the caller marks as textured gets the top picture.
    const std::string picture = textured ? part.topBitmap : std::string();
    auto top = [&part](const TVector3d& p) { return TopUV(part, p); };
    for (const TIndexTriple& t : triangles) {
        AddTri(group, part,
               {points[static_cast<std::size_t>(t.a)], points[static_cast<std::size_t>(t.b)],
                points[static_cast<std::size_t>(t.c)]},
               picture, top, false);
    }
}

// ------------------------------------------------------------------ files

std::string Flag(bool on) {
    // False gives an empty text, so SetIfNotEmpty leaves the attribute out.
    return on ? "true" : "";
}

void SetIfNotEmpty(TElement& e, const char* name, const std::string& value) {
    if (!value.empty()) {
        e.SetAttribute(name, value);
    }
}

bool IsFinite(const TVector3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A flag counts only when it is exactly "true". r, o and l are clamped as SetCorners does, so 0 <=
// r <= o <= l holds after reading. totalPoints is shared by all parts and caps the points of the
// whole file.
bool ReadPart(const TElement& e, THLObject& part, int& totalPoints, std::string& problem) {
    part.fillTop = e.GetAttributeValue("filltop") == "true";
    part.fillBottom = e.GetAttributeValue("fillbottom") == "true";
    part.transTex = e.GetAttributeValue("transtex") == "true";
    part.sideTextures = e.GetAttributeValue("sidetextures") == "true";
    part.u = 0;  // the front always starts at point 0
    part.r = std::max(0, StrToIntDef(e.GetAttributeValue("r"), 0));
    part.o = std::max(part.r, StrToIntDef(e.GetAttributeValue("o"), 0));
    part.l = std::max(part.o, StrToIntDef(e.GetAttributeValue("l"), 0));
    part.color = StrToIntDef(e.GetAttributeValue("color"), kNewPartColor);
    part.frontBitmap = e.GetAttributeValue("frontBitmap");
    part.rightBitmap = e.GetAttributeValue("rightBitmap");
    part.backBitmap = e.GetAttributeValue("backBitmap");
    part.leftBitmap = e.GetAttributeValue("leftBitmap");
    part.topBitmap = e.GetAttributeValue("topBitmap");
    for (int i = 0; i < e.GetNofSubElements(); ++i) {
        const TElement* hl = e.GetSubElement(i);
        // Sub-elements other than outlines are passed over, as are elements inside an outline
        // other than "P" or "Point".
        if (hl->className != "HL") {
            continue;
        }
        // The limit is checked before adding, so a part holds at most kMaxHLOutlines outlines.
        if (static_cast<int>(part.hls.size()) >= kMaxHLOutlines) {
            problem = "more than " + std::to_string(kMaxHLOutlines) + " outlines in one part";
            return false;
        }
        THL outline;
        for (int k = 0; k < hl->GetNofSubElements(); ++k) {
            const TElement* p = hl->GetSubElement(k);
            if (p->className != "P" && p->className != "Point") {
                continue;
            }
            const TVector3d pos = StrToVector3d(p->GetAttributeValue("pos"));
            if (!IsFinite(pos)) {
                problem = "a point that is not a number";
                return false;
            }
            outline.points.push_back({pos});
            // The per-outline limit is tested first; the file-wide count is raised only when that
            // test passes.
            if (static_cast<int>(outline.points.size()) > kMaxHLPoints || ++totalPoints > kMaxHLTotalPoints) {
                problem = "too many points";
                return false;
            }
        }
        part.hls.push_back(std::move(outline));
    }
    // These are the shape rules the walls and caps rely on: at least two outlines, each of at
    // least three points, all with the same count.
    if (part.hls.size() < 2) {
        problem = "a part with fewer than two outlines";
        return false;
    }
    for (const THL& outline : part.hls) {
        if (outline.points.size() < 3) {
            problem = "an outline with fewer than three points";
            return false;
        }
        if (outline.points.size() != part.hls.front().points.size()) {
            problem = "outlines of one part with different numbers of points";
            return false;
        }
    }
    TVector3d a, b;
    GetPartBox(part, a, b);
    part.aabb = {false, a, b};
    return true;
}

}  // namespace

// Quads 0 to r-1 are front, up to o-1 right, up to l-1 back, and the rest left. Example with four
// points and r 1, o 2, l 3: one quad per side.
THLSide SideOfQuad(const THLObject& part, int i) {
    if (i < part.r)
        return THLSide::Front;
    if (i < part.o)
        return THLSide::Right;
    if (i < part.l)
        return THLSide::Back;
    return THLSide::Left;
}

// Two square outlines at heights 0 and 100, with their four corners on a circle of radius 100 at
// -135, -45, 45 and 135 degrees, the first at about (-70.7, -70.7).
THLObject NewHLObject() {
    THLObject part;
    for (double y : {0.0, 100.0}) {
        THL outline;
        for (int i = 0; i < 4; ++i) {
            const double phi = (i * 90.0 - 135.0) * M_PI / 180.0;
            outline.points.push_back({{100 * std::cos(phi), y, 100 * std::sin(phi)}});
        }
        part.hls.push_back(std::move(outline));
    }
    return part;
}

// Only the first n points of each outline count, n being the first outline's count; with no
// outlines, or an empty first one, the box stays at the origin.
void GetPartBox(const THLObject& part, TVector3d& a, TVector3d& b) {
    a = b = {0, 0, 0};
    if (part.hls.empty()) {
        return;
    }
    const std::size_t n = part.hls.front().points.size();
    bool first = true;
    for (const THL& outline : part.hls) {
        for (std::size_t j = 0; j < n && j < outline.points.size(); ++j) {
            const TVector3d& p = outline.points[j].pos;
            if (first) {
                a = b = p;
                first = false;
            }
            a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
            b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
        }
    }
}

// Unlike GetPartBox, every point of every outline counts; the first point visited seeds the box
// while it is marked empty.
TtAABB GetTotalBox(const std::vector<THLObject>& objects) {
    TtAABB box;
    box.a = box.b = {0, 0, 0};
    for (const THLObject& part : objects) {
        for (const THL& outline : part.hls) {
            for (const TPointInfo& point : outline.points) {
                const TVector3d& p = point.pos;
                if (box.empty) {
                    box.a = box.b = p;
                    box.empty = false;
                }
                box.a = {std::min(box.a.x, p.x), std::min(box.a.y, p.y), std::min(box.a.z, p.z)};
                box.b = {std::max(box.b.x, p.x), std::max(box.b.y, p.y), std::max(box.b.z, p.z)};
            }
        }
    }
    return box;
}

// Each part adds its walls, then a bottom cap from its first outline and a top cap from its last,
// each only when its flag is set. EndUpdate comes once all triangles are in the group.
std::unique_ptr<TElement> BuildHLObject(const std::vector<THLObject>& objects) {
    std::unique_ptr<TElement> group(CreateElementWith("Group", {}));
    for (const THLObject& part : objects) {
        AddWalls(*group, part);
        if (part.hls.empty()) {
            continue;
        }
        if (part.fillBottom) {
            AddCapTriangles(*group, part, part.hls.front(), true, false);
        }
        if (part.fillTop) {
            AddCapTriangles(*group, part, part.hls.back(), false, true);
        }
    }
    group->EndUpdate();
    return group;
}

std::unique_ptr<TElement> WrappedHLObject(const std::vector<THLObject>& objects) {
    std::unique_ptr<TElement> wrapper(CreateElementWith("Wrapper", {}));
    wrapper->AddSubElement(BuildHLObject(objects).release());
    return wrapper;
}

// The inverse of ReadHLObjects: a "CreatorInfo" root with one "HLObject" per part. Flags and
// picture names are written only when set, while the corners, u and colour always are. Points
// become "P" elements of their "HL" outlines.
std::unique_ptr<TElement> WriteHLObjects(const std::vector<THLObject>& objects) {
    std::unique_ptr<TElement> root(CreateElementWith("CreatorInfo", {}));
    for (const THLObject& part : objects) {
        TElement* e = CreateElement("HLObject");
        SetIfNotEmpty(*e, "filltop", Flag(part.fillTop));
        SetIfNotEmpty(*e, "fillbottom", Flag(part.fillBottom));
        SetIfNotEmpty(*e, "transtex", Flag(part.transTex));
        SetIfNotEmpty(*e, "sidetextures", Flag(part.sideTextures));
        e->SetAttribute("u", std::to_string(part.u));
        e->SetAttribute("r", std::to_string(part.r));
        e->SetAttribute("o", std::to_string(part.o));
        e->SetAttribute("l", std::to_string(part.l));
        SetIfNotEmpty(*e, "frontBitmap", part.frontBitmap);
        SetIfNotEmpty(*e, "rightBitmap", part.rightBitmap);
        SetIfNotEmpty(*e, "backBitmap", part.backBitmap);
        SetIfNotEmpty(*e, "leftBitmap", part.leftBitmap);
        SetIfNotEmpty(*e, "topBitmap", part.topBitmap);
        e->SetAttribute("color", std::to_string(part.color));
        e->EndUpdate();
        for (const THL& outline : part.hls) {
            TElement* hl = CreateElementWith("HL", {});
            for (const TPointInfo& point : outline.points) {
                hl->AddSubElement(CreateElementWith("P", {{"pos", Vector3dToStr(point.pos)}}));
            }
            e->AddSubElement(hl);
        }
        root->AddSubElement(e);
    }
    return root;
}

// Parts are read into a local list and moved into objects only when all of them pass, so a failure
// leaves objects unchanged. A failing part's message gets its index, as in "part 2: too many
// points".
bool ReadHLObjects(const TElement& root, std::vector<THLObject>& objects, std::string& problem) {
    std::vector<THLObject> read;
    int totalPoints = 0;
    for (int i = 0; i < root.GetNofSubElements(); ++i) {
        const TElement* e = root.GetSubElement(i);
        if (e->className != "HLObject") {
            continue;
        }
        if (static_cast<int>(read.size()) >= kMaxHLParts) {
            problem = "more than " + std::to_string(kMaxHLParts) + " parts";
            return false;
        }
        THLObject part;
        if (!ReadPart(*e, part, totalPoints, problem)) {
            problem = "part " + std::to_string(read.size()) + ": " + problem;
            return false;
        }
        read.push_back(std::move(part));
    }
    // A file without any part is refused.
    if (read.empty()) {
        problem = "no part";
        return false;
    }
    objects = std::move(read);
    return true;
}

bool SaveHLObjectFile(const std::string& fileName, const std::vector<THLObject>& objects,
                      std::string& reason) {
    const std::unique_ptr<TElement> root = WriteHLObjects(objects);
    return SaveElementFile(fileName, root.get(), false, &reason);
}

// Parses element bytes held in memory; the root must be "CreatorInfo". The loaded tree is owned by
// root and freed on every path.
bool LoadHLObjectBytes(std::string_view bytes, std::vector<THLObject>& objects, std::string& reason) {
    TElement* read = nullptr;
    TElementLoadReport report;
    const bool clean = LoadElementBytes(bytes, read, {}, &report);
    const std::unique_ptr<TElement> root(read);
    if (!clean || !root) {
        reason = report.firstError.empty() ? "not an element file" : report.firstError;
        return false;
    }
    if (root->className != "CreatorInfo") {
        reason = "not a special object (root \"" + root->className + "\")";
        return false;
    }
    return ReadHLObjects(*root, objects, reason);
}

bool LoadHLObjectFile(const std::string& fileName, std::vector<THLObject>& objects, std::string& reason) {
    TElement* read = nullptr;
    TElementLoadReport report;
    const bool clean = LoadElementFile(fileName, read, {}, &report);
    const std::unique_ptr<TElement> root(read);
    if (!clean || !root) {
        // A read error is reported before a parse error, and a generic text is used when the
        // loader gave neither.
        reason = !report.readError.empty()    ? report.readError
                 : !report.firstError.empty() ? report.firstError
                                              : "not an element file";
        return false;
    }
    if (root->className != "CreatorInfo") {
        reason = "not a special object (root \"" + root->className + "\")";
        return false;
    }
    return ReadHLObjects(*root, objects, reason);
}

// Part 0 is not written; each later part gives one row. A row holds the part's colour, then the
// first outline's points in reverse order as x and negated z, scaled by 65536 / 5 and rounded.
// Example: x 10 gives 131072 and z 5 gives -65536.
std::string ExportWallCoordinates(const std::vector<THLObject>& objects) {
    std::string text = "\tstatic int [][] wallcoords = {\r\n";
    for (std::size_t k = 1; k < objects.size(); ++k) {
        const THLObject& part = objects[k];
        text += "\t\t{" + std::to_string(part.color);
        if (!part.hls.empty()) {
            const std::vector<TPointInfo>& points = part.hls.front().points;
            for (auto p = points.rbegin(); p != points.rend(); ++p) {
                text += ", " + std::to_string(std::lround(p->pos.x * 65536 / 5)) + ", " +
                        std::to_string(-std::lround(p->pos.z * 65536 / 5));
            }
        }
        // Every row but the last ends with a comma, and lines end in CR LF.
        text += k + 1 == objects.size() ? "}\r\n" : "}, \r\n";
    }
    text += "\t};\r\n";
    return text;
}
