// The whole game stepped through GameStep for game days ends in the same
// saved bytes as the recorded ones: a guard that work on the speed of the
// simulation step changes nothing of the game. The digests were taken from
// the step as it was before that work; a change of the game's behaviour on
// purpose records them again.
#include "core/OptionTable.h"
#include "core/Random.h"
#include "save/SaveLoad.h"
#include "sim/GameClock.h"
#include "support/GameDayScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvtest {
namespace {

// FNV-1a over every section the game writes, each preceded by its index and
// size, so that bytes moving between sections change it too.
std::uint64_t SavedGameDigest() {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (int i = 0; i < kSaveSectionCount; ++i) {
        std::uint64_t size = 0;
        if (!CSaveLoad::GetSectionSize(i, size)) continue;
        std::vector<std::uint8_t> bytes(size, 0);
        if (!CSaveLoad::WriteSection(i, bytes)) continue;
        for (int k = 0; k < 8; ++k) mix(std::uint8_t(std::uint64_t(i) >> (8 * k)));
        for (int k = 0; k < 8; ++k) mix(std::uint8_t(size >> (8 * k)));
        for (std::uint8_t b : bytes) mix(b);
    }
    return h;
}

struct DayCase {
    const char* name;
    std::int32_t speed;
    int days;
    std::uint64_t digest;
};

const DayCase kDayCases[] = {
    {"DefaultSpeedOneDay", GameDayScene::kDefaultSpeed, 1, 0xd949074b50fcbe82ull},
    {"FastestSpeedThreeDays", GameDayScene::kFastestSpeed, 3, 0xa16cda478447643bull},
};

// The game state lives partly in tables of the whole program (accounts,
// tallies, prices...) that earlier tests leave behind, so each case runs in
// a fresh copy of the test program (the threadsafe death-test style starts
// one) and reports its digest on the way out.
[[noreturn]] void StepAndReport(const DayCase& c) {
    ResetOptionTable();
    SeedRandom(1);
    GameDayScene scene;
    if (!scene.ok()) std::_Exit(2);
    PlayState.speedFactor = c.speed;
    for (int day = 0; day < c.days; ++day) scene.StepDay();
    std::fprintf(stderr, "digest 0x%016llx\n", static_cast<unsigned long long>(SavedGameDigest()));
    std::fflush(stderr);
    std::_Exit(0);
}

class GameDayDigestDeathTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(GameDayDigestDeathTest, SteppedDaysGiveTheRecordedGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char expected[48];
    std::snprintf(expected, sizeof expected, "digest 0x%016llx", static_cast<unsigned long long>(GetParam().digest));
    EXPECT_EXIT(StepAndReport(GetParam()), ::testing::ExitedWithCode(0), expected);
}

INSTANTIATE_TEST_SUITE_P(Days, GameDayDigestDeathTest, ::testing::ValuesIn(kDayCases),
    [](const ::testing::TestParamInfo<DayCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvtest
