#pragma once
// A small map for the station tests: a world grid, a flat dry land at
// level 0 and the structure table in the singleton table, a station list
// and its timetables, and a fake of the neighbours the list calls that
// writes station blocks into the grid as the block writer does and answers
// the train questions from two flags.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// Writes a station's block as the grid's block writer does: the anchor
// carries category 5, subtype lines - 1 and the direction, the other cells
// lead to it.
inline void PutStationCells(CWorldGrid& grid, int lines, int length, int direction, int x, int y, int level) {
    const bool alongX = (direction & 1) == 0;
    const int extentX = alongX ? length : lines + 1;
    const int extentY = alongX ? lines + 1 : length;
    for (int cy = y - extentY + 1; cy <= y; ++cy) {
        for (int cx = x - extentX + 1; cx <= x; ++cx) {
            CellRecord cell;
            if (cx == x && cy == y) {
                cell.category = CategoryStation;
                cell.subtype = std::uint8_t(lines - 1);
                cell.direction = std::uint8_t(direction);
            } else {
                cell.category = CategoryContinuation;
                cell.offsetX = std::uint8_t(x - cx);
                cell.offsetY = std::uint8_t(y - cy);
            }
            *grid.CellAt(level, cx, cy) = cell;
        }
    }
}

class FakeStationWorld final : public StationWorld {
public:
    explicit FakeStationWorld(CWorldGrid& grid) : grid_(grid) {}

    void PutStationBlock(int subtype, int length, int width, int direction, int x, int y, int level) override {
        calls.push_back("PutStationBlock " + Args({subtype, length, width, direction, x, y, level}));
        PutStationCells(grid_, subtype + 1, length, direction, x, y, level);
    }
    void ClearStationBlock(int x, int y, int level) override {
        calls.push_back("ClearStationBlock " + Args({x, y, level}));
    }
    int IsTrackOccupied(int x, int y, int level, int carTest) override {
        calls.push_back("IsTrackOccupied " + Args({x, y, level, carTest}));
        return trainOnTrack;
    }
    int IsStationEmptyOfTrains(int x, int y, int level) override {
        calls.push_back("IsStationEmptyOfTrains " + Args({x, y, level}));
        return trainInStation ? 0 : 1;
    }
    void OnTilePlaced(int category, int subtype, int x, int y, int level) override {
        calls.push_back("OnTilePlaced " + Args({category, subtype, x, y, level}));
    }
    void OnTileRemoved(int x, int y, int level) override { calls.push_back("OnTileRemoved " + Args({x, y, level})); }

    std::vector<std::string> calls;
    int trainOnTrack = 0;
    bool trainInStation = false;

private:
    static std::string Args(std::initializer_list<int> values) {
        std::string out;
        for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
        return out;
    }
    CWorldGrid& grid_;
};

class StationMap : public ::testing::Test {
protected:
    void SetUp() override {
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
        land_->heights.assign(kLandHeightCount, 0);
        land_->cells.assign(kLandCellCount, LandCell{});
        for (LandCell& c : land_->cells) c.waterClass = kLandDry;
        SingletonTable.structureTable = types_.get();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        ASSERT_EQ(timetables_->ConstructArray(), 1);
        timetables_->InitAll();
        SingletonTable.stationTimetable = timetables_.get();
        stations_->Init();
        SingletonTable.stationList = stations_.get();
        SetStationWorld(&world_);
        StationRebuildTarget = StationRebuildTargetRecord{};
    }
    void TearDown() override {
        SetStationWorld(nullptr);
        StationRebuildTarget = StationRebuildTargetRecord{};
        SingletonTable.stationList = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        TimetableOptions = 1;
    }

    // Creates a station and returns its index (-1 when refused).
    int Build(int kind, int lines, int length, int direction, int x, int y, int level) {
        if (!stations_->AddStation(0, kind, lines, length, direction, x, y, level)) return -1;
        return stations_->StationIndexAtCell(x, y, level);
    }

    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    FakeStationWorld world_{*grid_};
};

} // namespace kvtest
