/*
 * Builds the world that construction-rule tests run in and records what the grid reports to its
 * surroundings. The fixture publishes its own table, land, grid and view through SingletonTable
 * and registers the recording fake with SetGridNeighbours, so code under test finds them by the
 * usual globals. Notifications become text lines in one list, which keeps the order between
 * different kinds, while changed and pending cells go to lists of their own. Helpers write heights
 * and cells directly, and changes to heights are followed by a rebuild of the land cells derived
 * from them.
 */
#pragma once
// A small world for the construction rules: a grid, land flat and dry at
// level 2 unless a test shapes it, the structure table, a map view whose
// cursor the tests set, and a recording fake of the neighbours the grid's
// writers tell and of the two cell lists the checks fill.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/GridNeighbours.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kvtest {

using CellKey = std::tuple<int, int, int>; // x, y, level

class RecordingNeighbours final : public GridNeighbours {
public:
    // Arguments are noted in the order the call declares them, and that order varies: here the
    // level comes first, while AmbientPlaced has it last and RoadCellChanged has it in the middle.
    // Expected strings must follow the order of the call in question.
    void ShipCellSet(int level, int x, int y) override { Note("ShipCellSet", {level, x, y}); }
    void ShipCellCleared(int level, int x, int y) override { Note("ShipCellCleared", {level, x, y}); }
    void AmbientPlaced(int x, int y, int level) override { Note("AmbientPlaced", {x, y, level}); }
    void AmbientRemoved(int count, int x, int y, int level) override { Note("AmbientRemoved", {count, x, y, level}); }
    void FireworksSiteAdded(int x, int y, int level) override { Note("FireworksSiteAdded", {x, y, level}); }
    void FireworksSiteRemoved(int x, int y, int level) override { Note("FireworksSiteRemoved", {x, y, level}); }
    void RoadCellChanged(int x, int level, int y, int subtype, int direction) override {
        Note("RoadCellChanged", {x, level, y, subtype, direction});
    }
    void RoadVehiclesRemoved(int level, int x, int y) override { Note("RoadVehiclesRemoved", {level, x, y}); }
    void DevelopmentTilePlaced(int category, int subtype, int x, int y, int level) override {
        Note("DevelopmentTilePlaced", {category, subtype, x, y, level});
    }
    void DevelopmentTileRemoved(int x, int y, int level) override { Note("DevelopmentTileRemoved", {x, y, level}); }
    void SiteStarted(int x, int y, int level, int period) override { Note("SiteStarted", {x, y, level, period}); }
    void SiteCleared(int level, int x, int y) override { Note("SiteCleared", {level, x, y}); }
    void StationRemoved(int x, int y, int level) override { Note("StationRemoved", {x, y, level}); }
    // Answers a question instead of reporting a change, so it is not noted. A test sets
    // platformLength to choose the answer for all stations at once.
    int StationPlatformLength(int, int, int) override { return platformLength; }
    // The two cell lists hold a cell once however often it is added, and these calls leave no line
    // in calls.
    void AddChangedCell(int x, int y, int level) override { AddOnce(changed, {x, y, level}); }
    void AddPendingCell(int x, int y, int level) override { AddOnce(pending, {x, y, level}); }
    void SetChangedCellsRefused() override { refused = true; }

    // Gets ready for another check within the same test. The noted calls and the platform length
    // are kept.
    void ClearLists() {
        changed.clear();
        pending.clear();
        refused = false;
    }
    // The calls of one kind, in order.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> out;
        // The space after the name makes the match exact: asking for DevelopmentTile does not
        // return DevelopmentTilePlaced lines. Every noted call has values, so the space is there.
        for (const std::string& c : calls)
            if (c.rfind(name + " ", 0) == 0) out.push_back(c);
        return out;
    }
    // The call names alone, in order.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            // A noted line is the name, then a space before each value, so the text up to the
            // first space is the name.
            const std::string name = c.substr(0, c.find(' '));
            out.push_back(name);
        }
        return out;
    }

    std::vector<std::string> calls;
    std::vector<CellKey> changed;
    std::vector<CellKey> pending;
    bool refused = false;
    int platformLength = 5;

private:
    void Note(const char* name, std::initializer_list<int> values) {
        std::string s = name;
        for (int v : values) s += " " + std::to_string(v);
        calls.push_back(s);
    }
    // Keeps the order of first addition, so tests can compare a list directly.
    static void AddOnce(std::vector<CellKey>& list, CellKey key) {
        if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    }
};

class GridRulesMap : public ::testing::Test {
protected:
    // Height of the flat land: level 2, dry.
    static constexpr int kFlatHeight = 8;

    void SetUp() override {
        // The loader is replaced before Load so that the table takes empty textures and needs no
        // image files or device.
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
        // Heights are the source and cells are derived, so the heights are filled first, the cells
        // are cleared, and RebuildCells then works them out.
        land_->heights.assign(kLandHeightCount, kFlatHeight);
        land_->cells.assign(kLandCellCount, LandCell{});
        land_->RebuildCells();
        SingletonTable.structureTable = types_.get();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapView = view_.get();
        SetGridNeighbours(&world_);
        // The tool and grid states are globals that outlive the fixture. They are reset at both
        // ends so that no test inherits a selection or result from another.
        ToolState = ToolStateRecord{};
        GridState = GridStateRecord{};
    }
    // The globals let go of the fixture's objects here, before the members they point to are
    // destroyed.
    void TearDown() override {
        SetGridNeighbours(nullptr);
        SingletonTable.mapView = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        ToolState = ToolStateRecord{};
        GridState = GridStateRecord{};
    }

    // Sets every corner of the cell rectangle (inclusive) to a height and
    // recomputes the land cells.
    void SetCorners(int x0, int y0, int x1, int y1, int height) {
        // A cell has corners on both of its sides, so the corner range runs one past the last
        // cell. For the single cell (3, 3) this sets the four corners from (3, 3) to (4, 4).
        for (int y = y0; y <= y1 + 1; ++y)
            for (int x = x0; x <= x1 + 1; ++x) land_->Height(x, y) = std::uint8_t(height);
        land_->RebuildCells();
    }
    void SetCorner(int x, int y, int height) {
        // A corner inside the map is shared by four cells, so changing one height can slope all of
        // them.
        land_->Height(x, y) = std::uint8_t(height);
        land_->RebuildCells();
    }
    // A structure cell written by hand (no neighbours told).
    void Put(int category, int subtype, int x, int y, int level, int direction = 0) {
        CellRecord& c = *grid_->CellAt(level, x, y);
        // The record is cleared first so that nothing of an earlier structure survives in fields
        // this helper does not set.
        c = CellRecord{};
        c.category = std::uint8_t(category);
        c.subtype = std::uint8_t(subtype);
        c.direction = std::uint8_t(direction);
    }
    // A road cell at the ground level of its column.
    void Road(int x, int y, int subtype = 0, int direction = 0) {
        // The level is read from the land when this is called, so corners must be shaped before
        // the road is put down.
        Put(CategoryRoad, subtype, x, y, land_->Cell(x, y).groundLevel, direction);
    }
    // The fixture's order is x, y, level, whereas CellAt takes the level first.
    const CellRecord& At(int x, int y, int level) const { return *grid_->CellAt(level, x, y); }
    // The cells of a level that hold anything.
    int CountCells(int level) const {
        int n = 0;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x) n += At(x, y, level).category != CategoryEmpty;
        return n;
    }
    void PointAt(int x, int y) {
        view_->cursorCellX = x;
        view_->cursorCellY = y;
    }

    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    RecordingNeighbours world_;
};

} // namespace kvtest
