#pragma once
// A developed map for whole-frame pictures and measurements: hills rising
// out of the sea, a town of buildings of several heights, roads, a railway
// line with a level crossing, flat and sunken track and a station, seen by a
// map view centred on the town. The ground atlas is a made-up picture of 32
// coloured, checkered cells. The scene puts its grid and renderer into the
// singleton table for its lifetime (the device is the caller's).
#include "core/SingletonTable.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "mapview/TileRenderer.h"
#include "platform/gpu/Gpu.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kvtest {

class BusyMapScene {
public:
    // The town's centre cell.
    static constexpr int kTownX = 128, kTownY = 128;
    static constexpr int kTownRadius = 12;

    BusyMapScene(gpu::Device& device, int width, int height, float zoom) {
        savedGrid_ = SingletonTable.worldGrid;
        savedRenderer_ = SingletonTable.tileRenderer;
        SingletonTable.worldGrid = &grid;
        SingletonTable.tileRenderer = &renderer;
        MakeLand();
        land->baseTexture = MakeGroundAtlas(device);
        MakeTown();
        view.Init(land.get());
        view.mainView.viewport = MapViewport{0, 0, width, height};
        view.SetZoom(zoom);
        view.CentreOnCell(-1, kTownX, kTownY);
    }
    ~BusyMapScene() {
        SingletonTable.worldGrid = savedGrid_;
        SingletonTable.tileRenderer = savedRenderer_;
    }
    BusyMapScene(const BusyMapScene&) = delete;
    BusyMapScene& operator=(const BusyMapScene&) = delete;

    std::unique_ptr<CLand> land;
    CWorldGrid grid;
    CTileRenderer renderer;
    CMapView view;

private:
    // A plateau at level 3 for the town, hills rising toward +x and the sea
    // toward -x; the slope rule holds everywhere.
    void MakeLand() {
        land = MakeFlatLand(0);
        for (int y = 0; y < kLandCorners; ++y)
            for (int x = 0; x < kLandCorners; ++x) {
                const int fromTown = std::max(std::abs(x - kTownX), std::abs(y - kTownY));
                int h = 12;
                if (fromTown > kTownRadius) h = 12 + (x - kTownX) / 2 + ((x * 5 + y * 3) % 9) - 4;
                land->Height(x, y) = uint8_t(std::clamp(h, 0, kLandMaxHeight));
            }
        land->RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
        land->RebuildCells();
        FillShading(*land, 215, 160);
    }

    static gpu::TexturePtr MakeGroundAtlas(gpu::Device& device) {
        gpu::TexturePtr texture;
        const int width = kAtlasColumns * kAtlasCellTexels, height = kAtlasRows * kAtlasCellTexels;
        if (gpu::Failed(device.CreateTexture(
                uint32_t(width), uint32_t(height), 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)))
            return nullptr;
        gpu::LockedRect locked;
        if (gpu::Failed(texture->LockRect(0, locked, nullptr))) return nullptr;
        for (int y = 0; y < height; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch));
            for (int x = 0; x < width; ++x) {
                const int column = x / kAtlasCellTexels, cellRow = y / kAtlasCellTexels;
                const int light = ((x / 8 + y / 8) & 1) ? 24 : 0;
                row[x] = 0xFF000000u | uint32_t(60 + column * 20 + light) << 16 |
                    uint32_t(90 + cellRow * 35 + light) << 8 | uint32_t(150 - column * 15);
            }
        }
        (void)texture->UnlockRect(0);
        return texture;
    }

    void Put(int x, int y, int category, int subtype, int direction = 0) {
        CellRecord& cell = *grid.CellAt(3, x, y);
        cell.category = uint8_t(category);
        cell.subtype = uint8_t(subtype);
        cell.direction = uint8_t(direction);
    }

    // Blocks of buildings between a grid of roads, a line along x with a
    // crossing, flat and sunken track, and a station of three lines.
    void MakeTown() {
        constexpr int kCategories[] = {CategoryHouses, CategoryLowRiseBuildings, CategoryMidRiseBuildings,
            CategoryHighRiseBuildings, CategorySkyscrapers, CategoryParks};
        for (int y = kTownY - kTownRadius; y <= kTownY + kTownRadius; ++y)
            for (int x = kTownX - kTownRadius; x <= kTownX + kTownRadius; ++x) {
                if (x % 6 == 0 || y % 6 == 0)
                    Put(x, y, CategoryRoad, 0);
                else if ((x * 7 + y * 13) % 5 != 0)
                    Put(x, y, kCategories[(x * 3 + y) % 6], 0);
            }
        constexpr int kLineY = kTownY + 3;
        for (int x = kTownX - kTownRadius; x <= kTownX + kTownRadius; ++x)
            Put(x, kLineY, CategoryTrack, x % 6 == 0 ? 52 : 0);
        for (int x = kTownX - 6; x <= kTownX - 3; ++x) Put(x, kLineY + 1, CategoryTrack, kFlatTrackPiece);
        for (int x = kTownX + 7; x <= kTownX + 10; ++x) Put(x, kLineY + 1, CategoryTrack, x == kTownX + 7 ? 215 : 216);
        // The station: anchor row on the line's far side, two lines behind.
        for (int x = kTownX - 2; x <= kTownX + 4; ++x) {
            Put(x, kLineY - 1, CategoryStation, 2);
            for (int line = 1; line <= 2; ++line) {
                CellRecord& cell = *grid.CellAt(3, x, kLineY - 1 - line);
                cell = CellRecord{};
                cell.category = CategoryContinuation;
                cell.offsetY = uint8_t(line);
            }
        }
    }

    CWorldGrid* savedGrid_ = nullptr;
    CTileRenderer* savedRenderer_ = nullptr;
};

} // namespace kvtest
