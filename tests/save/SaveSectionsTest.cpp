#include "save/SaveSections.h"

#include "core/GameInfo.h"
#include "save/SaveInfo.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/LandPrices.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "sim/Weather.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"

#include "TestSupport.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kvtest::Bytes;

// Every value the sections carry back at its start-up state, before and
// after each test.
void ResetGameState() {
    GameInfo = GameInfoRecord{};
    ResetSaveSectionStores();
    ResetWeather();
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    ResetWindowLayerState();
    ClearNoticeMarks();
    ResetPayments();
    ResetCompanyAccounts();
    ClearNotices();
    SetDefaultCalendar();
    ResetClock();
    ClockCarry = ClockBlockCarry{};
    SaveFormatVersion = kCurrentSaveFormatVersion;
    SaveTextWideFlag = 1;
}

class SaveSectionsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameState(); }
    void TearDown() override { ResetGameState(); }

    static Bytes Write(int section) {
        std::uint64_t size = 0;
        EXPECT_EQ(GetGameStateSectionSize(section, size), 1);
        Bytes out(size, 0);
        EXPECT_EQ(WriteGameStateSection(section, out), 1) << "section " << section;
        return out;
    }
    // A game that is not the start-up state in any section that has an owner.
    static void MakeSomeGame() {
        GameInfo.scenarioNumber = 12;
        GameInfo.gameName = "Harbour line";
        GameInfo.cityName = "Kitahama";
        GameInfo.companyName = "North Coast Railway";
        GameInfo.comment = "Two stations and a loan.";
        GameCalendar.year = 2011;
        GameCalendar.month = 6;
        GameCalendar.day = 14;
        WindowZOrder[83] = 88;
        WindowTable[88].open = 1;
        WindowTable[88].x = 0x5A5A;
        kvtest::Family<CStationWindow>().nameEdit[0] = u'駅';
        NoticeMarks[7 * 40 + 39] = 4;
        EconomyState.rate = 640;
        WeatherState.history[5] = kWeatherSnow;
        LandPriceGrid[1'000] = 3;
        AddPaymentRecord(1'000'000, 20'000, 2012, 1, 10);
        CompanyAccounts[0][0] = 123'456'789;
        StockTable[3].sharesHeld = 500;
    }
};

std::uint32_t U32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutI32(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
char16_t Unit(const Bytes& b, std::size_t at) { return char16_t(b[at] | (b[at + 1] << 8)); }

// The reserved and unused areas of each section: (section, offset, size).
struct Area {
    int section;
    std::size_t offset, size;
};
constexpr Area kReservedAreas[] = {
    {3, 13'816, 20},
    {3, 13'936, 96},
    {3, 14'076, 32},
    {3, 14'384, 28},
    {3, 18'616, 32},
    {4, 21'848, 32},
    {5, 34'776, 32},
    {6, 2'496, 32},
    {7, 1'836'680, 32},
    {8, 9'800, 32},
};
// Written as zero and never read.
constexpr Area kUnusedAreas[] = {{3, 13'708, 24}, {3, 19'928, 1'024}};

// ------------------------------------------------------------ sizes

TEST_F(SaveSectionsTest, EverySectionHasItsFixedSize) {
    const struct {
        int section;
        std::uint64_t size;
    } cases[] = {{1, 1'800}, {2, 1'432}, {3, 20'952}, {4, 21'880}, {5, 34'808}, {6, 2'528}, {7, 1'836'712}, {8, 9'832}};
    for (const auto& c : cases) {
        std::uint64_t size = 0;
        EXPECT_EQ(GetGameStateSectionSize(c.section, size), 1);
        EXPECT_EQ(size, c.size) << "section " << c.section;
    }
    for (int section : {-1, 9, 24}) {
        std::uint64_t size = 77;
        EXPECT_EQ(GetGameStateSectionSize(section, size), 0) << section;
        EXPECT_EQ(WriteGameStateSection(section, {}), 0) << section;
    }
}

TEST_F(SaveSectionsTest, HeaderTextNamesTheProgramAndTheKindOfFile) {
    std::u16string texts[2];
    for (int flag : {0, 1}) {
        GameInfo.newGameFlag = flag;
        const Bytes section = Write(0);
        ASSERT_GE(section.size(), 4u);
        ASSERT_EQ(section.size() % 2, 0u);
        // UTF-16 with its zero, and the only zero is the last unit.
        EXPECT_EQ(Unit(section, section.size() - 2), 0);
        std::u16string text;
        for (std::size_t i = 0; i + 2 < section.size(); i += 2) text.push_back(Unit(section, i));
        EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
        EXPECT_NE(text.find(u"Kelvoria"), std::u16string::npos);
        texts[flag] = text;
    }
    EXPECT_NE(texts[0], texts[1]);
    // Nothing reads it back: any bytes are taken.
    EXPECT_EQ(ReadGameStateSection(0, Bytes{1, 2, 3}), 1);
}

// ------------------------------------------------------------ round trips

TEST_F(SaveSectionsTest, SavingTwiceGivesTheSameSectionsWithZeroReservedAreas) {
    MakeSomeGame();
    std::vector<Bytes> first, second;
    for (int s = 1; s <= 8; ++s) first.push_back(Write(s));
    for (int s = 1; s <= 8; ++s) second.push_back(Write(s));
    EXPECT_EQ(first, second);
    for (const Area& a : kReservedAreas)
        for (std::size_t i = 0; i < a.size; ++i)
            ASSERT_EQ(first[std::size_t(a.section - 1)][a.offset + i], 0)
                << "section " << a.section << " offset " << a.offset + i;
    for (const Area& a : kUnusedAreas)
        for (std::size_t i = 0; i < a.size; ++i) ASSERT_EQ(first[std::size_t(a.section - 1)][a.offset + i], 0);
}

TEST_F(SaveSectionsTest, LoadingTheSavedSectionsRestoresTheGame) {
    MakeSomeGame();
    std::vector<Bytes> saved;
    for (int s = 1; s <= 8; ++s) saved.push_back(Write(s));
    ResetGameState();
    for (int s = 1; s <= 8; ++s) ASSERT_EQ(ReadGameStateSection(s, saved[std::size_t(s - 1)]), 1) << s;
    EXPECT_EQ(GameInfo.gameName, "Harbour line");
    EXPECT_EQ(GameInfo.companyName, "North Coast Railway");
    EXPECT_EQ(GameInfo.comment, "Two stations and a loan.");
    EXPECT_EQ(GameInfo.scenarioNumber, 12);
    EXPECT_EQ(GameCalendar.year, 2011);
    EXPECT_EQ(WindowZOrder[83], 88);
    EXPECT_EQ(WindowTable[88].x, 0x5A5A);
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[0], u'駅');
    EXPECT_EQ(NoticeMarks[7 * 40 + 39], 4);
    EXPECT_EQ(EconomyState.rate, 640);
    EXPECT_EQ(WeatherState.history[5], kWeatherSnow);
    EXPECT_EQ(LandPriceGrid[1'000], 3);
    EXPECT_EQ(PaymentTable[0].principal, 1'000'000);
    EXPECT_EQ(CompanyAccounts[0][0], 123'456'789);
    EXPECT_EQ(StockTable[3].sharesHeld, 500);
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(Write(s), saved[std::size_t(s - 1)]) << "section " << s;
}

TEST_F(SaveSectionsTest, ReservedBytesOfALoadedFileAreWrittenBackUnchanged) {
    std::vector<Bytes> file;
    for (int s = 1; s <= 8; ++s) file.push_back(Write(s));
    // Each area gets its own pattern, so that areas sharing a buffer would show.
    std::uint8_t next = 1;
    for (const Area& a : kReservedAreas)
        for (std::size_t i = 0; i < a.size; ++i) file[std::size_t(a.section - 1)][a.offset + i] = next++ | 0x80;
    for (int s = 1; s <= 8; ++s) ASSERT_EQ(ReadGameStateSection(s, file[std::size_t(s - 1)]), 1) << s;
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(Write(s), file[std::size_t(s - 1)]) << "section " << s;
}

TEST_F(SaveSectionsTest, BlocksOfOwnersNotBuiltComeBackByteForByte) {
    // The window layer's values from the train selection on are kept whole
    // except the two areas that are never read (the z-order, the records and
    // the front dialogs are checked before they are taken: WindowBlockTest).
    // (The weather's block: sim/WeatherTest.cpp; the property block:
    // sim/PropertySectionTest.cpp.)
    for (int section : {3}) {
        Bytes block = Write(section);
        for (std::size_t i = 13'740; i < block.size(); ++i) block[i] = std::uint8_t(i * 7 + i / 251 + 1);
        for (const Area& a : kUnusedAreas)
            if (a.section == section) std::fill_n(block.begin() + std::ptrdiff_t(a.offset), a.size, 0);
        if (section == 3) {
            // The station name is a text: it ends at its zero, and the rest of
            // its field is zero.
            std::fill_n(block.begin() + 18'344 + 20, 256 - 20, 0);
            block[18'344 + 18] = 0;
            block[18'344 + 19] = 0;
            // The focused train is a slot or none, never negative (37 here);
            // the train selection and the tools' actions are switches.
            std::fill_n(block.begin() + 13'740, 4, 0);
            block[13'740] = 37;
            for (std::size_t i = 13'744; i < 13'804; ++i) block[i] &= 1;
            for (std::size_t at : {13'836u, 13'840u, 13'844u}) std::fill_n(block.begin() + std::ptrdiff_t(at), 4, 0);
            block[13'836] = 1;
            block[13'844] = 1;
            // The inspected cell and the previous pick lie on the map.
            for (std::size_t at : {14'032u, 14'036u, 14'040u, 14'060u, 14'064u, 14'068u})
                std::fill_n(block.begin() + std::ptrdiff_t(at) + 1, 3, 0);
            block[14'040] &= 0x0F;
            block[14'068] &= 0x0F;
            // The points and station windows' cells lie on the map, the
            // timetable cursor on a train and a line, the column group in
            // 0 to 8 and every stop mode of the summary in 0 to 6.
            const auto putInt = [&block](std::size_t at, std::uint8_t v) {
                std::fill_n(block.begin() + std::ptrdiff_t(at), 4, 0);
                block[at] = v;
            };
            for (std::size_t cell : {14'108u, 14'416u}) {
                putInt(cell, std::uint8_t(block[cell] & 0xFF));
                putInt(cell + 4, std::uint8_t(block[cell + 4] & 0xFF));
                putInt(cell + 8, std::uint8_t(block[cell + 8] & 0x0F));
            }
            putInt(18'600, 37);
            putInt(18'604, 4);
            putInt(18'608, 8);
            for (std::size_t i = 14'444; i < 14'744; ++i) block[i] = std::uint8_t(block[i] % 7);
            // The structure palette's list (0 to 5), its six entries (0 to
            // 49) and the connection kind (0 or 1).
            for (std::size_t at = 13'848; at < 13'880; at += 4) {
                std::fill_n(block.begin() + std::ptrdiff_t(at), 4, 0);
                block[at] = std::uint8_t(at % 50);
            }
            block[13'848] = 3;
            block[13'876] = 1;
            // The finance window's trade mode (0 or 1), stock (0 to 62), loan
            // term (0 or 1), property group (0 to 9) and marker (-1 to 199).
            putInt(13'888, 1);
            putInt(13'892, 62);
            putInt(13'912, 1);
            putInt(13'928, 9);
            putInt(13'932, 199);
        }
        ASSERT_EQ(ReadGameStateSection(section, block), 1) << section;
        EXPECT_EQ(Write(section), block) << "section " << section;
    }
}

// ------------------------------------------------------------ refusals

TEST_F(SaveSectionsTest, AReaderGivenAnotherSizeRefusesAndChangesNothing) {
    MakeSomeGame();
    std::vector<Bytes> before;
    for (int s = 1; s <= 8; ++s) before.push_back(Write(s));
    for (int s = 1; s <= 8; ++s) {
        const std::size_t size = before[std::size_t(s - 1)].size();
        for (std::size_t wrong : {std::size_t(0), size - 1, size + 1}) {
            Bytes source(wrong, 0xEE);
            EXPECT_EQ(ReadGameStateSection(s, source), 0) << "section " << s << " size " << wrong;
            EXPECT_EQ(CheckGameStateSection(s, source, 1), 0) << "section " << s << " size " << wrong;
        }
        // A clock block of zeros has no calendar date, a window block of
        // zeros no screen layer and no main bar in its z-order: the saved
        // ones stand for blocks of the right size.
        const Bytes right = s == 2 || s == 3 ? before[std::size_t(s - 1)] : Bytes(size, 0);
        EXPECT_EQ(CheckGameStateSection(s, right, 1), 1) << s;
    }
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(Write(s), before[std::size_t(s - 1)]) << "section " << s;
    // A writer refuses a destination of another size.
    for (int s = 1; s <= 8; ++s) {
        Bytes small(before[std::size_t(s - 1)].size() - 1, 0);
        EXPECT_EQ(WriteGameStateSection(s, small), 0) << s;
    }
}

// ------------------------------------------------------------ section 1 texts

TEST_F(SaveSectionsTest, TextsAreCutToTheirFieldsWithTheZeroInTheLastUnit) {
    const struct {
        std::string name;
        std::size_t units; // stored before the zero
    } cases[] = {
        {std::string(127, 'n'), 127},
        {std::string(200, 'n'), 127},
        // 126 units and a pair: the pair does not fit and is not split.
        {std::string(126, 'n') + "\xF0\x9F\x9A\x83", 126},
        {std::string(125, 'n') + "\xF0\x9F\x9A\x83", 127},
    };
    for (const auto& c : cases) {
        GameInfo.gameName = c.name;
        const Bytes block = Write(1);
        for (std::size_t i = 0; i < c.units; ++i) ASSERT_NE(Unit(block, 8 + 2 * i), 0) << i;
        for (std::size_t i = c.units; i < 128; ++i) ASSERT_EQ(Unit(block, 8 + 2 * i), 0) << i;
        EXPECT_EQ(Unit(block, 264), 0); // the city name is untouched
        ASSERT_EQ(ReadGameStateSection(1, block), 1);
        EXPECT_EQ(os::Utf8ToUtf16(GameInfo.gameName).size(), c.units);
        EXPECT_EQ(GameInfo.gameName.substr(0, 125), c.name.substr(0, 125));
    }
    GameInfo.comment = std::string(600, 'c');
    const Bytes block = Write(1);
    EXPECT_NE(Unit(block, 776 + 2 * 510), 0);
    EXPECT_EQ(Unit(block, 776 + 2 * 511), 0);
}

TEST_F(SaveSectionsTest, AFieldWithoutItsZeroIsCutBeforeTheLastUnit) {
    Bytes block = Write(1);
    for (std::size_t i = 8; i < 264; i += 2) block[i] = 'x';
    ASSERT_EQ(ReadGameStateSection(1, block), 1);
    EXPECT_EQ(GameInfo.gameName, std::string(127, 'x'));
    EXPECT_EQ(GameInfo.cityName, "");
}

TEST_F(SaveSectionsTest, OlderFilesHoldTheTextsInTheAnsiCodePage) {
    // "テスト鉄道" and friends in code page 932, at the older offsets.
    const Bytes game = {0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x93, 0x53, 0x93, 0xB9};
    const Bytes city = {'O', 's', 'a', 'k', 'a'};
    const Bytes company = {0x8A, 0x94, 0x8E, 0xAE, 0x89, 0xEF, 0x8E, 0xD0};
    const Bytes comment = {0x82, 0xA0, ' ', '1'};
    Bytes block(1'800, 0);
    PutI32(block, 0, 3);
    PutI32(block, 4, 1);
    const struct {
        std::size_t offset;
        const Bytes* text;
    } fields[] = {{8, &game}, {136, &city}, {264, &company}, {392, &comment}};
    for (const auto& f : fields) std::copy(f.text->begin(), f.text->end(), block.begin() + std::ptrdiff_t(f.offset));
    SaveTextWideFlag = 0;
    ASSERT_EQ(ReadGameStateSection(1, block), 1);
    EXPECT_EQ(GameInfo.scenarioNumber, 3);
    EXPECT_EQ(GameInfo.newGameFlag, 1);
    EXPECT_EQ(GameInfo.gameName, "テスト鉄道");
    EXPECT_EQ(GameInfo.cityName, "Osaka");
    EXPECT_EQ(GameInfo.companyName, "株式会社");
    EXPECT_EQ(GameInfo.comment, "あ 1");
    EXPECT_EQ(os::Utf8ToUtf16(GameInfo.gameName), os::AnsiToUtf16(game));
    // Saved again, they are UTF-16.
    SaveTextWideFlag = 1;
    const Bytes saved = Write(1);
    EXPECT_EQ(Unit(saved, 8), u'テ');
    EXPECT_EQ(Unit(saved, 264), u'O');
}

// ------------------------------------------------------------ section 2

TEST_F(SaveSectionsTest, TheClockBlockCarriesTheLayoutVersion) {
    SaveFormatVersion = 1;
    Bytes block = Write(2);
    EXPECT_EQ(U32(block, 352), 2u);
    EXPECT_EQ(SaveFormatVersion, 2);
    PutI32(block, 352, 1);
    ASSERT_EQ(ReadGameStateSection(2, block), 1);
    EXPECT_EQ(SaveFormatVersion, 1);
}

// Section 3 on its own: WindowBlockTest.cpp.

} // namespace
