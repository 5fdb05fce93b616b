#pragma once
// The prices of the special track pieces (supports, bridges, crossings,
// tunnels) by icon index, and the map from a piece code to its icon index
// that the track palette and the map tallies share.
#include <array>
#include <cstdint>

// One price record: the price, then room the record carries unused.
struct SpecialTrackPrice {
    std::int64_t price = 0;
    std::uint8_t reserved[48] = {};
};
static_assert(sizeof(SpecialTrackPrice) == 56);

inline constexpr int kSpecialTrackIcons = 16;
extern const std::array<SpecialTrackPrice, kSpecialTrackIcons> SpecialTrackPriceTable;

// The icon index of a special track piece code; 0 for every other code.
[[nodiscard]] int CommandToIconIndex(int code);
