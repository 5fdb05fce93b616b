#pragma once
// The sprite sheets of the road traffic.
#include "tools/kvdata/KvData.h"

#include <cstdint>
#include <vector>

namespace kvdata {

// One vehicle sheet (512 × 512, 8 × 8 frames, 32-bit with alpha): every frame
// a lane shows holds the vehicle where the lane puts it; a light sheet holds
// only the head and tail lights. Pixels top-left first.
std::vector<uint32_t> VehicleSheetPixels(uint32_t body, uint32_t roof, bool lights);

// Writes the seven "Graphics\vehicle\..." sheets: trucks driving out and
// back, two car colours, the night lights of trucks and of cars, and the
// junction signals ("sig_light.tga", 512 × 128, 8 × 2 frames).
bool WriteVehicleSheets(const Context& ctx);

} // namespace kvdata
