// The main frame's placement rules and sizing limit.
#include "TestSupport.h"

#include "app/MainFrame.h"
#include "core/SettingsFile.h"
#include "platform/media/Media.h"
#include "platform/shell/Window.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>

// Checks the window rectangle that CMainFrame works out from stored settings and the desktop, its
// limit on sizing by the mouse, the shared font descriptions and the texts for media results. The
// placement tests first set a headless desktop, write position and size into a temporary folder,
// point the frame at that folder and then compare the rectangle it loads. The headless desktop is
// shared by the whole process, so tests that change it put 1280 by 800 back at their end. The font
// and media tests need neither a desktop nor a folder.
KV_THREADED_SUITE(MainFrameTest);

namespace {

struct PlacementCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique in the list.
    const char* name;
    int desktopWidth, desktopHeight;
    // When false, nothing is written to the settings, the four stored values are ignored and the
    // default is expected: 1280 by 800, centred. On 1920 by 1080 that gives left (1920 - 1280) / 2
    // = 320 and top (1080 - 800) / 2 = 140. A 1024 wide desktop narrows it to 1024 by 640, while a
    // 600 high one cuts the height alone.
    bool stored;
    // The far corner is position plus size, so a negative size puts it left of or above the
    // position.
    int posX, posY, sizeX, sizeY;
    // Edges in the order left, top, right, bottom, not a width and height.
    shell::Rect expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {
protected:
    // Runs after a failed check too, so an odd desktop size cannot leak into the next case.
    void TearDown() override { shell::SetHeadlessDesktop(1280, 800, 32); }
    kvtest::TempFolder tmp_{"placement"};
};

TEST_P(PlacementTest, StoredPlacementIsCorrectedOrTheDefaultIsCentred) {
    const PlacementCase& c = GetParam();
    shell::SetHeadlessDesktop(c.desktopWidth, c.desktopHeight, 32);
    if (c.stored) {
        CSettingsFile settings(tmp_.path());
        settings.Write(kSettingsPosX, c.posX);
        settings.Write(kSettingsPosY, c.posY);
        settings.Write(kSettingsSizeX, c.sizeX);
        settings.Write(kSettingsSizeY, c.sizeY);
    }
    CMainFrame frame;
    frame.settingsFolder = tmp_.path();
    EXPECT_EQ(frame.LoadPlacement(shell::kStyleFramed, false), c.expected);
}

// A side under 48 wide or 30 high grows at both ends, the near edge taking the smaller half. Width
// 9 from 100 lacks 39: the left edge goes back 19 to 81, the right edge forward 20 from 109 to
// 129. Width 47 lacks 1, so only the far edge moves. A rectangle off the desktop is moved with its
// size kept: 5000 to 5800 becomes 1120 to 1920.
INSTANTIATE_TEST_SUITE_P(Desktops, PlacementTest,
    ::testing::Values(PlacementCase{"DefaultOnFullHd", 1920, 1080, false, 0, 0, 0, 0, {320, 140, 1600, 940}},
        PlacementCase{"DefaultOnXga", 1024, 768, false, 0, 0, 0, 0, {0, 64, 1024, 704}},
        PlacementCase{"DefaultOnShortDesktop", 1280, 600, false, 0, 0, 0, 0, {0, 0, 1280, 600}},
        PlacementCase{"TinyIsWidened", 1920, 1080, true, 100, 100, 10, 10, {81, 90, 129, 120}},
        PlacementCase{"OddWideningMovesTheFarEdge", 1920, 1080, true, 100, 100, 9, 9, {81, 90, 129, 120}},
        PlacementCase{"OnePixelIsWidened", 1920, 1080, true, 100, 100, 1, 1, {77, 86, 125, 116}},
        PlacementCase{"JustBelowTheLimitIsWidened", 1920, 1080, true, 100, 100, 47, 29, {100, 100, 148, 130}},
        PlacementCase{"TheLimitIsKept", 1920, 1080, true, 100, 100, 48, 30, {100, 100, 148, 130}},
        PlacementCase{"OnlyTheNarrowSideIsWidened", 1920, 1080, true, 100, 100, 1, 600, {77, 100, 125, 700}},
        PlacementCase{"FarRightIsPulledBack", 1920, 1080, true, 5000, 100, 800, 600, {1120, 100, 1920, 700}},
        PlacementCase{"FarLeftMovesToZero", 1920, 1080, true, -900, 100, 800, 600, {0, 100, 800, 700}},
        PlacementCase{"AboveTheTopMovesDown", 1920, 1080, true, 100, -50, 800, 600, {100, 0, 900, 600}},
        PlacementCase{"BelowTheBottomMovesUp", 1920, 1080, true, 100, 2000, 800, 600, {100, 480, 900, 1080}},
        PlacementCase{"NegativeSizeIsNormalised", 1920, 1080, true, 900, 700, -800, -600, {100, 100, 900, 700}},
        // Sums beyond int are no stored placement; sides beyond int that
        // end inside it are worked on as they are.
        PlacementCase{
            "RightBeyondIntIsTheDefault", 1920, 1080, true, 2'147'483'000, 100, 10'000, 600, {320, 140, 1600, 940}},
        PlacementCase{
            "BottomBeyondIntIsTheDefault", 1920, 1080, true, 100, 2'147'483'000, 800, 10'000, {320, 140, 1600, 940}},
        PlacementCase{
            "LeftBelowIntIsTheDefault", 1920, 1080, true, -2'147'483'000, 100, -10'000, 600, {320, 140, 1600, 940}},
        PlacementCase{
            "TheLowestCornerIsWidened", 1920, 1080, true, -2'147'483'647 - 1, 100, 1, 600, {0, 100, 48, 700}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(MainFrameTest, TooLargeStoredSizeShrinksToTheMaximumWindow) {
    kvtest::TempFolder tmp("placement");
    shell::SetHeadlessDesktop(2560, 1440, 32);
    {
        CSettingsFile settings(tmp.path());
        settings.Write(kSettingsPosX, 0);
        settings.Write(kSettingsPosY, 0);
        settings.Write(kSettingsSizeX, 2400);
        settings.Write(kSettingsSizeY, 1400);
    }
    CMainFrame frame;
    frame.settingsFolder = tmp.path();
    // The limit of 1920 by 1200 applies to the area inside the borders, so they are added to get
    // the expected window size.
    const shell::Rect borders = shell::FrameBorders(shell::kStyleFramed, true);
    const shell::Rect rect = frame.LoadPlacement(shell::kStyleFramed, false);
    EXPECT_EQ(rect.Width(), 1920 + borders.left + borders.right);
    EXPECT_EQ(rect.Height(), 1200 + borders.top + borders.bottom);
    shell::SetHeadlessDesktop(1280, 800, 32);
}

TEST(MainFrameTest, ASideWiderThanIntShrinksToTheMaximumWindowAtTheRightEdge) {
    kvtest::TempFolder tmp("placement");
    shell::SetHeadlessDesktop(1920, 1080, 32);
    {
        // The corners lie within int; the side between them does not.
        CSettingsFile settings(tmp.path());
        settings.Write(kSettingsPosX, 2'147'483'000);
        settings.Write(kSettingsPosY, 100);
        // Written as a difference because 2147483648 does not fit an int. The other corner is
        // 2147483000 - 2147483648 = -648, so the width is 2147483648, one more than an int can
        // hold.
        settings.Write(kSettingsSizeX, -2'147'483'647 - 1);
        settings.Write(kSettingsSizeY, 600);
    }
    CMainFrame frame;
    frame.settingsFolder = tmp.path();
    const shell::Rect borders = shell::FrameBorders(shell::kStyleFramed, true);
    const int maxWidth = 1920 + borders.left + borders.right;
    const shell::Rect rect = frame.LoadPlacement(shell::kStyleFramed, false);
    // The right edge rests on the desktop's edge and the left one falls outside by the width of
    // both side borders. It is not moved to zero here, unlike in the FarLeftMovesToZero case.
    EXPECT_EQ(rect, (shell::Rect{1920 - maxWidth, 100, 1920, 700}));
    shell::SetHeadlessDesktop(1280, 800, 32);
}

// A headless run's window stands at the same place on every run, whatever
// a windowed game kept, and keeps nothing of its own.
TEST(MainFrameTest, AFrameThatKeepsNoPlacementNeitherTakesNorWritesIt) {
    kvtest::TempFolder tmp("placement");
    shell::SetHeadlessDesktop(1280, 800, 32);
    {
        CSettingsFile settings(tmp.path());
        settings.Write(kSettingsPosX, 0);
        settings.Write(kSettingsPosY, 112);
        settings.Write(kSettingsSizeX, 1280);
        settings.Write(kSettingsSizeY, 800);
    }
    CMainFrame frame;
    frame.settingsFolder = tmp.path();
    frame.keepsPlacement = false;
    ASSERT_EQ(frame.Create("placement"), 1);
    // The default placement fills this desktop exactly, hence the corner at zero.
    EXPECT_EQ(frame.GetWindow()->GetRestoredRect(), (shell::Rect{0, 0, 1280, 800}));
    frame.SavePlacement();
    // The window stands at y 0, so the 112 still in the file shows that saving did not overwrite
    // it.
    EXPECT_EQ(CSettingsFile(tmp.path()).Read(kSettingsPosY), 112);
}

TEST(MainFrameTest, SizingIsCutAtTheDraggedEdge) {
    shell::SetHeadlessDesktop(1920, 1080, 32);
    CMainFrame frame;
    int maxW = 0, maxH = 0;
    frame.GetMaxWindowSize(shell::kStyleFramed | shell::kStyleMaximizeBox, maxW, maxH);
    // 2500 wide, over the limit. The left edge is the one dragged, so it gives way and the right
    // edge stays at 2000.
    shell::Rect left{-500, 0, 2000, 500};
    frame.LimitSizingRect(shell::kEdgeLeft, left);
    EXPECT_EQ(left, (shell::Rect{2000 - maxW, 0, 2000, 500}));
    shell::Rect bottom{0, 0, 500, 3000};
    // Only the height is over the limit, so the width of 500 must come through unchanged though
    // the corner drags both sides.
    frame.LimitSizingRect(shell::kEdgeBottomRight, bottom);
    EXPECT_EQ(bottom, (shell::Rect{0, 0, 500, maxH}));
    shell::SetHeadlessDesktop(1280, 800, 32);
}

TEST(FontSpecTest, DescriptionsFollowTheSharedDefaults) {
    FontSpec spec;
    // The face name has 40 characters and must be cut to 31.
    InitFontSpec(spec, 16, 700, "0123456789012345678901234567890123456789");
    EXPECT_EQ(spec.height, 16);
    EXPECT_EQ(spec.weight, 700);
    EXPECT_EQ(spec.charSet, 128);
    EXPECT_EQ(spec.quality, 2);
    EXPECT_EQ(spec.pitchAndFamily, 2);
    EXPECT_EQ(spec.faceName.size(), 31u);
    // Uses the same record again, so the weight and name set above must be replaced and not merely
    // filled in when empty.
    InitDefaultFontSpec(spec);
    EXPECT_EQ(spec.weight, 400);
    EXPECT_EQ(spec.faceName, "System");
}

// The media graph's results as texts: every result the graph returns has
// one; any other result, or no record, leaves an empty text and answers 0.
// The record's word is never written.
TEST(MediaErrorTextTest, ResultsTheGraphReturnsHaveTextsOthersGetAnEmptyOne) {
    const struct {
        // The codes above the int32_t range are cast in the table, since braces refuse a narrowing
        // constant. The 2 is not negative and still has no text: only listed results count, not
        // success in general.
        int32_t result;
        int answer;
        const char16_t* text;
    } cases[] = {
        {media::Code(media::kErrFileNotFound), 1, u"The movie file cannot be found."},
        {media::Code(media::kErrInvalidFileFormat), 1, u"The file is not a movie that can be read."},
        {media::Code(media::kErrNotSeekable), 1, u"The stream cannot be positioned."},
        {media::Code(media::kOk), 1, u"The operation completed successfully."},
        {int32_t(0x8004020Au), 0, u""}, // next to the graph's own codes
        {int32_t(0x80070005u), 0, u""},
        {-1, 0, u""},
        {2, 0, u""},
    };
    for (const auto& c : cases) {
        MediaErrorTextRecord record;
        record.word = 0x5A5A;
        // Leaves no terminator anywhere in the text, so the call must write one even for an empty
        // text. Otherwise the comparison below would read the filler and run on past the array.
        record.text.fill(u'x');
        EXPECT_EQ(GetDirectShowErrorText(c.result, &record), c.answer) << c.result;
        EXPECT_EQ(std::u16string(record.text.data()), c.text) << c.result;
        EXPECT_EQ(record.word, 0x5A5A);
    }
    EXPECT_EQ(GetDirectShowErrorText(media::Code(media::kErrFail), nullptr), 0);
}

} // namespace
