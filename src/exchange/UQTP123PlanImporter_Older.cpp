// Plans of generations 2 and 1.
#include <cmath>
#include <numbers>

#include "UElements.h"
#include "ULoxelLog.h"
#include "UQTP123PlanImporter.h"

namespace {

// Generation 2 plans open with a 301-byte header whose leading bytes carry the signature; reading
// starts right after it. Generation 1 plans open with a 131-byte banner area that must hold a NUL.
constexpr std::size_t kHeaderSize = 301;
constexpr std::size_t kQTP1HeaderSize = 131;
// A text of generation 1 ends with a NUL within this many bytes.
constexpr std::size_t kMaxQTP1Text = 256;

// The parent is set before the element joins the parent's sub-elements, and the element is
// returned so callers can hang children on it; parent must not be null.
TElement* AddNew(TElement* parent, const std::string& tag, const std::vector<TAttribute>& attributes) {
    TElement* e = CreateElementWith(tag, attributes);
    e->parent = parent;
    parent->AddSubElement(e);
    return e;
}

// Turns a heading in radians into a unit direction in the x/z plane, with plan y mapped to -z: 0
// gives (1,0,0), pi/2 gives (0,0,-1).
TVector3d Heading(double a) {
    return {std::cos(a), 0.0, -std::sin(a)};
}

// Rejects NaN, the infinities and magnitudes above 1e21.
bool UsablePosition(double v) {
    return std::isfinite(v) && std::fabs(v) <= 1e21;
}

// Positions of generation 2 outside any layout (or not numbers) become the
// origin as a whole.
TVector3d PlanPoint2(double x, double y) {
    // One bad coordinate discards both: (5, NaN) becomes (0,0,0), not (5,0,0).
    if (!UsablePosition(x) || !UsablePosition(y)) {
        return {0, 0, 0};
    }
    return {x, 0, -y};
}

// One Con per link, named by its index; a negative link gets no "to", so links {7,-1} give c0 with
// to=7 and c1 without one.
void AddCons(TElement* ref, const std::vector<std::int32_t>& links) {
    for (std::size_t i = 0; i < links.size(); ++i) {
        std::vector<TAttribute> attributes = {{"name", "c" + std::to_string(i)}};
        if (links[i] >= 0) {
            attributes.push_back({"to", std::to_string(links[i])});
        }
        AddNew(ref, "Con", attributes);
    }
}

// Bit 0 says whether there is a value at all, bit 1 picks it: flags 3 give "2", 1 gives "1", 2 and
// 0 give "", which callers then leave unset.
std::string RnsOf(std::int32_t flags) {
    if ((flags & 1) == 0) {
        return {};
    }
    return (flags & 2) != 0 ? "2" : "1";
}

// Generation 1 colour codes name a few fixed colours.
std::string QTP1Colour(int code) {
    // Any code outside 2 to 6, including 0 and 1, gives "000000".
    switch (code) {
        case 2:
            return "CCCCCC";
        case 3:
            return "00FF00";
        case 4:
            return "00FFFF";
        case 5:
            return "0000FF";
        case 6:
            return "FF00FF";
        default:
            return "000000";
    }
}

}  // namespace

// ------------------------------------------------------------------ generation 2

bool TQTP123PlanImporter::ImportQTP2(std::string_view bytes) {
    // The signature is looked for inside the header only, and at least one byte has to follow the
    // header.
    if (!bytes.substr(0, kHeaderSize).starts_with("QTP2.0PLN") || bytes.size() <= kHeaderSize) {
        return false;
    }
    TByteReader r(bytes);
    r.Skip(kHeaderSize);
    // A negative count is no count: the file is not of this generation.
    const std::int32_t referenceCount = r.Int32();
    if (referenceCount < 0) {
        return false;
    }
    // Each reference needs bytes left before it is read; a short reference ends the attempt, and
    // whatever was already added to the plan stays there.
    for (std::int32_t i = 0; i < referenceCount; ++i) {
        if (r.AtEnd() || !ReadReference2(r)) {
            return false;
        }
    }
    if (r.AtEnd()) {
        return false;
    }
    const std::int32_t outlineCount = r.Int32();
    if (outlineCount < 0) {
        return false;
    }
    // The outline polygon is filled while detached and joins the plan only afterwards, even when
    // the stream fails inside it; points whose reads failed are dropped.
    TElement* outline = CreateElementWith("Polygon", {{"name", "p0"}, {"closed", "true"}});
    outline->parent = plan;
    outline->BeginUpdate();
    for (std::int32_t i = 0; i < outlineCount && !r.Failed(); ++i) {
        const double x = guard.Sane(r.Double());
        const double y = guard.Sane(r.Double());
        if (!r.Failed()) {
            AddNew(outline, "Point", {{"pos", Vector3dToStr({x, 0, -y})}});
        }
    }
    outline->EndUpdate();
    plan->AddSubElement(outline);
    if (r.Failed() || r.AtEnd()) {
        return false;
    }
    const std::int32_t textCount = r.Int32();
    if (textCount < 0) {
        return false;
    }
    for (std::int32_t i = 0; i < textCount; ++i) {
        if (r.AtEnd()) {
            return false;
        }
        // Text positions skip guard.Sane; PlanPoint2 sends unusable ones to the origin instead.
        // Texts are named t0, t1 and so on in file order.
        const double x = r.Double();
        const double y = r.Double();
        const std::string text = r.CountedString();
        if (r.Failed()) {
            return false;
        }
        AddNew(plan, "Text",
               {{"name", "t" + std::to_string(i)}, {"text", text}, {"pos", Vector3dToStr(PlanPoint2(x, y))}});
    }
    return !r.Failed();
}

// Record layout: x, y and heading as doubles, then id, colour and flags as 32-bit integers, the
// module name in 26 bytes, the piece name in 21, the text position, one ignored integer, the link
// count, each link followed by 8 skipped bytes, and a flex byte.
bool TQTP123PlanImporter::ReadReference2(TByteReader& r) {
    const double x = r.Double();
    const double y = r.Double();
    const double heading = guard.Sane(r.Double());
    const std::int32_t id = r.Int32();
    const std::int32_t colour = r.Int32();
    const std::int32_t flags = r.Int32();
    const std::string moduleName = r.CString(26);
    const std::string pieceName = r.CString(21);
    const double tx = guard.Sane(r.Double());
    const double ty = guard.Sane(r.Double());
    r.Int32();
    const std::int32_t linkCount = r.Int32();
    std::vector<std::int32_t> links;
    for (std::int32_t i = 0; i < linkCount && !r.Failed(); ++i) {
        const std::int32_t link = r.Int32();
        r.Skip(8);
        if (!r.Failed()) {
            links.push_back(link);
        }
    }
    const bool flex = r.Byte() != 0;
    // A failure up to here returns before the element is created, so the plan gains nothing.
    if (r.Failed()) {
        return false;
    }
    TElement* ref = CreateElement("RefExt");
    ref->parent = plan;
    const TVector3d pos = PlanPoint2(x, y);
    const TVector3d dir = Heading(heading);
    ref->SetAttribute("mod", moduleName);
    ref->SetAttribute("refname", pieceName);
    SetOldColour(ref, "color", colour);
    ref->SetAttribute("pos", Vector3dToStr(pos));
    ref->SetAttribute("dir", Vector3dToStr(dir));
    ref->SetAttribute("up", Vector3dToStr({0, 1, 0}));
    // The text position is stored relative to the reference: pos (10,0,-5) and tx=12, ty=8 give
    // (12,0,-8)-(10,0,-5) = (2,0,-3).
    ref->SetAttribute("textpos", Vector3dToStr(Vec3Sub({tx, 0, -ty}, pos)));
    const std::string rns = RnsOf(flags);
    if (!rns.empty()) {
        ref->SetAttribute("rns", rns);
    }
    AddCons(ref, links);
    NoteModule(moduleName);
    bool complete = true;
    // Flex pieces append their polyline and two tilt angles; a short trailer makes the result
    // false, yet the reference is still added, and fewer than two points leave it without a rail.
    if (flex) {
        const std::int32_t pointCount = r.Int32();
        std::vector<TVector3d> q;
        // A point that would start beyond the end of the file ends the list.
        for (std::int32_t i = 0; i < pointCount && !r.AtEnd(); ++i) {
            const double qx = guard.Sane(r.Double());
            const double qy = guard.Sane(r.Double());
            if (!r.Failed()) {
                q.push_back({qx, 0, -qy});
            }
        }
        const double start = guard.Sane(r.Double());
        const double end = guard.Sane(r.Double());
        complete = !r.Failed();
        if (q.size() >= 2) {
            AddFlexRail2(ref, q, start, end);
        }
    }
    // The name is set last, after any rail, just before the reference joins the plan.
    ref->SetAttribute("name", std::to_string(id));
    plan->AddSubElement(ref);
    ref->EndUpdate();
    return complete;
}

void TQTP123PlanImporter::AddFlexRail2(TElement* ref, const std::vector<TVector3d>& q, double start,
                                       double end) {
    // M places the reference at its pos and dir with up along y; its inverse L maps plan points
    // into the reference's own frame, where the rail is built.
    const TMatrix4x4 M = PlacementMatrix(StrToVector3d(ref->GetAttributeValue("pos")),
                                         StrToVector3d(ref->GetAttributeValue("dir")), {0, 1, 0});
    const TMatrix4x4 L = InvertMatrix(M);
    // The stored angles are offset by pi, so a stored pi gives a0 = 0 and an identity tilt,
    // leaving up at (0,1,0). Each tilt rotates about Y and then Z by the same angle.
    const double a0 = start - std::numbers::pi;
    const double a1 = end - std::numbers::pi;
    const auto tilt = [](double a) { return MatrixMultiply(RotationMatrixY(a), RotationMatrixZ(a)); };
    ref->SetAttribute("modified", "true");
    TElement* rail = AddNew(ref, "Rail", {{"name", "flex"}});
    rail->BeginUpdate();
    const TVector3d p0 = TransformPoint(L, q.front());
    const TVector3d pLast = TransformPoint(L, q.back());
    // Both connectors point into the rail: c0 from the first point towards the second, c1 from the
    // last point back towards the one before it.
    AddNew(rail, "Connector",
           {{"name", "c0"},
            {"pos", Vector3dToStr(p0)},
            {"dir", Vector3dToStr(TransformDirection(L, Vec3Normalize(Vec3Sub(q[1], q[0]))))},
            {"up", Vector3dToStr(TransformDirection(L, TransformPoint(tilt(a0), {0, 1, 0})))}});
    AddNew(rail, "Connector",
           {{"name", "c1"},
            {"pos", Vector3dToStr(pLast)},
            {"dir", Vector3dToStr(TransformDirection(L, Vec3Normalize(Vec3Sub(q[q.size() - 2], q.back()))))},
            {"up", Vector3dToStr(TransformDirection(L, TransformPoint(tilt(a1), {0, 1, 0})))}});
    TElement* path = AddNew(rail, "Path", {{"name", "p0"}, {"a", "c0"}, {"b", "c1"}});
    path->BeginUpdate();
    // More than two points become one Bezier segment with every point as a control point,
    // flattened to y = 0 locally.
    if (q.size() > 2) {
        TElement* bezier = AddNew(path, "BezSeg", {});
        bezier->BeginUpdate();
        for (const TVector3d& point : q) {
            TVector3d p = TransformPoint(L, point);
            p.y = 0;
            AddNew(bezier, "P", {{"pos", Vector3dToStr(p)}});
        }
        bezier->EndUpdate();
    } else {
        // Exactly two points give a straight segment whose length is the plan distance: (0,0,0)
        // and (3,0,-4) give s0 (0,0), s1 (3,4), len 5. Its dir comes from the start tilt applied
        // to the x axis, not from the chord.
        const TVector2d s0{q[0].x, -q[0].z};
        const TVector2d s1{q[1].x, -q[1].z};
        AddNew(path, "LSeg",
               {{"pos", Vector3dToStr(p0)},
                {"dir", Vector3dToStr(TransformDirection(L, TransformPoint(tilt(a0), {1, 0, 0})))},
                {"len", FloatToStrG(Vec2Dist(s0, s1))}});
    }
    path->EndUpdate();
    rail->EndUpdate();
}

// ------------------------------------------------------------------ generation 1

bool TQTP123PlanImporter::ImportQTP1(std::string_view bytes) {
    // The banner is the header up to its first NUL; a file passes only with all 131 bytes present,
    // a NUL among them, the known first line with CRLF at its start, and a CRLF at its end.
    const std::string_view header = bytes.substr(0, kQTP1HeaderSize);
    const std::string_view banner = header.substr(0, header.find('\0'));
    // The banner's first line, its line end, the maker's notice and its line
    // end: the notice itself differs between releases.
    const std::string firstLine = std::string(kQTP1Banner) + "\r\n";
    if (header.size() < kQTP1HeaderSize || header.find('\0') == std::string_view::npos ||
        !banner.starts_with(firstLine) || !banner.ends_with("\r\n")) {
        return false;
    }
    TByteReader r(bytes);
    // Past the header, 2+12+12+2 bytes are skipped before the 16-bit reference count, and 4 more
    // follow it; a negative count reads no references.
    r.Skip(kQTP1HeaderSize + 2 + 12 + 12 + 2);
    const std::int16_t referenceCount = r.Int16();
    r.Skip(4);
    bool complete = !r.Failed();
    // Each reference is preceded by a discarded word; the loop stops after the first incomplete
    // reference.
    for (int i = 0; i < referenceCount && complete; ++i) {
        r.Word();
        complete = ReadReference1(r);
    }
    r.Skip(2);
    const std::int16_t textCount = r.Int16();
    r.Skip(4);
    // Texts follow a skipped word and their own count; each has a leading word, two 6-byte reals
    // and a NUL-terminated text of at most 256 bytes. A failed read ends the list quietly.
    for (int i = 0; i < textCount && !r.Failed(); ++i) {
        r.Word();
        const double x = guard.Sane(r.Real6());
        const double y = guard.Sane(r.Real6());
        const std::string text = r.NulTerminated(kMaxQTP1Text);
        if (r.Failed()) {
            break;
        }
        AddNew(plan, "Text",
               {{"name", "t" + std::to_string(i)}, {"text", text}, {"pos", Vector3dToStr({x, 0, -y})}});
    }
    // Only the references decide the result; trouble among the texts does not.
    return complete;
}

// The reference is added even when the file ends inside it.
bool TQTP123PlanImporter::ReadReference1(TByteReader& r) {
    // Record layout: id word, one skipped byte, x, y and heading as 6-byte reals, a colour code
    // byte, the text position, 2 skipped bytes, a word, the link count, two more words, then each
    // link as a word and a 16-bit value, and the two names last.
    const std::uint16_t id = r.Word();
    r.Byte();
    const double x = guard.Sane(r.Real6());
    const double y = guard.Sane(r.Real6());
    const double heading = guard.Sane(r.Real6());
    const std::uint8_t colourCode = r.Byte();
    const double tx = guard.Sane(r.Real6());
    const double ty = guard.Sane(r.Real6());
    r.Skip(2);
    r.Word();
    const std::uint16_t linkCount = r.Word();
    r.Word();
    r.Word();
    std::vector<std::int32_t> links;
    for (int i = 0; i < linkCount && !r.Failed(); ++i) {
        r.Word();
        // The 16-bit value is widened with its sign, so -1 still means no link in AddCons.
        const std::int16_t link = r.Int16();
        if (!r.Failed()) {
            links.push_back(link);
        }
    }
    const std::string moduleName = r.CString(26);
    const std::string pieceName = r.CString(21);
    const TVector3d pos{x, 0, -y};
    // Unlike generation 2, the reference gets no "up" and no "rns", and its colour comes from the
    // fixed code table.
    TElement* ref = CreateElementWith("RefExt", {{"name", std::to_string(id)},
                                                 {"mod", moduleName},
                                                 {"refname", pieceName},
                                                 {"color", QTP1Colour(colourCode)},
                                                 {"pos", Vector3dToStr(pos)},
                                                 {"dir", Vector3dToStr(Heading(heading))},
                                                 {"textpos", Vector3dToStr(Vec3Sub({tx, 0, -ty}, pos))}});
    ref->parent = plan;
    AddCons(ref, links);
    plan->AddSubElement(ref);
    NoteModule(moduleName);
    // The reference was added either way; the result only tells whether every read succeeded.
    return !r.Failed();
}
