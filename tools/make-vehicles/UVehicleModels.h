#pragma once

#include <string>

class TElement;

// The vehicles shipped in data/Objects/drive.Fahrzeuge.arf: locomotives,
// coaches and freight wagons modelled at 1:87 from boxes. Each vehicle's
// origin is the middle of its length on the rail top, +x its front, +y up;
// the boxes sit in one "Group" so that the planner can scale them to the
// plan's scale.
TElement* BuildVehicleList();
// The file as the generator writes it.
std::string VehicleFileBytes();
