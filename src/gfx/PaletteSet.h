#pragma once
// The seasonal palettes of the land and structure graphics. Placeholder
// until the palettes land: it keeps its device and does nothing per frame.
#include <cstdint>

class CD3DDevice;

class CPaletteSet {
public:
    explicit CPaletteSet(CD3DDevice* device = nullptr);
    virtual ~CPaletteSet();
    CPaletteSet(const CPaletteSet&) = delete;
    CPaletteSet& operator=(const CPaletteSet&) = delete;

    // Frees the palette textures (before deletion).
    void Free();
    // Once per game frame, with the frame's advance of game milliseconds.
    void Update(int64_t advanceMs = 0);

    CD3DDevice* device = nullptr;
};
