/*
 * Tests the text tables from end to end: a line-based source is parsed, packed into fixed fields
 * and string pools, written as an image of fixed size, deflated, and read back into the
 * process-wide tables behind the getters. Build makes the tables and the image from kSource; tests
 * of damaged input change a copy of that image at offsets from BlockOffset before it is compressed
 * and read. Snapshot shows whether a read changed anything. Loads change global state, so the
 * fixture resets it before and after each test.
 */
#include "text/LanguageText.h"

#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "gfx/FontSet.h"
#include "gfx/GfxTestSupport.h"
#include "platform/font/Font.h"
#include "text/ZFile.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"
#include "core/OptionTable.h"

#include "TestSupport.h"
#include "text/Deflate.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>

KV_THREADED_SUITE(LanguageTextTest);

namespace {

using kvtest::Bytes;

// A null becomes a visible "<null>", so a missing text fails its comparison with a readable
// message; building a string from a null pointer would be undefined.
std::u16string Text(const char16_t* p) { return p ? std::u16string(p) : std::u16string(u"<null>"); }

using kvtest::Deflate;

// Byte offset of a block in the uncompressed image. Four bytes come before block 1 and the blocks
// follow in number order without gaps, so block 1 is at 4 and block 2 at 4 plus the size of block
// 1.
std::size_t BlockOffset(int block) {
    std::size_t at = 4;
    for (int b = 1; b < block; ++b) at += GetTextBlockLayout(b).bytes;
    return at;
}

using kvtest::PutU32;

// Everything a load can change, copied whole.
struct Snapshot {
    // The member initialisers take the copy, so a Snapshot records the moment it is constructed.
    std::unique_ptr<TextTableData> data = std::make_unique<TextTableData>(GetLanguageTextData());
    SaveLoadMessageTable messages = GetSaveLoadMessageTable();
    std::vector<const char16_t*> a{GetStringTableA().begin(), GetStringTableA().end()};
    std::vector<const char16_t*> b{GetStringTableB().begin(), GetStringTableB().end()};
    const HolidayTableData* holidays = HolidayTable;
    // The string tables and the holiday table are compared by address, so a load that put equal
    // texts elsewhere would still count as a change. The data and the messages are compared by
    // content.
    bool operator==(const Snapshot& o) const {
        return *data == *o.data && messages == o.messages && a == o.a && b == o.b && holidays == o.holidays;
    }
};

// Keys are block.entry, or A, B, C and N for the texts kept in pools, where B, C and N take two
// indexes. A holiday is month, day and class. In a value \s is a space and \n a line feed, while
// %n stays as written. N.0.1 is given, but empty.
constexpr const char* kSource = R"(
# a small language
1.0 = 7 14 5
1.1 = 12 25 5
2.0 = Bravo !
5.0 = Dim
6.0 = Jan
6.3 = Avr
15.4 = -12
21.2 = Conseiller
32.0 = capture vidéo
34.0 = Enregistrer
34.9 = Voulez-vous enregistrer ?%n%n    %1 %2 %3!d!
A.0 = Gare
A.64 = \sVoie\s
B.77.84 = Performances
B.148.101 = dernier
C.3.5 = Guide
N.3.18 = Trop de gares.\nCent au plus.
N.7.39 = Gare
N.0.1 =
)";

class LanguageTextTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Reading a file points HolidayTable into the language tables, so it is cleared along with
    // them and no test sees another's holidays.
    static void Reset() {
        ResetLanguageText();
        ResetOptionTable();
        CurrentLanguage = 0;
        HolidayTable = nullptr;
        SetGameCurrentFolder("");
    }

    // Tables built from kSource, and its file image.
    void Build() {
        LanguageTextSource source;
        std::string error;
        ASSERT_EQ(ParseLanguageTextSource(kSource, source, &error), 1) << error;
        // The messages start from the built-in ones while tables_ starts empty. What kSource
        // leaves out therefore reads back as built-in text for a message, but as empty text for a
        // weekday or a window.
        messages_ = GetBuiltInSaveLoadMessages();
        ASSERT_EQ(PackLanguageTextSource(source, *tables_, messages_, &error), 1) << error;
        image_ = WriteLanguageTextImage(*tables_, messages_);
        ASSERT_EQ(image_.size(), kLanguageTextImageBytes);
    }

    std::string WriteDeflated(const Bytes& image, const std::string& name = "lang.dat") {
        const std::string path = tmp_.File(name);
        kvtest::WriteFile(path, Deflate(image));
        return path;
    }

    kvtest::TempFolder tmp_{"lang"};
    std::unique_ptr<TextTableData> tables_ = std::make_unique<TextTableData>();
    SaveLoadMessageTable messages_{};
    Bytes image_;
};

TEST_F(LanguageTextTest, EachLanguageIndexNamesItsFile) {
    const struct {
        int index;
        const char* path;
    } cases[] = {
        {0, "data\\gtjpn.dat"},
        {1, "data\\gtusa.dat"},
        {2, "data\\gteng.dat"},
        {3, "data\\gtfra.dat"},
        {4, "data\\gtger.dat"},
        {5, "data\\gtspa.dat"},
        {6, "data\\gtita.dat"},
        {7, "data\\gtch1.dat"},
        {8, "data\\gtch2.dat"},
        {9, "data\\gtjpn.dat"},
        {-1, "data\\gtjpn.dat"},
        {1000, "data\\gtjpn.dat"},
    };
    // Indexes outside 0 to 8 fall back to the Japanese file, so the path is never null for the
    // cases here.
    for (const auto& c : cases) EXPECT_STREQ(GetLanguageTextPath(c.index), c.path) << c.index;
}

TEST_F(LanguageTextTest, BuiltInJapaneseHoldsUntilAFileIsRead) {
    // "Apl" is the built-in table's own spelling and has to stay. Months count from 1, weekdays
    // from 0 for Sunday.
    const char* months[] = {"Jan", "Feb", "Mar", "Apl", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(Text(GetMonthName(m)), os::Utf8ToUtf16(months[m - 1])) << m;
    EXPECT_EQ(Text(GetWeekdayName(0)), u"Sun");
    EXPECT_EQ(Text(GetWeekdayName(6)), u"Sat");
    EXPECT_EQ(Text(GetAmPmMark(0)), u"AM");
    EXPECT_EQ(Text(GetAmPmMark(1)), u"PM");
    EXPECT_EQ(Text(GetMovieCaptureMessage(0)), u"動画キャプチャ");
    EXPECT_EQ(Text(GetMovieCaptureMessage(15)), u"%1 を終了してよろしいですか？");
    EXPECT_EQ(Text(GetStillCaptureMessage(0)), u"静止画キャプチャ");
    EXPECT_EQ(Text(GetPerformanceLabel(5)), u"空ＶＲＡＭ容量");
    EXPECT_EQ(Text(GetFileDialogLabel(3)), u"鉄道会社名:");
    EXPECT_EQ(Text(GetLoadErrorCaption()), u"ロードエラー");
    EXPECT_EQ(Text(GetLoadErrorText()),
        u"このデータにはインストールされていない車両が \n含まれていますのでロードできません。");
    EXPECT_EQ(Text(GetEventNotice(3, 18)->text), u"駅が多すぎます。\n駅は最大１００箇所までしか建設できません。");
    EXPECT_EQ(
        Text(GetEventNotice(7, 12)->text), u"列車がいる駅は撤去できません。\n列車がいない時に再度実行して下さい。");
    EXPECT_EQ(GetSaveLoadMessageTable(), GetBuiltInSaveLoadMessages());
    EXPECT_EQ(CurrentLanguage, 0);
}

TEST_F(LanguageTextTest, EntriesWithoutTextAreEmptyNotNull) {
    // Two kinds of miss are mixed here: entries in range that hold no text, such as window 148,
    // column 101, and indexes out of range, such as column 102, month 13 or weekday -1.
    const char16_t* texts[] = {
        GetVehicleTypeName(0),
        GetStationCodeText(5),
        GetMsgText(0),
        GetMsgText(3'711),
        GetMsgText(3'712),
        GetWindowText(148, 101),
        GetWindowText(0, 102),
        GetWindowTextEntry(-1),
        GetGuideText(148, 95).text,
        GetGuideText(149, 0).text,
        GetEventNotice(7, 39)->text,
        GetMonthName(13),
        GetWeekdayName(-1),
        GetKitStartupErrorText(6),
        GetNoticeSpeakerTitle(8),
    };
    for (const char16_t* t : texts) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(*t, 0);
    }
    // A notice is handed out as an entry, not a text, so a group or index out of range gives a
    // null entry that a caller must check. Notice 7,39 above is in range and only has an empty
    // text.
    EXPECT_EQ(GetEventNotice(8, 0), nullptr);
    EXPECT_EQ(GetEventNotice(0, 40), nullptr);
    for (const char16_t* t : GetStringTableB()) ASSERT_NE(t, nullptr);
    for (const auto& g : GetGuideTextTable()) ASSERT_NE(g.text, nullptr);
}

TEST_F(LanguageTextTest, TheNoticeTableKnowsWhichNoticesExist) {
    // The number of enabled notices in each group. The loop looks at both sides of the border: for
    // group 0, index 19 is enabled and index 20 is not.
    const int enabled[8] = {20, 28, 16, 39, 12, 12, 13, 18};
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(GetEventNotice(g, enabled[g] - 1)->enabled, 1) << g;
        EXPECT_EQ(GetEventNotice(g, enabled[g])->enabled, 0) << g;
    }
    const struct {
        int group, index, kind, picture;
    } cases[] = {
        {2, 7, 3, 1},
        {2, 9, 3, 1},
        {2, 10, 0, 0},
        {4, 10, 1, 2},
        {5, 10, 1, 2},
        {6, 10, 1, 2},
        {7, 10, 2, 0},
        {0, 9, 0, 3},
        {0, 16, 0, 2},
        {3, 30, 0, 2},
        {7, 17, 0, 3},
        {1, 21, 0, 2},
    };
    // The entries 2,9 and 2,10 are neighbours with different kinds and pictures, so a table
    // shifted by one would show.
    for (const auto& c : cases) {
        const EventNoticeEntry* e = GetEventNotice(c.group, c.index);
        EXPECT_EQ(e->kind, c.kind) << c.group << "," << c.index;
        EXPECT_EQ(e->picture, c.picture) << c.group << "," << c.index;
    }
}

TEST_F(LanguageTextTest, AWrittenFileReadsBackWhole) {
    Build();
    const std::string path = tmp_.File("gtfra.dat");
    ASSERT_EQ(WriteLanguageTextFile(path, *tables_, messages_), 1);
    std::string error;
    ASSERT_EQ(ReadLanguageTextFile(path, &error), 1) << error;

    EXPECT_TRUE(GetLanguageTextData() == *tables_);
    EXPECT_EQ(GetSaveLoadMessageTable(), messages_);
    EXPECT_EQ(Text(GetAchievementText(0)), u"Bravo !");
    EXPECT_EQ(Text(GetWeekdayName(0)), u"Dim");
    EXPECT_EQ(Text(GetWeekdayName(1)), u""); // not in the file: empty, not the built-in text
    EXPECT_EQ(Text(GetMonthName(4)), u"Avr");
    // Block 15 holds numbers instead of texts, and the sign has to survive packing and reading.
    EXPECT_EQ(GetBuiltInNameValue(4), -12);
    EXPECT_EQ(Text(GetNoticeSpeakerTitle(2)), u"Conseiller");
    EXPECT_EQ(Text(GetMovieCaptureMessage(0)), u"capture vidéo");
    EXPECT_EQ(Text(GetSaveLoadMessage(0)), u"Enregistrer");
    EXPECT_EQ(Text(GetSaveLoadMessage(9)), u"Voulez-vous enregistrer ?%n%n    %1 %2 %3!d!");
    EXPECT_EQ(Text(GetSaveLoadMessage(1)), u"開く"); // not in the source: the writer kept the built-in text
    EXPECT_EQ(Text(GetMsgText(0)), u"Gare");
    EXPECT_EQ(Text(GetMsgText(64)), u" Voie ");
    EXPECT_EQ(Text(GetWindowText(77, 84)), u"Performances");
    EXPECT_EQ(Text(GetWindowText(148, 101)), u"dernier");
    EXPECT_EQ(Text(GetGuideText(3, 5).text), u"Guide");
    EXPECT_EQ(Text(GetEventNotice(3, 18)->text), u"Trop de gares.\nCent au plus.");
    EXPECT_EQ(Text(GetEventNotice(0, 1)->text), u"");
    // The holiday table of the calendar now reads the file's.
    ASSERT_NE(HolidayTable, nullptr);
    // The same address, not just equal contents: the calendar reads the loaded table in place.
    ASSERT_EQ(HolidayTable->data(), GetLanguageHolidays());
    EXPECT_EQ((*HolidayTable)[0].month, 7);
    EXPECT_EQ((*HolidayTable)[0].day, 14);
    EXPECT_EQ((*HolidayTable)[1].dayClass, 5);
    // kSource gives holidays 0 and 1 only, so the next one must be marked unused.
    EXPECT_EQ((*HolidayTable)[2].used, 0);
}

TEST_F(LanguageTextTest, AnEmptyPoolTextIsEmptyNotNull) {
    Build();
    // Point a window text at the pool's leading empty text and at the empty
    // end of another text.
    Bytes image = image_;
    const std::size_t offsetsB = BlockOffset(24);
    // Block 24 holds a 4-byte offset into pool B for each window text, 102 to a window, so window
    // 77, column 84 is entry 77 * 102 + 84 = 7,938.
    PutU32(image, offsetsB + 4 * (77 * 102 + 84), 0);
    const auto& poolB = tables_->poolB;
    // Starts behind the leading empty text and stops at the zero that closes the first real one.
    // That offset is inside the pool and must be accepted.
    std::uint32_t end = 1;
    while (poolB[end] != 0) ++end;
    PutU32(image, offsetsB + 4 * 5, end);
    ASSERT_EQ(ReadLanguageTextFile(WriteDeflated(image)), 1);
    for (const char16_t* t : {GetWindowText(77, 84), GetWindowTextEntry(5)}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(*t, 0);
    }
}

TEST_F(LanguageTextTest, FieldsWithoutTheirZeroAreCutAtTheLastUnit) {
    Build();
    Bytes image = image_;
    // Fill the AM mark (3 units) and the first saved-game message (251) to
    // the brim.
    const std::size_t am = BlockOffset(7);
    // A unit is 16 bits with the low byte first, so 'X' and 0 make one unit. With all three
    // filled, no closing zero is left in the field.
    for (int i = 0; i < 3; ++i) image[am + 2 * std::size_t(i)] = 'X', image[am + 2 * std::size_t(i) + 1] = 0;
    const std::size_t msg = BlockOffset(34);
    for (int i = 0; i < 251; ++i) image[msg + 2 * std::size_t(i)] = 'Y', image[msg + 2 * std::size_t(i) + 1] = 0;
    // The first speaker's title begins 8 bytes into its block and has 24 units.
    const std::size_t speaker = BlockOffset(21) + 8;
    for (int i = 0; i < 24; ++i) image[speaker + 2 * std::size_t(i)] = 'Z', image[speaker + 2 * std::size_t(i) + 1] = 0;
    ASSERT_EQ(ReadLanguageTextFile(WriteDeflated(image)), 1);
    // The read puts a zero over the last unit, so 3 units become 2 letters, 251 become 250 and 24
    // become 23.
    EXPECT_EQ(Text(GetAmPmMark(0)), u"XX");
    EXPECT_EQ(Text(GetSaveLoadMessage(0)), std::u16string(250, u'Y'));
    EXPECT_EQ(Text(GetNoticeSpeakerTitle(0)), std::u16string(23, u'Z'));
}

TEST_F(LanguageTextTest, ABadFileChangesNothing) {
    Build();
    // Load something other than the built-in texts first, so that "nothing
    // changed" is not the same as "back to the defaults".
    ASSERT_EQ(ReadLanguageTextFile(WriteDeflated(image_, "good.dat")), 1);
    const Snapshot before;

    const Bytes packed = Deflate(image_);
    Bytes longer = image_;
    longer.push_back(0);
    Bytes shorter(image_.begin(), image_.end() - 1);
    Bytes offsetOut = image_;
    // The last valid offset is 9,999, so this is the first one outside.
    PutU32(offsetOut, BlockOffset(22) + 4 * 3'711, 10'000); // pool A holds 10,000 units
    Bytes offsetFar = image_;
    // The largest 32-bit value would also slip past a bounds check whose sum or product wraps
    // round.
    PutU32(offsetFar, BlockOffset(28) + 4 * 319, 0xFFFF'FFFFu);
    Bytes runsOff = image_;
    // The last unit of pool C made non-zero, with an entry pointing at it.
    const std::size_t poolC = BlockOffset(27);
    // Setting the low byte is enough to make unit 27,999 non-zero. The offset itself is in range,
    // but a text that starts there finds no closing zero before the pool ends.
    runsOff[poolC + 2 * 27'999] = 'Q';
    PutU32(runsOff, BlockOffset(26) + 4 * 100, 27'999);
    Bytes withTrailing = packed;
    // The stream before this byte still inflates to a whole image, so the reader has to notice
    // that the file goes on after the stream's end.
    withTrailing.push_back(0);

    const struct {
        const char* name;
        Bytes disk;
    } cases[] = {
        {"stream cut short", Bytes(packed.begin(), packed.end() - 10)},
        {"trailing bytes", withTrailing},
        {"one byte too many", Deflate(longer)},
        {"one byte too few", Deflate(shorter)},
        {"offset at the pool's end", Deflate(offsetOut)},
        {"offset far outside", Deflate(offsetFar)},
        {"text runs off the pool", Deflate(runsOff)},
        {"not compressed", image_},
        {"empty file", Bytes{}},
    };
    for (const auto& c : cases) {
        const std::string path = tmp_.File("bad.dat");
        kvtest::WriteFile(path, c.disk);
        std::string error;
        EXPECT_EQ(ReadLanguageTextFile(path, &error), 0) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A fresh Snapshot after each refusal: the reader must check the whole image before it
        // stores any of it, or a fault in a late block would leave the earlier ones replaced.
        EXPECT_TRUE(Snapshot() == before) << c.name;
    }
    // The error argument may be left out.
    EXPECT_EQ(ReadLanguageTextFile(tmp_.File("missing.dat")), 0);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(LanguageTextTest, ReadTextTablesTakesAnOpenedFile) {
    Build();
    // No file at all gives 1, the same result as a good read.
    EXPECT_EQ(ReadTextTables(nullptr), 1);
    CZFile file;
    // Attach takes the image uncompressed. Two bytes short is one whole unit, so the length is
    // wrong though still even.
    file.Attach(Bytes(image_.begin(), image_.end() - 2));
    const Snapshot before;
    EXPECT_EQ(ReadTextTables(&file), 0);
    EXPECT_TRUE(Snapshot() == before);
    // The same object is used again: attaching replaces its contents, and the read starts from the
    // beginning.
    file.Attach(image_);
    EXPECT_EQ(ReadTextTables(&file), 1);
    EXPECT_EQ(Text(GetWeekdayName(0)), u"Dim");
}

TEST_F(LanguageTextTest, TheLanguageOptionChoosesTheFile) {
    Build();
    std::filesystem::create_directories(tmp_.File("Data"));
    // The option's path is data\gtfra.dat, and the load has to find this file in spite of the
    // backslash and the capital D.
    ASSERT_EQ(WriteLanguageTextFile(tmp_.File("Data/gtfra.dat"), *tables_, messages_), 1);
    SetGameCurrentFolder(tmp_.path());

    Option(OptionId::Language).level = 3;
    EXPECT_EQ(LoadLanguageText(), 1);
    EXPECT_EQ(CurrentLanguage, 3);
    EXPECT_EQ(Text(GetWeekdayName(0)), u"Dim");

    // Out of range: the Japanese file, which is not there; the French texts
    // stay.
    Option(OptionId::Language).level = 42;
    EXPECT_EQ(LoadLanguageText(), 0);
    // CurrentLanguage follows the option even when the load fails, so it does not tell whose texts
    // are in the tables.
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(Text(GetWeekdayName(0)), u"Dim");

    // Once the Japanese file exists, that is the one read.
    auto japanese = std::make_unique<TextTableData>(GetBuiltInLanguageText());
    // The field still holds "Sun", so the zero behind the new character is needed to cut off the
    // old letters.
    auto fieldSun = japanese->Field(5, 0);
    fieldSun[0] = u'日';
    fieldSun[1] = 0;
    ASSERT_EQ(WriteLanguageTextFile(tmp_.File("Data/gtjpn.dat"), *japanese, GetBuiltInSaveLoadMessages()), 1);
    // The option still stands at 42, which chooses the file of index 0.
    EXPECT_EQ(LoadLanguageText(), 1);
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(Text(GetWeekdayName(0)), u"日");
}

// The fonts follow the language the option chooses: switching to a Latin
// language makes the text fonts again with the Latin face.
TEST_F(LanguageTextTest, TheChosenLanguagesFontsAreMade) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    Build();
    std::filesystem::create_directories(tmp_.File("Data"));
    ASSERT_EQ(WriteLanguageTextFile(tmp_.File("Data/gtusa.dat"), *tables_, messages_), 1);
    SetGameCurrentFolder(tmp_.path());
    gfxtest::EngineDevice engine;
    kvtest::TempFolder settings("langfonts");
    CFontSet fonts(settings.path());
    fonts.Create();
    ASSERT_EQ(fonts.GetFaceName(), "ＭＳ ゴシック");
    // The load reaches the font set through this table, so it must be set before LoadLanguageText
    // is called.
    SingletonTable.fontSet = &fonts;

    Option(OptionId::Language).level = 1;
    EXPECT_EQ(LoadLanguageText(), 1);
    // `fonts` is a local, so the global pointer is taken back before it is destroyed. The check
    // above is an EXPECT and not an ASSERT, because an early return would skip this line.
    SingletonTable.fontSet = nullptr;
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(fonts.GetFaceName(), "Arial");
    EXPECT_NE(fonts.GetFont(0), nullptr);
}

TEST_F(LanguageTextTest, SourceErrorsNameTheLine) {
    // Refused by the parser itself: a line without a key, a key outside its range (columns end at
    // 101, groups at 7), an unknown escape, a key given twice and bytes that are not UTF-8.
    const struct {
        const char* source;
        const char* expectInError;
    } cases[] = {
        {"5.0 = Sun\nnonsense\n", "line 2"},
        {"57.0 = x\n", "line 1"},    // no block 57
        {"B.1.102 = x\n", "line 1"}, // 102 columns
        {"N.8.0 = x\n", "line 1"},   // 8 groups
        {"5.0 = a\\q\n", "escape"},
        {"5.0 = a\n5.0 = b\n", "twice"},
        {"5.0 = \xff\xfe\n", "UTF-8"},
    };
    for (const auto& c : cases) {
        LanguageTextSource source;
        std::string error;
        EXPECT_EQ(ParseLanguageTextSource(c.source, source, &error), 0) << c.source;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << c.source << ": " << error;
    }
    // These sources parse, and are refused only when packed, where entries are matched to their
    // blocks: "Sund" needs five units with its zero in a field of four, weekday 7 is past
    // Saturday's 6, and "1x" is no number to its end.
    const struct {
        const char* source;
        const char* expectInError;
    } packCases[] = {
        {"5.0 = Sund\n", "longer than 3"}, // 4 units a weekday, with its zero
        {"5.7 = x\n", "no such entry"},
        {"1.0 = 13 1 5\n", "month day class"},
        {"1.0 = 1 1\n", "month day class"},
        {"15.0 = 1x\n", "number"},
        {"22.0 = x\n", "pointer table"},
        {"34.28 = x\n", "no such entry"},
    };
    for (const auto& c : packCases) {
        LanguageTextSource source;
        std::string error;
        // An ASSERT, since a source that failed to parse would leave the packing below without the
        // entry it is to refuse.
        ASSERT_EQ(ParseLanguageTextSource(c.source, source, &error), 1) << c.source << error;
        auto tables = std::make_unique<TextTableData>();
        SaveLoadMessageTable messages{};
        EXPECT_EQ(PackLanguageTextSource(source, *tables, messages, &error), 0) << c.source;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << c.source << ": " << error;
    }
}

TEST_F(LanguageTextTest, APoolThatOverflowsIsRefused) {
    LanguageTextSource source;
    // 1,000 different names of 10 units (11 with the zero) need more than
    // pool A's 10,000 units.
    for (std::uint32_t i = 0; i < 1'000; ++i) {
        // Counting from 10,000 keeps each number at five digits, so each text is 5 + 5 = 10 units.
        // All differ, so none could share a place in the pool, and together they need 1,000 * 11 =
        // 11,000 units.
        std::u16string text = u"name-" + os::Utf8ToUtf16(std::to_string(10'000 + i));
        source[LanguageTextKey{'A', 0, i}] = LanguageTextValue{text, 1};
    }
    auto tables = std::make_unique<TextTableData>();
    SaveLoadMessageTable messages{};
    std::string error;
    EXPECT_EQ(PackLanguageTextSource(source, *tables, messages, &error), 0);
    EXPECT_NE(error.find("overflow"), std::string::npos);
}

} // namespace
