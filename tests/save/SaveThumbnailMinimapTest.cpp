// A saved game's thumbnail shows the land's minimap: a fixture land with
// hills, a coast of shallow water, structures, track and stations is saved
// into a save info block, and the picture read back from the file matches a
// golden image.
#include "GoldenImage.h"
#include "TestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "support/GameFolder.h"
#include "world/MinimapTestSupport.h"

#include "app/GameState.h"
#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "save/SaveInfo.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

KV_THREADED_SUITE(SaveThumbnailMinimapTest);

namespace {

class SaveThumbnailMinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device_.created(), 1);
        GameInfo = GameInfoRecord{};
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.stationList = stations_.get();
        (void)land_.Init();
        SingletonTable.land = &land_;
        SingletonTable.gameState = &game_;
        MakeFixtureLand();
    }
    void TearDown() override {
        land_.Destroy();
        SingletonTable.gameState = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.stationList = nullptr;
        GameInfo = GameInfoRecord{};
    }

    // Hills in the east rising out of the sea, a diagonal run of woods and
    // houses, a track line with two stations, and a tunnel under a hill.
    void MakeFixtureLand() {
        for (int y = 0; y < kLandCorners; ++y)
            for (int x = 0; x < kLandCorners; ++x) {
                const double h = (x - 60) * 0.35 + 8 * std::sin(y / 17.0) + 6 * std::cos(x / 11.0);
                land_.Height(x, y) = uint8_t(std::clamp(int(h), 0, kLandMaxHeight));
            }
        land_.RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
        land_.RebuildCells();
        for (int i = 0; i < 60; ++i) {
            const int x = 90 + i, y = 20 + i;
            const int level = land_.GetCellHeight(x, y);
            grid_->CellAt(level, x, y)->category = i % 3 == 0 ? CategoryHouses : CategoryWoods;
        }
        for (int x = 100; x < 220; ++x) {
            const int level = std::max(land_.GetCellHeight(x, 150), 2);
            grid_->CellAt(x < 180 ? level : 1, x, 150)->category = CategoryTrack;
        }
        kvtest::PutStation(*stations_, *grid_, 0, {kStationAtGround, 2, 7, 0, 130, 152, land_.GetCellHeight(130, 152)});
        kvtest::PutStation(
            *stations_, *grid_, 1, {kStationElevated, 1, 5, 1, 160, 152, land_.GetCellHeight(160, 152) + 1});
    }

    kvtest::GameFolder folder_{"thumbnail"};
    gfxtest::EngineDevice device_{320, 240};
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    CLand land_;
    CGameState game_;
};

TEST_F(SaveThumbnailMinimapTest, TheSavedThumbnailShowsTheMinimap) {
    kvtest::Bytes block(GetSaveInfoBlockSize(), 0);
    ASSERT_EQ(FillSaveInfoBlock(block, true), 1);

    // Into a file and back through the reader the file dialog uses.
    BlockFileImage image;
    ASSERT_EQ(CreateBlockFileImage(image, 1, std::uint32_t(block.size())), 1);
    const std::span<std::uint8_t> header = GetBlockFileUserHeader(image);
    std::copy(block.begin(), block.end(), header.begin());
    const std::string path = folder_.File("thumb.kvd");
    ASSERT_TRUE(kvtest::WriteFile(path, image));
    CSaveInfoFile file;
    ASSERT_EQ(file.Open(path), 1);
    const std::span<const std::uint8_t> tga = file.GetThumbnailTga();
    ASSERT_EQ(tga.size(), kSaveInfoTgaSize);

    // The TGA's rows run bottom-up.
    std::vector<std::uint32_t> picture(128 * 128);
    std::set<std::uint32_t> colours;
    for (std::size_t row = 0; row < 128; ++row)
        for (std::size_t x = 0; x < 128; ++x) {
            const std::uint8_t* p = tga.data() + kSaveInfoTgaHeaderSize + (row * 128 + x) * 4;
            const std::uint32_t argb =
                std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            ASSERT_EQ(argb >> 24, 0xFFu);
            picture[(127 - row) * 128 + x] = argb;
            colours.insert(argb & 0xFFFFFF);
        }
    EXPECT_EQ(colours.count(0), 0u) << "no black left in the picture";
    EXPECT_GT(colours.size(), 20u);
    // The open sea in the west.
    EXPECT_EQ(picture[64 * 128 + 2] & 0xFFFFFF, 0x164F79u);
    kvtest::ExpectMatchesGolden("save_thumbnail_minimap.bmp", picture, 128, 128);
}

// The work file written while a device reset is under way, and a block
// filled without a game state, carry zero pixels; a running game's save
// carries the picture.
TEST_F(SaveThumbnailMinimapTest, OnlyARunningGameOutsideAResetGetsAPicture) {
    const auto pixelsOf = [](const kvtest::Bytes& block) {
        return kvtest::Bytes(block.begin() + std::ptrdiff_t(kSaveInfoPixelOffset),
            block.begin() + std::ptrdiff_t(kSaveInfoPixelOffset + kThumbnailPixelBytes));
    };
    const kvtest::Bytes zeros(kThumbnailPixelBytes, 0);
    struct Case {
        const char* name;
        CGameState* game;
        int reset;
        bool picture;
    };
    const Case cases[] = {
        {"running", &game_, 0, true},
        {"reset under way", &game_, 1, false},
        {"no game state", nullptr, 0, false},
    };
    kvtest::Bytes running;
    for (const Case& c : cases) {
        SingletonTable.gameState = c.game;
        game_.resetUnderWay = c.reset;
        kvtest::Bytes block(GetSaveInfoBlockSize(), 0xCC);
        EXPECT_EQ(RenderSaveThumbnail(block), c.picture ? 1 : 0) << c.name;
        ASSERT_EQ(FillSaveInfoBlock(block, true), 1) << c.name;
        const kvtest::Bytes pixels = pixelsOf(block);
        if (c.picture) {
            EXPECT_NE(pixels, zeros) << c.name;
            running = pixels;
        } else {
            EXPECT_EQ(pixels, zeros) << c.name;
        }
    }
    game_.resetUnderWay = 0;
    SingletonTable.gameState = &game_;
    kvtest::Bytes again(GetSaveInfoBlockSize(), 0);
    ASSERT_EQ(FillSaveInfoBlock(again, true), 1);
    EXPECT_EQ(pixelsOf(again), running) << "the same picture after a reset has ended";
}

TEST_F(SaveThumbnailMinimapTest, WithoutTheLandTheThumbnailStaysBlack) {
    SingletonTable.land = nullptr;
    kvtest::Bytes block(GetSaveInfoBlockSize(), 0);
    ASSERT_EQ(FillSaveInfoBlock(block, true), 1);
    for (std::size_t i = kSaveInfoPixelOffset; i < kSaveInfoPixelOffset + kThumbnailPixelBytes; i += 4)
        ASSERT_EQ(block[i] | block[i + 1] | block[i + 2], 0) << i;
}

} // namespace
