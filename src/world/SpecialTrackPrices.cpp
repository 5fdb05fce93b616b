#include "world/SpecialTrackPrices.h"

const std::array<SpecialTrackPrice, kSpecialTrackIcons> SpecialTrackPriceTable = {{
    {80'000'000, {}}, // 0: any other piece
    {10'000'000, {}}, // 1: support leg
    {10'000'000, {}}, // 2: support column
    {10'000'000, {}}, // 3: support foot
    {42'000'000, {}}, // 4: bridge end
    {42'000'000, {}}, // 5: bridge frame
    {40'000'000, {}}, // 6: bridge middle
    {40'000'000, {}}, // 7: bridge middle frame
    {28'000'000, {}}, // 8..13: level crossings
    {28'000'000, {}}, {28'000'000, {}}, {28'000'000, {}}, {28'000'000, {}}, {28'000'000, {}},
    {90'000'000, {}}, // 14: tunnel
    {90'000'000, {}}, // 15: tunnel portal
}};

int CommandToIconIndex(int code) {
    switch (code) {
    case 3: return 1;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 7: return 7;
    case 52: return 8;
    case 53: return 10;
    case 54: return 12;
    case 55: return 9;
    case 56: return 11;
    case 57: return 13;
    case 63: return 2;
    case 120: return 3;
    case 121: return 14;
    case 122: return 15;
    default: return 0;
    }
}
