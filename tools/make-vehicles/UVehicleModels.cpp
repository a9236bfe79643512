#include "UVehicleModels.h"

#include <cstdio>
#include <string>
#include <vector>

#include "UElements.h"
#include "UVectors.h"

namespace {

// Colours (0x00RRGGBB).
constexpr int kWheel = 0x202020;
constexpr int kFrame = 0x2B2B2B;
constexpr int kBufferBeam = 0xA82020;
constexpr int kBuffer = 0x404040;
constexpr int kRoof = 0x7A7A7A;
constexpr int kWindow = 0x1C2630;
constexpr int kBlack = 0x161616;

// Sizes at 1:87 in millimetres.
constexpr double kWheelDiameter = 11;
constexpr double kWheelZ = 8.25;  // half the gauge of 16.5 mm
constexpr double kBodyWidth = 33;

std::string Hex(int colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(colour));
    return text;
}

class TVehicleBuilder {
  public:
    TVehicleBuilder(const std::string& name, double aLength) : length(aLength) {
        vehicle = CreateElementWith("Train", {{"name", name}, {"scale", "87"}});
        group = CreateElementWith("Group", {{"name", "g"}});
        vehicle->AddSubElement(group);
    }

    // A box of a x b x c (along x, y, z) centred at (x, y, z).
    void Box(double x, double y, double z, double a, double b, double c, int colour) {
        group->AddSubElement(CreateElementWith("Box", {{"pos", Vector3dToStr({x, y, z})},
                                                       {"a", FloatToStrG(a)},
                                                       {"b", FloatToStrG(b)},
                                                       {"c", FloatToStrG(c)},
                                                       {"color", Hex(colour)}}));
    }
    // Two wheels on the rails at x.
    void Axle(double x, int colour = kWheel) {
        for (double z : {-kWheelZ, kWheelZ}) {
            Box(x, kWheelDiameter / 2, z, kWheelDiameter, kWheelDiameter, 3, colour);
        }
    }
    // A two-axle bogie at x.
    void Bogie(double x) {
        Axle(x - 10);
        Axle(x + 10);
        for (double z : {-12.0, 12.0}) Box(x, 7, z, 30, 6, 2, kFrame);
    }
    // Frame, buffer beams and buffers at both ends.
    void Underframe(double y = 13) {
        Box(0, y, 0, length - 8, 4, 28, kFrame);
        for (double end : {-1.0, 1.0}) {
            const double x = end * (length / 2 - 2);
            Box(x, y, 0, 3, 7, 31, kBufferBeam);
            for (double z : {-11.0, 11.0}) Box(x + end * 4, y, z, 5, 4, 4, kBuffer);
        }
    }
    // Windows along both sides: count panes of width w at height y, centred.
    void SideWindows(int count, double pitch, double w, double h, double y, double zHalf) {
        for (int i = 0; i < count; ++i) {
            const double x = (i - (count - 1) / 2.0) * pitch;
            for (double z : {-zHalf - 0.3, zHalf + 0.3}) Box(x, y, z, w, h, 0.6, kWindow);
        }
    }
    // A pane across the vehicle at x (the driver's or an end window).
    void EndWindow(double x, double y, double w) { Box(x, y, 0, 0.6, 9, w, kWindow); }

    TElement* Take() { return vehicle; }

    const double length;

  private:
    TElement* vehicle = nullptr;
    TElement* group = nullptr;
};

TElement* SteamLocomotive() {
    TVehicleBuilder v("Dampflok BR 24", 170);
    v.Underframe();
    for (double x : {-30.0, -5.0, 20.0}) v.Axle(x, 0x9A1414);
    v.Axle(60, 0x9A1414);
    v.Box(30, 29, 0, 95, 21, 21, kBlack);   // boiler
    v.Box(76, 29, 0, 6, 23, 23, 0x0C0C0C);  // smokebox door
    v.Box(66, 44, 0, 7, 12, 7, kBlack);     // chimney
    v.Box(30, 42, 0, 11, 6, 11, kBlack);    // dome
    v.Box(8, 41, 0, 9, 5, 9, 0x8C6A2A);     // sand box
    v.Box(-40, 34, 0, 36, 34, 31, kBlack);  // cab
    v.Box(-40, 52.5, 0, 42, 3, 35, kRoof);  // cab roof
    v.EndWindow(-21.8, 41, 10);
    v.SideWindows(1, 0, 12, 10, 41, 15.5);
    v.Box(-70, 27, 0, 22, 20, 28, kBlack);   // coal bunker
    v.Box(-70, 38, 0, 20, 3, 24, 0x050505);  // coal
    return v.Take();
}

TElement* DieselLocomotive() {
    TVehicleBuilder v("Diesellok V 100", 140);
    v.Underframe();
    v.Bogie(-42);
    v.Bogie(42);
    v.Box(-8, 35, 0, 24, 38, kBodyWidth, 0xB01818);  // cab in the middle
    v.Box(-8, 55, 0, 28, 3, kBodyWidth + 2, kRoof);
    v.Box(33, 28, 0, 58, 24, 26, 0xB01818);   // long hood
    v.Box(-42, 28, 0, 44, 24, 26, 0xB01818);  // short hood
    v.Box(33, 40.5, 0, 56, 1.5, 24, kRoof);
    v.Box(-42, 40.5, 0, 42, 1.5, 24, kRoof);
    v.EndWindow(4.3, 46, 28);
    v.EndWindow(-20.3, 46, 28);
    v.SideWindows(1, 0, 14, 10, 46, kBodyWidth / 2);
    v.Box(45, 44, 0, 8, 6, 8, 0x303030);  // exhaust
    return v.Take();
}

TElement* ElectricLocomotive() {
    TVehicleBuilder v("Elektrolok E 10", 190);
    v.Underframe();
    v.Bogie(-55);
    v.Bogie(55);
    v.Box(0, 34, 0, 176, 38, kBodyWidth, 0x1E4E8C);  // body
    v.Box(0, 54, 0, 168, 3, 28, kRoof);
    v.EndWindow(88.3, 44, 26);
    v.EndWindow(-88.3, 44, 26);
    v.SideWindows(6, 26, 12, 8, 44, kBodyWidth / 2);
    for (double x : {-50.0, 50.0}) {  // pantographs
        v.Box(x, 59, 0, 16, 4, 4, 0x404040);
        v.Box(x, 64, 0, 2, 8, 18, 0x505050);
        v.Box(x, 69, 0, 12, 1.5, 30, 0x505050);
    }
    return v.Take();
}

TElement* ExpressCoach() {
    TVehicleBuilder v("Eilzugwagen", 250);
    v.Underframe();
    v.Bogie(-90);
    v.Bogie(90);
    v.Box(0, 33, 0, 242, 38, kBodyWidth, 0x2E6B3A);
    v.Box(0, 53.5, 0, 238, 3.5, 29, kRoof);
    v.SideWindows(10, 22, 14, 11, 40, kBodyWidth / 2);
    v.EndWindow(121.3, 40, 10);
    v.EndWindow(-121.3, 40, 10);
    return v.Take();
}

TElement* LocalCoach() {
    TVehicleBuilder v("Nahverkehrswagen", 230);
    v.Underframe();
    v.Bogie(-80);
    v.Bogie(80);
    v.Box(0, 28, 0, 222, 28, kBodyWidth, 0xB0201C);  // red lower part
    v.Box(0, 45, 0, 222, 10, kBodyWidth, 0xE6DCB8);  // cream window band
    v.Box(0, 52, 0, 218, 4, 29, kRoof);
    v.SideWindows(8, 25, 18, 8, 45, kBodyWidth / 2);
    for (double x : {-100.0, 100.0})  // doors
        for (double z : {-kBodyWidth / 2 - 0.3, kBodyWidth / 2 + 0.3}) v.Box(x, 36, z, 12, 24, 0.6, 0x7A1512);
    return v.Take();
}

TElement* CoveredWagon() {
    TVehicleBuilder v("Gedeckter Güterwagen", 120);
    v.Underframe();
    v.Axle(-35);
    v.Axle(35);
    v.Box(0, 34, 0, 110, 38, 31, 0x6E3B23);
    v.Box(0, 54.5, 0, 112, 3, 33, kRoof);
    for (double z : {-15.8, 15.8}) v.Box(0, 33, z, 26, 30, 0.6, 0x5A2E1A);  // sliding doors
    return v.Take();
}

TElement* OpenWagon() {
    TVehicleBuilder v("Offener Güterwagen", 115);
    v.Underframe();
    v.Axle(-32);
    v.Axle(32);
    v.Box(0, 17, 0, 105, 3, 30, 0x4F4336);  // floor
    for (double z : {-14.5, 14.5}) v.Box(0, 27, z, 105, 18, 1.5, 0x5A4A3A);
    for (double x : {-51.5, 51.5}) v.Box(x, 27, 0, 1.5, 18, 30, 0x5A4A3A);
    v.Box(0, 30, 0, 100, 6, 26, 0x141414);  // coal load
    return v.Take();
}

TElement* TankWagon() {
    TVehicleBuilder v("Kesselwagen", 110);
    v.Underframe();
    v.Axle(-30);
    v.Axle(30);
    v.Box(0, 33, 0, 96, 24, 24, 0xB4B4B4);   // tank
    v.Box(0, 33, 0, 100, 20, 20, 0xA0A0A0);  // tank ends
    v.Box(0, 47, 0, 12, 5, 12, 0x909090);    // dome
    v.Box(-44, 34, 0, 4, 26, 30, 0x303030);  // brake platform
    return v.Take();
}

}  // namespace

TElement* BuildVehicleList() {
    TElement* list = CreateElementWith("TrainList", {});
    // The planner takes the vehicles of a file from the last to the first:
    // written wagons first, its depot lists the locomotives first.
    for (TElement* (*build)() : {TankWagon, OpenWagon, CoveredWagon, LocalCoach, ExpressCoach,
                                 ElectricLocomotive, DieselLocomotive, SteamLocomotive}) {
        list->AddSubElement(build());
    }
    return list;
}

std::string VehicleFileBytes() {
    TElement* list = BuildVehicleList();
    std::string bytes = ElementFileBytes(list, false);
    delete list;
    return bytes;
}
