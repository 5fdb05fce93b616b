// The minimap: three colour layers of the land computed from the land cells,
// the world grid and the station list, composed into a 256 × 256 texture,
// and drawn turned with the view, with markers for the moving objects.
#include "world/LandMinimap.h"

#include "core/GameStateView.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/ScreenVertex.h"
#include "world/Land.h"
#include "world/LandNeighbours.h"
#include "world/MapEdgeLinks.h"
#include "world/StationShape.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace {

namespace colour = minimap_colour;

constexpr std::size_t kMinimapTexels = std::size_t(kMinimapSide) * kMinimapSide;
// Ground levels at which the terrain changes its colour: below 2 water, at
// the top of the gradient the highest land.
constexpr int kLowestLandLevel = 2;
constexpr int kGradientTop = 12;

std::size_t TexelIndex(int x, int y) { return std::size_t(y) * kMinimapSide + std::size_t(x); }
bool OnMinimap(int x, int y) { return x >= 0 && x < kMinimapSide && y >= 0 && y < kMinimapSide; }
uint32_t RgbOf(uint32_t argb) { return argb & 0x00FFFFFF; }

// Structure groups by category; stations and track take the rules of the
// track-and-station layer instead.
constexpr std::array<uint8_t, CategoryShoreWorks + 1> kStructureGroups = {
    0,                                                          // empty
    3, 3, 3,                                                    // trees, woods, forest
    1,                                                          // fields
    0, 0, 0, 0,                                                 // station, track (not read)
    2,                                                          // road
    1,                                                          // underground mall
    4, 4, 4, 4, 4,                                              // houses to hotels
    1,                                                          // hot-spring inns
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // buildings to factories
    3, 3,                                                       // parks, station concourse
    4,                                                          // school
    1,                                                          // material yard
    4,                                                          // company buildings
    1, 1,                                                       // under construction, continuation
    0,                                                          // shore works
};

bool IsTrackCategory(int category) {
    return category == CategoryTrack || category == CategoryHighSpeedTrack || category == CategoryMaglevTrack;
}

uint32_t GradientColour(int level) {
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const int a = int((colour::kGradientLow >> shift) & 0xFF);
        const int b = int((colour::kGradientHigh >> shift) & 0xFF);
        const int c = std::clamp(a + (b - a) * level / kGradientTop, 0, 255);
        out |= uint32_t(c) << shift;
    }
    return out;
}

uint32_t TerrainColour(const LandCell& cell) {
    const int g = cell.groundLevel;
    if (g < kLowestLandLevel) {
        if (cell.coastTexture != kNoCoastTexture) return colour::kWaterCoast;
        return g == 1 ? colour::kWaterLevel1 : colour::kWaterLevel0;
    }
    if (g != kGradientTop && cell.sloped == 0) return colour::kFlatLand;
    return GradientColour(g);
}

// The highest structure of the column: its group colour; a station leaves
// the layer as it is, track is left to the track layer.
uint32_t StructureColour(const CWorldGrid& grid, int x, int y, uint32_t current) {
    for (int level = CWorldGrid::kLevels - 1; level >= 0; --level) {
        const int category = grid.GetCellCategory(level, x, y);
        if (category == CategoryEmpty) continue;
        if (category == CategoryStation) return current;
        if (IsTrackCategory(category)) return colour::kKey;
        return category < int(kStructureGroups.size()) ? colour::kGroup[kStructureGroups[size_t(category)]]
                                                       : colour::kKey;
    }
    return colour::kKey;
}

// The highest track of the column, coloured by where it lies against the
// ground.
uint32_t TrackColour(const CWorldGrid& grid, int x, int y, int groundLevel) {
    for (int level = CWorldGrid::kLevels - 1; level >= 0; --level) {
        if (!IsTrackCategory(grid.GetCellCategory(level, x, y))) continue;
        if (level >= groundLevel) return colour::kWhite;
        if (groundLevel > 1 || level > 0) return colour::kTrackBelowGround;
        return colour::kTrackUnderLowLand;
    }
    return colour::kKey;
}

gpu::Device* EngineDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

// The objects that show on the minimap, in drawing order: ships, trains,
// ambient objects, the trains at the ends of the map-edge lines.
std::vector<MinimapMarker> CollectMarkers() {
    std::vector<MinimapMarker> markers;
    GameLandNeighbours().AddMoverMarkers(markers);
    if (const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks)
        for (int record = 0; record < kLinkLines; ++record)
            for (int track = 0; track < 2; ++track) {
                // Only slot 0 of each track runs trains.
                if (!links->records[size_t(record)].active[size_t(track * 2)]) continue;
                int x = 0, y = 0, level = 0;
                links->GetLinkEndPosition(record, track, 0, x, y, level);
                markers.push_back({x, y, colour::kTrainMarker, colour::kTrainOutline});
            }
    return markers;
}

void DrawMarker(gpu::Device& device, float px, float py, uint32_t fill, uint32_t outline) {
    constexpr float r = float(kMinimapMarkerReach);
    const LineVertex square[4] = {{px - r, py - r, 0, 1, fill}, {px + r, py - r, 0, 1, fill},
        {px - r, py + r, 0, 1, fill}, {px + r, py + r, 0, 1, fill}};
    gfx_detail::SubmitDraw(device, gpu::PrimitiveType::TriangleStrip, 2, square, 4, sizeof(LineVertex), nullptr, 0);
    const LineVertex frame[5] = {{px - r, py - r, 0, 1, outline}, {px + r, py - r, 0, 1, outline},
        {px + r, py + r, 0, 1, outline}, {px - r, py + r, 0, 1, outline}, {px - r, py - r, 0, 1, outline}};
    gfx_detail::SubmitDraw(device, gpu::PrimitiveType::LineStrip, 4, frame, 5, sizeof(LineVertex), nullptr, 0);
}

} // namespace

std::array<std::array<float, 2>, 4> MinimapCornerCoordinates(int direction) {
    constexpr float a = 0.5f / kMinimapSide, b = 1.0f - 0.5f / kMinimapSide;
    constexpr int last = kMinimapSide - 1;
    constexpr std::array<std::array<int, 2>, 4> kViewCorners = {{{0, 0}, {last, 0}, {0, last}, {last, last}}};
    std::array<std::array<float, 2>, 4> uv{};
    for (std::size_t k = 0; k < kViewCorners.size(); ++k) {
        int wx = 0, wy = 0;
        ViewTransformTable[std::size_t(direction & 3)](kViewCorners[k][0], kViewCorners[k][1], wx, wy);
        uv[k] = {wx == 0 ? a : b, wy == 0 ? a : b};
    }
    return uv;
}

uint32_t PaleStationColour(uint32_t station) {
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const int s = int((station >> shift) & 0xFF);
        out |= uint32_t(int(255.0f + float(s - 255) * 0.4f)) << shift;
    }
    return out;
}

StationFootprint StationFootprintAt(int direction, int lineCount, int platformLength, int x0, int y0) {
    // The platform runs along x for directions 0 and 2, along y for 1 and 3;
    // the block reaches back from the anchor, its largest cell.
    const int r = direction & 3;
    const int c = kMaxStationLines - lineCount;
    const bool alongX = r == 0 || r == 2;
    const int ax = alongX ? 0 : 1, ay = alongX ? 1 : 0;
    const int along = platformLength == kShortPlatform ? kShortPlatform - 1 : kLongPlatform - 1;
    const int across = kMaxStationLines;
    const int bx = alongX ? -along : -across, by = alongX ? -across : -along;
    StationFootprint f;
    f.direction = direction;
    f.x = x0 + bx + ax * c;
    f.y = y0 + by + ay * c;
    f.width = -bx + 1 - ax * c;
    f.depth = -by + 1 - ay * c;
    return f;
}

StationFootprint AnchoredStationFootprint(int x, int y, int level, int lineCount, int platformLength) {
    int direction = 0;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && OnMinimap(x, y) && level >= 0 && level < CWorldGrid::kLevels)
        direction = grid->GetCellDirection(level, x, y);
    return StationFootprintAt(direction, lineCount, platformLength, x, y);
}

void CLand::UpdateMinimapRect(int x, int y, int width, int height, int layerFlags) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = int(std::min<long long>(static_cast<long long>(x) + width - 1, kMinimapSide - 1));
    const int y1 = int(std::min<long long>(static_cast<long long>(y) + height - 1, kMinimapSide - 1));
    if (x0 > x1 || y0 > y1) return;
    for (std::vector<uint32_t>* layer : {&minimapTerrain, &minimapStructures, &minimapTrack})
        if (layer->size() != kMinimapTexels) layer->assign(kMinimapTexels, colour::kKey);
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const bool haveCells = ArraysFit();
    const LandCell openSea{};

    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            const std::size_t i = TexelIndex(cx, cy);
            // A smaller land leaves the rest of the map as open sea.
            const LandCell& cell = haveCells && OnMap(cx, cy) ? Cell(cx, cy) : openSea;
            if (layerFlags & kMinimapTerrain) minimapTerrain[i] = TerrainColour(cell);
            if (layerFlags & kMinimapStructures)
                minimapStructures[i] = grid ? StructureColour(*grid, cx, cy, minimapStructures[i]) : colour::kKey;
            if (layerFlags & kMinimapTrack)
                minimapTrack[i] = grid ? TrackColour(*grid, cx, cy, cell.groundLevel) : colour::kKey;
        }
    if (layerFlags & kMinimapTrack) {
        PaintStationFootprints(x0, y0, x1, y1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) ShadeTrackLayer(cx, cy);
    }
    WriteMinimapTexels(x0, y0, x1, y1);
}

void CLand::UpdateCell(int x, int y, int layerFlags) {
    if (!OnMinimap(x, y)) return;
    UpdateMinimapRect(x, y, 1, 1, layerFlags);
}

void CLand::PaintStationFootprints(int x0, int y0, int x1, int y1) {
    std::vector<MinimapStation> stations;
    GameLandNeighbours().ListStations(stations);
    // Only the stations whose footprint meets the rectangle paint in it; the
    // rectangle is often one cell, so they are picked before the sort.
    struct Painted {
        const MinimapStation* station;
        StationFootprint footprint;
    };
    std::vector<Painted> inUse;
    // A footprint ends at its anchor and reaches at most kFootprintReach
    // cells back from it while the line count is in range: stations anchored
    // elsewhere are passed over before their footprint is worked out.
    constexpr int kFootprintReach = std::max(kLongPlatform - 1, kMaxStationLines);
    for (const MinimapStation& record : stations) {
        if (record.anchorX < x0 || record.anchorY < y0) continue;
        if (record.lineCount <= kMaxStationLines &&
            (record.anchorX - kFootprintReach > x1 || record.anchorY - kFootprintReach > y1))
            continue;
        const StationFootprint f = AnchoredStationFootprint(
            record.anchorX, record.anchorY, record.anchorLevel, record.lineCount, record.platformLength);
        if (f.x > x1 || f.y > y1 || f.x + f.width - 1 < x0 || f.y + f.depth - 1 < y0) continue;
        inUse.push_back({&record, f});
    }
    // Lower stations first, so that a station above another shows.
    std::stable_sort(inUse.begin(), inUse.end(),
        [](const Painted& a, const Painted& b) { return a.station->anchorLevel < b.station->anchorLevel; });
    for (const auto& [station, f] : inUse) {
        const bool knownKind = station->kind >= 0 && station->kind < int(paleStationColours.size());
        const uint32_t edgeColour = knownKind ? colour::kStation[station->kind] : colour::kWhite;
        const uint32_t innerColour = knownKind ? paleStationColours[size_t(station->kind)] : colour::kWhite;
        const int lastX = f.x + f.width - 1, lastY = f.y + f.depth - 1;
        for (int cy = std::max(f.y, y0); cy <= std::min(lastY, y1); ++cy)
            for (int cx = std::max(f.x, x0); cx <= std::min(lastX, x1); ++cx) {
                // The edge of the building row.
                const bool edge = (f.direction == 0 && cy == lastY) || (f.direction == 1 && cx == lastX) ||
                    (f.direction == 2 && cy == f.y) || (f.direction == 3 && cx == f.x);
                minimapTrack[TexelIndex(cx, cy)] = edge ? edgeColour : innerColour;
            }
    }
}

void CLand::ShadeTrackLayer(int x, int y) {
    uint32_t& texel = minimapTrack[TexelIndex(x, y)];
    if (RgbOf(texel) != 0) return;
    const auto castsShadow = [this](int nx, int ny) {
        // Off the map nothing is coloured.
        if (!OnMinimap(nx, ny)) return false;
        const uint32_t c = minimapTrack[TexelIndex(nx, ny)];
        if (c == colour::kWhite || c == colour::kTrackBelowGround || c == colour::kTrackUnderLowLand) return true;
        return std::find(std::begin(colour::kStation), std::end(colour::kStation), c) != std::end(colour::kStation) ||
            std::find(paleStationColours.begin(), paleStationColours.end(), c) != paleStationColours.end();
    };
    if (castsShadow(x - 1, y - 1) || castsShadow(x, y - 1) || castsShadow(x - 1, y)) texel = colour::kShadow;
}

uint32_t CLand::MinimapTexel(int x, int y) const {
    if (!OnMinimap(x, y) || minimapTerrain.size() != kMinimapTexels) return colour::kKey;
    const std::size_t i = TexelIndex(x, y);
    if (minimapTrack[i] != colour::kKey) return minimapTrack[i];
    if (minimapStructures[i] != colour::kKey) return minimapStructures[i];
    return minimapTerrain[i];
}

void CLand::WriteMinimapTexels(int x0, int y0, int x1, int y1) {
    if (!minimapTexture) return;
    const gpu::Rect rect{x0, y0, x1 + 1, y1 + 1};
    gpu::LockedRect locked;
    // A lock that fails leaves the texture as it was; the layers are kept.
    if (gpu::Failed(minimapTexture->LockRect(0, locked, &rect, 0))) return;
    auto* rows = static_cast<uint8_t*>(locked.bits);
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + std::size_t(y - y0) * std::size_t(locked.pitch));
        for (int x = x0; x <= x1; ++x) row[x - x0] = MinimapTexel(x, y);
    }
    // Unlocks the level locked above, which cannot fail.
    (void)minimapTexture->UnlockRect(0);
}

void CLand::CreateMinimapTexture() {
    minimapTexture.reset();
    gpu::Device* device = EngineDevice();
    if (!device) return;
    // The full mipmap chain, of which only the top level is written.
    gpu::TexturePtr texture;
    if (gpu::Succeeded(device->CreateTexture(
            kMinimapSide, kMinimapSide, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)))
        minimapTexture = std::move(texture);
}

void CLand::DrawMinimap(int alpha, int x, int y, int width, int height, int markers) {
    if (gpu::Device* device = EngineDevice()) DrawMinimap(*device, alpha, x, y, width, height, markers);
}

void CLand::DrawMinimapWithMarkers(int alpha, int x, int y, int width, int height) {
    DrawMinimap(alpha, x, y, width, height, 1);
}

void CLand::DrawMinimap(gpu::Device& device, int alpha, int x, int y, int width, int height, int markers) {
    if (!minimapTexture) return;
    // The device refuses only state, stage and slot numbers out of range;
    // every call below uses fixed ones in range.
    if (alpha != 255) {
        (void)device.SetRenderState(gpu::kRsAlphaBlendEnable, 1);
        (void)device.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
        (void)device.SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
        (void)device.SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    }
    gpu::Viewport saved;
    (void)device.GetViewport(saved);
    gpu::Viewport area;
    area.x = uint32_t(std::max(x, 0));
    area.y = uint32_t(std::max(y, 0));
    area.width = uint32_t(std::max(width, 0));
    area.height = uint32_t(std::max(height, 0));
    (void)device.SetViewport(area);

    // The minimap turns with the view: its pixel (u, v) shows view cell
    // (u, v), as the view's outline, the cross and the click read it. Each
    // corner of the quad takes the texture coordinates of the world cell its
    // view cell turns into, half a texel inside the edges.
    const GameStateView* game = CurrentGameState();
    const int direction = game ? game->ViewRotation() & 3 : 0;
    const auto uv = MinimapCornerCoordinates(direction);
    const uint32_t tint = uint32_t(alpha & 0xFF) << 24 | 0x00FFFFFF;
    const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
    const ScreenVertex quad[4] = {
        {left, top, 0, 1, tint, uv[0][0], uv[0][1]},
        {right, top, 0, 1, tint, uv[1][0], uv[1][1]},
        {left, bottom, 0, 1, tint, uv[2][0], uv[2][1]},
        {right, bottom, 0, 1, tint, uv[3][0], uv[3][1]},
    };
    (void)device.SetTexture(0, minimapTexture);
    (void)device.SetFVF(kScreenVertexFvf);
    gfx_detail::SubmitDraw(device, gpu::PrimitiveType::TriangleStrip, 2, quad, 4, sizeof(ScreenVertex), nullptr, 0);
    (void)device.SetTexture(0, nullptr);

    if (markers) {
        (void)device.SetFVF(kColourVertexFvf);
        for (const MinimapMarker& m : CollectMarkers()) {
            // The object's cell as the turned minimap shows it: its view cell.
            int tx = 0, ty = 0;
            InverseViewTransformTable[size_t(direction)](m.x, m.y, tx, ty);
            const float px = float(tx * width / kMinimapSide + x), py = float(ty * height / kMinimapSide + y);
            DrawMarker(device, px, py, m.fill, m.outline);
        }
    }
    (void)device.SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    (void)device.SetViewport(saved);
}

int CLand::MinimapToCell(int x, int y, int size) {
    if (size <= 0) return 0;
    const int cx = x * kMinimapSide / size, cy = y * kMinimapSide / size;
    if (!OnMinimap(cx, cy)) return 0;
    GameLandNeighbours().CentreViewOn(cx, cy);
    return 1;
}
