/*
 * Turns a fixed table of coloured boxes into the text of the ships' .x models. A path is both the
 * key of a row and the name of the file written, so the writer takes its paths from the table and
 * looks each text up by them.
 */
#include "tools/kvdata/ShipModels.h"

#include "tools/kvdata/XModelText.h"

#include <array>

namespace kvdata {

namespace {

struct ShipModel {
    const char* path;
    std::array<float, 3> half;
    float base, along;
    std::array<float, 4> colour;
    bool lit;
};

// The container ship is 48 long and 12 wide with its bridge aft; each stack
// of containers is longer by one row; the second ship is a white ship of 80.
constexpr std::array<float, 4> kHullBlue = {0.15f, 0.25f, 0.55f, 1.0f};
constexpr std::array<float, 4> kHullWhite = {0.92f, 0.92f, 0.9f, 1.0f};
constexpr std::array<float, 4> kContainerRed = {0.75f, 0.3f, 0.15f, 1.0f};
constexpr std::array<float, 4> kLampYellow = {1.0f, 0.9f, 0.5f, 1.0f};
// In the container rows the offset along plus the half length is 16 each time (12 + 4, 8 + 8, 4 +
// 12, 0 + 16), so a longer stack keeps one end in place.
const ShipModel kModels[] = {
    {"Model/ship/fu000.x", {6, 2, 24}, 0, 0, kHullBlue, false},
    {"Model/ship/fu000in.x", {5, 1, 2}, 4, -20, kLampYellow, true},
    {"Model/container/container01.x", {4, 1.5f, 4}, 4, 12, kContainerRed, false},
    {"Model/container/container02.x", {4, 1.5f, 8}, 4, 8, kContainerRed, false},
    {"Model/container/container03.x", {4, 1.5f, 12}, 4, 4, kContainerRed, false},
    {"Model/container/container04.x", {4, 1.5f, 16}, 4, 0, kContainerRed, false},
    {"Model/ship2/fu001.x", {9, 4, 40}, 0, 0, kHullWhite, false},
    {"Model/ship2/fu001in.x", {8, 1, 36}, 8, 0, kLampYellow, true},
};

} // namespace

std::string ShipModelText(const std::string& relative) {
    for (const ShipModel& m : kModels)
        if (relative == m.path) return StaticModelText(ColouredBox(m.half, m.base, m.along, m.colour, m.lit));
    return {};
}

bool WriteShipModels(const Context& ctx) {
    bool ok = true;
    // WriteFile stands before ok, so a failed file does not keep the later ones from being
    // written.
    for (const ShipModel& m : kModels) ok = WriteFile(ctx, m.path, ShipModelText(m.path)) && ok;
    return ok;
}

} // namespace kvdata
