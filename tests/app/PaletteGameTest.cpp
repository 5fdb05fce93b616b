// The palettes in a running game: the land's base texture is a palette
// texture, a session starts with the season's palette, the hourly step moves
// the wanted column and the frames blend toward it, and the light follows
// the clock.
#include "app/GameFixture.h"

#include "gfx/PaletteTestSupport.h"
#include "app/GameState.h"
#include "gfx/PaletteSet.h"
#include "gfx/PaletteState.h"
#include "sim/Calendar.h"
#include "ui/WindowLayer.h"
#include "world/Land.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

KV_THREADED_SUITE(PaletteGameTest);

namespace {

using palettetest::ImageColour;
using palettetest::ImagePalette;
using palettetest::Texels;

constexpr int32_t kHourMs = 3'600'000;

class PaletteGameTest : public kvtest::GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        savedCalendar_ = GameCalendar;
        for (int g = 0; g < kPaletteGroupCount; ++g)
            for (int c = 0; c < kPaletteColumnCount; ++c) {
                std::string name = PaletteImagePath(g, c);
                for (char& ch : name)
                    if (ch == '\\') ch = '/';
                std::filesystem::create_directories(std::filesystem::path(tmp_.File(name)).parent_path());
                ASSERT_TRUE(kvtest::WriteFile(tmp_.File(name), palettetest::MakeTga({}, ImagePalette(g, c), {0})));
            }
        std::filesystem::create_directories(tmp_.File("Graphics/land"));
        ASSERT_TRUE(palettetest::WritePaletteTexture(
            tmp_.File("Graphics/land/ln_h01_p02.tga"), 4, 1, {1, 2, 3, 4}, ImagePalette(2, 0)));
        ASSERT_EQ(app_->InitInstance(), 1);
        ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
        ASSERT_TRUE(SingletonTable.paletteSet && SingletonTable.paletteState && SingletonTable.land);
    }
    void TearDown() override {
        app_.reset();
        GameCalendar = savedCalendar_;
        GameAppFixture::TearDown();
    }

    // Starts the session at a date and runs one frame into the game.
    void StartAt(int month, int day, int hour) {
        GameCalendar.month = month;
        GameCalendar.day = day;
        GameCalendar.hour = hour;
        GameCalendar.minute = 0;
        StartGameSession();
        GameInfo.gameRunning = 1;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
    }
    void RunFor(int32_t ms) {
        PlayState.fixedStep = ms;
        RunFrame(app_->gameState);
    }
    uint32_t LandTexel() { return Texels(*SingletonTable.land->baseTexture)[2]; }
    // A colour of the palette images as the set's textures hold it.
    static uint32_t Stored(int group, int column, int index) {
        return ConvertPaletteEntry(SingletonTable.paletteSet->formatMode, ImageColour(group, column, index));
    }

    GameCalendarRecord savedCalendar_;
};

TEST_F(PaletteGameTest, TheLandFollowsTheSeasonIntoWinter) {
    CPaletteSet& palettes = *SingletonTable.paletteSet;
    ASSERT_TRUE(SingletonTable.land->baseTexture);
    ASSERT_EQ(palettes.Textures().size(), 1u);
    EXPECT_EQ(palettes.Textures()[0]->group, 2);
    EXPECT_EQ(LandTexel(), Stored(2, 0, 3)) << "the file's own colours before a session";

    StartAt(11, 30, 22);
    EXPECT_EQ(palettes.wantedColumn, 2);
    EXPECT_EQ(palettes.loadedColumn, 2);
    EXPECT_EQ(LandTexel(), Stored(2, 2, 3));

    // Midnight into December 1st: the hourly step wants winter, the frame
    // starts the blend.
    RunFor(kHourMs);
    RunFor(kHourMs);
    ASSERT_EQ(GameCalendar.month, 12);
    EXPECT_EQ(palettes.wantedColumn, 4);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendRunning);
    bool between = false;
    for (int frame = 0; frame < 40 && palettes.blendState == CPaletteSet::kBlendRunning; ++frame) {
        RunFor(6 * kHourMs);
        if (palettes.blendStep > 0 && palettes.blendStep < kLastBlendStep)
            between = between || LandTexel() == palettes.BlendPalette(2, palettes.blendStep)[3];
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(LandTexel(), Stored(2, 4, 3));
}

TEST_F(PaletteGameTest, TheLightFollowsTheClock) {
    // Fine weather held: the weather left by an earlier game would fade the
    // light toward its own colours. The state took the weather the program
    // started with (drawn from the clock's seed), so it starts again under
    // the held one.
    palettetest::ScopedWeather fine;
    ASSERT_EQ(SingletonTable.paletteState->Init(), 1);
    StartAt(7, 10, 16);
    const CPaletteState& state = *SingletonTable.paletteState;
    for (int step = 0; step < 8; ++step) {
        RunFor(kHourMs / 2);
        SCOPED_TRACE(::testing::Message() << GameCalendar.hour << ":" << GameCalendar.minute);
        const LightColour expected =
            ComputeLightColour(GameCalendar.hour, GameCalendar.minute, SeasonOfMonth(GameCalendar.month), 0);
        EXPECT_EQ(state.lightColour.tint, expected.tint);
        EXPECT_EQ(state.lightColour.level, expected.level);
    }
    EXPECT_EQ(GameCalendar.hour, 20);
    EXPECT_EQ(state.lightColour.level, 255);
}

// A session started while the game before was blending applies its own
// column, and the old blend's later steps do not paint over it.
TEST_F(PaletteGameTest, ASessionStartEndsTheBlendOfTheGameBefore) {
    StartAt(11, 30, 23);
    RunFor(kHourMs);
    CPaletteSet& palettes = *SingletonTable.paletteSet;
    ASSERT_EQ(palettes.blendState, CPaletteSet::kBlendRunning);
    RunFor(6 * kHourMs);
    ASSERT_GT(palettes.blendStep, 0);

    // The next game is a summer game whose file wanted column 4 as well.
    palettes.wantedColumn = 4;
    StartAt(7, 10, 12);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(LandTexel(), Stored(2, 4, 3));
    RunFor(6 * kHourMs);
    EXPECT_EQ(palettes.wantedColumn, 1) << "the hourly step: July is summer";
    for (int frame = 0; frame < 15; ++frame) RunFor(6 * kHourMs);
    EXPECT_EQ(LandTexel(), Stored(2, 1, 3));
}

} // namespace
