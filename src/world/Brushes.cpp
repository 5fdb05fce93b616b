#include "world/Brushes.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int BrushSide(int k) { return k == 0 ? 3 : 4 * k + 1; }

constexpr std::size_t BrushOffset(int k) {
    std::size_t offset = 0;
    for (int i = 0; i < k; ++i) offset += std::size_t(BrushSide(i)) * std::size_t(BrushSide(i));
    return offset;
}

constexpr std::size_t kWeightBytes = BrushOffset(kBrushCount);

int ISqrt(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// The weights of all brushes, one after the other. The disc of a brush of
// half size h is traced with the midpoint circle algorithm: ys[x] is the
// largest y the trace records for that x, and a cell (dx, dy) lies inside when
// |dy| <= ys[|dx|]. Inside it, the weight is h + 1 - floor(distance).
const std::array<std::uint8_t, kWeightBytes>& BrushWeights() {
    static const std::array<std::uint8_t, kWeightBytes> weights = [] {
        std::array<std::uint8_t, kWeightBytes> out{};
        for (int k = 0; k < kBrushCount; ++k) {
            const int side = BrushSide(k);
            const int h = (side - 1) / 2;
            std::array<int, 33> ys{};
            ys.fill(-1);
            int x = 0, y = h, p = 1 - h;
            while (x <= y) {
                ys[std::size_t(x)] = std::max(ys[std::size_t(x)], y);
                ys[std::size_t(y)] = std::max(ys[std::size_t(y)], x);
                ++x;
                if (p < 0) {
                    p += 2 * x + 1;
                } else {
                    --y;
                    p += 2 * (x - y) + 1;
                }
            }
            const std::size_t base = BrushOffset(k);
            for (int row = 0; row < side; ++row) {
                for (int col = 0; col < side; ++col) {
                    const int dx = col - h < 0 ? h - col : col - h;
                    const int dy = row - h < 0 ? h - row : row - h;
                    const bool inside = dy <= ys[std::size_t(dx)];
                    const int weight = inside ? h + 1 - ISqrt(dx * dx + dy * dy) : 0;
                    out[base + std::size_t(row * side + col)] = std::uint8_t(weight > 0 ? weight : 0);
                }
            }
        }
        return out;
    }();
    return weights;
}

std::array<BrushRecord, kBrushCount> MakeBrushTable() {
    std::array<BrushRecord, kBrushCount> table{};
    for (int k = 0; k < kBrushCount; ++k) {
        BrushRecord& b = table[std::size_t(k)];
        b.side = BrushSide(k);
        b.centre = (b.side - 1) / 2;
        b.weights = BrushWeights().data() + BrushOffset(k);
    }
    return table;
}

int ApplyBrush(int k, std::span<std::int32_t> grid, int w, int h, int x, int y, int sign) {
    if (k < 0 || k >= kBrushCount || w < 0 || h < 0) return 0;
    if (std::uint64_t(w) * std::uint64_t(h) > grid.size()) return 0;
    const BrushRecord& b = BrushTable[std::size_t(k)];
    // The rows and columns of the brush that fall on the grid.
    const std::int64_t left = std::int64_t(x) - b.centre, top = std::int64_t(y) - b.centre;
    const int firstCol = int(std::clamp<std::int64_t>(-left, 0, b.side));
    const int endCol = int(std::clamp<std::int64_t>(std::int64_t(w) - left, firstCol, b.side));
    const int firstRow = int(std::clamp<std::int64_t>(-top, 0, b.side));
    const int endRow = int(std::clamp<std::int64_t>(std::int64_t(h) - top, firstRow, b.side));
    const std::uint32_t factor = std::uint32_t(sign);
    for (int row = firstRow; row < endRow; ++row) {
        const std::uint8_t* weights = b.weights + row * b.side;
        const std::int64_t rowStart = (top + row) * w + left;
        // Wrap like the machine does rather than overflow into undefined
        // behaviour on a grid driven to its limits.
        for (int col = firstCol; col < endCol; ++col) {
            std::int32_t& cell = grid[std::size_t(rowStart + col)];
            cell = std::int32_t(std::uint32_t(cell) + factor * std::uint32_t(weights[col]));
        }
    }
    return b.side;
}

std::int32_t g_shuffleSeed = kShuffleInitialSeed;

} // namespace

std::array<BrushRecord, kBrushCount> BrushTable = MakeBrushTable();

int AddBrushToGrid(int k, std::span<std::int32_t> grid, int w, int h, int x, int y) {
    return ApplyBrush(k, grid, w, h, x, y, 1);
}

int SubtractBrushFromGrid(int k, std::span<std::int32_t> grid, int w, int h, int x, int y) {
    return ApplyBrush(k, grid, w, h, x, y, -1);
}

int ChaoticHash(std::uint32_t seed, int range) {
    if (range < 1) return 0;
    double x = double(seed & 0xFFFFu) / 65536.0;
    for (int i = 0; i < 6; ++i) x = 4.0 * x * (1.0 - x);
    // x stays within [0, 1], so the product fits an int.
    return int(x * 65536.0) % range;
}

std::int32_t NextShuffleRandom() {
    // Schrage: m = a * q + r with r < q keeps every product below 2^31.
    constexpr std::int32_t q = kShuffleModulus / kShuffleMultiplier; // 30,845
    constexpr std::int32_t r = kShuffleModulus % kShuffleMultiplier; // 23,902
    static_assert(r < q);
    std::int32_t seed = g_shuffleSeed;
    seed = kShuffleMultiplier * (seed % q) - r * (seed / q);
    if (seed <= 0) seed += kShuffleModulus;
    g_shuffleSeed = seed;
    return seed;
}

std::int32_t GetShuffleSeed() { return g_shuffleSeed; }

void SetShuffleSeed(std::int32_t seed) {
    // Keep the state inside 1 .. m - 1, where Schrage's step is exact.
    std::int64_t s = std::int64_t(seed) % kShuffleModulus;
    if (s < 0) s += kShuffleModulus;
    if (s == 0) s = 1;
    g_shuffleSeed = std::int32_t(s);
}

void RandomPerturbGrid(std::span<std::uint16_t> entries) {
    const std::size_t n = entries.size();
    if (n == 0) return;
    auto draw = [n]() {
        const double r = double(NextShuffleRandom()) / double(kShuffleModulus);
        const auto i = static_cast<std::size_t>(double(n) * r);
        return std::min(i, n - 1);
    };
    for (std::size_t swap = 0; swap < 5 * n; ++swap) {
        const std::size_t a = draw();
        const std::size_t b = draw();
        std::swap(entries[a], entries[b]);
    }
}
