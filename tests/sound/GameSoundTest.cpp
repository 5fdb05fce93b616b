// The game's sound object starts the engine over the install data's bank, or
// over the sounds' own files without one, and says in one log line what it
// found.
#include "sound/GameSound.h"

#include "platform/audio/AudioClock.h"
#include "sound/SoundInstall.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>

KV_THREADED_SUITE(GameSoundTest);

namespace {

class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override { audio::UseManualClock(); }
    void TearDown() override { audio::UseSteadyClock(); }

    // Starts a new sound object; its log line in `log`.
    int StartOne(std::unique_ptr<CGameSound>& sound, std::string& log) {
        sound = std::make_unique<CGameSound>();
        ::testing::internal::CaptureStderr();
        const int started = sound->Start(nullptr);
        log = ::testing::internal::GetCapturedStderr();
        return started;
    }
};

TEST_F(GameSoundTest, StartsOverTheBankOfTheInstallData) {
    kvtest::SoundInstall install;
    std::unique_ptr<CGameSound> sound;
    std::string log;
    ASSERT_EQ(StartOne(sound, log), 1);
    EXPECT_EQ(sound->IsInitialized(), 1);
    EXPECT_NE(log.find("sound engine started: bank "), std::string::npos) << log;
    EXPECT_NE(log.find("Sound.Dat, 173 sounds listed, 173 with a source, 159 short sounds ready"), std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST_F(GameSoundTest, WithoutABankReadsTheSoundsOwnFiles) {
    kvtest::SoundInstall install(false);
    std::unique_ptr<CGameSound> sound;
    std::string log;
    ASSERT_EQ(StartOne(sound, log), 1);
    EXPECT_NE(log.find("bank none"), std::string::npos) << log;

    std::filesystem::remove_all(install.File("SoundData"));
    std::unique_ptr<CGameSound> silent;
    EXPECT_EQ(StartOne(silent, log), 0);
    EXPECT_EQ(silent->IsInitialized(), 0);
    EXPECT_NE(log.find("sound engine not started"), std::string::npos) << log;
}

} // namespace
