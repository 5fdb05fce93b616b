#include "world/Land.h"

#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteSet.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "world/Brushes.h"
#include "world/LandNeighbours.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdio>

namespace {

// A view cell turned into the world cell it shows for a view direction.
void TurnViewCell(int direction, int x, int y, int& wx, int& wy) {
    ViewTransformTable[size_t(direction & 3)](x, y, wx, wy);
}

// A cell of the game's map.
bool OnGameMap(int x, int y) { return x >= 0 && x < kLandCells && y >= 0 && y < kLandCells; }

// Byte 0 bits 3 to 6 of every cell, a fixed function of its position: made
// once, as the hash is slow enough to show in every rebuild.
const std::array<uint8_t, kLandCellCount>& CellVariations() {
    static const std::array<uint8_t, kLandCellCount> table = [] {
        std::array<uint8_t, kLandCellCount> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t((ChaoticHash(uint32_t(i), 16) & 15) << 3);
        return t;
    }();
    return table;
}

} // namespace

gpu::Format LandTextureFormat() {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetTextureFormat() : gpu::Format::A8R8G8B8;
}

int ComputeLandCell(const std::array<uint8_t, 4>& c, const CCoastlineTable& coastline, LandCell& cell) {
    // Corner numbers by height, highest first; equal heights keep 0, 1, 2, 3.
    // Each corner's place is the number of corners that go before it: the
    // higher ones, and the equal ones with a lower number. Without branches,
    // as the heights of neighbouring cells give the branches nothing to learn.
    const int c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    const std::array<int, 4> rank = {
        int(c1 > c0) + int(c2 > c0) + int(c3 > c0),
        int(c0 >= c1) + int(c2 > c1) + int(c3 > c1),
        int(c0 >= c2) + int(c1 >= c2) + int(c3 > c2),
        int(c0 >= c3) + int(c1 >= c3) + int(c2 >= c3),
    };
    std::array<int, 4> order{};
    for (size_t k = 0; k < 4; ++k) order[size_t(rank[k])] = int(k);
    std::array<int, 4> s{};
    for (size_t i = 0; i < 4; ++i) s[i] = c[size_t(order[i])];
    cell.highestCorner = uint8_t(order[0]);
    cell.lowestCorner = uint8_t(order[3]);

    // The largest group of equal heights and the first sorted position in it
    // (the corner of that group placed first).
    const int e01 = int(c0 == c1), e02 = int(c0 == c2), e03 = int(c0 == c3);
    const int e12 = int(c1 == c2), e13 = int(c1 == c3), e23 = int(c2 == c3);
    const std::array<int, 4> count = {
        1 + e01 + e02 + e03, 1 + e01 + e12 + e13, 1 + e02 + e12 + e23, 1 + e03 + e13 + e23};
    const int m = std::max(std::max(count[0], count[1]), std::max(count[2], count[3]));
    size_t p = 3;
    for (size_t k = 0; k < 4; ++k)
        if (count[k] == m) p = std::min(p, size_t(rank[k]));
    const int repeated = s[p];
    const auto splitAtTopPair = [&order] {
        return ((order[0] == 0 && order[1] == 2) || (order[0] == 2 && order[1] == 0)) ? uint8_t(1) : uint8_t(0);
    };

    cell.shape = 1;
    cell.sloped = 1;
    cell.diagonal = 0;
    switch (m) {
    case 1: cell.diagonal = splitAtTopPair(); break;
    case 2:
        if (repeated == s[0])
            cell.diagonal = splitAtTopPair();
        else
            cell.diagonal = uint8_t((order[p] + 1) % 2); // the lower-numbered corner of the pair
        break;
    case 3: {
        int k = 0;
        while (c[size_t(k)] == repeated) ++k;
        cell.diagonal = uint8_t(k % 2);
        if (s[0] < kLandMaxHeight && repeated % 4 == 0) cell.shape = uint8_t(k + 2);
        break;
    }
    default: // all four equal
        if (repeated % 4 == 0) {
            cell.sloped = 0;
            if (repeated != kLandMaxHeight) cell.shape = 0;
        }
        break;
    }

    uint8_t waterClass = kLandShore;
    if (s[3] >= kSeaSurface)
        waterClass = kLandDry;
    else if (s[0] < kSeaSurface)
        waterClass = kLandUnderWater;
    cell.waterClass = uint8_t((cell.waterClass & ~7u) | waterClass);

    cell.coastTexture = kNoCoastTexture;
    if (s[3] < kSeaSurface) {
        const uint32_t key = CoastlineKey(c[0], c[1], c[2], c[3], cell.diagonal);
        if (const CoastlineRecord* record = coastline.Find(key)) {
            cell.coastTexture = record->texture;
            cell.coastValue1 = record->coastValue1;
            cell.coastValue2 = record->coastValue2;
        }
    }
    return s[3] / 4;
}

void GetTileCornerHeights(std::span<const uint8_t> heights, int x, int y, int direction, uint8_t out[4]) {
    static constexpr std::array<int, 7> kOffsets = {0, 1, 258, 257, 0, 1, 258};
    int wx = 0, wy = 0;
    TurnViewCell(direction, x, y, wx, wy);
    if (!OnGameMap(wx, wy) || heights.size() < kLandHeightCount) {
        std::fill(out, out + 4, uint8_t(0));
        return;
    }
    const std::size_t base = std::size_t(wy) * kLandCorners + std::size_t(wx);
    for (int k = 0; k < 4; ++k) out[k] = heights[base + size_t(kOffsets[size_t((direction & 3) + k)])];
}

CLand::CLand() { TraceLifecycle("+CLand"); }

CLand::CLand(int cellsPerSide) : cellsPerSide_(std::clamp(cellsPerSide, 1, kLandCells)) { TraceLifecycle("+CLand"); }

std::size_t CLand::BlockSizeFor(int cellsPerSide) {
    const std::size_t cellsSide = std::size_t(std::clamp(cellsPerSide, 1, kLandCells));
    return cellsSide * cellsSide * kLandCellSize + (cellsSide + 1) * (cellsSide + 1);
}

std::array<uint8_t, 4> CLand::CornersOf(int x, int y) const {
    const std::size_t base = HeightIndex(x, y);
    const std::size_t row = std::size_t(CornersPerSide());
    return {heights[base], heights[base + 1], heights[base + row + 1], heights[base + row]};
}

CLand::~CLand() { TraceLifecycle("-CLand"); }

int CLand::Init() {
    landEditGate = 0;
    editDisplayState = 0;
    history.Reset(kLandHistoryDepth);
    ComputeShading(kLandLightX, kLandLightY, kLandLightZ);
    const int coastlineRead = LoadCoastline();

    AllocateArrays();
    RebuildCells();

    if (SingletonTable.d3dDevice) {
        basePalette.clear();
        // Through the palette set first, so that the land follows the
        // season; the plain loader when the set does not take the file.
        baseTexture = SingletonTable.paletteSet
            ? SingletonTable.paletteSet->LoadTexture(kBaseLandTexture, kPaletteKindLand, nullptr)
            : nullptr;
        Palette colourMap;
        if (baseTexture && ReadTgaColourMap(kBaseLandTexture, colourMap))
            basePalette.assign(colourMap.begin(), colourMap.end());
        const gpu::Result result = baseTexture
            ? gpu::kOk
            : LoadTexture(kBaseLandTexture, LandTextureFormat(), baseTexture, nullptr, &basePalette);
        if (!gpu::Succeeded(result)) {
            baseTexture.reset();
            os::Log(os::LogLevel::Error, "land", "cannot load the land texture %s", kBaseLandTexture);
        }
    }
    for (std::size_t kind = 0; kind < paleStationColours.size(); ++kind)
        paleStationColours[kind] = PaleStationColour(minimap_colour::kStation[kind]);
    CreateMinimapTexture();
    if (minimapTexture) UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, kMinimapAllLayers);
    return coastlineRead;
}

void CLand::Destroy() {
    clouds.Release();
    baseTexture.reset();
    basePalette.clear();
    ReleaseTextures();
    coastTextures.clear();
    minimapTexture.reset();
}

int CLand::LoadCoastline() { return coastline.Load(kCoastlineFile); }

void CLand::AllocateArrays() {
    heights.assign(HeightCount(), 0);
    cells.assign(CellCount(), LandCell{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

int CLand::ComputeCell(int x, int y) {
    if (!OnMap(x, y) || !ArraysFit()) return 0;
    return ComputeLandCell(CornersOf(x, y), coastline, Cell(x, y));
}

namespace {

// A land cell in memory is its stored record on a little-endian machine
// (the one two-byte field, the coast texture, is stored low byte first), so
// the 65,536 cells are copied in one piece there.
constexpr bool kCellsAsStored = std::endian::native == std::endian::little && offsetof(LandCell, coastTexture) == 8 &&
    offsetof(LandCell, coastValue1) == 10 && offsetof(LandCell, coastValue2) == 11;

// What ComputeLandCell derives from a cell's corners, taken from a cell with
// the same corners: every byte but the variation, the edit lock and, without
// a coast match, the coast values. Where a cell is its stored record, it is
// moved as two words (bytes 0 to 7 and 8 to 11) with the kept bytes masked
// back in: the sweep does this for most cells of the map on every load, and
// the fuzzing build's address checks then test four accesses a cell instead
// of a dozen. Inlined into the sweep, so that the sweep's exclusion from the
// coverage hooks holds for it too.
[[gnu::always_inline]] inline KV_WHOLE_MAP_SCAN void CopyDerivedBytes(const LandCell& same, LandCell& cell) {
    if constexpr (kCellsAsStored && offsetof(LandCell, waterClass) == 0 && offsetof(LandCell, editLock) == 4) {
        constexpr uint64_t kVariationBits = 0xF8;                // byte 0 above the water class
        constexpr uint64_t kEditLockByte = uint64_t(0xFF) << 32; // byte 4
        constexpr uint32_t kCoastValueBytes = 0xFFFF0000u;       // bytes 10 and 11
        uint64_t head = 0, ownHead = 0;
        uint32_t tail = 0, ownTail = 0;
        std::memcpy(&head, &same, sizeof head);
        std::memcpy(&tail, reinterpret_cast<const uint8_t*>(&same) + sizeof head, sizeof tail);
        std::memcpy(&ownHead, &cell, sizeof ownHead);
        std::memcpy(&ownTail, reinterpret_cast<const uint8_t*>(&cell) + sizeof ownHead, sizeof ownTail);
        head = (head & ~(kVariationBits | kEditLockByte)) | (ownHead & kEditLockByte);
        if (uint16_t(tail) == kNoCoastTexture) tail = (tail & ~kCoastValueBytes) | (ownTail & kCoastValueBytes);
        std::memcpy(static_cast<void*>(&cell), &head, sizeof head);
        std::memcpy(reinterpret_cast<uint8_t*>(&cell) + sizeof head, &tail, sizeof tail);
    } else {
        cell.waterClass = uint8_t(same.waterClass & 7);
        cell.groundLevel = same.groundLevel;
        cell.diagonal = same.diagonal;
        cell.sloped = same.sloped;
        cell.lowestCorner = same.lowestCorner;
        cell.highestCorner = same.highestCorner;
        cell.shape = same.shape;
        cell.coastTexture = same.coastTexture;
        if (same.coastTexture != kNoCoastTexture) {
            cell.coastValue1 = same.coastValue1;
            cell.coastValue2 = same.coastValue2;
        }
    }
}

} // namespace

KV_WHOLE_MAP_SCAN void CLand::RebuildCells() {
    if (!ArraysFit()) return;
    const std::array<uint8_t, kLandCellCount>& variations = CellVariations();
    // Straight through the arrays: the sweep visits every cell of the map on
    // every load, so it does without the checked accessors.
    const std::size_t side = std::size_t(cellsPerSide_);
    const std::size_t corners = side + 1;
    const uint8_t* const h = heights.data();
    LandCell* const out = cells.data();
    for (std::size_t y = 0; y < side; ++y) {
        const uint8_t* const top = h + y * corners;
        const uint8_t* const bottom = top + corners;
        LandCell* const row = out + y * side;
        const uint8_t* const variation = variations.data() + y * std::size_t(kLandCells);
        // A row between two corner rows equal to the two of the row above
        // has that row's cells (flat land and the open sea, above all).
        if (y > 0 && std::memcmp(top - corners, top, corners) == 0 && std::memcmp(top, bottom, corners) == 0) {
            const LandCell* const above = row - side;
            for (std::size_t x = 0; x < side; ++x) {
                CopyDerivedBytes(above[x], row[x]);
                row[x].waterClass = uint8_t(row[x].waterClass | variation[x]);
            }
            continue;
        }
        // Runs of cells with the same four corners (flat land, the sea, even
        // slopes) are common: such a cell takes what was computed for the one
        // before it instead of computing it again.
        uint32_t previousCorners = 0;
        for (std::size_t x = 0; x < side; ++x) {
            const std::array<uint8_t, 4> c = {top[x], top[x + 1], bottom[x + 1], bottom[x]};
            const uint32_t packed = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
            LandCell& cell = row[x];
            if (x > 0 && packed == previousCorners) {
                CopyDerivedBytes(row[x - 1], cell);
            } else {
                cell.waterClass = 0;
                cell.groundLevel = uint8_t(ComputeLandCell(c, coastline, cell));
            }
            // A smaller land takes the variations of the game map's cells
            // at the same places.
            cell.waterClass = uint8_t(cell.waterClass | variation[x]);
            previousCorners = packed;
        }
    }
}

void CLand::ComputeCellRange(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Cell(x, y).groundLevel = uint8_t(ComputeCell(x, y));
}

KV_WHOLE_MAP_SCAN void CLand::RepairSlopes(int x0, int y0, int x1, int y1) {
    if (heights.size() != HeightCount()) return;
    const int last = CornersPerSide() - 1;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, last);
    y1 = std::min(y1, last);
    if (x0 > x1 || y0 > y1) return;
    const auto inside = [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    const auto index = [this](int x, int y) { return uint32_t(HeightIndex(x, y)); };

    // Each corner inside ends at the lowest of (h(u) + kSlopeLimit × steps
    // from u) over every corner u it can reach through the rectangle, and
    // over the neighbours just outside it, which stay as they are. The
    // corners that can lower a neighbour are taken lowest first, so a corner
    // is lowered straight to its final height and only the land around a
    // steep spot is visited. A corner can lower a neighbour only when it
    // stands more than kSlopeLimit below it, so at first only the lower
    // corner of each such pair is queued.
    std::array<std::vector<uint32_t>, 256> byHeight;
    const auto queuePair = [&](int ax, int ay, int bx, int by) {
        const int a = Height(ax, ay), b = Height(bx, by);
        if (a - b > kSlopeLimit && inside(ax, ay))
            byHeight[size_t(b)].push_back(index(bx, by));
        else if (b - a > kSlopeLimit && inside(bx, by))
            byHeight[size_t(a)].push_back(index(ax, ay));
    };
    // A stretch of a row whose corners are all equal has no steep pair
    // along it, nor has one equal to the stretch below it across: flat land
    // and the open sea are passed over a row at a time.
    const auto sameRun = [this](int xa, int ya, int xb, int yb, int count) {
        return count <= 0 || std::memcmp(&Height(xa, ya), &Height(xb, yb), std::size_t(count)) == 0;
    };
    const int alongFirst = std::max(x0 - 1, 0), alongLast = std::min(x1, last - 1);
    for (int y = y0; y <= y1; ++y) {
        if (sameRun(alongFirst, y, alongFirst + 1, y, alongLast - alongFirst + 1)) continue;
        for (int x = alongFirst; x <= alongLast; ++x) queuePair(x, y, x + 1, y);
    }
    for (int y = std::max(y0 - 1, 0); y <= std::min(y1, last - 1); ++y) {
        if (sameRun(x0, y, x0, y + 1, x1 - x0 + 1)) continue;
        for (int x = x0; x <= x1; ++x) queuePair(x, y, x, y + 1);
    }

    static constexpr std::array<std::array<int, 2>, 4> kNeighbours = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    for (size_t level = 0; level < byHeight.size(); ++level) {
        // Lowering puts a corner kSlopeLimit above this level, never on it,
        // so the bucket does not grow while it is walked.
        const std::vector<uint32_t>& bucket = byHeight[level];
        const int limit = int(level) + kSlopeLimit;
        for (const uint32_t at : bucket) {
            // Queued at a height it has since been lowered from.
            if (heights[at] != level) continue;
            const int x = int(at % uint32_t(CornersPerSide())), y = int(at / uint32_t(CornersPerSide()));
            for (const auto& d : kNeighbours) {
                const int nx = x + d[0], ny = y + d[1];
                if (!inside(nx, ny) || Height(nx, ny) <= limit) continue;
                Height(nx, ny) = uint8_t(limit);
                byHeight[size_t(limit)].push_back(index(nx, ny));
            }
        }
    }
}

bool CLand::CheckSlopes(int x0, int y0, int x1, int y1) const {
    if (heights.empty()) return true;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    const int corners = CornersPerSide();
    x1 = std::min(x1, corners - 1);
    y1 = std::min(y1, corners - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int h = Height(x, y);
            if ((x + 1 < corners && std::abs(h - Height(x + 1, y)) > kSlopeLimit) ||
                (y + 1 < corners && std::abs(h - Height(x, y + 1)) > kSlopeLimit) ||
                (x > 0 && std::abs(h - Height(x - 1, y)) > kSlopeLimit) ||
                (y > 0 && std::abs(h - Height(x, y - 1)) > kSlopeLimit))
                return false;
        }
    return true;
}

void CLand::ResetDirtyRect() {
    dirtyMinX = 0x7FFFFFFF;
    dirtyMinY = 0x7FFFFFFF;
    dirtyMaxX = -1;
    dirtyMaxY = -1;
}

void CLand::ExtendDirtyRect(int x, int y) {
    dirtyMinX = std::min(dirtyMinX, x);
    dirtyMinY = std::min(dirtyMinY, y);
    dirtyMaxX = std::max(dirtyMaxX, x);
    dirtyMaxY = std::max(dirtyMaxY, y);
}

void CLand::ExtendDirtyRectAtCorner(int corner, int x, int y) {
    if (OnMap(x, y)) ExtendDirtyRect(x, y);
    for (const auto& d : kCornerSharingCells[size_t(corner & 3)])
        if (OnMap(x + d[0], y + d[1])) ExtendDirtyRect(x + d[0], y + d[1]);
}

void CLand::RefreshDirtyRect() {
    if (dirtyMinX > dirtyMaxX || dirtyMinY > dirtyMaxY || cells.empty()) return;
    const int x0 = std::max(dirtyMinX, 0);
    const int y0 = std::max(dirtyMinY, 0);
    const int x1 = std::min(dirtyMaxX, cellsPerSide_ - 1);
    const int y1 = std::min(dirtyMaxY, cellsPerSide_ - 1);
    if (x0 > x1 || y0 > y1) return;
    ComputeCellRange(x0, y0, x1, y1);
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    UpdateMinimapRect(x0, y0, width, height, kMinimapTerrain);
    // During play the ambient objects' grid and the ships' sea map follow
    // the recomputed cells.
    const GameStateView* game = CurrentGameState();
    if (!game || game->ShownScreen() != GameStateView::Screen::Game) return;
    GameLandNeighbours().LandCellsChanged(x0, y0, width, height);
}

int CLand::GetCellHeight(int x, int y) const {
    if (!OnMap(x, y) || cells.empty()) return 0;
    return Cell(x, y).groundLevel;
}

int CLand::GetCellHeightStep(int x, int y) const {
    if (!OnMap(x, y) || heights.empty()) return 0;
    const auto c = CornersOf(x, y);
    return (*std::max_element(c.begin(), c.end()) + 3) / 4;
}

int CLand::ClassifyCellAtLevel(int x, int y, int direction, int level) const {
    int wx = 0, wy = 0;
    TurnViewCell(direction, x, y, wx, wy);
    if (!OnMap(wx, wy) || heights.empty()) return 0;
    const auto c = CornersOf(wx, wy);
    const int hi = *std::max_element(c.begin(), c.end());
    const int lo = *std::min_element(c.begin(), c.end());
    if (hi <= 4 * level && lo <= 4 * level) return 2;
    if (lo / 4 > level) return 0;
    if (hi / 4 > level) return 1;
    return 3;
}

int CLand::GetGroundLevelRotated(int direction, int x, int y) const {
    int wx = 0, wy = 0;
    TurnViewCell(direction, x, y, wx, wy);
    return OnMap(wx, wy) && !cells.empty() ? Cell(wx, wy).groundLevel : 0;
}

int CLand::GetCellByte3Rotated(int direction, int x, int y) const {
    int wx = 0, wy = 0;
    TurnViewCell(direction, x, y, wx, wy);
    return OnMap(wx, wy) && !cells.empty() ? Cell(wx, wy).sloped : 0;
}

int CLand::IsCellFlaggedRotated(int direction, int x, int y) const {
    int wx = 0, wy = 0;
    TurnViewCell(direction, x, y, wx, wy);
    return OnMap(wx, wy) && !cells.empty() && (Cell(wx, wy).waterClass & 3) != 0 ? 1 : 0;
}

int CLand::GetCellVariation(int x, int y) const { return OnMap(x, y) && !cells.empty() ? Cell(x, y).Variation() : 0; }

int CLand::SaveBlock(std::span<uint8_t> block) const {
    if (block.size() != BlockSize() || !ArraysFit()) return 0;
    os::ByteWriter out(block);
    if constexpr (kCellsAsStored) {
        out.bytes(cells.data(), cells.size() * kLandCellSize);
    } else {
        for (const LandCell& cell : cells) {
            out.u8(cell.waterClass);
            out.u8(cell.groundLevel);
            out.u8(cell.diagonal);
            out.u8(cell.sloped);
            out.u8(cell.editLock);
            out.u8(cell.lowestCorner);
            out.u8(cell.highestCorner);
            out.u8(cell.shape);
            out.u16(cell.coastTexture);
            out.u8(cell.coastValue1);
            out.u8(cell.coastValue2);
        }
    }
    out.bytes(heights.data(), heights.size());
    return out.ok() && out.pos() == block.size() ? 1 : 0;
}

KV_WHOLE_MAP_SCAN bool CLand::CheckBlock(std::span<const uint8_t> block, int cellsPerSide) {
    if (block.size() != BlockSizeFor(cellsPerSide)) return false;
    const std::size_t side = std::size_t(std::clamp(cellsPerSide, 1, kLandCells));
    const auto stored = block.subspan(side * side * kLandCellSize);
    // Eight heights at a time: a byte at or above 49 either has its top bit
    // set or carries into it when 0x4F is added to its low seven bits (which
    // never carries out of the byte: 0x7F + 0x4F < 0x100).
    static_assert(kLandMaxHeight == 48);
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kAdd = 0x4F4F4F4F4F4F4F4Full, kTop = 0x8080808080808080ull;
    std::size_t i = 0;
    uint64_t over = 0;
    for (; i + 8 <= stored.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, stored.data() + i, 8);
        over |= ((word & kLow7) + kAdd) | word;
    }
    if (over & kTop) return false;
    for (; i < stored.size(); ++i)
        if (stored[i] > kLandMaxHeight) return false;
    return true;
}

int CLand::LoadBlock(std::span<const uint8_t> block) {
    if (block.size() != BlockSize()) return 0;
    // A height above 48 would put the ground level past the grid's 16
    // levels; such land was not written by this game.
    if (!CheckBlock(block, cellsPerSide_)) {
        os::Log(os::LogLevel::Warn, "land", "stored land has a height above %d; refused", kLandMaxHeight);
        return 0;
    }
    return TakeCheckedBlock(block);
}

int CLand::TakeCheckedBlock(std::span<const uint8_t> block) {
    if (block.size() != BlockSize()) return 0;
    // Nothing is kept for a reader that does not keep the block.
    takes_.Move();
    takenCells_ = {};
    takenHeights_ = {};
    TakeBlock(block);
    return 1;
}

int CLand::TakeCheckedBlock(std::span<const uint8_t> block, ChangeStamp handedAt, ChangeStamp& after) {
    if (block.size() != BlockSize()) return 0;
    if (handedAt == takes_.Stamp() && takenCoastline_ == coastline.Stamp() && takenCells_.size() == CellCount() &&
        takenHeights_.size() == HeightCount()) {
        // memcpy rather than the vectors' assignment, which moves the bytes
        // with memmove (a byte at a time under the address sanitizer).
        cells.resize(CellCount());
        heights.resize(HeightCount());
        std::memcpy(static_cast<void*>(cells.data()), takenCells_.data(), cells.size() * sizeof(LandCell));
        std::memcpy(heights.data(), takenHeights_.data(), heights.size());
        history.Reset(kLandHistoryDepth);
    } else {
        takes_.Move();
        TakeBlock(block);
        takenCells_.resize(CellCount());
        takenHeights_.resize(HeightCount());
        std::memcpy(static_cast<void*>(takenCells_.data()), cells.data(), cells.size() * sizeof(LandCell));
        std::memcpy(takenHeights_.data(), heights.data(), heights.size());
        takenCoastline_ = coastline.Stamp();
    }
    after = takes_.Stamp();
    return 1;
}

void CLand::TakeBlock(std::span<const uint8_t> block) {
    cells.resize(CellCount());
    heights.resize(HeightCount());
    os::ByteReader in(block);
    if constexpr (kCellsAsStored) {
        in.bytes(cells.data(), cells.size() * kLandCellSize);
    } else {
        for (LandCell& cell : cells) {
            cell.waterClass = in.u8();
            cell.groundLevel = in.u8();
            cell.diagonal = in.u8();
            cell.sloped = in.u8();
            cell.editLock = in.u8();
            cell.lowestCorner = in.u8();
            cell.highestCorner = in.u8();
            cell.shape = in.u8();
            cell.coastTexture = in.u16();
            cell.coastValue1 = in.u8();
            cell.coastValue2 = in.u8();
        }
    }
    in.bytes(heights.data(), heights.size());
    RepairSlopes(0, 0, CornersPerSide() - 1, CornersPerSide() - 1);
    RebuildCells();
    // The undo steps belong to the land that was replaced.
    history.Reset(kLandHistoryDepth);
}

gpu::Texture* CLand::GetLandTexture(uint32_t number) {
    const uint32_t count = coastline.RecordCount();
    if (count == 0 || number >= count) return nullptr;
    if (coastTextures.size() != count) coastTextures.assign(count, nullptr);
    gpu::TexturePtr& slot = coastTextures[number];
    if (!slot) {
        char path[48];
        std::snprintf(path, sizeof path, kCoastTexturePattern, int(number));
        gpu::TexturePtr texture;
        const gpu::Result result = LoadTexture(path, LandTextureFormat(), texture, nullptr, nullptr);
        if (gpu::Succeeded(result))
            slot = std::move(texture);
        else
            ReportTextureNotLoaded("land", "coast texture", path, result);
    }
    return slot.get();
}

void CLand::ReleaseTextures() {
    for (gpu::TexturePtr& texture : coastTextures) texture.reset();
}
