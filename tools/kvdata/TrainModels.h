#pragma once
// The train cars' models: every vehicle folder holds the body of its cars
// (with the underframe and bogies) and their windows, and "Train/share" the
// parts all vehicles share (the headlamps) and the containers that material
// trains carry.
#include "tools/kvdata/KvData.h"

#include "transport/VehicleRecord.h"

#include <array>
#include <string>

namespace kvdata {

// The part names every vehicle of the catalogue uses. The game draws the
// first model black by day and in its own colours with the lights on, the
// second in the light of the hour, the third only with the lights on: the
// windows (in the vehicle's folder), the body (there too) and the lamps (in
// "Train/share").
inline constexpr const char* kCarWindowModel = "window";
inline constexpr const char* kCarBodyModel = "body";
inline constexpr const char* kCarLampModel = "lamp";

// The container models by row a to e and column 1 to 3; empty where there is
// none.
inline constexpr std::array<std::array<const char*, 3>, 5> kContainerModels = {{
    {"cont01_a", "cont02_a", ""},
    {"cont01_b", "cont02_b", ""},
    {"cont01_c", "cont02_c", ""},
    {"cont01_d", "cont02_d", ""},
    {"cont01_e", "cont02_e", "cont03_e"},
}};

// Names the three models of a car part.
void NameCarPart(CarPartEntry& part);

// The model text of a car body in a colour (A8R8G8B8) on its underframe: a
// low flat wagon for material trains, else a passenger car.
std::string CarBodyText(uint32_t colour, bool flatWagon);

// The model text of a car's windows: the window band of a passenger car, the
// tail marker of a flat wagon.
std::string CarWindowText(bool flatWagon);

// Writes "<folder>/body.x" and "<folder>/window.x" (a game folder such as
// "Train/V001").
bool WriteCarBody(const Context& ctx, const std::string& folder, uint32_t colour, bool flatWagon);

// Writes "Train/share/lamp.x" and the containers.
bool WriteSharedTrainModels(const Context& ctx);

} // namespace kvdata
