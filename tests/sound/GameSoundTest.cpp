// The game's sound object starts the engine over the install data's bank, or
// over the sounds' own files without one, and says in one log line what it
// found.
#include "sound/GameSound.h"

#include "TestSupport.h"
#include "platform/audio/AudioClock.h"
#include "sound/Playlist.h"
#include "sound/SoundInstall.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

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

// The play list is the player's own file in the install data: none saved
// yet is said in the start line; a file that cannot be used is named in a
// warning with what is wrong, and the list starts from the sound list.
TEST_F(GameSoundTest, APlayListFileThatCannotBeUsedIsNamedWithWhatIsWrong) {
    kvtest::SoundInstall install;
    const std::string path = install.File("Data/playlist.dat");
    std::unique_ptr<CGameSound> sound;
    std::string log;
    ASSERT_EQ(StartOne(sound, log), 1);
    EXPECT_NE(log.find("; no play list saved ("), std::string::npos) << log;
    EXPECT_NE(log.find("playlist.dat not found)"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    sound.reset(); // writes the list
    const kvtest::Bytes good = kvtest::ReadFileBytes(path);
    ASSERT_GT(good.size(), std::size_t{kPlaylistHeaderSize + kPlaylistRecordHeaderSize});

    const auto write = [&](const kvtest::Bytes& bytes) { ASSERT_TRUE(kvtest::WriteFile(path, bytes)); };
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* logged;
    } cases[] = {
        {"read", [&] { write(good); }, nullptr},
        {"empty", [&] { write({}); }, "playlist.dat is refused: the header is cut or of another size"},
        {"cut to half", [&] { write(kvtest::Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))); },
            "playlist.dat is refused: a record"},
        {"random bytes",
            [&] {
                kvtest::Bytes random(good.size());
                for (std::size_t i = 0; i < random.size(); ++i) random[i] = uint8_t(i * 151 + 7);
                write(random);
            },
            "playlist.dat is refused: the header is cut or of another size"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "playlist.dat is not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "playlist.dat is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.damage();
        ASSERT_EQ(StartOne(sound, log), 1);
        EXPECT_EQ(log.find("play list saved"), std::string::npos) << log;
        if (!c.logged) {
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        } else {
            EXPECT_NE(log.find(std::string("warning [sound]: play list ")), std::string::npos) << log;
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_EQ(sound->Playlist()->RowCount(), 12) << "the list starts from the sound list";
        }
        sound.reset();
    }
}

} // namespace
