#pragma once
// The construction rules' small world for the structure layer and the
// structure pictures, with a headless device, the structure table with one
// tiny texture per picture (so a draw tells by its texture which type it
// drew), the tile renderer and a log of the draws.
#include <gtest/gtest.h>

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "world/BuildTool.h"
#include "world/GridRulesSupport.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class ObjectLayerWorld : public GridRulesMap {
protected:
    static constexpr int kGround = 2;

    void SetUp() override {
        GridRulesMap::SetUp();
        ResetOptionTable();
        GameCalendar = GameCalendarRecord{};
        // Again, with a texture of its own for every picture.
        gpu::Device& device = engine_.device();
        types_->Release();
        types_->SetTextureLoader([&device](const std::string&, gpux::ImageInfo& info) {
            gpu::TexturePtr texture;
            info.width = info.height = 256;
            if (gpu::Failed(
                    device.CreateTexture(1, 1, 1, gpu::kUsageNone, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)))
                return gpu::TexturePtr();
            return texture;
        });
        ASSERT_EQ(types_->Load(), 1);
        ASSERT_EQ(renderer_->Init(), 1);
        renderer_->zoom = 1.0f;
        SingletonTable.tileRenderer = renderer_.get();
    }
    void TearDown() override {
        SingletonTable.tileRenderer = nullptr;
        types_->Release(); // its textures go before the device
        GameCalendar = GameCalendarRecord{};
        ResetOptionTable();
        GridRulesMap::TearDown();
    }

    CellRecord& PutCell(int category, int subtype, int x, int y, int level) {
        Put(category, subtype, x, y, level);
        return *grid_->CellAt(level, x, y);
    }
    // A continuation cell leading to its anchor by (dx, dy).
    void PutContinuation(int x, int y, int level, int dx, int dy) {
        CellRecord& c = PutCell(CategoryContinuation, 0, x, y, level);
        c.offsetX = std::uint8_t(dx);
        c.offsetY = std::uint8_t(dy);
    }
    void ClearGrid() {
        for (CellRecord& c : grid_->Cells()) c = CellRecord{};
    }

    // The texture a type is drawn with (null when it has none).
    gpu::TexturePtr Texture(int category, int subtype, int rotation = 0, int side = 0, int mask = 0) const {
        if (!types_->GetRecord(category, subtype)) return nullptr;
        return types_->GetModelForRotation(category, subtype, rotation, side, mask);
    }

    gfxtest::EngineDevice engine_{320, 240};
    std::unique_ptr<CTileRenderer> renderer_ = std::make_unique<CTileRenderer>();
    gfxtest::DrawLog log_;
};

} // namespace kvtest
