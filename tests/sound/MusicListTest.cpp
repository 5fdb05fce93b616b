/*
 * Checks the list of playable waves that Build makes from the sound table, the kit music and the
 * user's own files. Positions 0 to 172 are the bank sounds, 173 to 178 the kit music and 179
 * onwards the user tracks; WaveIdAt goes from position to wave id, and Find from wave id to entry.
 * Build looks at the files present when it runs, so a test writes its files first.
 */
#include "sound/MusicList.h"

#include "sound/SoundInstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

class MusicListTest : public ::testing::Test {
protected:
    // No bank file is installed; the 173 bank entries come from the sound table.
    kvtest::SoundInstall install_{false};
    CMusicList list_;
};

TEST_F(MusicListTest, ListsTheBankSoundsAndSkipsMissingKitMusic) {
    ASSERT_EQ(list_.Build(), 1);
    EXPECT_EQ(list_.BankCount(), 173);
    // 173 bank sounds and six kit slots, which count even when empty.
    EXPECT_EQ(list_.Count(), 179);
    for (std::int32_t i = 0; i <= 172; ++i) EXPECT_EQ(list_.WaveIdAt(i), i);
    // Kit music 173-176, 179, 180 without their files: slots of -1.
    for (std::int32_t i = 173; i < 179; ++i) EXPECT_EQ(list_.WaveIdAt(i), kNoSound) << i;
    EXPECT_EQ(list_.WaveIdAt(179), kNoSound);
    EXPECT_EQ(list_.Find(173), nullptr);
    ASSERT_NE(list_.Find(165), nullptr);
    EXPECT_EQ(std::u16string(list_.Find(165)->title), u"目覚め");
    EXPECT_EQ(list_.Find(10)->title, nullptr);
}

TEST_F(MusicListTest, KitMusicIsListedWhenItsFileExists) {
    install_.WriteSound("Works_Schedule\\Sound\\bgm21.wav", 180, 10);
    ASSERT_EQ(list_.Build(), 1);
    // The kit ids skip 177 and 178, so 179 stands at position 177 and 180 at 178.
    EXPECT_EQ(list_.WaveIdAt(178), 180);
    EXPECT_EQ(list_.WaveIdAt(177), kNoSound);
    ASSERT_NE(list_.Find(180), nullptr);
    EXPECT_EQ(std::u16string(list_.Find(180)->title), u"隅田川のサンバ");
    EXPECT_EQ(list_.BankCount(), 173);
}

TEST_F(MusicListTest, FiftyUserFilesBecomeTracksTitledWithTheirNames) {
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "User/Bgm/track%02d.wav", i);
        kvtest::WriteFile(install_.File(name), "x");
    }
    ASSERT_EQ(list_.Build(), 1);
    EXPECT_EQ(list_.Count(), 179 + 50);
    // Only 50 of the 60 files are taken. A track's id is its position plus 2: 179 holds 181 and
    // 228 holds 230.
    EXPECT_EQ(list_.WaveIdAt(179), 181);
    EXPECT_EQ(list_.WaveIdAt(228), 230);
    EXPECT_EQ(list_.Find(231), nullptr);
    const MusicListEntry* first = list_.Find(181);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first->title), u"track00.wav");
    EXPECT_EQ(std::string(first->path), install_.File("User/Bgm/track00.wav"));
    EXPECT_EQ(first->streamed, 1);
    EXPECT_EQ(first->looped, 0);
    EXPECT_EQ(first->volume, 100);
    EXPECT_EQ(first->flag, 1);
    EXPECT_EQ(first->fadeOut, 500);
    EXPECT_EQ(first->bankIndex, -1);
    EXPECT_EQ(std::u16string(list_.Find(230)->title), u"track49.wav");
}

TEST_F(MusicListTest, BankIndexesOutOfOrderLeaveTheListAsItWas) {
    ASSERT_EQ(list_.Build(), 1);
    std::vector<SoundDefinition> table = {
        {0, {"a.wav", 0, 0, 100, 0, 0, 0, 100, 1, nullptr}},
        {1, {"b.wav", 0, 0, 100, 0, 0, 0, 100, 0, nullptr}},
        {kNoSound, {}},
    };
    EXPECT_EQ(CMusicList::CheckBankOrder(table), 0);
    EXPECT_EQ(list_.Build(table), 0);
    EXPECT_TRUE(list_.IsBuilt());
    EXPECT_EQ(list_.BankCount(), 173);
    EXPECT_EQ(list_.WaveIdAt(5), 5);
    // A gap is out of order too; -1 rows are skipped.
    table[0].body.bankIndex = -1;
    // With the first row skipped, the second must have index 0, so 1 is a gap.
    table[1].body.bankIndex = 1;
    EXPECT_EQ(CMusicList::CheckBankOrder(table), 0);
    table[1].body.bankIndex = 0;
    EXPECT_EQ(CMusicList::CheckBankOrder(table), 1);
}

TEST_F(MusicListTest, ResetEmptiesTheList) {
    ASSERT_EQ(list_.Build(), 1);
    list_.Reset();
    EXPECT_FALSE(list_.IsBuilt());
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(list_.WaveIdAt(0), kNoSound);
    EXPECT_EQ(list_.Find(0), nullptr);
}

} // namespace
