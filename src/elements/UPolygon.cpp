/*
 * Defines two drawable plan elements, a polygon and a pole, and registers them by class name. Each
 * parses its known attributes in SetAttribute and then passes every pair on to TBasicElement. In
 * ToIntermediate each combines the caller's matrix with its own trans and adds vertices, lines and
 * triangles to the intermediate. A polygon's corners are its TPoint sub-elements: it draws an
 * outline, a flat fill, or with table set a slab up to height, and lets the editor move and scale
 * its corners. A pole draws either lines with socket boxes or square prisms, which may be
 * textured, made by a local builder.
 */
#include "UPolygon.h"

#include <cmath>
#include <utility>

#include "UHelper.h"
#include "UIntermediate.h"
#include "ULoxelLog.h"
#include "UStandardElements.h"
#include "UTextures.h"

namespace {

// Scales p's offset from origin: with origin (0,0,0), p (2,4,0) and factor 1.5 the result is
// (3,6,0).
TVector3d ScaledAbout(const TVector3d& p, const TVector3d& origin, double factor) {
    return Vec3Add(origin, Vec3Scale(Vec3Sub(p, origin), factor));
}

// An empty name means no texture, so LoadTexture is never asked for one.
TImage* TextureOf(const std::string& name) {
    return name.empty() ? nullptr : LoadTexture(name);
}

}  // namespace

// ---------------------------------------------------------------- TPolygon

void TPolygon::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "closed") {
        closed = value == "true";
    } else if (aName == "filled") {
        filled = value == "true";
    } else if (aName == "table") {
        table = value == "true";
    } else if (aName == "meter") {
        meter = value == "true";
    } else if (aName == "height") {
        // An empty value gives a flat polygon of height 0. Any other text goes to
        // StrToFloatDefault, with 100 as its default.
        height = value.empty() ? 0 : StrToFloatDefault(value, 100);
    } else if (aName == "fillcolor") {
        fillcolor = HexStrToUIntDef(value, 0);
    }
    // Every pair, known or not, also reaches the base class after the fields above are set.
    TBasicElement::SetAttribute(aName, std::move(value));
}

// Sub-elements that are not TPoint are skipped, so corner indices count only points. With children
// point, label, point, the second point is corner 1.
std::vector<TPoint*> TPolygon::Corners() const {
    std::vector<TPoint*> corners;
    corners.reserve(static_cast<std::size_t>(GetNofSubElements()));
    for (int i = 0; i < GetNofSubElements(); ++i) {
        if (auto* p = dynamic_cast<TPoint*>(GetSubElement(i)))
            corners.push_back(p);
    }
    return corners;
}

void TPolygon::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr)
        return;
    // Corners are in the element's own space; M takes them through trans first and then through
    // the caller's mat.
    const TMatrix4x4 M = MatrixMultiply(mat, trans);
    std::vector<TVector3d> corners;
    for (const TPoint* p : Corners()) corners.push_back(p->p);
    const int lineColour = static_cast<int>(color);
    std::vector<TVertex*> outline;
    outline.reserve(corners.size());
    for (const TVector3d& c : corners) outline.push_back(tl->AddVertex(TransformPoint(M, c)));
    // With table set no outline lines are drawn, so only the fill shows the shape, and only when
    // filled is set.
    if (!table) {
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            tl->AddLine(outline[i], outline[i + 1], lineColour);
        // The closing edge from the last corner back to the first is added for closed or filled
        // outlines. With three corners the lines are 0-1, 1-2 and 2-0.
        if ((closed || filled) && outline.size() >= 2)
            tl->AddLine(outline.front(), outline.back(), lineColour);
    }
    if (filled)
        AddFill(M, tl, corners);
    tl->SetLayer(layer);
}

void TPolygon::AddFill(const TMatrix4x4& M, TIntermediate* tl, const std::vector<TVector3d>& corners) {
    std::vector<TVector2d> ground;
    ground.reserve(corners.size());
    // Triangulation works on x and z only, so each corner's y plays no part in the triangles'
    // shape.
    for (const TVector3d& c : corners) ground.push_back({c.x, c.z});
    TIndexTripleArray triangles;
    // When triangulation fails, the message is logged and the polygon keeps only whatever outline
    // was drawn above.
    if (!Triangulate(ground, triangles)) {
        AppLog.Add("Polygon " + name + ": the outline crosses itself or has no area; drawn unfilled");
        return;
    }
    const int fill = static_cast<int>(fillcolor);
    // Each call adds a fresh vertex for corner i, raised by lift along local y before M is
    // applied, so triangles and caps never share vertices.
    auto at = [&](int i, double lift) {
        const TVector3d& c = corners[static_cast<std::size_t>(i)];
        return tl->AddVertex(TransformPoint(M, {c.x, c.y + lift, c.z}));
    };
    // A flat fill lies at the corners' own heights, with lift 0.
    if (!table) {
        for (const TIndexTriple& t : triangles)
            tl->AddTriangle(at(t.a, 0), at(t.b, 0), at(t.c, 0), fill, false, nullptr, false);
        return;
    }
    // The winding of the first top triangle as it lies in the plan decides
    // the corner order of every cap, so the slab faces the same way all over.
    bool w = false;
    bool first = true;
    auto addCap = [&](double lift) {
        for (const TIndexTriple& t : triangles) {
            TVertex* a = at(t.a, lift);
            TVertex* b = at(t.b, lift);
            TVertex* c = at(t.c, lift);
            // Winding is tested on the transformed corners projected to x and z, so a mirroring
            // matrix flips w together with the geometry. first stays false after the top cap, so
            // the bottom cap reuses the same w.
            if (first) {
                auto flat = [&](int i) {
                    const TVector3d p =
                        TransformPoint(M, Vec3Add(corners[static_cast<std::size_t>(i)], {0, lift, 0}));
                    return TVector2d{p.x, p.z};
                };
                w = IsLeftOrOn(flat(t.a), flat(t.b), flat(t.c));
                first = false;
            }
            // When the first triangle turns left or is degenerate, a and b are swapped in every
            // triangle of the cap.
            if (w) {
                tl->AddTriangle(b, a, c, fill, false, nullptr, false);
            } else {
                tl->AddTriangle(a, b, c, fill, false, nullptr, false);
            }
        }
    };
    // The top cap is drawn even when height is 0 or less, and it is then the whole fill.
    addCap(height);
    if (height <= 0)
        return;
    addCap(0);
    const std::size_t n = corners.size();
    // The walls get their own vertices, separate from those of the caps.
    std::vector<TVertex*> bottom(n), top(n);
    for (std::size_t k = 0; k < n; ++k) {
        bottom[k] = at(static_cast<int>(k), 0);
        top[k] = at(static_cast<int>(k), height);
    }
    // Each edge from corner k-1 to k becomes two triangles. With four corners this covers edges
    // 0-1, 1-2 and 2-3; the edge 3-0 is added below.
    for (std::size_t k = 1; k < n; ++k) {
        tl->AddTriangle(bottom[k], bottom[k - 1], top[k], fill, true, nullptr, false);
        tl->AddTriangle(top[k], bottom[k - 1], top[k - 1], fill, true, nullptr, false);
    }
    // Only the closing wall, from the last corner back to corner 0, takes its corner order from w.
    TVertex* B = bottom[n - 1];
    TVertex* T = top[n - 1];
    if (w) {
        tl->AddTriangle(bottom[0], B, top[0], fill, false, nullptr, false);
        tl->AddTriangle(top[0], B, T, fill, false, nullptr, false);
    } else {
        tl->AddTriangle(B, bottom[0], top[0], fill, false, nullptr, false);
        tl->AddTriangle(B, top[0], T, fill, false, nullptr, false);
    }
}

// Rebuilds the corner list on each call, so the count always follows the current sub-elements.
int TPolygon::GetNofEditPoints() const {
    return static_cast<int>(Corners().size());
}

// An out-of-range index gives a default-constructed vector. Otherwise the corner goes through
// trans only, not through any parent matrix.
TVector3d TPolygon::GetEditPointPos(int index) const {
    const std::vector<TPoint*> corners = Corners();
    if (index < 0 || index >= static_cast<int>(corners.size()))
        return {};
    return TransformPoint(trans, corners[static_cast<std::size_t>(index)]->p);
}

void TPolygon::SetEditPointPos(int index, const TVector3d& newpos) {
    const std::vector<TPoint*> corners = Corners();
    if (index < 0 || index >= static_cast<int>(corners.size()))
        return;
    // The inverse of trans brings the dragged position back into the corner's own space.
    TVector3d local = TransformPoint(InvertMatrix(trans), newpos);
    // A dragged corner keeps the height of the others: the user drags in the
    // plan, which has no height.
    local.y = 0;
    // y is taken from the first corner other than the dragged one. With corners at y 5, dragging
    // corner 0 takes corner 1's y of 5; with a single corner y stays 0.
    for (std::size_t k = 0; k < corners.size(); ++k) {
        if (static_cast<int>(k) != index) {
            local.y = corners[k]->p.y;
            break;
        }
    }
    corners[static_cast<std::size_t>(index)]->p = local;
}

bool TPolygon::CanScale() const {
    return true;
}

// pos is scaled through SetAttribute as text, and each corner is scaled about the same origin, all
// between BeginUpdate and EndUpdate.
void TPolygon::Scale(const TVector3d& origin, double factor) {
    BeginUpdate();
    SetAttribute("pos", Vector3dToStr(ScaledAbout(pos, origin, factor)));
    for (TPoint* corner : Corners()) corner->p = ScaledAbout(corner->p, origin, factor);
    EndUpdate();
}

// ---------------------------------------------------------------- TPole

TPole::TPole() {
    color = kDefaultColor;
}

void TPole::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "boom") {
        boom = StrToFloatDefault(value, 50);
    } else if (aName == "height") {
        height = StrToFloatDefault(value, 120);
    } else if (aName == "socketheight") {
        socketheight = StrToFloatDefault(value, 10);
    } else if (aName == "socketwidth") {
        socketwidth = StrToFloatDefault(value, 10);
    } else if (aName == "pw") {
        pw = StrToFloatDefault(value, 10);
    } else if (aName == "bw") {
        bw = StrToFloatDefault(value, 10);
    } else if (aName == "htex") {
        // Textures are loaded when the attribute is set; an empty name sets the pointer to
        // nullptr.
        htex = TextureOf(value);
    } else if (aName == "btex") {
        btex = TextureOf(value);
    } else if (aName == "stex") {
        stex = TextureOf(value);
    } else if (aName == "simple") {
        // Only the exact text "true" turns these flags on; any other value turns them off.
        isSimple = value == "true";
    } else if (aName == "double") {
        isDouble = value == "true";
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

void TPole::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr)
        return;
    const TMatrix4x4 M = MatrixMultiply(mat, trans);
    // isSimple picks line drawing over prisms. Sub-elements are drawn afterwards with the pole's
    // M, so they follow the pole's placement.
    if (isSimple) {
        AddSimple(M, tl);
    } else {
        AddPrisms(M, tl);
    }
    tl->SetLayer(layer);
    for (int i = 0; i < GetNofSubElements(); ++i) GetSubElement(i)->ToIntermediate(M, tl);
}

void TPole::AddSimple(const TMatrix4x4& M, TIntermediate* tl) {
    const int c = static_cast<int>(color);
    auto line = [&](const TVector3d& a, const TVector3d& b) {
        tl->AddLine(tl->AddVertex(TransformPoint(M, a)), tl->AddVertex(TransformPoint(M, b)), c);
    };
    // The mast rises along y from the origin, and the boom runs along +x at its top.
    line({0, 0, 0}, {0, height, 0});
    line({0, height, 0}, {boom, height, 0});
    AddBoxMesh(M, tl, c, socketwidth, socketheight, socketwidth);
    if (isDouble) {
        line({boom, height, 0}, {boom, 0, 0});
        // A double pole gets a second mast and socket box at x = boom.
        AddBoxMesh(MatrixMultiply(M, TranslationMatrix(boom, 0, 0)), tl, c, socketwidth, socketheight,
                   socketwidth);
    }
}

namespace {

// Square prisms of the mast: four side faces, each seen from outside with
// its corners bottom-left, bottom-right, top-right, top-left, which makes
// (right × up) point outwards.
class TPrismBuilder {
  public:
    // Only a reference to m is kept, so the matrix must outlive the builder.
    TPrismBuilder(const TMatrix4x4& m, TIntermediate* t, int c) : M(m), tl(t), colour(c) {}

    // Faces around the axis from base along `along` (a unit axis vector) of
    // the given length; the faces' normals are the two other axes.
    void Faces(const TVector3d& base, const TVector3d& along, const TVector3d& n1, const TVector3d& n2,
               double length, double width, TImage* texture) {
        // shared is emptied on each call, so corners are shared among one prism's side faces only,
        // never with its cap or another prism.
        shared.clear();
        const double h = width / 2;
        // Example: along kY with n = kX gives right = -Z. With width 10 the face lies at base x +
        // 5, running from z + 5 to z - 5, and its outward direction is +X.
        for (const TVector3d& n : {n1, n2, Vec3Neg(n1), Vec3Neg(n2)}) {
            const TVector3d right = Vec3Cross(along, n);
            const TVector3d centre = Vec3Add(base, Vec3Scale(n, h));
            const TVector3d bl = Vec3Sub(centre, Vec3Scale(right, h));
            const TVector3d br = Vec3Add(centre, Vec3Scale(right, h));
            const TVector3d tr = Vec3Add(br, Vec3Scale(along, length));
            const TVector3d tl2 = Vec3Add(bl, Vec3Scale(along, length));
            Quad(bl, br, tr, tl2, texture);
        }
    }

    // Closes the prism at base + along * length with two plain triangles.
    void Cap(const TVector3d& base, const TVector3d& along, const TVector3d& n1, const TVector3d& n2,
             double length, double width) {
        // The cap's four corners lie at plus or minus half the width along n1 and n2, around the
        // point length along the axis from base.
        const double h = width / 2;
        const TVector3d c = Vec3Add(base, Vec3Scale(along, length));
        auto corner = [&](double s1, double s2) {
            return tl->AddVertex(
                TransformPoint(M, Vec3Add(c, Vec3Add(Vec3Scale(n1, s1 * h), Vec3Scale(n2, s2 * h)))));
        };
        TVertex* a = corner(1, 1);
        TVertex* b = corner(-1, 1);
        TVertex* d = corner(-1, -1);
        TVertex* e = corner(1, -1);
        tl->AddTriangle(a, b, d, colour, false, nullptr, false);
        tl->AddTriangle(a, d, e, colour, false, nullptr, false);
    }

  private:
    void Quad(const TVector3d& bl, const TVector3d& br, const TVector3d& tr, const TVector3d& tlc,
              TImage* texture) {
        // A textured face gets its own four vertices with UV running 0 to 1, so the image is
        // stretched once over the whole face, whatever its length.
        if (texture != nullptr) {
            TVertex* v[4] = {tl->AddVertex(TransformPoint(M, bl)), tl->AddVertex(TransformPoint(M, br)),
                             tl->AddVertex(TransformPoint(M, tr)), tl->AddVertex(TransformPoint(M, tlc))};
            v[0]->SetUV(0, 0);
            v[1]->SetUV(1, 0);
            v[2]->SetUV(1, 1);
            v[3]->SetUV(0, 1);
            TTexture* tex = tl->AddTextureFromDib(texture);
            tl->AddTriangle(v[0], v[1], v[2], colour, false, tex, true);
            tl->AddTriangle(v[0], v[2], v[3], colour, false, tex, true);
            return;
        }
        TVertex* a = Shared(bl);
        TVertex* b = Shared(br);
        TVertex* c = Shared(tr);
        TVertex* d = Shared(tlc);
        tl->AddTriangle(a, b, c, colour, true, nullptr, false);
        tl->AddTriangle(a, c, d, colour, true, nullptr, false);
    }

    // Untextured faces share their corners within one prism.
    TVertex* Shared(const TVector3d& p) {
        // Coordinates are compared exactly, so a corner is shared only when two faces compute
        // identical values.
        for (const auto& [q, v] : shared) {
            if (q.x == p.x && q.y == p.y && q.z == p.z)
                return v;
        }
        TVertex* v = tl->AddVertex(TransformPoint(M, p));
        shared.emplace_back(p, v);
        return v;
    }

    const TMatrix4x4& M;
    TIntermediate* tl;
    int colour;
    std::vector<std::pair<TVector3d, TVertex*>> shared;
};

// Local axes of the pole: the mast runs along y, with its faces turned towards x and z.
constexpr TVector3d kX{1, 0, 0};
constexpr TVector3d kY{0, 1, 0};
constexpr TVector3d kZ{0, 0, 1};

}  // namespace

void TPole::AddPrisms(const TMatrix4x4& M, TIntermediate* tl) {
    TPrismBuilder prisms(M, tl, static_cast<int>(color));
    // A column is four faces plus a cap at its top end; no bottom cap is added.
    auto column = [&](const TVector3d& base, double a, double w, TImage* t) {
        prisms.Faces(base, kY, kX, kZ, a, w, t);
        prisms.Cap(base, kY, kX, kZ, a, w);
    };
    auto mastAt = [&](double x) {
        if (socketheight > 0)
            column({x, 0, 0}, socketheight, socketwidth, stex);
        if (height > 0)
            column({x, socketheight, 0}, height - socketheight + bw / 2, pw, htex);
    };
    mastAt(0);
    if (isDouble) {
        mastAt(boom);
        // Between two masts the boom runs from x = pw/2 to boom - pw/2, with no cap. With boom 50
        // and pw 10 it spans 5 to 45, a length of 40.
        if (boom > 0)
            prisms.Faces({pw / 2, height, 0}, kX, kY, kZ, boom - pw, bw, btex);
    } else if (boom > 0) {
        // A single boom starts at the mast's face and ends at x = boom, where it is capped. With
        // boom 50 and pw 10 its length is 45.
        const double length = boom - pw / 2;
        prisms.Faces({pw / 2, height, 0}, kX, kY, kZ, length, bw, btex);
        prisms.Cap({pw / 2, height, 0}, kX, kY, kZ, length, bw);
    }
}

namespace {
TElement* NewPole() {
    return new TPole();
}
TElement* NewPolygon() {
    return new TPolygon();
}
}  // namespace

// Ties the class names "Pole" and "Polygon" to factories that each return a new element with
// default settings.
void RegisterPolygonElements() {
    RegisterElementClass("Pole", NewPole);
    RegisterElementClass("Polygon", NewPolygon);
}
