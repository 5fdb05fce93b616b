#pragma once
// The light colour of the moment. Placeholder until the palettes land: the
// colour stays full daylight (opaque white).
#include <cstdint>

class CPaletteState {
public:
    CPaletteState();
    virtual ~CPaletteState();
    CPaletteState(const CPaletteState&) = delete;
    CPaletteState& operator=(const CPaletteState&) = delete;

    // 1 on success.
    int Init();
    // Once per game frame, with the frame's advance of game milliseconds.
    void Step(int64_t advanceMs = 0);

    uint32_t lightColour = 0xFFFFFFFFu;
};
