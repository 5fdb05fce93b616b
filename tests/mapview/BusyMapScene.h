#pragma once
// A developed map for whole-frame pictures and measurements: hills rising
// out of the sea, a town of buildings of several heights and footprints,
// roads, a railway line with level crossings, flat and sunken track and a
// station, and clouds over it, seen by a map view centred on the town at
// noon. The structures and clouds are drawn with the install data's
// pictures (the "game" folder beside the program, built by kvdata); the
// ground atlas is a made-up picture of 32 coloured, checkered cells. The
// scene puts its grid, land, structure table and renderer into the
// singleton table for its lifetime (the device is the caller's).
#include "core/GamePaths.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "platform/gpu/Gpu.h"
#include "sim/Calendar.h"
#include "transport/RoadTraffic.h"
#include "world/CloudLayer.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kvtest {

class BusyMapScene {
public:
    // The town's centre cell.
    static constexpr int kTownX = 128, kTownY = 128;
    static constexpr int kTownRadius = 12;

    // The install tree kvdata builds lies in the "game" folder beside the
    // program.
    static std::filesystem::path InstallFolder() {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return program.parent_path() / "game";
    }

    BusyMapScene(gpu::Device& device, int width, int height, float zoom) {
        savedGrid_ = SingletonTable.worldGrid;
        savedRenderer_ = SingletonTable.tileRenderer;
        savedLand_ = SingletonTable.land;
        savedTypes_ = SingletonTable.structureTable;
        savedTraffic_ = SingletonTable.roadTraffic;
        savedCalendar_ = GameCalendar;
        savedFolder_ = GetGameCurrentFolder();
        GameCalendar = GameCalendarRecord{};
        GameCalendar.hour = 12;
        SetGameCurrentFolder(InstallFolder().string());
        (void)types.Load(); // always 1: a missing texture shows as an empty slot
        SingletonTable.worldGrid = &grid;
        SingletonTable.tileRenderer = &renderer;
        SingletonTable.structureTable = &types;
        MakeLand();
        SingletonTable.land = land.get();
        land->baseTexture = MakeGroundAtlas(device);
        MakeTown();
        traffic = std::make_unique<CRoadTraffic>(); // its car pictures from the install data
        SingletonTable.roadTraffic = traffic.get();
        MakeTraffic();
        MakeClouds();
        view.Init(land.get());
        view.mainView.viewport = MapViewport{0, 0, width, height};
        view.SetZoom(zoom);
        view.CentreOnCell(-1, kTownX, kTownY);
    }
    ~BusyMapScene() {
        SingletonTable.worldGrid = savedGrid_;
        SingletonTable.tileRenderer = savedRenderer_;
        SingletonTable.land = savedLand_;
        SingletonTable.structureTable = savedTypes_;
        SingletonTable.roadTraffic = savedTraffic_;
        traffic->Release();
        types.Release();
        SetGameCurrentFolder(savedFolder_);
        GameCalendar = savedCalendar_;
    }
    BusyMapScene(const BusyMapScene&) = delete;
    BusyMapScene& operator=(const BusyMapScene&) = delete;

    CStructureTable types;
    std::unique_ptr<CLand> land;
    CWorldGrid grid;
    std::unique_ptr<CRoadTraffic> traffic;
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

    CellRecord& Put(int x, int y, int category, int subtype, int direction = 0) {
        CellRecord& cell = *grid.CellAt(kLevel, x, y);
        cell = CellRecord{};
        cell.category = uint8_t(category);
        cell.subtype = uint8_t(subtype);
        cell.direction = uint8_t(direction);
        return cell;
    }
    // A structure of width × depth cells whose anchor is its largest corner.
    void PutBlock(int x, int y, int category, int subtype, int width, int depth) {
        for (int j = 0; j < depth; ++j)
            for (int i = 0; i < width; ++i) {
                if (i == 0 && j == 0) continue;
                CellRecord& cell = Put(x - i, y - j, CategoryContinuation, 0);
                cell.offsetX = uint8_t(i);
                cell.offsetY = uint8_t(j);
            }
        Put(x, y, category, subtype);
    }

    // Blocks of buildings between a grid of roads: in each block one larger
    // building (houses up to skyscrapers, parks, shops) at its far corner and
    // one-cell buildings on the free cells; a line along x with a crossing at
    // every road, flat and sunken track beside it, and a station of two
    // lines over the line.
    void MakeTown() {
        std::vector<const StructureTypeRecord*> large, small;
        for (const StructureTypeRecord& r : StructureTypeTable) {
            const bool building =
                (r.category >= CategoryHouses && r.category <= CategoryDepartmentStores) || r.category == CategoryParks;
            if (!building || r.footprintWidth < 1 || r.footprintDepth < 1) continue;
            if (r.footprintWidth == 1 && r.footprintDepth == 1)
                small.push_back(&r);
            else if (r.footprintWidth <= kBlockCells && r.footprintDepth <= kBlockCells)
                large.push_back(&r);
        }
        constexpr int kMin = kTownX - kTownRadius, kMax = kTownX + kTownRadius;
        for (int y = kMin; y <= kMax; ++y)
            for (int x = kMin; x <= kMax; ++x)
                if (x % kRoadSpacing == 0 && y % kRoadSpacing == 0)
                    Put(x, y, CategoryRoad, kRoadCrossroads);
                else if (x % kRoadSpacing == 0 || y % kRoadSpacing == 0)
                    Put(x, y, CategoryRoad, kRoadStraight, y % kRoadSpacing == 0);
        std::size_t nextLarge = 0, nextSmall = 0;
        for (int by = kMin - kMin % kRoadSpacing; by < kMax; by += kRoadSpacing)
            for (int bx = kMin - kMin % kRoadSpacing; bx < kMax; bx += kRoadSpacing) {
                // The block's cells run from (bx + 1, by + 1) to (bx + 5, by + 5).
                const int farX = std::min(bx + kBlockCells, kMax), farY = std::min(by + kBlockCells, kMax);
                if (!large.empty() && farX - bx == kBlockCells && farY - by == kBlockCells) {
                    const StructureTypeRecord& r = *large[nextLarge++ % large.size()];
                    PutBlock(farX, farY, r.category, r.subtype, r.footprintWidth, r.footprintDepth);
                }
                for (int y = std::max(by + 1, kMin); y <= farY; ++y)
                    for (int x = std::max(bx + 1, kMin); x <= farX; ++x)
                        if (grid.CellAt(kLevel, x, y)->category == CategoryEmpty && !small.empty() &&
                            (x * 7 + y * 13) % 5 != 0) {
                            const StructureTypeRecord& r = *small[nextSmall++ % small.size()];
                            Put(x, y, r.category, r.subtype);
                        }
            }
        constexpr int kLineY = kTownY + 3;
        for (int x = kMin; x <= kMax; ++x)
            Put(x, kLineY, CategoryTrack, x % kRoadSpacing == 0 ? kLevelCrossingRaised : track::kStraightX);
        for (int x = kTownX - 6; x <= kTownX - 3; ++x) Put(x, kLineY + 1, CategoryTrack, kFlatTrackPiece);
        for (int x = kTownX + 7; x <= kTownX + 10; ++x) Put(x, kLineY + 1, CategoryTrack, x == kTownX + 7 ? 215 : 216);
        // The station: five cells long, its anchor row on the line.
        PutBlock(kTownX + 5, kLineY, CategoryStation, 0, 5, 2);
    }

    // Trucks sent along every street of the town, one after another with a
    // little running between them, so that they stand spread over the
    // streets; the random draws are seeded, so the same cars stand in the
    // same places.
    void MakeTraffic() {
        SeedRandom(kTrafficSeed);
        traffic->RebuildGrid();
        constexpr int kFirst =
            kTownX - kTownRadius + (kRoadSpacing - (kTownX - kTownRadius) % kRoadSpacing) % kRoadSpacing;
        constexpr int kLast = kTownX + kTownRadius - (kTownX + kTownRadius) % kRoadSpacing;
        std::vector<std::pair<RoadPoint, RoadPoint>> streets;
        for (int at = kFirst; at <= kLast; at += kRoadSpacing) {
            const auto point = [](int x, int y) { return RoadPoint{int16_t(x), int16_t(y), int16_t(kLevel)}; };
            streets.emplace_back(point(kFirst, at), point(kLast, at));
            streets.emplace_back(point(kLast, at), point(kFirst, at));
            streets.emplace_back(point(at, kFirst), point(at, kLast));
            streets.emplace_back(point(at, kLast), point(at, kFirst));
        }
        for (int i = 0; i < kTrafficSteps; ++i) {
            const auto& [from, to] = streets[std::size_t(i) % streets.size()];
            (void)traffic->AddVehicles(from, to, 1, 1);
            traffic->Tick(CRoadTraffic::kPeriod);
        }
    }

    // Three clouds of the three kinds over the town, standing still.
    void MakeClouds() {
        for (int kind = 0; kind < kCloudKinds; ++kind) {
            const int x = kTownX - 10 + kind * 10, y = kTownY - 8 + kind * 6;
            land->clouds.AddCloud(kind, 6, 4, x, y, x + 40, y + 20, kCloudNoEnd, 0, 1.0f, 0.0f, 0.0f, 0.0f, 160);
        }
    }

    static constexpr int kLevel = 3;
    static constexpr uint32_t kTrafficSeed = 12345;
    static constexpr int kTrafficSteps = 40;
    static constexpr int kRoadSpacing = 6;
    static constexpr int kBlockCells = kRoadSpacing - 1;

    CWorldGrid* savedGrid_ = nullptr;
    CTileRenderer* savedRenderer_ = nullptr;
    CLand* savedLand_ = nullptr;
    CStructureTable* savedTypes_ = nullptr;
    CRoadTraffic* savedTraffic_ = nullptr;
    GameCalendarRecord savedCalendar_{};
    std::string savedFolder_;
};

} // namespace kvtest
