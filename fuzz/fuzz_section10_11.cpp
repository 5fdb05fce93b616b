// Fuzzes the readers of the world grid's saved-game sections: the cell array
// (section 10) and the flag grid (section 11).
//
// Input: one mode byte, then by mode % 16
//   0:        bytes handed as they are to both readers;
//   1 to 11:  patches to one empty level, 10 bytes each (a 2-byte
//             little-endian cell number within the level, then the 8 cell
//             bytes), checked by the grid's validity test on that level
//             alone (the levels are checked each on its own, and one level
//             costs a sixteenth of the whole section); an accepted level is
//             put into the running grid at level mode / 16;
//   12 to 14: the first bytes of a flag grid, the rest zero;
//   15:       patches to a whole empty section, 11 bytes each (a 3-byte
//             little-endian record number, then the 8 cell bytes), read by
//             the section's reader; bit 7 of the mode also erases an
//             accepted grid.
// The whole section is read on one mode in sixteen: its eight megabytes
// cost some twenty times what one level does.
// A grid that passes is walked through every resolving accessor from each
// patched cell, so a cell the validation lets through that leads off the
// array shows up under the sanitizers. Every patched cell is put back to
// empty afterwards, so each input starts from the same empty grid.
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

CStructureTable& Types() {
    static CStructureTable* types = [] {
        auto* t = new CStructureTable();
        t->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        t->Load();
        return t;
    }();
    return *types;
}

CWorldGrid& Grid() {
    static CWorldGrid* grid = new CWorldGrid();
    return *grid;
}

constexpr CellRecord kEmpty{};

void Walk(CWorldGrid& grid, int x, int y, int level) {
    // ResolveCell twice reaches the owner of any cell.
    for (int step = 0; step < 2 && x >= 0; ++step) {
        const CellRecord* cell = grid.ResolveCell(x, y, level);
        if (x >= 0 && (x > 255 || y < 0 || y > 255 || level > 15)) std::abort();
        (void)cell;
    }
}

void WalkAll(CWorldGrid& grid, const std::vector<std::uint32_t>& records) {
    for (std::uint32_t record : records) {
        const int x = int(record % 256), y = int(record / 256 % 256), level = int(record / 65536);
        Walk(grid, x, y, level);
        (void)grid.GetCellCategory(level, x, y);
        (void)grid.GetCellSubtype(level, x, y);
        (void)grid.GetCellDirection(level, x, y);
        (void)grid.GetTrackCellKindAt(level, y, x);
    }
}

// Patches `image` (records of 8 bytes) from the input: `numberBytes` bytes
// of little-endian record number, then the record. Returns the numbers.
std::vector<std::uint32_t> Patch(
    const std::uint8_t* data, std::size_t size, std::size_t numberBytes, std::span<CellRecord> image) {
    std::vector<std::uint32_t> patched;
    for (std::size_t at = 0; at + numberBytes + 8 <= size; at += numberBytes + 8) {
        std::uint32_t number = 0;
        for (std::size_t k = 0; k < numberBytes; ++k) number |= std::uint32_t(data[at + k]) << (8 * k);
        number %= std::uint32_t(image.size());
        std::memcpy(&image[number], data + at + numberBytes, 8);
        patched.push_back(number);
    }
    return patched;
}

void Unpatch(std::span<CellRecord> cells, const std::vector<std::uint32_t>& patched) {
    for (std::uint32_t record : patched) cells[record] = kEmpty;
}

void FuzzOneLevel(const std::uint8_t* data, std::size_t size, int level) {
    static std::vector<CellRecord> image(CWorldGrid::kLevelCellCount);
    const std::vector<std::uint32_t> patched = Patch(data, size, 2, image);
    if (CWorldGrid::ValidateCells(image, Types())) {
        CWorldGrid& grid = Grid();
        const std::span<CellRecord> live =
            grid.Cells().subspan(std::size_t(level) * CWorldGrid::kLevelCellCount, CWorldGrid::kLevelCellCount);
        std::vector<std::uint32_t> records;
        for (std::uint32_t cell : patched) {
            live[cell] = image[cell];
            records.push_back(std::uint32_t(level) * 65536 + cell);
        }
        WalkAll(grid, records);
        Unpatch(live, patched);
    }
    Unpatch(image, patched);
}

void FuzzSection10(const std::uint8_t* data, std::size_t size, bool erase) {
    // The 8 MiB image is kept between inputs, empty but for the patches.
    static std::vector<CellRecord> image(CWorldGrid::kCellCount);
    const std::vector<std::uint32_t> patched = Patch(data, size, 3, image);
    CWorldGrid& grid = Grid();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(image.data()), CWorldGrid::GetSection10Size());
    if (grid.Load(bytes, Types())) {
        WalkAll(grid, patched);
        // The grid took the file's cells: the patched ones, and the empty
        // ones around them (the first and the last stand for those).
        for (std::uint32_t record : patched)
            if (std::memcmp(&grid.Cells()[record], &image[record], sizeof(CellRecord)) != 0) std::abort();
        if (std::memcmp(&grid.Cells().front(), &image.front(), sizeof(CellRecord)) != 0 ||
            std::memcmp(&grid.Cells().back(), &image.back(), sizeof(CellRecord)) != 0)
            std::abort();
        if (erase) grid.EraseAll();
        Unpatch(grid.Cells(), patched);
    } else {
        // Refused: the grid kept its empty cells.
        for (std::uint32_t record : patched)
            if (std::memcmp(&grid.Cells()[record], &kEmpty, sizeof kEmpty) != 0) std::abort();
    }
    Unpatch(image, patched);
}

void FuzzSection11(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> image(GetSection11Size()), back(GetSection11Size());
    std::fill(image.begin(), image.end(), std::uint8_t(0));
    std::memcpy(image.data(), data, std::min(size, image.size()));
    static CellFlagGrid flags;
    if (!ReadSection11(image, flags)) std::abort();
    if (!WriteSection11(back, flags) || back != image) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 16) {
    case 0: {
        CellFlagGrid flags;
        const std::span<const std::uint8_t> bytes(data, size);
        if (Grid().Load(bytes, Types()) && size != CWorldGrid::GetSection10Size()) std::abort();
        if (ReadSection11(bytes, flags) && size != GetSection11Size()) std::abort();
        break;
    }
    case 12:
    case 13:
    case 14: FuzzSection11(data, size); break;
    case 15: FuzzSection10(data, size, (mode & 0x80) != 0); break;
    default: FuzzOneLevel(data, size, mode / 16); break;
    }
    return 0;
}
