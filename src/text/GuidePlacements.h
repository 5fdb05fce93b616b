#pragma once
// Where each guide text is shown: its show flags, its page and its anchor
// (0-3 the window's corners, 4 and above a control of the window). These
// are the program's own data; only the guide texts come from the language
// file.
#include <cstdint>
#include <span>

struct GuidePlacement {
    int16_t window;
    int16_t record;
    uint8_t showFlags; // 0 or bit 0 set: shown
    int8_t page;       // 0 every page
    int32_t anchor;
};

std::span<const GuidePlacement> GetGuidePlacements();
