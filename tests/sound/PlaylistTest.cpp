// The play list: its file written and read back, refused files that leave
// the list as it was, and the rotation through the music player.
#include "sound/GameSoundFixture.h"

#include "sound/WaveImage.h"
#include "ui/WindowLayerState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include "support/ThreadedSuites.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/FamiliesFixture.h"

KV_THREADED_SUITE(PlaylistTest);

namespace {

class PlaylistTest : public kvtest::GameSoundFixture {
protected:
    // The base switches the play list option off, so it is switched on only after the base has
    // run.
    void SetUp() override {
        GameSoundFixture::SetUp();
        Option(OptionId::PlayList).value = 1;
    }
    CPlaylist& list() { return *sound_->Playlist(); }
    std::string FilePath() const { return install_.File("Data/playlist.dat"); }
    // The on flags of every row.
    std::vector<int> OnFlags() {
        std::vector<int> flags;
        for (int32_t row = 0; row < list().RowCount(); ++row) flags.push_back(list().IsRowOn(row));
        return flags;
    }
    // Writes the value with its lowest byte first, as the file holds it: 2 becomes 02 00 00 00.
    static void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    }
};

TEST_F(PlaylistTest, AFreshListHoldsTheBuiltInTunesSwitchedOn) {
    // The bank's tunes 159..172 without the fanfares 161 and 172.
    ASSERT_EQ(list().RowCount(), 12);
    EXPECT_EQ(std::u16string(list().GetRowTitle(0)), u"ＫＶ プロローグ");
    // Row 0 is 159 and row 1 is 160; with 161 left out, row 2 is 162.
    EXPECT_EQ(std::u16string(list().GetRowTitle(2)), u"ＫＵ ジオフロント") << "161 is left out";
    for (int on : OnFlags()) EXPECT_EQ(on, 1);
    EXPECT_EQ(list().GetCurrentRow(), -1);
    EXPECT_EQ(list().GetRowTitle(12), nullptr);
}

TEST_F(PlaylistTest, SavedFlagsComeBackAfterARestart) {
    ASSERT_EQ(list().SetRowOn(3, 0), 1);
    ASSERT_EQ(list().SetRowOn(5, 0), 1);
    list().repeat = 1;
    // With no current entry the first call goes to row 0 and the second to row 1. A current row
    // other than the first makes sure that the saved one is really read back.
    ASSERT_EQ(list().Next(1), 0);
    ASSERT_EQ(list().Next(1), 1);
    const std::vector<int> flags = OnFlags();
    sound_->StopAllPlayers(kMaskAllPlayers);
    StartSound(); // the old object saves, the new one loads
    EXPECT_EQ(OnFlags(), flags);
    EXPECT_EQ(list().repeat, 1);
    EXPECT_EQ(list().GetCurrentRow(), 1);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 1);
    // A title of 10 characters has a name area of 24 bytes: the file's size
    // is the header and one record per row.
    const auto size = std::filesystem::file_size(FilePath());
    std::size_t expected = kPlaylistHeaderSize;
    for (int32_t row = 0; row < list().RowCount(); ++row) {
        const std::size_t chars = std::u16string(list().GetRowTitle(row)).size();
        // Two bytes a character and two for the end mark, rounded up to a multiple of 4: 10
        // characters make 22, so 24; 7 make exactly 16.
        expected += kPlaylistRecordHeaderSize + ((chars * 2 + 2 + 3) & ~std::size_t{3});
    }
    EXPECT_EQ(size, expected);
}

TEST_F(PlaylistTest, ABadFileIsRefusedWholeAndTheListStays) {
    ASSERT_EQ(list().SetRowOn(0, 0), 1);
    const std::vector<uint8_t> good = list().Serialize();
    ASSERT_GT(good.size(), kPlaylistHeaderSize + kPlaylistRecordHeaderSize);
    // The saved image has row 0 off and the list now has it on. A refused file that had been
    // applied even in part would show in the flags.
    ASSERT_EQ(list().SetRowOn(0, 1), 1);
    const std::vector<int> before = OnFlags();
    const std::size_t record = kPlaylistHeaderSize;
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"header version 2", [](auto& b) { Put32(b, 68, 2); }},
        {"header of another size", [](auto& b) { Put32(b, 0, 200); }},
        {"another title", [](auto& b) { b[4] = 'X'; }},
        {"a cut header", [](auto& b) { b.resize(100); }},
        {"record version 2", [&](auto& b) { Put32(b, record + 4, 2); }},
        {"record size 60", [&](auto& b) { Put32(b, record, 60); }},
        {"a cut record", [&](auto& b) { b.resize(record + 30); }},
        {"more records than the file holds", [](auto& b) { Put32(b, 72, 1000); }},
        {"a name area past the end", [&](auto& b) { Put32(b, record + 20, 0x7FFFFFF0); }},
        {"a name without its end",
            [&](auto& b) {
                const std::size_t name = record + kPlaylistRecordHeaderSize;
                // The length's lowest byte is enough here: the first title has 8 characters, so
                // its area is 20 bytes. Filling all of it with letters leaves no end mark inside
                // the area.
                const uint32_t length = uint32_t(b[record + 20]);
                for (std::size_t i = 0; i < length; ++i) b[name + i] = 'A';
            }},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so no damage carries over. The same bytes are then tried
        // twice, directly from memory and through the file.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(list().Deserialize(bytes), 0) << c.what;
        EXPECT_EQ(OnFlags(), before) << c.what;
        ASSERT_TRUE(kvtest::WriteFile(FilePath(), bytes));
        EXPECT_EQ(list().Load(), 0) << c.what;
        EXPECT_EQ(OnFlags(), before) << c.what;
    }
    // The undamaged image is still accepted, so the refusals above came from the damage.
    EXPECT_EQ(list().Deserialize(good), 1);
    EXPECT_EQ(list().IsRowOn(0), 0);
}

TEST_F(PlaylistTest, ARenamedUserTrackComesBackOff) {
    ASSERT_TRUE(
        kvtest::WriteFile(install_.File("User/Bgm/mine.wav"), kvtest::SimpleWave(kvtest::SoundSamples(181, 441))));
    // A new start is needed for the list to take in the new file. User tracks come after the
    // built-in tunes, so the track is the last row.
    StartSound();
    const int32_t row = list().RowCount() - 1;
    ASSERT_EQ(std::u16string(list().GetRowTitle(row)), u"mine.wav");
    EXPECT_EQ(list().IsRowOn(row), 0) << "user tracks start off";
    ASSERT_EQ(list().SetRowOn(row, 1), 1);
    StartSound();
    EXPECT_EQ(list().IsRowOn(list().RowCount() - 1), 1) << "kept by its title";
    // The next start still saves the flag under the old title. No track has that title any more,
    // so the renamed one gets the default for user tracks, off.
    std::filesystem::rename(install_.File("User/Bgm/mine.wav"), install_.File("User/Bgm/renamed.wav"));
    StartSound();
    ASSERT_EQ(std::u16string(list().GetRowTitle(list().RowCount() - 1)), u"renamed.wav");
    EXPECT_EQ(list().IsRowOn(list().RowCount() - 1), 0);
}

TEST_F(PlaylistTest, AFailedSaveReturns0AndLeavesWhatWasThere) {
    // A folder in the file's place makes the write fail. Once it is removed, the same save
    // succeeds.
    std::filesystem::create_directories(FilePath());
    EXPECT_EQ(list().Save(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(FilePath()));
    std::filesystem::remove(FilePath());
    EXPECT_EQ(list().Save(), 1);
}

// With only rows 4 and 7 on, the argument decides what happens at the ends: 1 wraps around, while
// 0 returns -1 and leaves no current row. From there a step forward with repeat starts at the
// first row that is on, and a step backward at the last.
TEST_F(PlaylistTest, NextWalksTheTracksThatAreOn) {
    for (int32_t row = 0; row < list().RowCount(); ++row) ASSERT_EQ(list().SetRowOn(row, row == 4 || row == 7), 1);
    EXPECT_EQ(list().Next(0), -1) << "no current entry and no repeat";
    EXPECT_EQ(list().Next(1), 4);
    EXPECT_EQ(list().Next(0), 7);
    EXPECT_EQ(list().Next(0), -1) << "the end without repeat";
    EXPECT_EQ(list().GetCurrentRow(), -1);
    EXPECT_EQ(list().Previous(1), 7) << "backward wraps to the last";
    EXPECT_EQ(list().Previous(0), 4);
    EXPECT_EQ(list().Next(1), 7);
    EXPECT_EQ(list().Next(1), 4) << "repeat wraps";
    for (int32_t row = 0; row < list().RowCount(); ++row) ASSERT_EQ(list().SetRowOn(row, row == 4), 1);
    EXPECT_EQ(list().Next(1), 4) << "one track on replays itself";
    // The option comes before everything else: even with repeat and a track switched on, the
    // answer is -1.
    Option(OptionId::PlayList).value = 0;
    EXPECT_EQ(list().Next(1), -1) << "not allowed without the play list option";
}

// Enough frames for the sound threads to settle however they are scheduled.
constexpr int kSettleFrames = 2'000;

TEST_F(PlaylistTest, PlayingHandsTracksToTheMusicPlayerAndWaitsForHigherTunes) {
    list().Start();
    EXPECT_EQ(list().IsPlaying(), 1);
    EXPECT_EQ(list().GetCurrentRow(), 0);
    // Starting only selects the row; the frames let the music player take up the track.
    Frame(2);
    EXPECT_EQ(sound_->musicPlayer.GetCurrentTrack(), 159);
    EXPECT_EQ(sound_->musicPlayer.GetCurrentPriority(), kPlaylistPriority);
    // The fanfare takes the music player from the list, which keeps its row while it waits and
    // does not skip ahead.
    ASSERT_EQ(sound_->musicPlayer.Play(161, 1.0f, -1, 0, 1, 1, 1, 0), 1);
    Frame(30);
    EXPECT_EQ(sound_->musicPlayer.GetCurrentTrack(), 161) << "the list waits";
    EXPECT_EQ(list().GetCurrentRow(), 0);
    // The engine's threads notice an ended voice in a number of frames that
    // depends on how they were scheduled (about 20 on an idle machine, up to
    // a hundred under load): the list is given frames until it acts.
    Ticks(10); // the 20 ms fanfare ends
    // The loop ends as soon as the list has acted. The limit on frames turns a list that never
    // acts into a failed check below instead of a test that hangs.
    for (int frame = 0; frame < kSettleFrames && sound_->musicPlayer.GetCurrentTrack() != 159; ++frame) Frame();
    EXPECT_EQ(list().GetCurrentRow(), 0) << "it takes up its current track again";
    EXPECT_EQ(sound_->musicPlayer.GetCurrentTrack(), 159);
    Ticks(10);
    // This time the list's own track has ended, so it moves on to another row; after the fanfare
    // it had gone back to the same one.
    for (int frame = 0; frame < kSettleFrames && list().GetCurrentRow() <= 0; ++frame) Frame();
    EXPECT_GT(list().GetCurrentRow(), 0) << "an ended track is followed by the next";
    list().Stop();
    EXPECT_EQ(list().IsPlaying(), 0);
}

} // namespace
