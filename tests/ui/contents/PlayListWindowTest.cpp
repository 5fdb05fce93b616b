// The play list window (window 103): rows from the window's height and
// their clamp to the row controls, the slot count, option 79 off (faded,
// nothing to click), the rows' hit flags laid out before the paint, which
// leaves them, and the playing slot kept while scrolled away.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "sound/GameSoundFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/FamiliesFixture.h"

KV_THREADED_SUITE(PlayListWindowTest);
KV_THREADED_SUITE(PlayListWindowSoundTest);

namespace kvtest {
namespace {

TEST(PlayListRows, RowsFollowTheHeightWithinTheRowControls) {
    struct Case {
        int height, rows;
    };
    for (Case c : {Case{231, 7}, {249, 7}, {250, 8}, {573, 25}, {2'000, 25}, {0, 7}, {-50'000, 7}, {100'000, 25}})
        EXPECT_EQ(PlaylistRowsForHeight(c.height), c.rows) << c.height;
    EXPECT_EQ(PlaylistSlotCount(nullptr), 30);
}

class PlayListWindowTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetWindowLayerState();
        WindowRecord& w = WindowTable[WindowPlaylist];
        w.open = 1;
        w.page = 0;
        FrontDialog = WindowPlaylist;
    }
    void TearDown() override {
        FrontDialog = 0;
        ResetWindowLayerState();
        ContentsTest::TearDown();
    }
    static void Paint(int height) {
        WindowTable[WindowPlaylist].height = height;
        (void)DrawWindowContents(WindowPlaylist, 0, 0, 255, 1.0f);
    }
    static const UiControlRecord& C(int id) { return UiControlTable[size_t(id)]; }
};

TEST_F(PlayListWindowTest, ABadHeightNeverReachesPastTheRowControls) {
    const UiControlRecord after = C(1492);
    Paint(5'000);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.visibleRows, 25);
    EXPECT_EQ(C(1467 + 24).width, WindowTable[WindowPlaylist].width - 62);
    EXPECT_EQ(C(1492).style, after.style); // the control after the rows is no row
    Paint(231);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.visibleRows, 7);
    EXPECT_EQ(C(1440).y, 7 * 19 + 43);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.rowCount, 30); // no play list
}

TEST_F(PlayListWindowTest, WithThePlayListOffNothingCanBeClicked) {
    Option(OptionId::PlayList).value = 1;
    Paint(300);
    EXPECT_EQ(C(1467).drawn, 1);
    EXPECT_NE(C(1467).flags & kControlHittable, 0);
    EXPECT_EQ(C(1492).drawn, 1);
    Option(OptionId::PlayList).value = 0;
    Paint(300);
    for (int i = 0; i < kvtest::Family<CPlaylistWindow>().rows.visibleRows; ++i) {
        EXPECT_EQ(C(1467 + i).drawn, 0) << i;
        EXPECT_EQ(C(1442 + i).drawn, 0) << i;
    }
    for (int id : {1492, 1494, 1496}) EXPECT_EQ(C(id).drawn, 0) << id;
    EXPECT_EQ(C(1493).drawn, 1);
}

TEST_F(PlayListWindowTest, TheRowsHitFlagsAreLaidBeforeThePaintAndThePainterLeavesThem) {
    struct Case {
        int height;
        bool on;
        int rows;
    };
    for (Case c : {Case{231, true, 7}, {300, false, 10}, {5'000, true, 25}}) {
        SCOPED_TRACE(c.height);
        ResetTables();
        FindAllWindowControlRanges();
        WindowTable[WindowPlaylist].open = 1;
        WindowTable[WindowPlaylist].height = c.height;
        Option(OptionId::PlayList).value = c.on ? 1 : 0;
        // Other flags first: the layout sets every row's.
        PutOtherLayout(PlaylistFirstFlag, PlaylistFirstRow + kPlaylistMostRows - 1);
        WindowObject(WindowPlaylist).BeforePaint(WindowPlaylist, 0, 0);
        for (int i = 0; i < kPlaylistMostRows; ++i) {
            const bool shown = i < c.rows;
            EXPECT_EQ(C(PlaylistFirstFlag + i).flags, shown ? kControlHittable : 0) << i;
            EXPECT_EQ(C(PlaylistFirstRow + i).flags, shown && c.on ? kControlHittable : 0) << i;
        }
        EXPECT_TRUE(PaintLeavesOtherLayout(WindowPlaylist, 0, 0, PlaylistBody, PlaylistLastControl));
    }
}

class PlayListWindowSoundTest : public GameSoundFixture {
protected:
    void SetUp() override {
        GameSoundFixture::SetUp();
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        FindAllWindowControlRanges();
        Option(OptionId::PlayList).value = 1;
        WindowTable[WindowPlaylist].open = 1;
        WindowTable[WindowPlaylist].height = 231;
    }
    void TearDown() override {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        GameSoundFixture::TearDown();
    }
};

TEST_F(PlayListWindowSoundTest, ThePlayingSlotIsKeptWhileScrolledAway) {
    CPlaylist& list = *sound_->Playlist();
    ASSERT_EQ(list.RowCount(), 12);
    list.repeat = 1;
    ASSERT_EQ(list.Next(1), 0);
    UiControlTable[1441].scrollPos = 20; // rows 20-26 of 30
    (void)DrawWindowContents(WindowPlaylist, 0, 0, 255, 1.0f);
    EXPECT_EQ(UiControlTable[1441].scrollPos, 20);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.rowCount, 30); // 12 tracks still show 30 slots
    EXPECT_EQ(UiControlTable[1497].drawn, 0);                       // the playing slot 0 is scrolled away
    // Scrolled past the last slot, the scroll comes back to 30 - 7.
    UiControlTable[1441].scrollPos = 90;
    (void)DrawWindowContents(WindowPlaylist, 0, 0, 255, 1.0f);
    EXPECT_EQ(UiControlTable[1441].scrollPos, 23);
    // Scrolled back, the marker is on the playing slot's row again.
    UiControlTable[1441].scrollPos = 0;
    (void)DrawWindowContents(WindowPlaylist, 0, 0, 255, 1.0f);
    EXPECT_EQ(UiControlTable[1497].drawn, 1);
    EXPECT_EQ(list.GetCurrentRow(), 0);
}

} // namespace
} // namespace kvtest
