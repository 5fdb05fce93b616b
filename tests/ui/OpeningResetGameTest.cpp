// A device reset in the middle of a real opening: a new game picked from the
// new-game list, loaded by the title window and played from its opening,
// with the device lost while the backdrop and the logo are on screen. The
// game does not run yet, so the reset returns to the title, and the next
// pick fades, loads and opens the game afresh, with the window pictures
// loaded again for the new device.
#include "gfx/D3DDevice.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/UiPictures.h"
#include "support/ThreadedSuites.h"
#include "support/UnseenFrames.h"
#include "ui/ControlLayout.h"
#include "ui/OpeningFixture.h"
#include "ui/windows/TitleWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

KV_THREADED_SUITE(OpeningResetGameTest);
// It checks the game's states, windows and textures, not what is drawn.
KV_UNSEEN_FRAMES(OpeningResetGameTest, *);

namespace {

gpu::Device* Device() { return SingletonTable.d3dDevice ? SingletonTable.d3dDevice->GetDevice() : nullptr; }

using OpeningResetGameTest = kvtest::OpeningFixture;

TEST_F(OpeningResetGameTest, AResetDuringTheOpeningReturnsToTheTitleAndTheNextPickLoadsAfresh) {
    CGameState* gs = app_->gameState;
    // The title frame's picture is put in place only now: the start found
    // none and does not look again until the caches are reset.
    const int frame = UiControlTable[kControlTitleFrame].image;
    std::string picture = UiPicturePath(frame);
    std::replace(picture.begin(), picture.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + picture).parent_path());
    ASSERT_TRUE(gfxtest::WriteSolidTga(root_ + "/" + picture, 16, 16, 0xFF405868u));
    ASSERT_NO_FATAL_FAILURE(PickFirstNewGame());
    // The logo on the backdrop inside the title frame.
    ASSERT_TRUE(RunOpeningTo(3'000));
    EXPECT_EQ(UiPictureTexture(frame), nullptr);

    // The game is not running yet: the reset carries no game across.
    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    RunFrame(gs);
    ASSERT_TRUE(RunUntilState(gs, kStateTitle, 200));
    EXPECT_EQ(IsWindowOpen(WindowTitle), 0);
    EXPECT_EQ(GameInfo.gameRunning, 0);
    EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleStart);

    // Picked again, the game is faded to, loaded and opened, with the
    // pictures loaded afresh for the new device.
    std::fill(SingletonTable.land->heights.begin(), SingletonTable.land->heights.end(), std::uint8_t(0));
    ASSERT_NO_FATAL_FAILURE(PickFirstNewGame());
    ASSERT_TRUE(RunOpeningTo(3'000));
    EXPECT_NE(UiPictureTexture(frame), nullptr);
    EXPECT_EQ(SingletonTable.land->heights.front(), kFlatHeight) << "the new game was loaded";
    for (int frame = 0; frame < 2'000 && IsWindowOpen(WindowTitle) != 0; ++frame) {
        RunFrame(gs);
        ASSERT_TRUE(kvtest::TheLoadingEnd().WaitUntilFlagCleared());
    }
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
}

} // namespace
