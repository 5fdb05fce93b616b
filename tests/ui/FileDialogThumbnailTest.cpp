// The save and open dialogs' preview: what the extension area shows for
// saved games written by the game's own writer, and that a file which is not
// one as the game writes it shows nothing and is never read past its end.
#include "ui/FileDialogThumbnail.h"

#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "platform/shell/FileDialogView.h"
#include "platform/shell/ViewHost.h"
#include "save/SaveInfo.h"
#include "sim/Calendar.h"
#include "text/LanguageText.h"

#include "GoldenImage.h"
#include "ui/contents/UsEnglishText.h"
#include "support/Bytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::Bytes;

constexpr int kPicture = CFileDialogThumbnail::kPictureId;
// The value controls have consecutive ids, one for each row, so the others follow from the first
// by adding the row number.
constexpr int kGameName = CFileDialogThumbnail::kFirstValueId;
constexpr int kDate = kGameName + 1;
constexpr int kCity = kGameName + 2;
constexpr int kCompany = kGameName + 3;
// Labels and patterns alternate between bars, and a double bar ends the list.
constexpr const char* kFilter = "Kelvoria Save Data Files (*.kvd)|*.kvd|All Files (*.*)|*.*||";
// Counted from the start of the file. The bitmap's BM mark is at 64, so the pixels lie 72 bytes
// after it.
constexpr std::size_t kPixelsInFile = 136; // the pixels of a written file

using kvtest::PutU32;

// Pixel byte i of the thumbnail as the fixtures write it.
std::uint8_t PatternByte(std::size_t i) { return std::uint8_t((i * 7 + i / 512) & 0xFF); }

// The picture a file with the pattern shows: top row first, 0xRRGGBB.
std::vector<std::uint32_t> PatternPicture() {
    std::vector<std::uint32_t> p(128 * 128);
    for (std::size_t y = 0; y < 128; ++y)
        for (std::size_t x = 0; x < 128; ++x) {
            // The file keeps its bottom row first, so the top row shown is the last one stored,
            // and each pixel is blue, green, red and a fourth byte that is dropped. Pixel 0 is
            // read at 127 x 512 = 65,024, where the bytes 0x7F, 0x86, 0x8D give 0x8D867F.
            const std::size_t at = (127 - y) * 512 + 4 * x;
            p[y * 128 + x] =
                std::uint32_t(PatternByte(at + 2)) << 16 | std::uint32_t(PatternByte(at + 1)) << 8 | PatternByte(at);
        }
    return p;
}

// Tests write files into a temporary folder, open the dialog over it, select an entry by name and
// read back the texts and picture of the extension area. The names and the date go into a save
// through the globals GameInfo and GameCalendar, so SetUp and TearDown both reset these.
class FileDialogThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLanguageText();
        GameInfo = GameInfoRecord{};
        GameCalendar = GameCalendarRecord{};
        SaveTextWideFlag = 1;
    }
    void TearDown() override {
        // The view was built from the request of thumbnail_, so it goes first.
        view_.reset();
        GameInfo = GameInfoRecord{};
        GameCalendar = GameCalendarRecord{};
        SaveTextWideFlag = 1;
    }

    // A saved game's file as the game's writer makes it: the save info block
    // with the thumbnail pattern as the user header of a block data file.
    Bytes SavedGame(const char* game, const char* city, const char* company, int year = 2005) {
        // FillSaveInfoBlock is given neither names nor date, so the globals have to be set before
        // it runs. They keep these values until the next call or the end of the test.
        GameInfo.gameName = game;
        GameInfo.cityName = city;
        GameInfo.companyName = company;
        GameCalendar.year = year;
        GameCalendar.month = 1;
        GameCalendar.day = 1;
        GameCalendar.hour = 0;
        GameCalendar.minute = 0;
        GameCalendar.second = 0;
        Bytes block(GetSaveInfoBlockSize(), 0);
        EXPECT_EQ(FillSaveInfoBlock(block, false), 1);
        // The pixels are replaced after the block is filled, so every file has a known picture
        // whatever the writer put there.
        for (std::size_t i = 0; i < 65'536; ++i) block[kSaveInfoPixelOffset + i] = PatternByte(i);
        return Wrap(block);
    }
    static Bytes Wrap(const Bytes& block) {
        // The block file puts 32 bytes of its own ahead of the user header, so an offset in the
        // block is 32 less than the same byte's offset in the file.
        BlockFileImage image;
        EXPECT_EQ(CreateBlockFileImage(image, 1, std::uint32_t(block.size())), 1);
        std::copy(block.begin(), block.end(), GetBlockFileUserHeader(image).begin());
        return Bytes(image.begin(), image.end());
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_.File(name);
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the dialog reads them.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // The open dialog over the fixture folder, as the open command makes it.
    shell::FileDialogView& OpenDialog() {
        // Replacing thumbnail_ destroys the old one, so a test that opens the dialog twice has to
        // reset view_ in between.
        thumbnail_ = std::make_unique<CFileDialogThumbnail>(1, "kvd", "",
            shell::kFileDialogEnableSizing | shell::kFileDialogFileMustExist | shell::kFileDialogPathMustExist |
                shell::kFileDialogNoChangeDir | shell::kFileDialogHideReadOnly,
            kFilter, nullptr);
        thumbnail_->Request().initialFolder = folder_.path();
        view_ = std::make_unique<shell::FileDialogView>(thumbnail_->Request());
        EXPECT_TRUE(view_->Open(host_, 800, 600));
        return *view_;
    }
    void SelectFile(const std::string& name) {
        // Only listed entries can be selected, so the tests create their files before they open
        // the dialog. A missing name is recorded as a failure and the test goes on.
        const auto& entries = view_->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) {
                view_->Select(int(i));
                return;
            }
        ADD_FAILURE() << "no entry " << name;
    }
    std::vector<std::u16string> Values() const {
        std::vector<std::u16string> v;
        for (int i = 0; i < CFileDialogThumbnail::kRowCount; ++i) v.push_back(view_->ControlText(kGameName + i));
        return v;
    }
    bool ShowsBlank() const {
        const auto picture = view_->ControlPicture(kPicture);
        // The size is checked first because all_of is true for an empty range, which would let a
        // missing picture pass as a white one.
        return picture.size() == 128 * 128 &&
            std::all_of(picture.begin(), picture.end(), [](std::uint32_t p) { return p == 0xFFFFFF; });
    }

    // Members are destroyed in reverse order, so the view goes before the thumbnail and the host
    // it was opened with, and the folder goes last.
    kvtest::TempFolder folder_{"filepreview"};
    shell::ViewHost host_{nullptr};
    std::unique_ptr<CFileDialogThumbnail> thumbnail_;
    std::unique_ptr<shell::FileDialogView> view_;
};

// ------------------------------------------------------------ what is shown

TEST_F(FileDialogThumbnailTest, BeforeAnySelectionTheBlankPictureAndTheLabelsOnly) {
    Write("a.kvd", SavedGame("Game", "City", "Company"));
    shell::FileDialogView& dialog = OpenDialog();
    EXPECT_TRUE(ShowsBlank());
    // Seven empty strings, one for each value row.
    EXPECT_EQ(Values(), std::vector<std::u16string>(7));
    const char16_t* labels[] = {u"ゲーム名:", u"ゲーム日時:", u"都市名:", u"鉄道会社名:", u"", u"", u""};
    // Only four of the seven rows have a label; the other three stay empty in both columns.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.ControlText(CFileDialogThumbnail::kFirstLabelId + i), labels[i]) << i;
    EXPECT_EQ(thumbnail_->LastPath(), "");
}

TEST_F(FileDialogThumbnailTest, ASavedGameShowsItsPictureNamesAndDate) {
    Write("a.kvd", SavedGame("Kelvoria Line", "東京", "Tetsudo Co."));
    OpenDialog();
    SelectFile("a.kvd");
    EXPECT_EQ(view_->ControlText(kGameName), u"Kelvoria Line");
    EXPECT_EQ(view_->ControlText(kDate), u"2005/01/01 00:00:00");
    EXPECT_EQ(view_->ControlText(kCity), u"東京");
    EXPECT_EQ(view_->ControlText(kCompany), u"Tetsudo Co.");
    for (int row = 4; row < 7; ++row) EXPECT_EQ(view_->ControlText(kGameName + row), u"") << row;
    const auto picture = view_->ControlPicture(kPicture);
    EXPECT_EQ(std::vector<std::uint32_t>(picture.begin(), picture.end()), PatternPicture());
    EXPECT_EQ(thumbnail_->LastPath(), folder_.File("a.kvd"));
}

// A shipped scenario's names (kept in Japanese in its file) are shown in the
// chosen language, as its card in the new-game list shows them; a language
// without them and any other game show the file's own names.
TEST_F(FileDialogThumbnailTest, AShippedScenarioShowsItsNamesInTheChosenLanguage) {
    struct Case {
        const char* what;
        bool english;
        const char* game;
        const char* city;
        const char* company;
        std::u16string wantGame, wantCity, wantCompany;
    } cases[] = {
        {"a shipped scenario in English", true, "田園風景を持つ臨海都市", "うみかぜ市", "うみかぜ鉄道",
            u"A Seaside City amid Farmland", u"Umikaze City", u"Umikaze Railway"},
        {"the last shipped scenario in English", true, "テストコース３", "テスト町", "テスト鉄道", u"Test Course 3",
            u"Test Town", u"Test Railway"},
        {"a shipped scenario in Japanese", false, "田園風景を持つ臨海都市", "うみかぜ市", "うみかぜ鉄道",
            u"田園風景を持つ臨海都市", u"うみかぜ市", u"うみかぜ鉄道"},
        {"a game of the player's own in English", true, "My Line", "うみかぜ市", "うみかぜ鉄道", u"My Line",
            u"うみかぜ市", u"うみかぜ鉄道"},
    };
    // The game's name decides whether the names are translated: the last case has the city and
    // company of a shipped scenario but a game name of its own, and keeps all three as written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The language set by an earlier case would otherwise carry over into the Japanese one.
        ResetLanguageText();
        std::string error;
        if (c.english) {
            ASSERT_TRUE(kvtest::ReadUsEnglishLanguage(error)) << error;
        }
        Write("a.kvd", SavedGame(c.game, c.city, c.company));
        OpenDialog();
        SelectFile("a.kvd");
        EXPECT_EQ(view_->ControlText(kGameName), c.wantGame);
        EXPECT_EQ(view_->ControlText(kCity), c.wantCity);
        EXPECT_EQ(view_->ControlText(kCompany), c.wantCompany);
        // Closed before the next pass replaces the thumbnail this view was built from.
        view_.reset();
    }
    ResetLanguageText();
}

TEST_F(FileDialogThumbnailTest, TheDateFollowsTheYearsWidth) {
    struct Case {
        std::array<std::uint32_t, 6> fields;
        const char16_t* shown;
    };
    const Case cases[] = {
        {{2005, 1, 1, 0, 0, 0}, u"2005/01/01 00:00:00"},
        {{2005, 12, 31, 23, 59, 59}, u"2005/12/31 23:59:59"},
        {{999, 3, 4, 5, 6, 7}, u"0999/03/04 05:06:07"},
        {{9999, 1, 1, 0, 0, 0}, u"9999/01/01 00:00:00"},
        {{12345, 1, 1, 0, 0, 0}, u"12345/01/01 00:00:00"},
        // A year read unsigned as 10,000 or more is printed signed, whole.
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, 0, 0}, u"-1/-1/01 00:00:00"},
        {{0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u},
            u"-2147483648/-2147483648/-2147483648 -2147483648:-2147483648:-2147483648"},
    };
    // Years are padded to four digits (999 gives 0999) but not cut to them (12345 stays whole).
    for (const Case& c : cases) EXPECT_EQ(FormatPreviewDate(c.fields), c.shown);

    // The same formatting once more through a written file and the dialog, to show that the year
    // survives the whole path.
    Write("far.kvd", SavedGame("Far", "C", "R", 12345));
    OpenDialog();
    SelectFile("far.kvd");
    EXPECT_EQ(view_->ControlText(kDate), u"12345/01/01 00:00:00");
}

TEST_F(FileDialogThumbnailTest, AnOlderSaveWithSingleByteNamesShowsThemConverted) {
    // Game "東京" in code page 932, city "ab", company "", comment "c".
    Bytes block = [&] {
        Bytes b = SavedGame("x", "y", "z");
        // Skips the 32 bytes of the block file, leaving the save info block alone, which is then
        // changed and wrapped again.
        return Bytes(b.begin() + 32, b.begin() + 32 + 65'740);
    }();
    // The strings start at 65,668 + 64 = 65,732 and take 11 bytes, ending at 65,743, so 65,740
    // bytes would be too few.
    block.resize(65'740 + 8, 0);
    ASSERT_EQ(InitSaveInfoHeader(block, std::uint32_t(block.size())), 1); // wide-strings flag 0
    const std::size_t r = 65'668;
    // The record's size is its 64 fixed bytes plus the 11 bytes of strings.
    PutU32(block, r, 64 + 11);
    // Four string offsets, counted from the end of the fixed part: the game's name takes 4 bytes
    // and a zero (0 to 4), the city starts at 5, the empty company is the single zero at 8 and the
    // comment starts at 9.
    PutU32(block, r + 48, 0);
    PutU32(block, r + 52, 5);
    PutU32(block, r + 56, 8);
    PutU32(block, r + 60, 9);
    const Bytes strings = {0x93, 0x8C, 0x8B, 0x9E, 0, 'a', 'b', 0, 0, 'c', 0};
    std::copy(strings.begin(), strings.end(), block.begin() + r + 64);
    Write("old.kvd", Wrap(block));
    OpenDialog();
    SelectFile("old.kvd");
    EXPECT_EQ(view_->ControlText(kGameName), u"東京");
    EXPECT_EQ(view_->ControlText(kCity), u"ab");
    EXPECT_EQ(view_->ControlText(kCompany), u"");
    EXPECT_EQ(view_->ControlText(kDate), u"2005/01/01 00:00:00");
}

// ------------------------------------------------------------ refused files

TEST_F(FileDialogThumbnailTest, AFileThatIsNotOneAsTheGameWritesItShowsNothing) {
    const Bytes good = SavedGame("Good", "City", "Co");
    struct Case {
        const char* what;
        Bytes bytes;
        bool headerOnly = false; // refused by the save info header, not the reader of the bytes
    };
    std::vector<Case> cases;
    // Long enough to hold a picture and a date, so it is refused for its content and not its
    // length.
    cases.push_back({"foreign .kvd", Bytes(70'000, 'x')});
    // The file ends just before offset 65,735, where the date's last byte would be.
    cases.push_back({"cut before the date's last byte", Bytes(good.begin(), good.begin() + 65'735)});
    cases.push_back({"cut inside the pixels", Bytes(good.begin(), good.begin() + 40'000)});
    const auto patched = [&](std::size_t at, std::uint32_t value, int bytes = 4) {
        // Each case changes one field in a fresh copy, so the refusal can only come from that
        // field. The low bytes of the value come first, as the file's little-endian fields need.
        Bytes b = good;
        std::memcpy(b.data() + at, &value, std::size_t(bytes));
        return b;
    };
    cases.push_back({"pixel offset past the end", patched(74, std::uint32_t(good.size()))});
    // The offset counts from the BM mark at 64, so the pixels start at size - 65,535, and their
    // 65,536 bytes end at size + 1.
    cases.push_back({"pixels ending one byte past the end", patched(74, std::uint32_t(good.size() - 64 - 65'535))});
    // Added to 64 in 32 bits this wraps round to 63, which lies inside the file, so a bounds check
    // has to be made in a wider type or by subtraction.
    cases.push_back({"pixel offset at the top of its range", patched(74, 0xFFFFFFFFu)});
    cases.push_back({"not BM", patched(64, 'B' | 'N' << 8, 2)});
    cases.push_back({"info header of 12 bytes", patched(78, 12)});
    cases.push_back({"64 pixels wide", patched(82, 64)});
    // A negative height in a bitmap means that the top row comes first.
    cases.push_back({"top-down rows", patched(86, std::uint32_t(-128))});
    cases.push_back({"two planes", patched(90, 2, 2)});
    cases.push_back({"24 bits", patched(92, 24, 2)});
    cases.push_back({"compressed", patched(94, 3)});
    cases.push_back({"no save info header", patched(32, 0), true});
    Write("good.kvd", good);
    for (std::size_t i = 0; i < cases.size(); ++i) Write("bad" + std::to_string(i) + ".kvd", cases[i].bytes);

    OpenDialog();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // A good file is shown before each bad one, so the blank checks prove that the old
        // picture, names and path are cleared and were not just never set.
        SelectFile("good.kvd");
        ASSERT_EQ(view_->ControlText(kGameName), u"Good");
        SelectFile("bad" + std::to_string(i) + ".kvd");
        EXPECT_TRUE(ShowsBlank());
        EXPECT_EQ(Values(), std::vector<std::u16string>(7));
        EXPECT_EQ(thumbnail_->LastPath(), "");
        // The reader alone, on a buffer of the file's exact size (ASan sees a
        // read past its end).
        if (cases[i].headerOnly) continue;
        // Filled with marker values, because a refused read must leave both outputs as the caller
        // passed them.
        std::vector<std::uint32_t> pixels{7};
        std::array<std::uint32_t, 6> date{1, 2, 3, 4, 5, 6};
        const Bytes exact = cases[i].bytes;
        EXPECT_FALSE(ReadPreviewBytes(exact, pixels, date));
        EXPECT_EQ(pixels, std::vector<std::uint32_t>{7});
        EXPECT_EQ(date, (std::array<std::uint32_t, 6>{1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(FileDialogThumbnailTest, TheLastPixelByteMayBeTheFilesLast) {
    Bytes good = SavedGame("Edge", "City", "Co");
    // The pixels once more at the very end of the file, and the bitmap's
    // pixel offset pointing there.
    const Bytes pixels(good.begin() + kPixelsInFile, good.begin() + kPixelsInFile + 65'536);
    // The offset counts from the BM mark at 64, so this value points at the old end of the file,
    // where the copy is about to go.
    const std::uint32_t offset = std::uint32_t(good.size() - 64);
    // The source is a separate copy, since a vector may not insert a range of its own elements
    // into itself.
    good.insert(good.end(), pixels.begin(), pixels.end());
    PutU32(good, 74, offset);
    std::vector<std::uint32_t> picture;
    std::array<std::uint32_t, 6> date{};
    ASSERT_TRUE(ReadPreviewBytes(good, picture, date));
    EXPECT_EQ(picture, PatternPicture());
    EXPECT_EQ(date, (std::array<std::uint32_t, 6>{2005, 1, 1, 0, 0, 0}));
    // One byte less cuts off the last pixel byte, which shows that the limit is exact.
    good.pop_back();
    EXPECT_FALSE(ReadPreviewBytes(good, picture, date));
}

// ------------------------------------------------------------ reading again

TEST_F(FileDialogThumbnailTest, AShownPreviewIsNotReadAgainAFailedOneIs) {
    Write("a.kvd", SavedGame("A", "C", "R"));
    Write("c.kvd", Bytes(65'740, 0));
    const Bytes madeGood = SavedGame("Good now", "C", "R");
    OpenDialog();
    SelectFile("a.kvd");
    // Selecting the file already made the read, so the call below finds the preview in place,
    // returns 1 and leaves the count alone.
    ASSERT_EQ(thumbnail_->PreviewReads(), 1);
    EXPECT_EQ(thumbnail_->UpdatePreview(), 1);
    EXPECT_EQ(thumbnail_->PreviewReads(), 1);

    // A file that shows nothing is tried again each time: made good in
    // between, it shows.
    SelectFile("c.kvd");
    EXPECT_TRUE(ShowsBlank());
    EXPECT_EQ(thumbnail_->UpdatePreview(), 0);
    // Same name, new content: a preview that remembered the failure by path would stay blank here.
    Write("c.kvd", madeGood);
    EXPECT_EQ(thumbnail_->UpdatePreview(), 1);
    EXPECT_EQ(view_->ControlText(kGameName), u"Good now");
    // The failed attempts on c.kvd are not counted: one read is for a.kvd and one for c.kvd once
    // it was good.
    EXPECT_EQ(thumbnail_->PreviewReads(), 2);
}

TEST_F(FileDialogThumbnailTest, AFolderOrAPipeIsNoPreview) {
    Write("a.kvd", SavedGame("A", "C", "R"));
    // The folder's name ends like a saved game's, so the extension alone must not decide that
    // there is something to read.
    std::filesystem::create_directory(folder_.File("sub.kvd"));
    OpenDialog();
    SelectFile("a.kvd");
    SelectFile("sub.kvd");
    EXPECT_TRUE(ShowsBlank());
    EXPECT_EQ(Values(), std::vector<std::u16string>(7));
}

// ------------------------------------------------------------ the picture

TEST_F(FileDialogThumbnailTest, GoldenDialogWithAPreview) {
    Write("Kelvoria Line.kvd", SavedGame("Kelvoria Line", "Kelvoria City", "Kelvoria Railway"));
    Write("second game.kvd", SavedGame("Second", "Town", "Railway"));
    Write("notes.txt", Bytes(10, 'n'));
    std::filesystem::create_directory(folder_.File("older games"));
    OpenDialog();
    SelectFile("Kelvoria Line.kvd");
    constexpr int kW = 800, kH = 600;
    std::vector<std::uint32_t> frame(std::size_t(kW) * kH);
    // The background has stripes 50 pixels wide, so a misplaced panel edge shows in the
    // comparison. The last stripe adds 15 x 0x0A = 0x96 to red and green, giving 0xB6 and 0xD6, so
    // no channel overflows into the next.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            frame[std::size_t(y) * kW + std::size_t(x)] = std::uint32_t(0x204060 + (x / 50) * 0x0A0A00);
    // The folder row shows the fixture's own path, which differs every run:
    // it is covered before the comparison.
    host_.Compose(frame.data(), kW, kW, kH);
    const shell::Rect panel = view_->Panel();
    const shell::Rect up = view_->UpButton();
    // The cover spans the path's text only, between the panel's left part and the button, and
    // comes after Compose, which would paint over it.
    for (int y = up.top; y < up.bottom; ++y)
        for (int x = panel.left + 90; x < up.left - 4; ++x) frame[std::size_t(y) * kW + std::size_t(x)] = 0xF0F0F0;
    kvtest::ExpectMatchesGolden("file_dialog_preview.bmp", frame, kW, kH);
}

} // namespace
