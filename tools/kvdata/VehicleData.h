#pragma once
// The vehicle catalogue of the install tree: the main catalogue
// "Train\TrainData.dat", the nine name files beside it, one user vehicle
// under "Train\User" and the three icons of every vehicle folder.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes the catalogue, its name files, the user vehicle and the icons;
// false (with a message) when one fails.
bool WriteVehicleData(const Context& ctx);

} // namespace kvdata
