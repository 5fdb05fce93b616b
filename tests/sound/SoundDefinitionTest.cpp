/*
 * Checks the static sound and music title tables against ids, volumes and file names written out
 * here by hand. Ranges builds the sets of looped and music ids, ExpectedVolume derives a volume
 * from its own lists, and the first test walks the table to its end marker comparing the columns
 * with them. The other tests sample file paths, the volume factor and the titles. Ids 177 and 178
 * have no row, so from 179 on a row is the id minus two.
 */
#include "sound/SoundDefinition.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Both ends are included, so {70, 70} adds the single id 70.
std::set<SoundId> Ranges(std::initializer_list<std::pair<SoundId, SoundId>> ranges) {
    std::set<SoundId> out;
    for (auto [a, b] : ranges)
        for (SoundId i = a; i <= b; ++i) out.insert(i);
    return out;
}

const std::set<SoundId> kLooped =
    Ranges({{11, 12}, {28, 30}, {37, 39}, {46, 48}, {55, 57}, {64, 66}, {70, 70}, {75, 77}, {86, 88}, {95, 97},
        {104, 106}, {113, 115}, {122, 124}, {128, 128}, {133, 135}, {142, 142}, {148, 150}, {153, 154}});
const std::set<SoundId> kMusic = Ranges({{159, 176}, {179, 180}});

int ExpectedVolume(SoundId id) {
    const std::pair<int, std::set<SoundId>> volumes[] = {
        {50, {62, 65, 68, 120, 123, 126}},
        {70, {61, 64, 67, 119, 122, 125}},
        {80, {52, 55, 58, 63, 66, 69, 110, 113, 116, 121, 124, 127}},
        {90, {53, 56, 59, 111, 114, 117}},
    };
    // No id is in two lists, so their order does not matter. Ids in none fall through: 160 is
    // music and gets 95, 0 gets 100.
    for (const auto& [volume, ids] : volumes)
        if (ids.count(id)) return volume;
    return kMusic.count(id) ? 95 : 100;
}

TEST(SoundDefinitionTable, ColumnsFollowTheListsOfIds) {
    std::size_t rows = 0;
    for (const SoundDefinition& d : SoundDefinitionTable) {
        // The end marker has a null path and would fail the checks below. Should it come too
        // early, the row count after the loop shows it.
        if (d.waveId == kNoSound) break;
        SCOPED_TRACE(d.waveId);
        // Ids run 0..176, then 179 and 180.
        EXPECT_EQ(d.waveId, rows < 177 ? static_cast<SoundId>(rows) : static_cast<SoundId>(rows + 2));
        ++rows;
        const bool music = kMusic.count(d.waveId) != 0;
        EXPECT_EQ(d.body.streamed, music ? 1 : 0);
        EXPECT_EQ(d.body.looped, kLooped.count(d.waveId) ? 1 : 0);
        EXPECT_EQ(d.body.volume, ExpectedVolume(d.waveId));
        // Music starts at 159, past the 83 to 140 range, so the cases do not overlap: 82 expects
        // 100, 84 expects 50 and 159 expects 500.
        const int fadeOut = music ? 500 : (d.waveId >= 83 && d.waveId <= 140 ? 50 : 100);
        EXPECT_EQ(d.body.fadeOut, fadeOut);
        EXPECT_EQ(d.body.fadeIn, 0);
        EXPECT_EQ(d.body.flag, 0);
        EXPECT_EQ(d.body.reserved, 0);
        // Ids up to 172 sit in the bank at their own number; the later tunes are outside it and
        // carry -1.
        EXPECT_EQ(d.body.bankIndex, d.waveId <= 172 ? d.waveId : -1);
        ASSERT_NE(d.body.path, nullptr);
    }
    EXPECT_EQ(rows, kSoundDefinitionCount);
    const SoundDefinition& end = SoundDefinitionTable[kSoundDefinitionCount];
    EXPECT_EQ(end.waveId, kNoSound);
    EXPECT_EQ(end.body.path, nullptr);
}

TEST(SoundDefinitionTable, VariantsAndKitMusicHaveTheirFiles) {
    const struct {
        SoundId id;
        const char* path;
    } cases[] = {
        {0, "SoundData\\se_s\\se_s01.wav"},
        {10, "SoundData\\se_s\\se_s15.wav"},
        {24, "SoundData\\se_c\\se_c23.wav"},
        {82, "SoundData\\se_t\\se_ts06.wav"},
        {84, "SoundData\\se_t\\se_t01bp.wav"},
        {129, "SoundData\\se_t\\se_th01p.wav"},
        {140, "SoundData\\se_t\\se_ts06p.wav"},
        {158, "SoundData\\Whip 06b.wav"},
        {172, "SoundData\\bgm\\bgm13.wav"},
        {174, "Works_Loco\\Sound\\bgm15.wav"},
        {176, "Works_Land\\Sound\\bgm17.wav"},
        {180, "Works_Schedule\\Sound\\bgm21.wav"},
    };
    for (const auto& c : cases) {
        // Closes the gap in the ids: 176 is row 176, but 180 is row 178.
        const std::size_t row = c.id <= 176 ? static_cast<std::size_t>(c.id) : static_cast<std::size_t>(c.id - 2);
        EXPECT_STREQ(SoundDefinitionTable[row].body.path, c.path) << c.id;
    }
}

TEST(SoundDefinitionTable, VolumeFactorNeverSilencesASound) {
    MusicListEntry e;
    e.volume = 80;
    EXPECT_FLOAT_EQ(DefinitionVolumeFactor(&e), 0.8f);
    // A volume of zero, or no entry at all, is raised to 0.01.
    e.volume = 0;
    EXPECT_FLOAT_EQ(DefinitionVolumeFactor(&e), 0.01f);
    EXPECT_FLOAT_EQ(DefinitionVolumeFactor(nullptr), 0.01f);
}

TEST(MusicTitleTable, TitlesAreZeroTerminatedInTheirUnits) {
    EXPECT_EQ(std::u16string(MusicTitleTable[0].data()), u"ＫＶ プロローグ");
    // Titles are indexed by id minus 159 without closing the gap, so 180 is at 21.
    EXPECT_EQ(std::u16string(MusicTitleTable[180 - 159].data()), u"隅田川のサンバ");
    // A zero in the last unit keeps reading a title as a C string inside its row.
    for (const auto& title : MusicTitleTable) EXPECT_EQ(title.back(), u'\0');
}

} // namespace
