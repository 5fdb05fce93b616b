// The windows' texture lifetime and the new-game file list: pictures back
// after a teardown, the list's rows and scroll height, entries outside the
// list, the pixel scroll's first card, empty cards and the selected card;
// golden pictures of the file list in Japanese and US English (rewrite them
// on purpose with KV_UPDATE_GOLDEN=1).
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"

#include "../../save/NewGameInfoFile.h"
#include "core/InstalledGame.h"
#include "platform/font/Font.h"
#include "ui/NewGameList.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/contents/UiTextures.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/TitleWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/FamiliesFixture.h"

#include <filesystem>
#include <optional>

KV_THREADED_SUITE(UiTexturesTest);
KV_THREADED_SUITE(FileListGoldenTest);

namespace kvtest {
namespace {

namespace fs = std::filesystem;

class UiTexturesTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        fs::create_directories(folder_.Path("Data/NEWGAME"));
        installed_.emplace(folder_.Path(""));
        ResetWindowLayerState();
    }
    void TearDown() override {
        ReleaseAllUiTextures();
        installed_.reset();
        ResetWindowLayerState();
        ContentsTest::TearDown();
    }
    void PutGames(int count) {
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(WriteFile(folder_.Path("Data/NEWGAME/g" + std::to_string(i) + ".kvd"),
                MakeInfoFile({i, 1, "Game " + std::to_string(i), "City", "A comment"})));
    }

    std::optional<InstalledGame> installed_;
};

TEST_F(UiTexturesTest, EveryPictureComesBackAfterATeardown) {
    WritePicture(0, 8, 8, 0xFF00FF00u);
    WritePicture(188, 4, 4, 0xFF0000FFu);
    ResetUiCaches();
    EXPECT_EQ(UiPictureTable[0].width, 8);
    EXPECT_EQ(UiPictureTable[188].width, 4);
    ASSERT_NE(UiPictureTexture(0), nullptr);
    const std::weak_ptr<gpu::Texture> first = UiPictureTexture(0);
    ReleaseAllUiTextures();
    EXPECT_EQ(UiPictureTable[0].width, 0);
    EXPECT_EQ(UiPictureTexture(0), nullptr);
    EXPECT_TRUE(first.expired());
    ResetUiCaches();
    EXPECT_EQ(UiPictureTable[0].width, 8);
    EXPECT_NE(UiPictureTexture(0), nullptr);
    // Pictures past 188 wait for their drawers.
    EXPECT_EQ(UiPictureTable[189].width, 0);
}

TEST_F(UiTexturesTest, TheFileListHasAtLeastFourRows) {
    struct Case {
        int files, rows;
    };
    for (const Case c : {Case{0, 4}, Case{2, 4}, Case{9, 9}}) {
        for (const auto& f : fs::directory_iterator(folder_.Path("Data/NEWGAME"))) fs::remove(f.path());
        PutGames(c.files);
        UpdateFileListRowCount();
        EXPECT_EQ(kvtest::Family<CGameMenuWindow>().fileListRows, c.rows) << c.files;
        EXPECT_EQ(kvtest::Family<CGameMenuWindow>().fileListScrollHeight, c.rows * 128) << c.files;
    }
    EXPECT_EQ(GetNewGameEntry(-1).id, -1);
    EXPECT_EQ(GetNewGameEntry(9).id, -1);
    EXPECT_EQ(GetNewGameEntry(8).id, 8);
    EXPECT_EQ(*GetNewGameEntry(8).gameName, "Game 9");
    ReleaseAllUiTextures();
    EXPECT_EQ(GetNewGameList().GetEntryCount(), 0);
    EXPECT_EQ(GetNewGameEntry(0).id, -1);
}

TEST_F(UiTexturesTest, APixelScrollShowsFourCardsFromItsRow) {
    EXPECT_EQ(FileListViewAt(0).firstEntry, 0);
    EXPECT_EQ(FileListViewAt(200).firstEntry, 1);
    EXPECT_EQ(FileListViewAt(200).firstCardTop, -72);
    EXPECT_EQ(FileListViewAt(256).firstCardTop, 0);
    kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 9 * 128;
    EXPECT_EQ(ClampFileListScroll(-5), 0);
    EXPECT_EQ(ClampFileListScroll(5'000), 9 * 128 - 384);
    kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 4 * 128;
    EXPECT_EQ(ClampFileListScroll(100), 100);
    EXPECT_EQ(ClampFileListScroll(200), 128);
}

TEST_F(UiTexturesTest, TheSelectedCardStaysPressedAndEmptyCardsAreGrey) {
    PutGames(2);
    UpdateFileListRowCount();
    WindowRecord& w = WindowTable[WindowFileList];
    w.open = 1;
    // Moved up so that the third card lies on the small target.
    w.x = 0;
    w.y = -200;
    kvtest::Family<CTitleWindow>().chosenNewGameEntry = 1;
    BeginFrame();
    (void)DrawWindowContents(WindowFileList, 0, -200, 255, 1.0f);
    const std::vector<std::uint32_t> frame = Present();
    // Cards of the two files are drawn (and hittable); the other two are
    // empty grey cards with no button.
    EXPECT_EQ(UiControlTable[1313].drawn, 1);
    EXPECT_EQ(UiControlTable[1314].drawn, 1);
    EXPECT_EQ(UiControlTable[1315].drawn, 0);
    EXPECT_EQ(Pixel(frame, 60, -200 + 36 + 2 * 128 + 40), 0xADC0CEu);
    EXPECT_EQ(UiControlTable[1314].state, 0); // pressed only while drawn
}

// The file list with two new games, the second chosen, at the top left of
// the frame.
class FileListGoldenTest : public UiTexturesTest {
protected:
    void TearDown() override {
        ResetLanguageText();
        UiTexturesTest::TearDown();
    }
    void ExpectFileList(const std::string& name) {
        PutGames(2);
        UpdateFileListRowCount();
        WindowRecord& w = WindowTable[WindowFileList];
        w.open = 1;
        w.x = w.y = 0;
        w.frameStyle = 1;
        kvtest::Family<CTitleWindow>().chosenNewGameEntry = 1;
        BeginFrame(0xFF203040u);
        (void)DrawWindowContents(WindowFileList, 0, 0, 255, 1.0f);
        ExpectPresentedFrameMatchesGolden(engine_.device(), name, kTargetWidth, kTargetHeight);
    }
};

TEST_F(FileListGoldenTest, InJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    ExpectFileList("file_list_ja.bmp");
}

TEST_F(FileListGoldenTest, InEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    ExpectFileList("file_list_en.bmp");
}

} // namespace
} // namespace kvtest
