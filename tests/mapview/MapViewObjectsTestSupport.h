#pragma once
// A small world for the structure layer and the structure pictures: a
// headless device, the structure table with one tiny texture per picture (so
// a draw tells by its texture which type it drew), flat dry land at level 2,
// the grid, the map view and the tile renderer, and a log of the draws.
#include <gtest/gtest.h>

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "mapview/MapView.h"
#include "mapview/TileRenderer.h"
#include "sim/Calendar.h"
#include "world/BuildTool.h"
#include "world/GridRulesSupport.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class ObjectLayerWorld : public ::testing::Test {
protected:
    static constexpr int kFlatHeight = 8; // level 2
    static constexpr int kGround = 2;

    void SetUp() override {
        ResetOptionTable();
        GameCalendar = GameCalendarRecord{};
        gpu::Device& device = engine_.device();
        types_->SetTextureLoader([&device](const std::string&, gpux::ImageInfo& info) {
            gpu::TexturePtr texture;
            info.width = info.height = 256;
            if (gpu::Failed(
                    device.CreateTexture(1, 1, 1, gpu::kUsageNone, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)))
                return gpu::TexturePtr();
            return texture;
        });
        types_->Load();
        land_->heights.assign(kLandHeightCount, kFlatHeight);
        land_->cells.assign(kLandCellCount, LandCell{});
        land_->RebuildCells();
        ASSERT_EQ(renderer_->Init(), 1);
        renderer_->zoom = 1.0f;
        SingletonTable.structureTable = types_.get();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapView = view_.get();
        SingletonTable.tileRenderer = renderer_.get();
        SetGridNeighbours(&world_);
        ToolState = ToolStateRecord{};
        GridState = GridStateRecord{};
    }
    void TearDown() override {
        SetGridNeighbours(nullptr);
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        ToolState = ToolStateRecord{};
        GridState = GridStateRecord{};
        GameCalendar = GameCalendarRecord{};
        ResetOptionTable();
    }

    // A cell written by hand (nothing told).
    CellRecord& Put(int category, int subtype, int x, int y, int level, int direction = 0) {
        CellRecord& c = *grid_->CellAt(level, x, y);
        c = CellRecord{};
        c.category = std::uint8_t(category);
        c.subtype = std::uint8_t(subtype);
        c.direction = std::uint8_t(direction);
        return c;
    }
    // A continuation cell leading to its anchor by (dx, dy).
    void PutContinuation(int x, int y, int level, int dx, int dy) {
        CellRecord& c = Put(CategoryContinuation, 0, x, y, level);
        c.offsetX = std::uint8_t(dx);
        c.offsetY = std::uint8_t(dy);
    }
    void ClearGrid() {
        for (CellRecord& c : grid_->Cells()) c = CellRecord{};
    }
    void SetCorners(int x0, int y0, int x1, int y1, int height) {
        for (int y = y0; y <= y1 + 1; ++y)
            for (int x = x0; x <= x1 + 1; ++x) land_->Height(x, y) = std::uint8_t(height);
        land_->RebuildCells();
    }

    // The texture a type is drawn with (null when it has none).
    gpu::TexturePtr Texture(int category, int subtype, int rotation = 0, int side = 0, int mask = 0) const {
        if (!types_->GetRecord(category, subtype)) return nullptr;
        return types_->GetModelForRotation(category, subtype, rotation, side, mask);
    }
    // The draws made with a texture.
    int DrawsWith(const gpu::TexturePtr& texture) const {
        int n = 0;
        for (const ScreenDrawCall& c : log_.calls) n += texture && c.texture == texture;
        return n;
    }

    gfxtest::EngineDevice engine_{320, 240};
    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    std::unique_ptr<CTileRenderer> renderer_ = std::make_unique<CTileRenderer>();
    RecordingNeighbours world_;
    gfxtest::DrawLog log_;
};

} // namespace kvtest
