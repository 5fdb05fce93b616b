// Fuzzes the readers of the world grid's saved-game sections: the cell array
// (section 10) and the flag grid (section 11).
//
// Input: one mode byte, then
//   mode % 3 == 0: bytes handed as they are to both readers;
//   mode % 3 == 1: patches to an empty grid's section, 11 bytes each (a
//                  3-byte little-endian record number, then the 8 cell
//                  bytes); bit 7 of the mode also erases an accepted grid;
//   mode % 3 == 2: the first bytes of a flag grid, the rest zero.
// A grid the reader accepts is walked through every resolving accessor from
// each patched cell, so a cell the validation lets through that leads off the
// array shows up under the sanitizers.
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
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

const std::vector<std::uint8_t>& EmptySection10() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(CWorldGrid::GetSection10Size());
        if (!Grid().WriteSection10(out)) std::abort();
        return out;
    }();
    return bytes;
}

void Walk(CWorldGrid& grid, int x, int y, int level) {
    // ResolveCell twice reaches the owner of any cell.
    for (int step = 0; step < 2 && x >= 0; ++step) {
        const CellRecord* cell = grid.ResolveCell(x, y, level);
        if (x >= 0 && (x > 255 || y < 0 || y > 255 || level > 15)) std::abort();
        (void)cell;
    }
}

void FuzzSection10(const std::uint8_t* data, std::size_t size, bool erase) {
    // The 8 MiB image and its copy back are kept between inputs; the image
    // gets its patched records back from the empty grid at the end.
    static std::vector<std::uint8_t> image = EmptySection10();
    static std::vector<std::uint8_t> back(CWorldGrid::GetSection10Size());
    const std::vector<std::uint8_t>& empty = EmptySection10();
    std::vector<std::uint32_t> patched;
    for (std::size_t at = 0; at + 11 <= size; at += 11) {
        const std::uint32_t record =
            (std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16) %
            std::uint32_t(CWorldGrid::kCellCount);
        std::memcpy(image.data() + std::size_t(record) * 8, data + at + 3, 8);
        patched.push_back(record);
    }
    CWorldGrid& grid = Grid();
    if (grid.Load(image, Types())) {
        for (std::uint32_t record : patched) {
            const int x = int(record % 256), y = int(record / 256 % 256), level = int(record / 65536);
            Walk(grid, x, y, level);
            (void)grid.GetCellCategory(level, x, y);
            (void)grid.GetCellSubtype(level, x, y);
            (void)grid.GetCellDirection(level, x, y);
            (void)grid.GetTrackCellKindAt(level, y, x);
        }
        if (!grid.WriteSection10(back) || back != image) std::abort();
        if (erase) grid.EraseAll();
    }
    for (std::uint32_t record : patched)
        std::memcpy(image.data() + std::size_t(record) * 8, empty.data() + std::size_t(record) * 8, 8);
}

void FuzzSection11(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image(GetSection11Size(), 0);
    std::memcpy(image.data(), data, std::min(size, image.size()));
    CellFlagGrid flags;
    if (!ReadSection11(image, flags)) std::abort();
    std::vector<std::uint8_t> back(GetSection11Size());
    if (!WriteSection11(back, flags) || back != image) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 3) {
    case 0: {
        CellFlagGrid flags;
        const std::span<const std::uint8_t> bytes(data, size);
        if (Grid().Load(bytes, Types()) && size != CWorldGrid::GetSection10Size()) std::abort();
        if (ReadSection11(bytes, flags) && size != GetSection11Size()) std::abort();
        break;
    }
    case 1: FuzzSection10(data, size, (mode & 0x80) != 0); break;
    default: FuzzSection11(data, size); break;
    }
    return 0;
}
