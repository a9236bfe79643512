#include "USampleHouses.h"

#include "UBuildingMaker.h"
#include "UHelper.h"
#include "UTreeMaker.h"
#include "UVectors.h"

namespace {

constexpr std::uint32_t kRoofTiles = 0x8B3A2B;
// The walls take three quarters of the height, the roof the rest; the ridge
// runs over the middle 60 % of the length, so the ends are hipped.
constexpr double kWallShare = 0.75;
constexpr double kRidgeShare = 0.6;
constexpr double kEaves = 8;

void PlaceOnSceneryLayer(TElement& e, const TVector3d& pos) {
    e.BeginUpdate();
    e.SetAttribute("layer", "1");
    e.SetAttribute("pos", Vector3dToStr(pos));
    e.EndUpdate();
}

}  // namespace

std::unique_ptr<TElement> SampleHouse(const TBuildingPlace& b) {
    TBuildingParameters p;
    p.l = b.size.x;
    p.w = b.size.z;
    p.h = b.size.y * kWallShare;
    p.rh = b.size.y - p.h;
    p.rl = p.l * kRidgeShare;
    p.hh = p.h;
    p.vdl = kEaves;
    p.bodyColor = HexStrToUIntDef(b.colour, kDefaultBodyColor);
    p.roofColor = kRoofTiles;
    std::unique_ptr<TElement> house = MakeBuilding(p);
    PlaceOnSceneryLayer(*house, Vec3Sub(b.at, {p.l / 2, 0, p.w / 2}));
    return house;
}

std::unique_ptr<TElement> SampleTree(const TVector3d& at) {
    TTreeParameters p;
    p.height = 160;
    p.width = 80;
    p.segments = 3;
    p.picture = "Tanne.r16";
    std::unique_ptr<TElement> tree = MakeTree(p);
    PlaceOnSceneryLayer(*tree, at);
    return tree;
}
