/*
 * Builds a house as a "Building" element of triangles from a handful of dimensions, plus a
 * "CreatorInfo" child that records the dimensions and colours. Each of the four walls becomes two
 * triangles, optionally with picture coordinates. The roof is either two triangles at wall-top
 * height or four slopes up to a ridge centred over the body, with optional eave-overhang triangles
 * and two end-face triangles that stop at height hh. The remaining functions clamp parameters,
 * derive the eave slope, convert between overhang width and height, and read parameters back from
 * a CreatorInfo.
 */
#include "UBuildingMaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "UElementOperations.h"
#include "UHelper.h"
#include "UVectors.h"

namespace {

// One triangle of the house; with a picture, the corners take the wall's
// picture coordinates, so the picture covers the wall once.
void AddTri(TElement& building, const TVector3d& a, const TVector3d& b, const TVector3d& c,
            std::uint32_t colour, const std::string& picture = {}, bool firstOfWall = true) {
    std::vector<TAttribute> attributes = {{"a", Vector3dToStr(a)},
                                          {"b", Vector3dToStr(b)},
                                          {"c", Vector3dToStr(c)},
                                          {"color", ColorToHexText(colour)}};
    if (!picture.empty()) {
        attributes.push_back({"tex", picture});
        attributes.push_back({"auv", "0,0"});
        // For the front wall (P0, P2, P1) and (P0, P3, P2): P0 gets 0,0, P2 gets 1,1, P1 gets 1,0
        // and P3 gets 0,1, so u runs along the wall and v upwards.
        attributes.push_back({"buv", firstOfWall ? "1,1" : "0,1"});
        attributes.push_back({"cuv", firstOfWall ? "1,0" : "1,1"});
    }
    TElement* tri = CreateElementWith("Tri", attributes);
    building.AddSubElement(tri);
}

void AddWall(TElement& building, const TVector3d& a, const TVector3d& b, const TVector3d& c,
             const TVector3d& d, const TVector3d& e, std::uint32_t colour, const std::string& picture) {
    // (a, b, c) and (a, d, e): both triangles of a wall start at its corner a.
    AddTri(building, a, b, c, colour, picture, true);
    AddTri(building, a, d, e, colour, picture, false);
}

TVector3d Unit(const TVector3d& v) {
    return Vec3Normalize(v);
}

// The point on the line from the ridge end r through the roof corner p at
// the height hh.
TVector3d EndFacePoint(const TVector3d& p, const TVector3d& r, double ridgeHeight, double hh) {
    // s is the rise per unit length from p towards r; walking from r towards p for (ridgeHeight -
    // hh) / s drops exactly to height hh. With the defaults h = hh = 100, the point is p itself.
    const double s = Unit(Vec3Sub(r, p)).y;
    return Vec3Add(r, Vec3Scale(Unit(Vec3Sub(p, r)), (ridgeHeight - hh) / s));
}

std::string Number(double value) {
    return FloatToStrG(value);
}

}  // namespace

std::unique_ptr<TElement> MakeBuilding(std::uint32_t bodyColor, std::uint32_t roofColor,
                                       const std::string& bf, const std::string& br, const std::string& bl,
                                       const std::string& bb, double hh, double vdl, double rl, double rh,
                                       double H, double W, double L) {
    std::unique_ptr<TElement> building(CreateElementWith("Building", {{"autocreated", "true"}}));
    TElement* info = CreateElementWith("CreatorInfo", {{"creator", "BuildingEditor"},
                                                       {"l", Number(L)},
                                                       {"w", Number(W)},
                                                       {"h", Number(H)},
                                                       {"rh", Number(rh)},
                                                       {"rl", Number(rl)},
                                                       {"vdl", Number(vdl)},
                                                       {"bc", ColorToHexText(bodyColor)},
                                                       {"rc", ColorToHexText(roofColor)}});
    building->AddSubElement(info);

    // P0 to P3 form the front face at z = 0 and P4 to P7 the back at z = W; P2, P3, P6 and P7 are
    // the wall tops.
    const TVector3d P0{0, 0, 0}, P1{L, 0, 0}, P2{L, H, 0}, P3{0, H, 0};
    const TVector3d P4{0, 0, W}, P5{L, 0, W}, P6{L, H, W}, P7{0, H, W};
    TElement& b = *building;
    AddWall(b, P0, P2, P1, P3, P2, bodyColor, bf);
    AddWall(b, P1, P6, P5, P2, P6, bodyColor, br);
    AddWall(b, P5, P7, P4, P6, P7, bodyColor, bb);
    AddWall(b, P4, P3, P0, P7, P3, bodyColor, bl);

    if (rh < kFlatRoofHeight) {
        // Two triangles covering the top rectangle P3, P2, P6, P7.
        AddTri(b, P3, P6, P2, roofColor);
        AddTri(b, P6, P3, P7, roofColor);
        building->EndUpdate();
        return building;
    }
    const double ridge = H + rh;
    // The ridge is centred: with the defaults L = 200 and rl = 100, R0 = (50, 130, 40) and R1 =
    // (150, 130, 40).
    const TVector3d R0{(L - rl) / 2, ridge, W / 2};
    const TVector3d R1{(L + rl) / 2, ridge, W / 2};
    // Two triangles each for the front and back slopes; the hip ends are closed further down.
    AddTri(b, P3, R1, P2, roofColor);
    AddTri(b, P3, R0, R1, roofColor);
    AddTri(b, P6, R0, P7, roofColor);
    AddTri(b, P6, R1, R0, roofColor);

    if (vdl > 0) {
        // The overhang continues each corner edge of the roof beyond the wall top.
        const TVector3d E0 = Vec3Add(P3, Vec3Scale(Unit(Vec3Sub(P3, R0)), vdl));
        const TVector3d E1 = Vec3Add(P2, Vec3Scale(Unit(Vec3Sub(P2, R1)), vdl));
        const TVector3d E2 = Vec3Add(P7, Vec3Scale(Unit(Vec3Sub(P7, R0)), vdl));
        const TVector3d E3 = Vec3Add(P6, Vec3Scale(Unit(Vec3Sub(P6, R1)), vdl));
        AddTri(b, E0, P2, E1, roofColor);
        AddTri(b, E0, P3, P2, roofColor);
        AddTri(b, E3, P6, E2, roofColor);
        AddTri(b, P6, P7, E2, roofColor);
    }

    // Each end face is cut where its edges from R0 or R1 reach height hh; hh equal to the wall
    // height closes the end down to the wall top.
    const TVector3d G3 = EndFacePoint(P3, R0, ridge, hh);
    const TVector3d G7 = EndFacePoint(P7, R0, ridge, hh);
    const TVector3d G2 = EndFacePoint(P2, R1, ridge, hh);
    const TVector3d G6 = EndFacePoint(P6, R1, ridge, hh);
    AddTri(b, G3, G7, R0, roofColor);
    AddTri(b, G2, R1, G6, roofColor);
    building->EndUpdate();
    return building;
}

std::unique_ptr<TElement> MakeBuilding(const TBuildingParameters& p) {
    // The short names map in this order: h to H, w to W and l to L.
    return MakeBuilding(p.bodyColor, p.roofColor, p.bf, p.br, p.bl, p.bb, p.hh, p.vdl, p.rl, p.rh, p.h, p.w,
                        p.l);
}

TBuildingParameters ClampedBuilding(TBuildingParameters p) {
    auto clamp = [](double v, double low) {
        // Non-finite values become the lower bound: l = -5 gives 1, l = 20000 gives 10000, and a
        // NaN rh gives 0 (a flat roof). Colours and pictures are left untouched.
        return std::isfinite(v) ? std::clamp(v, low, kBuildingMaxSize) : low;
    };
    p.l = clamp(p.l, kBuildingMinBody);
    p.w = clamp(p.w, kBuildingMinBody);
    p.h = clamp(p.h, kBuildingMinBody);
    p.rh = clamp(p.rh, 0);
    p.rl = clamp(p.rl, 0);
    p.hh = clamp(p.hh, 0);
    p.vdl = clamp(p.vdl, 0);
    return p;
}

double RoofSlopeY(const TBuildingParameters& p) {
    if (p.rh < kFlatRoofHeight) {
        return 0;
    }
    const TVector3d P3{0, p.h, 0};
    const TVector3d R0{(p.l - p.rl) / 2, p.h + p.rh, p.w / 2};
    // With the defaults, R0 - P3 = (50, 30, 40), of length sqrt(5000) ≈ 70.71, so the slope is
    // about 0.424.
    return Unit(Vec3Sub(R0, P3)).y;
}

double OverhangHeight(const TBuildingParameters& p) {
    // Defaults with vdl = 10: 100 - 10 * 0.424 ≈ 95.76.
    return p.h - p.vdl * RoofSlopeY(p);
}

double OverhangWidthForHeight(const TBuildingParameters& p, double height) {
    const double s0 = RoofSlopeY(p);
    if (s0 <= 0) {
        return p.vdl;
    }
    // The inverse of OverhangHeight: 95.76 gives (100 - 95.76) / 0.424 ≈ 10, and any height at or
    // above h gives 0.
    return (p.h - std::min(height, p.h)) / s0;
}

TBuildingParameters ParametersFromCreatorInfo(const TElement& info, const TBuildingParameters& current) {
    TBuildingParameters p = current;
    // A missing or unparsable number keeps the current value; values are not clamped here.
    auto number = [&info](const char* name, double def) {
        return StrToFloatDefault(info.GetAttributeValue(name), def);
    };
    auto colour = [&info](const char* name, std::uint32_t def) {
        const std::string text = info.GetAttributeValue(name);
        // A text that is not all hexadecimal digits keeps the current colour.
        if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            return def;
        }
        // At most 8 hex digits fit in 32 bits; the mask keeps the low 24 bits, e.g. "FF123456"
        // gives 0x123456.
        return HexStrToUIntDef(text, def) & 0xFFFFFFu;
    };
    p.bodyColor = colour("bc", current.bodyColor);
    p.roofColor = colour("rc", current.roofColor);
    p.l = number("l", current.l);
    p.w = number("w", current.w);
    p.h = number("h", current.h);
    p.rh = number("rh", current.rh);
    p.rl = number("rl", current.rl);
    p.vdl = number("vdl", current.vdl);
    return p;
}
