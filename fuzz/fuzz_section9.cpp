// Fuzz target for the stored land block. The first byte chooses a land of 1
// to kMaxSide cells a side (the reader takes a land of any side, with the
// game's layout at that size, so a small one covers every step of it at a
// fraction of the game map's cost); the rest is repeated to that land's
// block. The block is offered as it is (taken exactly when no height exceeds
// 48; a refused block changes nothing), then again with every height brought
// into range (always taken). The taken land must have the slopes repaired to
// exactly the heights the slope rule allows, every cell must agree with its
// corners, the edit locks must survive, and saving and loading again must
// change nothing. The whole input is also offered to the game map's reader,
// which must refuse it unless it has the game block's size.
#include "FuzzStretch.h"
#include "world/Land.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kMaxSide = 24;

// A small coastline table, so that lookups happen.
std::vector<uint8_t> CoastlineTable() {
    std::vector<uint8_t> table;
    for (uint32_t key : {0u, 41760u, 39308u, 4u, 83521u}) {
        for (int i = 0; i < 4; ++i) table.push_back(uint8_t(key >> (8 * i)));
        table.insert(table.end(), 8, 0);
        table.push_back(1);
        table.push_back(2);
        table.push_back(uint8_t(key % 5));
        table.push_back(0);
    }
    return table;
}

// One land per side, made on first use and kept.
CLand& LandOfSide(int side) {
    static std::array<std::unique_ptr<CLand>, kMaxSide + 1> lands;
    std::unique_ptr<CLand>& land = lands[std::size_t(side)];
    if (!land) {
        land = std::make_unique<CLand>(side);
        land->coastline.LoadFromBytes(CoastlineTable());
    }
    return *land;
}

// The slope rule holds, no corner was raised, and a corner that was lowered
// stands exactly kSlopeLimit above a neighbour: together, the highest heights
// the rule allows under the stored ones.
void CheckRepaired(const CLand& land, std::span<const uint8_t> stored) {
    const int corners = land.CornersPerSide();
    for (int y = 0; y < corners; ++y)
        for (int x = 0; x < corners; ++x) {
            const int h = land.Height(x, y);
            const int was = stored[std::size_t(y) * std::size_t(corners) + std::size_t(x)];
            if (h > was) std::abort();
            bool heldDown = false;
            for (const auto& [dx, dy] : {std::array{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= corners || ny >= corners) continue;
                const int n = land.Height(nx, ny);
                if (h - n > kSlopeLimit) std::abort();
                heldDown = heldDown || h - n == kSlopeLimit;
            }
            if (h < was && !heldDown) std::abort();
        }
}

void CheckCells(const CLand& land, std::span<const uint8_t> block) {
    const int side = land.CellsPerSide();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const LandCell& cell = land.Cell(x, y);
            const int corners[4] = {
                land.Height(x, y), land.Height(x + 1, y), land.Height(x + 1, y + 1), land.Height(x, y + 1)};
            const int lowest = *std::min_element(corners, corners + 4);
            if (cell.groundLevel != lowest / 4 || cell.groundLevel > 12) std::abort();
            if (cell.editLock != block[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * kLandCellSize + 4])
                std::abort();
            const int waterClass = cell.WaterClass();
            if (waterClass != 1 && waterClass != 2 && waterClass != 4) std::abort();
            if (cell.waterClass & 0x80) std::abort();
            if (cell.coastTexture != kNoCoastTexture && cell.coastTexture >= land.coastline.RecordCount()) std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> raw(data, size);
    if (CLand::CheckBlock(raw) && size != kLandBlockSize) std::abort();
    if (size == 0) return 0;

    CLand& land = LandOfSide(1 + data[0] % kMaxSide);
    static std::vector<uint8_t> block, saved, again;
    StretchInto(raw.subspan(1), land.BlockSize(), block);
    const std::size_t cellBytes = land.CellCount() * kLandCellSize;
    const auto heightsOf = [cellBytes](std::vector<uint8_t>& b) { return std::span(b).subspan(cellBytes); };
    const bool tooHigh =
        std::any_of(heightsOf(block).begin(), heightsOf(block).end(), [](uint8_t h) { return h > kLandMaxHeight; });
    const std::vector<uint8_t> before = land.heights;
    const int taken = land.LoadBlock(block);
    if (taken != (tooHigh ? 0 : 1)) std::abort();
    if (!taken && land.heights != before) std::abort();

    if (tooHigh) {
        for (uint8_t& h : heightsOf(block)) h = uint8_t(h % (kLandMaxHeight + 1));
        if (land.LoadBlock(block) != 1) std::abort();
    }
    CheckRepaired(land, heightsOf(block));
    CheckCells(land, block);

    saved.assign(land.BlockSize(), 0);
    if (land.SaveBlock(saved) != 1) std::abort();
    const std::vector<uint8_t> heights = land.heights;
    if (land.LoadBlock(saved) != 1 || land.heights != heights) std::abort();
    again.assign(land.BlockSize(), 0);
    if (land.SaveBlock(again) != 1 || again != saved) std::abort();
    return 0;
}
