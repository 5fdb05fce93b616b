// The map the title window shows: a new game picked from the new-game list is
// loaded by the title window at once and stands, with the periodic work
// suspended and the clock held, behind the opening's backdrop and logo; once
// the backdrop has gone it runs: the game state takes over and the clock
// moves.
#include "core/GameInfo.h"
#include "sim/Calendar.h"
#include "sim/PlayState.h"
#include "support/ThreadedSuites.h"
#include "ui/OpeningFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

KV_THREADED_SUITE(TitleMapGameTest);

namespace {

using TitleMapGameTest = kvtest::OpeningFixture;

TEST_F(TitleMapGameTest, ThePickedMapIsLoadedAtOnceStandsSuspendedThenRuns) {
    CGameState* gs = app_->gameState;
    std::fill(SingletonTable.land->heights.begin(), SingletonTable.land->heights.end(), std::uint8_t(0));
    ASSERT_NO_FATAL_FAILURE(PickFirstNewGame());

    // Loaded behind the backdrop: the map and its name are there, nothing
    // runs yet.
    ASSERT_TRUE(RunOpeningTo(1'000));
    EXPECT_EQ(SingletonTable.land->heights.front(), kFlatHeight);
    EXPECT_EQ(GameInfo.gameName, "Flat Test Land");
    EXPECT_EQ(PlayState.suspended, 1);
    EXPECT_EQ(PlayState.openingHold, 1);
    EXPECT_EQ(GameInfo.gameRunning, 0);
    EXPECT_EQ(gs->state, kStateTitle);

    // Two seconds of the opening later (an hour of game time at the reset
    // speed) the clock has not moved.
    const int64_t timeBefore = PlayState.gameTime;
    const GameCalendarRecord calendarBefore = GameCalendar;
    ASSERT_TRUE(RunOpeningTo(3'000));
    EXPECT_EQ(PlayState.gameTime, timeBefore);
    EXPECT_EQ(GameCalendar.hour, calendarBefore.hour);
    EXPECT_EQ(GameCalendar.minute, calendarBefore.minute);
    EXPECT_EQ(PlayState.suspended, 1);

    // Past the backdrop the map runs, while the opening goes on over it.
    ASSERT_TRUE(RunOpeningTo(kOpeningBackdropEndMs + 100));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PlayState.suspended, 0);
    EXPECT_EQ(PlayState.openingHold, 0);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(gs->state, kStateGame);
    EXPECT_EQ(IsWindowOpen(WindowTitle), 1);
    const int64_t timeRunning = PlayState.gameTime;
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(Frame());
    EXPECT_GT(PlayState.gameTime, timeRunning);
}

} // namespace
