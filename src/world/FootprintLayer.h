#pragma once
// The footprint layer: three words and one 16-bit value per map column that
// the factories' hourly processing keeps, and that the factory placement
// receives. It is made with the world and reset for every new world; it is
// not stored in saved games.
#include <array>
#include <cstddef>
#include <cstdint>

class CFootprintLayer {
public:
    static constexpr std::size_t kColumns = 256 * 256;

    CFootprintLayer();
    virtual ~CFootprintLayer();
    CFootprintLayer(const CFootprintLayer&) = delete;
    CFootprintLayer& operator=(const CFootprintLayer&) = delete;

    // The words become 1, 0, 0 and every column's value 0.
    void Reset();

    // A column's value (index y * 256 + x).
    [[nodiscard]] std::int16_t& At(int x, int y) { return values[std::size_t(y) * 256 + std::size_t(x)]; }

    std::int32_t words[3] = {1, 0, 0};
    std::array<std::int16_t, kColumns> values{};
};
