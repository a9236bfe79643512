/*
 * Builds the repository tree of ten railway objects. Each draft function assembles Box and Tri
 * elements from attribute lists into one Group, and BuildObjectRepository scales that group from
 * 1:87 to the requested scale about the origin before adding it under its name. Sizes and
 * positions are millimetres at 1:87, with y up, the ground at y 0 and building fronts facing -z.
 * Attribute values are strings made by FloatToStrG and Vector3dToStr.
 */
#include "UObjectGenerator.h"

#include <functional>
#include <utility>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "URepository.h"
#include "UVectors.h"

namespace {

// The scale factor is kDrawnFor / denominator: for 1:160 that is 87/160 = 0.54375, so the 300 mm
// station body becomes about 163 mm.
constexpr double kDrawnFor = 87;  // every object is drawn in millimetres of H0

// Colours as plan files store them.
constexpr const char* kPlaster = "E8DCC0";
constexpr const char* kBrick = "A0462D";
constexpr const char* kRoofTiles = "8C3A28";
constexpr const char* kSlate = "505860";
constexpr const char* kWood = "8A6A44";
constexpr const char* kConcrete = "B4B4AC";
constexpr const char* kStone = "8C8478";
constexpr const char* kSteel = "3C4650";
constexpr const char* kWindow = "303848";
constexpr const char* kWhite = "F0F0F0";
constexpr const char* kRed = "D02010";
constexpr const char* kYellow = "F0D040";
constexpr const char* kDark = "202020";

using TParts = std::vector<std::unique_ptr<TElement>>;

// The returned element is owned by the unique_ptr from here on.
std::unique_ptr<TElement> Element(const char* tag, const std::vector<TAttribute>& attributes) {
    return std::unique_ptr<TElement>(CreateElementWith(tag, attributes));
}

// A box with its middle at (x, ground + height / 2, z).
std::unique_ptr<TElement> Block(double x, double ground, double z, double sx, double sy, double sz,
                                const char* colour) {
    // Example: Block(0, 0, 0, 300, 90, 110, ...) puts its middle at y 45, so the box spans y 0 to
    // 90 and stands on the ground instead of sinking half into it.
    return Element("Box", {{"a", FloatToStrG(sx)},
                           {"b", FloatToStrG(sy)},
                           {"c", FloatToStrG(sz)},
                           {"color", colour},
                           {"pos", Vector3dToStr({x, ground + sy / 2, z})}});
}

std::unique_ptr<TElement> Tri(const TVector3d& a, const TVector3d& b, const TVector3d& c,
                              const char* colour) {
    return Element(
        "Tri",
        {{"a", Vector3dToStr(a)}, {"b", Vector3dToStr(b)}, {"c", Vector3dToStr(c)}, {"color", colour}});
}

// A gable roof over the rectangle x0..x1, z0..z1 with its ridge along x:
// two slopes and two gable ends.
void GableRoof(TParts& parts, double x0, double x1, double z0, double z1, double eaves, double ridge,
               const char* roof, const char* gable) {
    // a and b are the front eaves corners at z0, e and f the back ones at z1, and c and d the
    // ridge ends over the middle zm. a-b-c and a-c-d form the front slope, e-d-c and e-c-f the
    // back slope, and a-d-e at x0 and b-f-c at x1 are the gables.
    const double zm = (z0 + z1) / 2;
    const TVector3d a{x0, eaves, z0}, b{x1, eaves, z0}, c{x1, ridge, zm}, d{x0, ridge, zm};
    const TVector3d e{x0, eaves, z1}, f{x1, eaves, z1};
    parts.push_back(Tri(a, b, c, roof));
    parts.push_back(Tri(a, c, d, roof));
    parts.push_back(Tri(e, d, c, roof));
    parts.push_back(Tri(e, c, f, roof));
    parts.push_back(Tri(a, d, e, gable));
    parts.push_back(Tri(b, f, c, gable));
}

// Windows as thin dark boxes just in front of a wall facing -z (front) and +z.
void WindowRow(TParts& parts, double x0, double x1, int count, double sill, double z, double w, double h) {
    // Windows are centred in equal slots: x0 -140, x1 140 and count 6 give a step of about 46.7,
    // with centres at -116.7, -70, -23.3, 23.3, 70 and 116.7. The boxes are 1 deep, so z ±55.5
    // puts them against the face of a wall 110 deep.
    const double step = (x1 - x0) / count;
    for (int i = 0; i < count; ++i) {
        parts.push_back(Block(x0 + step * (i + 0.5), sill, z, w, h, 1, kWindow));
    }
}

// parts is taken by value so callers move their list in. Each element is released to the group,
// which holds it from then on, and EndUpdate is called once after all of them are added.
std::unique_ptr<TElement> Group(TParts parts) {
    std::unique_ptr<TElement> group = Element("Group", {});
    for (auto& part : parts) {
        group->AddSubElement(part.release());
    }
    group->EndUpdate();
    return group;
}

std::unique_ptr<TElement> StationBuilding() {
    TParts p;
    // A main body with a lower wing to its left and a plinth slightly larger than the body, then
    // window rows front and back, a roof over each part, and a chimney starting at the main ridge
    // height of 150.
    p.push_back(Block(0, 0, 0, 300, 90, 110, kPlaster));
    p.push_back(Block(-190, 0, 0, 80, 60, 90, kPlaster));
    p.push_back(Block(0, 0, 0, 306, 6, 116, kStone));
    WindowRow(p, -140, 140, 6, 25, -55.5, 22, 40);
    WindowRow(p, -140, 140, 6, 25, 55.5, 22, 40);
    GableRoof(p, -160, 160, -65, 65, 90, 150, kRoofTiles, kPlaster);
    GableRoof(p, -235, -150, -50, 50, 60, 95, kRoofTiles, kPlaster);
    p.push_back(Block(60, 150, 0, 16, 30, 16, kBrick));
    return Group(std::move(p));
}

std::unique_ptr<TElement> Platform() {
    TParts p;
    // The edge lines lie on top of the 10 mm slab at z ±33, next to its edges at ±35. Four posts
    // 200 apart, from x -300 to 300, each carry a sign from y 55 to 63.
    p.push_back(Block(0, 0, 0, 800, 10, 70, kConcrete));
    p.push_back(Block(0, 10, -33, 800, 0.5, 3, kWhite));
    p.push_back(Block(0, 10, 33, 800, 0.5, 3, kWhite));
    for (int i = 0; i < 4; ++i) {
        p.push_back(Block(-300 + i * 200, 10, 0, 3, 45, 3, kSteel));
        p.push_back(Block(-300 + i * 200, 55, 0, 12, 8, 4, kWhite));
    }
    return Group(std::move(p));
}

std::unique_ptr<TElement> SignalBox() {
    TParts p;
    p.push_back(Block(0, 0, 0, 90, 50, 60, kBrick));
    p.push_back(Block(0, 50, 0, 100, 40, 70, kWood));
    WindowRow(p, -45, 45, 4, 60, -35.5, 18, 24);
    WindowRow(p, -45, 45, 4, 60, 35.5, 18, 24);
    GableRoof(p, -58, 58, -42, 42, 90, 120, kSlate, kWood);
    p.push_back(Block(-55, 0, -20, 10, 50, 12, kWood));
    return Group(std::move(p));
}

std::unique_ptr<TElement> GoodsShed() {
    TParts p;
    // The roof runs from z -95 to 60, reaching past the shed's front wall at -50 to cover the
    // loading ramp (z -90 to -50). The three dark doors face that ramp.
    p.push_back(Block(0, 0, 0, 260, 70, 100, kWood));
    p.push_back(Block(0, 0, -70, 280, 12, 40, kStone));
    for (int i = 0; i < 3; ++i) {
        p.push_back(Block(-80 + i * 80, 12, -50.5, 40, 50, 1, kDark));
    }
    GableRoof(p, -140, 140, -95, 60, 75, 115, kSlate, kWood);
    return Group(std::move(p));
}

std::unique_ptr<TElement> House(double width, double depth, double storeys, const char* wall,
                                const char* roof) {
    TParts p;
    // Each storey is 30 tall and gets width/40 windows per side, truncated: width 120 gives 3,
    // while 100 and 80 both give 2.
    const double height = 30 * storeys;
    p.push_back(Block(0, 0, 0, width, height, depth, wall));
    for (int storey = 0; storey < storeys; ++storey) {
        WindowRow(p, -width / 2, width / 2, static_cast<int>(width / 40), 10 + storey * 30, -depth / 2 - 0.5,
                  14, 18);
        WindowRow(p, -width / 2, width / 2, static_cast<int>(width / 40), 10 + storey * 30, depth / 2 + 0.5,
                  14, 18);
    }
    // The door, 24 tall, stands on the ground just in front of the wall at x -width/4.
    p.push_back(Block(-width / 4, 0, -depth / 2 - 0.5, 14, 24, 1, kWood));
    // The roof overhangs the walls by 5 on every side, and its ridge is depth × 0.55 above the
    // eaves: 49.5 for the 90-deep Wohnhaus, whose eaves are at 60. The chimney sits on the ridge
    // line and starts at depth × 0.3 above the eaves, so its 40 mm rise ends above the ridge.
    GableRoof(p, -width / 2 - 5, width / 2 + 5, -depth / 2 - 5, depth / 2 + 5, height, height + depth * 0.55,
              roof, wall);
    p.push_back(Block(width / 4, height + depth * 0.3, 0, 12, 40, 12, kBrick));
    return Group(std::move(p));
}

// A portal for one track: two abutments, the lintel over the opening, the
// wing walls; the opening is 60 mm wide and 80 mm high (H0 clearance).
std::unique_ptr<TElement> TunnelPortal() {
    TParts p;
    // Abutments 50 wide, centred at ±55, leave an opening from -30 to 30; the lintel from y 80 to
    // 110 closes it above, and a coping slab rests on top at 110.
    p.push_back(Block(-55, 0, 0, 50, 110, 20, kStone));
    p.push_back(Block(55, 0, 0, 50, 110, 20, kStone));
    p.push_back(Block(0, 80, 0, 60, 30, 20, kStone));
    p.push_back(Block(0, 110, 0, 170, 8, 24, kConcrete));
    p.push_back(Block(-100, 0, -30, 40, 80, 12, kStone));
    p.push_back(Block(100, 0, -30, 40, 80, 12, kStone));
    return Group(std::move(p));
}

// A plate girder span of 300 mm for one track; the track runs along x.
std::unique_ptr<TElement> BridgeSpan() {
    TParts p;
    // Two girders at z ±30 with a deck plate 4 thick between them, and seven cross ribs every 50
    // from -150 to 150 on the deck. The abutments at ±160 reach from y -60 up to 0, below the
    // deck.
    p.push_back(Block(0, 0, -30, 300, 30, 4, kSteel));
    p.push_back(Block(0, 0, 30, 300, 30, 4, kSteel));
    p.push_back(Block(0, 0, 0, 300, 4, 64, kSteel));
    for (int i = 0; i <= 6; ++i) {
        p.push_back(Block(-150 + i * 50, 4, 0, 3, 6, 56, kSteel));
    }
    p.push_back(Block(-160, -60, 0, 20, 60, 90, kStone));
    p.push_back(Block(160, -60, 0, 20, 60, 90, kStone));
    return Group(std::move(p));
}

// A buffer stop for the end of a siding with its lamp; the track ends at x 0.
std::unique_ptr<TElement> BumperWithLamp() {
    TParts p;
    // Two posts at z ±12, a red beam with white end marks across them, a wooden block behind, and
    // a yellow lamp on a short pole at y 32.
    p.push_back(Block(0, 0, -12, 8, 14, 4, kSteel));
    p.push_back(Block(0, 0, 12, 8, 14, 4, kSteel));
    p.push_back(Block(4, 10, 0, 4, 8, 36, kRed));
    p.push_back(Block(4, 10, -10, 4.2, 8, 4, kWhite));
    p.push_back(Block(4, 10, 10, 4.2, 8, 4, kWhite));
    p.push_back(Block(10, 0, 0, 20, 8, 20, kWood));
    p.push_back(Block(8, 18, 0, 2, 14, 2, kSteel));
    p.push_back(Block(8, 32, 0, 5, 5, 5, kYellow));
    return Group(std::move(p));
}

struct TObjectDraft {
    const char* name;
    std::function<std::unique_ptr<TElement>()> build;
};

const std::vector<TObjectDraft>& Drafts() {
    // The list is built once, on first use, and its order is the order of objects in the
    // repository. The three houses share House with different sizes, storeys and colours.
    static const std::vector<TObjectDraft> drafts = {
        {"Bahnhofsgebäude", StationBuilding},
        {"Bahnsteig", Platform},
        {"Stellwerk", SignalBox},
        {"Güterschuppen", GoodsShed},
        {"Wohnhaus", [] { return House(120, 90, 2, kPlaster, kRoofTiles); }},
        {"Stadthaus", [] { return House(100, 80, 3, "C8B490", kSlate); }},
        {"Kleines Haus", [] { return House(80, 70, 1, "E0C8A0", kRoofTiles); }},
        {"Tunnelportal", TunnelPortal},
        {"Brückenfeld", BridgeSpan},
        {"Prellbock mit Lampe", BumperWithLamp},
    };
    return drafts;
}

}  // namespace

// Each call builds fresh objects from the drafts, and scaling is skipped only when denominator is
// exactly 87. Scaling about the origin keeps every object's ground at y 0 and its centre at x 0, z
// 0; for 1:120 every size and position is multiplied by 0.725.
std::unique_ptr<TElement> BuildObjectRepository(double denominator, const std::string& system) {
    std::unique_ptr<TElement> base = NewRepositoryTree();
    for (const TObjectDraft& draft : Drafts()) {
        std::unique_ptr<TElement> object = draft.build();
        if (denominator != kDrawnFor) {
            static_cast<TBasicElement*>(object.get())->Scale({0, 0, 0}, kDrawnFor / denominator);
        }
        AddRepositoryObject(base.get(), draft.name, denominator, object.get(), system);
    }
    return base;
}
