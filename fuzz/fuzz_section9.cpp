// Fuzz target for the stored land block: the input is offered as it is (only
// a block of the exact size may be taken), then laid over a flat block
// (taken exactly when no height exceeds 48; a refused block changes
// nothing), then laid again with every height brought into range (always
// taken: the slopes must end repaired, every cell must agree with its
// corners, the edit locks must survive, and saving and loading again must
// change nothing).
//
// The input covers a window of kWindow x kWindow cells and corners whose
// place on the map its first two bytes choose, the rest of the block staying
// flat: random heights over the whole map make the slope repair step back
// tens of thousands of times, seconds per input under the sanitizers, while
// one window reaches every case of it.
#include "world/Land.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

CLand& Land() {
    static CLand* land = [] {
        auto* l = new CLand();
        // A small coastline table, so that lookups happen.
        std::vector<uint8_t> table;
        for (uint32_t key : {0u, 41760u, 39308u, 4u, 83521u}) {
            for (int i = 0; i < 4; ++i) table.push_back(uint8_t(key >> (8 * i)));
            table.insert(table.end(), 8, 0);
            table.push_back(1);
            table.push_back(2);
            table.push_back(uint8_t(key % 5));
            table.push_back(0);
        }
        l->coastline.LoadFromBytes(table);
        return l;
    }();
    return *land;
}

constexpr int kWindow = 24;

struct Window {
    int x = 0, y = 0; // top-left cell and corner
};

// The block with the input tiled over the window: the cell records first,
// then the corner heights, both row by row.
Window Tile(const std::uint8_t* data, std::size_t size, std::vector<uint8_t>& block) {
    block.assign(kLandBlockSize, 0);
    Window w;
    w.x = data[0] % (kLandCorners - kWindow + 1);
    w.y = (size > 1 ? data[1] : 0) % (kLandCorners - kWindow + 1);
    std::size_t i = 0;
    for (int y = 0; y < kWindow; ++y)
        for (int x = 0; x < kWindow; ++x) {
            if (w.x + x >= kLandCells || w.y + y >= kLandCells) {
                i += kLandCellSize;
                continue;
            }
            const std::size_t at = (std::size_t(w.y + y) * kLandCells + std::size_t(w.x + x)) * kLandCellSize;
            for (std::size_t k = 0; k < kLandCellSize; ++k) block[at + k] = data[i++ % size];
        }
    const std::size_t heights = kLandCellCount * kLandCellSize;
    for (int y = 0; y < kWindow; ++y)
        for (int x = 0; x < kWindow; ++x)
            block[heights + std::size_t(w.y + y) * kLandCorners + std::size_t(w.x + x)] = data[i++ % size];
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CLand& land = Land();
    const std::span<const std::uint8_t> raw(data, size);
    if (land.LoadBlock(raw) && size != kLandBlockSize) std::abort();
    if (size == 0) return 0;

    static std::vector<uint8_t> block;
    const Window window = Tile(data, size, block);
    const auto heightsOf = [](std::vector<uint8_t>& b) { return std::span(b).subspan(kLandCellCount * kLandCellSize); };
    const bool tooHigh =
        std::any_of(heightsOf(block).begin(), heightsOf(block).end(), [](uint8_t h) { return h > kLandMaxHeight; });
    const std::vector<uint8_t> before = land.heights;
    const int taken = land.LoadBlock(block);
    if (taken != (tooHigh ? 0 : 1)) std::abort();
    if (!taken && land.heights != before) std::abort();

    for (uint8_t& h : heightsOf(block)) h = uint8_t(h % (kLandMaxHeight + 1));
    if (land.LoadBlock(block) != 1) std::abort();
    if (!land.CheckSlopes(0, 0, kLandCorners - 1, kLandCorners - 1)) std::abort();
    // A repair lowers a corner to at most kSlopeLimit above a neighbour, so
    // its effect on flat land ends kLandMaxHeight / kSlopeLimit corners past
    // the window; the cells beyond are untouched flat land.
    const int reach = kLandMaxHeight / kSlopeLimit + 1;
    for (int y = std::max(0, window.y - reach); y < std::min(kLandCells, window.y + kWindow + reach); ++y)
        for (int x = std::max(0, window.x - reach); x < std::min(kLandCells, window.x + kWindow + reach); ++x) {
            const LandCell& cell = land.Cell(x, y);
            const int corners[4] = {
                land.Height(x, y), land.Height(x + 1, y), land.Height(x + 1, y + 1), land.Height(x, y + 1)};
            const int lowest = *std::min_element(corners, corners + 4);
            if (cell.groundLevel != lowest / 4 || cell.groundLevel > 12) std::abort();
            if (cell.editLock != block[(std::size_t(y) * kLandCells + std::size_t(x)) * kLandCellSize + 4])
                std::abort();
            const int waterClass = cell.WaterClass();
            if (waterClass != 1 && waterClass != 2 && waterClass != 4) std::abort();
            if (cell.waterClass & 0x80) std::abort();
            if (cell.coastTexture != kNoCoastTexture && cell.coastTexture >= land.coastline.RecordCount()) std::abort();
        }
    std::vector<uint8_t> saved(kLandBlockSize);
    if (land.SaveBlock(saved) != 1) std::abort();
    const std::vector<uint8_t> heights = land.heights;
    if (land.LoadBlock(saved) != 1 || land.heights != heights) std::abort();
    std::vector<uint8_t> again(kLandBlockSize);
    if (land.SaveBlock(again) != 1 || again != saved) std::abort();
    return 0;
}
