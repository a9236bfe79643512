/*
 * Implements the scenery elements. Each SetAttribute parses the attributes its class knows into
 * fields and always forwards the text to TBasicElement, so stored attributes and fields stay in
 * step. Each ToIntermediate combines the incoming matrix with the element's trans, emits geometry
 * into the TIntermediate and sets the layer. Where children are drawn, they receive the combined
 * matrix. Scale changes go through SetAttribute rather than the fields directly, and
 * RegisterSceneryElements maps file class names to factories.
 */
#include <cmath>
#include <utility>

#include "UBasicElements.h"
#include "UHelper.h"
#include "UIntermediate.h"
#include "UStandardElements.h"
#include "UTextures.h"

namespace {

constexpr int kArrowSegments = 10;
constexpr int kRed = 16711680;
constexpr int kBlue = 1114282;
constexpr int kGreen = 65280;
// A billboard tree with more planes than this is damage, not a tree.
constexpr int kMaxBillboardPlanes = 64;

// Each child receives the parent's combined matrix, so children are placed relative to their
// parent.
void DrawChildren(const TElement* e, const TMatrix4x4& m, TIntermediate* tl) {
    for (int i = 0; i < e->GetNofSubElements(); ++i) e->GetSubElement(i)->ToIntermediate(m, tl);
}

// Example: p = (2, 0, 0) about origin (1, 0, 0) with factor 3 gives (4, 0, 0).
TVector3d ScaledAbout(const TVector3d& p, const TVector3d& origin, double factor) {
    return Vec3Add(origin, Vec3Scale(Vec3Sub(p, origin), factor));
}

}  // namespace

// ---------------------------------------------------------------- TTriangle

void TTriangle::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "a") {
        a = StrToVector3d(value);
    } else if (aName == "b") {
        b = StrToVector3d(value);
    } else if (aName == "c") {
        c = StrToVector3d(value);
    } else if (aName == "auv") {
        auv = StrToVector2d(value);
    } else if (aName == "buv") {
        buv = StrToVector2d(value);
    } else if (aName == "cuv") {
        cuv = StrToVector2d(value);
    } else if (aName == "tex") {
        // An empty value clears the texture instead of loading one.
        texture = value.empty() ? nullptr : LoadTexture(value);
    } else if (aName == "trans") {
        transparent = value == "true";
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

// UV coordinates and the texture are used only when a texture is loaded. Otherwise the triangle
// takes its colour with transparency off, whatever trans says.
void TTriangle::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    TVertex* va = tl->AddVertex(TransformPoint(m, a));
    TVertex* vb = tl->AddVertex(TransformPoint(m, b));
    TVertex* vc = tl->AddVertex(TransformPoint(m, c));
    const int colour = static_cast<int>(color);
    if (texture != nullptr) {
        va->SetUV(auv.x, auv.y);
        vb->SetUV(buv.x, buv.y);
        vc->SetUV(cuv.x, cuv.y);
        tl->AddTriangle(va, vb, vc, colour, false, tl->AddTextureFromDib(texture), transparent);
    } else {
        tl->AddTriangle(va, vb, vc, colour, false, nullptr, false);
    }
    tl->SetLayer(layer);
    DrawChildren(this, m, tl);
}

bool TTriangle::CanScale() const { return true; }

// Only the corners move. pos and trans are left as they are.
void TTriangle::Scale(const TVector3d& origin, double factor) {
    SetAttribute("a", Vector3dToStr(ScaledAbout(a, origin, factor)));
    SetAttribute("b", Vector3dToStr(ScaledAbout(b, origin, factor)));
    SetAttribute("c", Vector3dToStr(ScaledAbout(c, origin, factor)));
}

// ---------------------------------------------------------------- TBox

void TBox::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "a") {
        // Each dimension defaults to 10.
        a = StrToFloatDefault(value, 10);
    } else if (aName == "b") {
        b = StrToFloatDefault(value, 10);
    } else if (aName == "c") {
        c = StrToFloatDefault(value, 10);
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

void TBox::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    AddBoxMesh(MatrixMultiply(mat, trans), tl, static_cast<int>(color), a, b, c);
    tl->SetLayer(layer);
}

bool TBox::CanScale() const { return true; }

// Example: factor 2 turns a 10 by 10 by 10 box at pos (5, 0, 0), with the origin at zero, into 20
// by 20 by 20 at (10, 0, 0).
void TBox::Scale(const TVector3d& origin, double factor) {
    // The caller ends the update, which refreshes the placement.
    SetAttribute("a", FloatToStrG(a * factor));
    SetAttribute("b", FloatToStrG(b * factor));
    SetAttribute("c", FloatToStrG(c * factor));
    SetAttribute("pos", Vector3dToStr(ScaledAbout(pos, origin, factor)));
}

// ---------------------------------------------------------------- TPatch

void TPatch::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "xres") {
        // Resolutions default to 0, which leaves the patch undrawn and makes Placed return points
        // unchanged.
        xres = StrToIntDef(value, 0);
    } else if (aName == "zres") {
        zres = StrToIntDef(value, 0);
    } else if (aName == "xdim") {
        xdim = StrToFloatDefault(value, 0);
    } else if (aName == "zdim") {
        zdim = StrToFloatDefault(value, 0);
    } else if (aName == "regular") {
        regular = value == "true";
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

// The patch's nodes are its TPoint children in child order, and other children are ignored here.
std::vector<TPoint*> TPatch::Points() const {
    std::vector<TPoint*> points;
    for (int i = 0; i < GetNofSubElements(); ++i) {
        if (auto* p = dynamic_cast<TPoint*>(GetSubElement(i))) points.push_back(p);
    }
    return points;
}

// On a regular grid, index k sets x and z and only the stored y survives. With xres 4, zres 3,
// xdim 40, zdim 30, k = 6 gives i = 2, j = 1 and (20, y, 10). The last column sits at (xres - 1) *
// xdim / xres, one step short of xdim.
TVector3d TPatch::Placed(const TVector3d& p, int k) const {
    if (!regular || xres <= 0 || zres <= 0) return p;
    const int i = k % xres;
    const int j = k / xres;
    return {i * (xdim / xres), p.y, j * (zdim / zres)};
}

// Node (i, j) is point j * xres + i. An index outside the stored points is treated as a point at
// the origin before placement.
TVector3d TPatch::Node(int i, int j) const {
    const std::vector<TPoint*> points = Points();
    const long long k = static_cast<long long>(j) * xres + i;
    const TVector3d p = (k >= 0 && k < static_cast<long long>(points.size()))
                            ? points[static_cast<std::size_t>(k)]->p
                            : TVector3d{0, 0, 0};
    return Placed(p, static_cast<int>(k));
}

void TPatch::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    // Only as many nodes as the file holds points can differ from the origin;
    // a resolution far beyond that is damage and is not drawn.
    const long long nodes = static_cast<long long>(xres) * zres;
    // Example: with 10 children the limit is 4 * 1034 = 4136 nodes, so 64 by 64 is drawn and 65 by
    // 65 is not. The long long product keeps huge resolutions from overflowing.
    const bool drawable = xres >= 2 && zres >= 2 && nodes <= 4LL * (GetNofSubElements() + 1024);
    if (drawable) {
        const std::vector<TPoint*> points = Points();
        auto node = [&](int i, int j) {
            const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(xres) + static_cast<std::size_t>(i);
            const TVector3d p = k < points.size() ? points[k]->p : TVector3d{0, 0, 0};
            return TransformPoint(m, Placed(p, static_cast<int>(k)));
        };
        std::vector<TVertex*> previous;
        // Each column i is one row of zres vertices stitched to the previous column, so every
        // vertex serves both neighbouring bands. Nodes beyond the stored points sit at the origin,
        // or on a regular grid at height 0.
        for (int i = 0; i < xres; ++i) {
            std::vector<TVertex*> row(static_cast<std::size_t>(zres));
            for (int j = 0; j < zres; ++j) row[static_cast<std::size_t>(j)] = tl->AddVertex(node(i, j));
            if (i > 0) FillBetweenRows(tl, row, previous, true, static_cast<int>(color));
            previous = std::move(row);
        }
    }
    // Children are drawn even when the grid is not.
    DrawChildren(this, m, tl);
    tl->SetLayer(layer);
}

int TPatch::GetNofEditPoints() const { return static_cast<int>(Points().size()); }

// Edit points cover only stored points, placed as for drawing and moved by trans alone, not by any
// parent matrix.
TVector3d TPatch::GetEditPointPos(int index) const {
    const std::vector<TPoint*> points = Points();
    if (index < 0 || index >= static_cast<int>(points.size())) return {};
    return TransformPoint(trans, Placed(points[static_cast<std::size_t>(index)]->p, index));
}

void TPatch::SetEditPointPos(int index, const TVector3d& newpos) {
    const std::vector<TPoint*> points = Points();
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    // The new position is taken back into local coordinates. On a regular grid only its height is
    // kept, because x and z follow from the index.
    const TVector3d local = TransformPoint(InvertMatrix(trans), newpos);
    TPoint* point = points[static_cast<std::size_t>(index)];
    if (regular) {
        point->p.y = local.y;
    } else {
        point->p = local;
    }
}

// ---------------------------------------------------------------- TBillboardTree

void TBillboardTree::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "seg") {
        seg = StrToIntDef(value, 0);
    } else if (aName == "r") {
        r = StrToFloatDefault(value, 0);
    } else if (aName == "h") {
        h = StrToFloatDefault(value, 0);
    } else if (aName == "tex") {
        texture = value.empty() ? nullptr : LoadTexture(value);
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

// A textured tree is a fan of vertical quads of width 2r and height h through the y axis, turned
// pi / seg apart, each mapping the whole texture with transparency on. seg = 2 gives two planes
// crossed along x and z. Untextured trees are revolved meshes instead, and seg below 1 draws
// nothing either way.
void TBillboardTree::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    const int colour = static_cast<int>(color);
    if (texture != nullptr) {
        const int planes = std::min(seg, kMaxBillboardPlanes);
        for (int k = 0; k < planes; ++k) {
            const double phi = M_PI * k / seg;
            const double cx = r * std::cos(phi);
            const double cz = r * std::sin(phi);
            TVertex* v1 = tl->AddVertex(TransformPoint(m, {-cx, 0, -cz}));
            TVertex* v2 = tl->AddVertex(TransformPoint(m, {cx, 0, cz}));
            TVertex* v3 = tl->AddVertex(TransformPoint(m, {cx, h, cz}));
            TVertex* v4 = tl->AddVertex(TransformPoint(m, {-cx, h, -cz}));
            v1->SetUV(0, 0);
            v2->SetUV(1, 0);
            v3->SetUV(1, 1);
            v4->SetUV(0, 1);
            tl->AddTriangle(v1, v2, v3, colour, false, tl->AddTextureFromDib(texture), true);
            tl->AddTriangle(v1, v3, v4, colour, false, tl->AddTextureFromDib(texture), true);
        }
    } else {
        AddTreeMesh(m, seg, tl, colour, r, h);
    }
    tl->SetLayer(layer);
}

bool TBillboardTree::CanScale() const { return true; }

// Unlike TBox::Scale, this brackets its own changes in BeginUpdate and EndUpdate.
void TBillboardTree::Scale(const TVector3d& origin, double factor) {
    BeginUpdate();
    SetAttribute("h", FloatToStrG(h * factor));
    SetAttribute("r", FloatToStrG(r * factor));
    SetAttribute("pos", Vector3dToStr(ScaledAbout(pos, origin, factor)));
    EndUpdate();
}

// ---------------------------------------------------------------- TReferencePoint

void TReferencePoint::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    // special turns on all three arrows and the sphere regardless of their own attributes.
    const bool special = GetAttributeValue("special") == "true";
    auto enabled = [&](const char* attribute) { return special || GetAttributeValue(attribute) == "true"; };
    // The numbers are tip, head base, head radius and shaft radius along the arrow's local x, so
    // the red arrow is 130 long with its head from 100 on.
    if (enabled("arrowdir")) AddArrowMesh(m, kArrowSegments, tl, kRed, 130, 100, 10, 5);
    if (enabled("arrowup")) {
        // The up and left arrows reuse the same x-axis arrow under a placement matrix, shorter at
        // 75 with the head from 50.
        const TMatrix4x4 alongUp = MatrixMultiply(m, PlacementMatrix({0, 0, 0}, {0, 1, 0}, {1, 0, 0}));
        AddArrowMesh(alongUp, kArrowSegments, tl, kBlue, 75, 50, 8, 4);
    }
    if (enabled("arrowleft")) {
        const TMatrix4x4 alongLeft = MatrixMultiply(m, PlacementMatrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
        AddArrowMesh(alongLeft, kArrowSegments, tl, kGreen, 75, 50, 8, 4);
    }
    if (enabled("sphere")) AddSphereMesh(m, kArrowSegments, tl, static_cast<int>(color), 10);
    DrawChildren(this, m, tl);
    tl->SetLayer(layer);
}

// ---------------------------------------------------------------- TText

void TText::SetAttribute(const std::string& aName, std::string value) {
    // The size is read as an integer with kDefaultTextSize as default and its sign dropped, so -12
    // gives 12.
    if (aName == "size") {
        size = std::fabs(static_cast<double>(StrToIntDef(value, static_cast<int>(kDefaultTextSize))));
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

void TText::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    // A short marker at the label's own place; the glyphs are drawn by the views.
    TVertex* a = tl->AddVertex(TransformPoint(trans, {0, 0, 0}));
    TVertex* b = tl->AddVertex(TransformPoint(trans, {0, 0, -15}));
    // The marker is 15 units long along local negative z, drawn with colour 0.
    tl->AddLine(a, b, 0);
    tl->SetLayer(layer);
    DrawChildren(this, MatrixMultiply(mat, trans), tl);
}

namespace {
TElement* NewTriangle() { return new TTriangle(); }
TElement* NewBox() { return new TBox(); }
TElement* NewPatch() { return new TPatch(); }
TElement* NewBillboardTree() { return new TBillboardTree(); }
TElement* NewReferencePoint() { return new TReferencePoint(); }
TElement* NewText() { return new TText(); }
TElement* NewBuilding() { return new TBuilding(); }
}  // namespace

// Maps each class name used in files to a factory for its element type, with Building registered
// here as well.
void RegisterSceneryElements() {
    RegisterElementClass("Tri", NewTriangle);
    RegisterElementClass("Text", NewText);
    RegisterElementClass("ReferencePoint", NewReferencePoint);
    RegisterElementClass("Box", NewBox);
    RegisterElementClass("Building", NewBuilding);
    RegisterElementClass("Patch", NewPatch);
    RegisterElementClass("BillboardTree", NewBillboardTree);
}
