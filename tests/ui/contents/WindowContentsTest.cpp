// The contents' main road: the dispatch table and its common start, the
// screen's surface placed for the bar's slide, the main bar's widths, title state, local-time clock and speed, the mode
// frame's pulse, the game menu's availability and layout, and the guide
// overlay's mode, anchors and balloons.
#include "ContentsTestSupport.h"
#include "UsEnglishText.h"

#include "core/GameInfo.h"
#include "platform/font/Font.h"
#include "platform/os/LocalTime.h"
#include "sim/Calendar.h"
#include "sim/GameSpeed.h"
#include "text/GuidePlacements.h"
#include "text/SaveLoadMessages.h"
#include "text/TextTables.h"
#include "ui/ControlLayout.h"
#include "ui/GuideData.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/MainBarWindowQuestions.h"
#include "ui/windows/ScreenWindow.h"
#include "ui/windows/MainBarWindowPaint.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

KV_THREADED_SUITE(WindowContentsTest);
KV_THREADED_SUITE(GuideOverlayTest);
KV_THREADED_SUITE(GuideBalloonsTest);

namespace kvtest {
namespace {

class WindowContentsTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        GameInfo.gameRunning = 0;
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        PlayState = PlayStateRecord{};
        PlayState.realFrameMs = 16;
        TopMainBarDialog = 0;
        GuideWindow = 0;
        GuidePage = 0;
        ResetMainBarLayout();
        os::SetLocalTimeOverride(&kMonday);
    }
    void TearDown() override {
        os::SetLocalTimeOverride(nullptr);
        GameInfo.gameRunning = 0;
        GuideWindow = 0;
        ResetGuideData();
        ContentsTest::TearDown();
    }
    void DrawBar(int frames = 1) {
        WindowTable[WindowMainBar].open = 1;
        for (int i = 0; i < frames; ++i) (void)DrawWindowContents(WindowMainBar, 0, 0, 255, 1.0f);
    }

    static constexpr os::LocalDateTime kMonday{2026, 12, 14, 9, 41, 33, 1};
};

TEST_F(WindowContentsTest, EmptyAndUnknownIdsDrawNothing) {
    // The windows no line of the class table serves (the reserved ones),
    // read from the lines, and ids outside the windows.
    std::set<int> served;
    for (const WindowFamilyLine* line : WindowFamilyLines()) {
        for (const int id : line->ids)
            if (id != 0) served.insert(id);
        for (int id = line->run.first; id <= line->run.last; ++id) served.insert(id);
    }
    std::vector<int> ids = {kWindowCount, 500, -1};
    for (int id = 0; id < kWindowCount; ++id)
        if (!served.contains(id)) ids.push_back(id);
    ASSERT_GT(ids.size(), 3u + 10u); // the reserved windows are there
    for (const int id : ids) {
        WindowTable[size_t(std::clamp(id, 0, 148))].width = 100;
        WindowTable[size_t(std::clamp(id, 0, 148))].height = 100;
        log_.calls.clear();
        EXPECT_EQ(DrawWindowContents(id, 10, 10, 255, 1.0f), 1) << id;
        EXPECT_TRUE(log_.calls.empty()) << id;
    }
}

TEST_F(WindowContentsTest, TheLanguageAndDigitGroupingAreCopiedFirst) {
    Option(OptionId::Language).level = 1;
    Option(OptionId::DigitGrouping).level = 3;
    CurrentLanguage = 0;
    DigitGroupSize = 4;
    EXPECT_EQ(DrawWindowContents(149, 0, 0, 255, 1.0f), 1);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(DigitGroupSize, 3);
}

// The frame eases the strip, places the windows the bar drops, sets the
// clock and the speed before the bar paints; the painter only reads them,
// at the title and in a game asked to lay out the dropped windows.
TEST_F(WindowContentsTest, ThePainterLeavesTheBarAsTheFrameLaidIt) {
    struct Taken {
        MainBarLayoutRecord layout;
        std::array<WindowRecord, kStripRows> dropped;
        GameCalendarRecord calendar;
        PlayStateRecord play;
        std::int32_t request;
        std::int32_t speedKnobX;
        bool operator==(const Taken& o) const {
            return layout.normalWidth == o.layout.normalWidth && layout.wideWidth == o.layout.wideWidth &&
                layout.easedX == o.layout.easedX && layout.targetX == o.layout.targetX &&
                layout.highlight == o.layout.highlight && layout.drawnFirstX == o.layout.drawnFirstX &&
                dropped == o.dropped && calendar.year == o.calendar.year && calendar.day == o.calendar.day &&
                calendar.hour == o.calendar.hour && play.speedFactor == o.play.speedFactor &&
                play.pauseFlag == o.play.pauseFlag && request == o.request && speedKnobX == o.speedKnobX;
        }
    };
    const auto take = [] {
        Taken t{
            MainBarLayout, {}, GameCalendar, PlayState, MainBarLayoutRequest, UiControlTable[kControlSpeedSlider].x};
        for (int row = 0; row < kStripRows; ++row)
            t.dropped[std::size_t(row)] = WindowTable[std::size_t(kFirstStripButton + row - kStripWindowOffset)];
        return t;
    };
    ClientArea.width = 4'000; // wide enough that no dropped window is pushed in from the right
    WindowTable[WindowMainBar].open = 1;
    CWindowClass& bar = WindowObject(WindowMainBar);
    for (const int running : {0, 1}) {
        GameInfo.gameRunning = running;
        SetGameSpeedSetting(70);
        MainBarLayoutRequest = 1;
        bar.BeforePaint(WindowMainBar, 0, 0);
        EXPECT_EQ(MainBarLayoutRequest, 0) << running;
        EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, running != 0 ? 70 : kStartSpeedSetting) << running;
        const std::size_t trainListRow = std::size_t(WindowTrainList + kStripWindowOffset - kFirstStripButton);
        EXPECT_EQ(WindowTable[WindowTrainList].y, 46) << running;
        EXPECT_EQ(WindowTable[WindowTrainList].x + 6,
            running != 0 ? MainBarLayout.targetX[trainListRow] : int(MainBarLayout.easedX[trainListRow]))
            << running;
        const Taken before = take();
        (void)bar.Paint(WindowMainBar, 0, 0, 255, 1.0f);
        EXPECT_TRUE(take() == before) << running;
    }
}

// The screen's surface is placed for the main bar's slide before the screen
// paints: below the 48-pixel bar while the bar rests, from the top and
// moved left with the bar while it slides. The painter leaves it there.
TEST_F(WindowContentsTest, TheScreensSurfaceFollowsTheBarsSlideBeforeItPaints) {
    struct Case {
        int slide, x, y;
    };
    CWindowClass& screen = WindowObject(WindowScreen);
    UiControlRecord& surface = UiControlTable[std::size_t(ScreenSurface)];
    for (const Case& c : {Case{0, 0, 48}, Case{40, -40, 0}, Case{-25, 25, 0}}) {
        SCOPED_TRACE(c.slide);
        WindowTable[WindowMainBar].slideX = c.slide;
        screen.BeforePaint(WindowScreen, 0, 0);
        EXPECT_EQ(surface.x, c.x);
        EXPECT_EQ(surface.y, c.y);
        surface.x += 3;
        surface.y += 5;
        (void)screen.Paint(WindowScreen, 0, 0, 255, 1.0f);
        EXPECT_EQ(surface.x, c.x + 3);
        EXPECT_EQ(surface.y, c.y + 5);
    }
    WindowTable[WindowMainBar].slideX = 0;
}

TEST_F(WindowContentsTest, StripWidthsFollowTheClientWidth) {
    // Clock panel 177 and guide button 150 wide; eight buttons.
    struct Case {
        int width, normal, wide;
    };
    const Case cases[] = {
        {700, 41, 56},                        // narrow: 90 % of the free width
        {1'024, 54, 73},                      // share 63, wide factor 136 %
        {2'000, 156, 202}, {4'000, 246, 402}, // the normal width stops at the button's own
    };
    for (const Case& c : cases) {
        const StripWidthTargets t = ComputeStripWidthTargets(c.width, 8);
        EXPECT_EQ(t.normal, c.normal) << c.width;
        EXPECT_EQ(t.wide, c.wide) << c.width;
    }
}

TEST_F(WindowContentsTest, AtTheTitleTheGameWindowsButtonsAreFadedAndUnhittable) {
    ClientArea.width = 1'024;
    DrawBar();
    for (int id = 170; id <= 175; ++id) {
        EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
        EXPECT_EQ(UiControlTable[size_t(id)].drawn, 0) << id;
    }
    for (int id : {165, 176}) EXPECT_NE(UiControlTable[size_t(id)].flags & kControlHittable, 0) << id;
    for (int id = 166; id <= 169; ++id) EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
    for (int id = 182; id <= 187; ++id) EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
    EXPECT_EQ(WindowTable[WindowMainBar].width, 1'024);
    EXPECT_EQ(WindowTable[WindowMainBar].height, 48);

    GameInfo.gameRunning = 1;
    DrawBar();
    for (int id = 170; id <= 175; ++id) EXPECT_NE(UiControlTable[size_t(id)].flags & kControlHittable, 0) << id;
    for (int id = 182; id <= 187; ++id) EXPECT_NE(UiControlTable[size_t(id)].flags & kControlHittable, 0) << id;
    ClientArea.width = 700;
    DrawBar();
    for (int id = 182; id <= 187; ++id) EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
}

TEST_F(WindowContentsTest, AtTheTitleTheClockShowsLocalTimeAndTheSpeedItsDefault) {
    struct Case {
        os::LocalDateTime now;
        int year, weekday, holiday;
    };
    const Case cases[] = {
        {kMonday, 2026, 1, 0},
        {{1999, 6, 1, 23, 5, 0, 2}, 2000, 4, 0},   // never before 2000; the weekday follows the date
        {{2026, 12, 19, 12, 0, 0, 6}, 2026, 6, 1}, // Saturday
        {{2026, 12, 20, 0, 0, 0, 0}, 2026, 0, 1},  // Sunday
    };
    for (const Case& c : cases) {
        os::SetLocalTimeOverride(&c.now);
        SetGameSpeedSetting(45);
        DrawBar();
        EXPECT_EQ(GameCalendar.year, c.year);
        EXPECT_EQ(GameCalendar.month, c.now.month);
        EXPECT_EQ(GameCalendar.day, c.now.day);
        EXPECT_EQ(GameCalendar.hour, c.now.hour);
        EXPECT_EQ(GameCalendar.minute, c.now.minute);
        EXPECT_EQ(GameCalendar.second, 0);
        EXPECT_EQ(GameCalendar.weekday, c.weekday);
        EXPECT_EQ(GameCalendar.holiday, c.holiday) << c.now.day;
        EXPECT_EQ(CalendarWindowState.shownYear, c.year);
        EXPECT_EQ(CalendarWindowState.shownMonth, c.now.month);
        EXPECT_EQ(CalendarWindowState.selectedDay, c.now.day);
        EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, kStartSpeedSetting);
        EXPECT_EQ(PlayState.speedFactor, 1'800);
    }
    // In a game the calendar is the game's and the speed the clock's setting.
    GameInfo.gameRunning = 1;
    GameCalendar = GameCalendarRecord{};
    SetGameSpeedSetting(70);
    DrawBar();
    EXPECT_EQ(GameCalendar.year, GameCalendarRecord{}.year);
    EXPECT_EQ(PlayState.speedFactor, (2 * 70 - 60) * 180);
}

// A hovered button and the button of the dialog in front are highlighted but
// keep the width of the others: the buttons never shift under the pointer.
TEST_F(WindowContentsTest, TheHoveredOrFrontDialogsButtonIsHighlightedNotWidened) {
    struct Case {
        const char* name;
        int hovered; // control in hover state, 0 for none
        int frontDialog;
        int highlightedRow;
    } cases[] = {
        {"the pointer over the train list's button", 171, 0, 6},
        {"the finance window in front", 0, WindowFinance, 9},
        {"the finance window in front, the pointer elsewhere", 171, WindowFinance, 9},
        {"the pointer over the first button", 165, 0, 0},
    };
    // The rows drawn, in order: the flagged rows shown and the last two.
    std::vector<int> shown;
    for (int row = 0; row < kStripEasedRows; ++row)
        if (row >= kStripRows - 1 || StripRowShown[size_t(row)] != 0) shown.push_back(row);
    for (const Case& c : cases) {
        GameInfo.gameRunning = 1;
        ClientArea.width = 1'024;
        ResetMainBarLayout();
        TopMainBarDialog = c.frontDialog;
        for (int frame = 0; frame < 3'000; ++frame) {
            if (c.hovered != 0) UiControlTable[size_t(c.hovered)].state = 1;
            DrawBar();
        }
        const float normal = float(MainBarLayout.normalTarget);
        EXPECT_EQ(MainBarLayout.normalTarget, 54) << c.name;
        for (size_t k = 0; k + 1 < shown.size(); ++k) {
            const float width = MainBarLayout.easedX[size_t(shown[k + 1])] - MainBarLayout.easedX[size_t(shown[k])];
            EXPECT_NEAR(width, normal, 0.5f) << c.name << " row " << shown[k];
        }
        EXPECT_EQ(MainBarLayout.highlight[size_t(c.highlightedRow)], 1) << c.name;
        if (c.hovered != 0) UiControlTable[size_t(c.hovered)].state = 0;
    }
}

TEST_F(WindowContentsTest, TheModeFramePulsesBetween30And255) {
    EXPECT_EQ(ModeFramePulseAlpha(600), 30);
    EXPECT_EQ(ModeFramePulseAlpha(300), 180);
    EXPECT_EQ(ModeFramePulseAlpha(0), 255);
    EXPECT_EQ(ModeFramePulseAlpha(1'800), 30);
    int lowest = 255;
    for (int64_t t = 0; t < 2'400; t += 7) lowest = std::min(lowest, ModeFramePulseAlpha(t));
    EXPECT_EQ(lowest, 30);
    // Past 2^31 ms the time is taken as a negative 32-bit value.
    for (int64_t t : {int64_t(1) << 31, (int64_t(1) << 32) + 600, int64_t(-5)}) {
        EXPECT_GE(ModeFramePulseAlpha(t), 30) << t;
        EXPECT_LE(ModeFramePulseAlpha(t), 255) << t;
    }
}

TEST_F(WindowContentsTest, GameMenuEntriesFollowTheGameStateAndOption87) {
    struct Case {
        bool running;
        int state;
        bool option87;
        std::set<int> disabled;
    };
    const Case cases[] = {
        {false, 0, false, {732, 733, 734, 735, 736, 737}},
        {false, 6, true, {732, 733, 734, 735, 736, 737}},
        {true, 5, false, {728}},
        {true, 6, false, {728, 729, 730, 731, 733, 734}},
        {true, 5, true, {}},
        {true, 6, true, {729, 730, 731, 733, 734}},
    };
    for (const Case& c : cases)
        for (int id = 728; id <= 738; ++id)
            EXPECT_EQ(GameMenuEntryEnabled(id, c.running, c.state, c.option87), c.disabled.count(id) == 0)
                << id << " running " << c.running << " state " << c.state << " option " << c.option87;
}

TEST_F(WindowContentsTest, TheTitleMenuShowsEightEntriesFiveOfThemDimmed) {
    WindowRecord& w = WindowTable[WindowGameMenu];
    w.open = 1;
    w.x = 20;
    w.y = 40;
    kvtest::Family<CGameMenuWindow>().selection = 3; // control 730
    EXPECT_EQ(DrawWindowContents(WindowGameMenu, 20, 40, 255, 1.0f), 1);
    EXPECT_EQ(w.height, 224);
    EXPECT_EQ(UiControlTable[724].height, 224);
    EXPECT_EQ(UiControlTable[730].label, 14);
    EXPECT_EQ(GuidePage, 1);
    for (int id : {728, 729, 734}) {
        EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
        EXPECT_EQ(UiControlTable[size_t(id)].drawn, 0) << id;
    }
    for (int id : {732, 733, 735, 736, 737}) EXPECT_EQ(UiControlTable[size_t(id)].flags, 0) << id;
    for (int id : {730, 731, 738}) EXPECT_NE(UiControlTable[size_t(id)].flags & kControlHittable, 0) << id;
    // Placed in a column, 10 more before the capture entries.
    const int ys[] = {36, 56, 76, 96, 126, 146, 166, 186};
    const int ids[] = {730, 731, 732, 733, 735, 736, 737, 738};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(UiControlTable[size_t(ids[k])].x, 11);
        EXPECT_EQ(UiControlTable[size_t(ids[k])].y, ys[k]) << ids[k];
        // Only the usable entries are recorded for the hit test.
        if (UiControlTable[size_t(ids[k])].flags != 0) {
            EXPECT_EQ(UiControlTable[size_t(ids[k])].top, 40 + ys[k]) << ids[k];
        }
    }
    EXPECT_EQ(UiControlTable[730].state, 0); // pressed only while drawn
    GameInfo.gameRunning = 1;
    (void)DrawWindowContents(WindowGameMenu, 20, 40, 255, 1.0f);
    EXPECT_EQ(UiControlTable[728].label, 1);
}

// Guide text records come from the language file; a test gives them their
// texts through a file of its own.
class GuideOverlayTest : public WindowContentsTest {
protected:
    void SetUp() override {
        WindowContentsTest::SetUp();
        ResetGuideData();
    }
    void TearDown() override {
        ResetLanguageText();
        WindowContentsTest::TearDown();
    }
    static void Marker(int window, int record, GuideRecord r) { GuideDataTable[size_t(window)][size_t(record)] = r; }
};

TEST_F(GuideOverlayTest, ModeOffClearsEveryMarker) {
    for (int k = 0; k < kGuideMarkerCount; ++k) UiControlTable[size_t(kControlFirstGuideMarker + k)].drawn = 1;
    GuideWindow = 0;
    DrawGuideOverlay(WindowGameMenu);
    for (int k = 0; k < kGuideMarkerCount; ++k)
        EXPECT_EQ(UiControlTable[size_t(kControlFirstGuideMarker + k)].drawn, 0) << k;
}

TEST_F(GuideOverlayTest, TheFirstTrainWindowTakesWindowTwosGuide) {
    WindowTable[5].open = 1;
    WindowTable[5].x = 300;
    WindowTable[5].y = 200;
    WindowTable[9].open = 1;
    WindowTable[2].x = 7;
    WindowTable[2].y = 8;
    Option(OptionId::WindowGroups).value = 0;
    GuideWindow = 1;
    // The overlay draws window 2's markers at window 5's place and moves
    // nothing; the layer moves window 2 there after the paint.
    DrawGuideOverlay(5);
    EXPECT_EQ(GuideWindow, 1);
    EXPECT_EQ(WindowTable[2].x, 7);
    EXPECT_EQ(WindowTable[2].y, 8);
    const UiControlArray drawnBeforeTheMove = UiControlTable;
    FollowGuideTrainWindow(5);
    EXPECT_EQ(WindowTable[2].x, 300);
    EXPECT_EQ(WindowTable[2].y, 200);
    DrawGuideOverlay(5);
    EXPECT_TRUE(UiControlTable == drawnBeforeTheMove);
    WindowTable[2].x = 7;
    FollowGuideTrainWindow(9);
    EXPECT_EQ(WindowTable[2].x, 7);
    Option(OptionId::WindowGroups).value = 1;
    FollowGuideTrainWindow(5);
    EXPECT_EQ(WindowTable[2].x, 7);
    GuideWindow = 0;
    Option(OptionId::WindowGroups).value = 0;
    FollowGuideTrainWindow(5);
    EXPECT_EQ(WindowTable[2].x, 7);
}

TEST_F(GuideOverlayTest, AnchorsAreCornersOrDrawnControls) {
    WindowRecord& w = WindowTable[WindowGameMenu];
    w.x = 100;
    w.y = 50;
    w.width = 223;
    w.height = 224;
    WindowTable[WindowMainBar].slideX = 4;
    WindowTable[WindowMainBar].slideY = -3;
    struct Case {
        int anchor;
        bool found;
        int x, y;
    };
    UiControlTable[731].x = 11;
    UiControlTable[731].y = 56;
    UiControlTable[731].drawn = 1;
    UiControlTable[732].drawn = 0;
    const Case cases[] = {{0, true, 104, 47}, {1, true, 327, 47}, {2, true, 104, 271}, {3, true, 327, 271},
        {731, true, 115, 103}, {732, false, 0, 0}, {kControlCount, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(GuideAnchorPoint(WindowGameMenu, c.anchor, x, y), c.found) << c.anchor;
        if (!c.found) continue;
        EXPECT_EQ(x, c.x) << c.anchor;
        EXPECT_EQ(y, c.y) << c.anchor;
    }
}

TEST_F(GuideOverlayTest, EveryControlAnchorNamesAControlOfItsWindow) {
    for (const GuidePlacement& p : GetGuidePlacements()) {
        EXPECT_GE(p.record, 0);
        EXPECT_LT(p.record, kGuideMarkerCount);
        EXPECT_EQ(GetGuideText(p.window, p.record).anchor, p.anchor);
        if (p.anchor < 4) continue;
        ASSERT_LT(p.anchor, kControlCount) << p.window << "." << p.record;
        EXPECT_EQ(UiControlTable[size_t(p.anchor)].owner, p.window) << p.window << "." << p.record;
    }
}

TEST_F(GuideOverlayTest, BalloonsTakeTheirSideAndOneRowPerLine) {
    // Guide texts of window 83 from a language file of the test's own.
    LanguageTextSource source;
    std::string error;
    ASSERT_EQ(ParseLanguageTextSource("C.83.0 = hidden\nC.83.1 = a\\nb\\nc\nC.83.2 = left\n", source, &error), 1)
        << error;
    auto tables = std::make_unique<TextTableData>();
    SaveLoadMessageTable messages = GetBuiltInSaveLoadMessages();
    ASSERT_EQ(PackLanguageTextSource(source, *tables, messages, &error), 1) << error;
    TempFolder tmp("guide-lang");
    ASSERT_EQ(WriteLanguageTextFile(tmp.File("gt.dat"), *tables, messages), 1);
    ASSERT_EQ(ReadLanguageTextFile(tmp.File("gt.dat"), &error), 1) << error;

    WindowRecord& w = WindowTable[WindowGameMenu];
    w.x = 100;
    w.y = 50;
    w.width = 223;
    w.height = 224;
    UiControlTable[730].drawn = 0; // record 0's anchor was not drawn
    UiControlTable[731].x = 11;
    UiControlTable[731].y = 56;
    UiControlTable[731].drawn = 1;
    Marker(WindowGameMenu, 0, {40, 5, 100, 20, 0});
    Marker(WindowGameMenu, 1, {40, 5, 100, 20, 0});
    Marker(WindowGameMenu, 2, {100, 5, 40, 20, 1}); // anchor 732: not drawn
    GuideWindow = WindowGameMenu;
    DrawGuideOverlay(WindowGameMenu);
    EXPECT_EQ(UiControlTable[kControlFirstGuideMarker].drawn, 0);
    EXPECT_EQ(UiControlTable[kControlFirstGuideMarker + 2].drawn, 0);
    const UiControlRecord& m = UiControlTable[kControlFirstGuideMarker + 1];
    int width = 0, lines = 0;
    MeasureTextBlock(GetGuideText(WindowGameMenu, 1).text, width, lines);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(m.left, 111 + 100);
    EXPECT_EQ(m.right, 111 + 100 + width + 16);
    EXPECT_EQ(m.top, 106 + 20);
    EXPECT_EQ(m.bottom, 106 + 20 + 48);

    // The same marker with its line pointing left puts the balloon left.
    UiControlTable[732].x = 11;
    UiControlTable[732].y = 76;
    UiControlTable[732].drawn = 1;
    DrawGuideOverlay(WindowGameMenu);
    const UiControlRecord& left = UiControlTable[kControlFirstGuideMarker + 2];
    MeasureTextBlock(GetGuideText(WindowGameMenu, 2).text, width, lines);
    EXPECT_EQ(left.right, 111 + 40);
    EXPECT_EQ(left.left, 111 + 40 - width - 16);
    EXPECT_EQ(left.bottom - left.top, 16);
}

// The main bar's guide as shipped: with the marker places of
// data/ui/guidedata.txt and the guide texts of each language that has its
// own (Japanese built in, US English from its source), the balloons of the
// bar's markers lie apart from one another on a client area of 1264 × 761,
// and so do the game menu's, below the bar.
constexpr int kFirstGuideMarker = 1638;

// The shipped markers of one window, read from the guide source.
bool ReadShippedMarkers(int window, std::string& error) {
    std::ifstream in(std::string(KV_GOLDEN_DIR) + "/../../data/ui/guidedata.txt");
    if (!in) {
        error = "cannot read data/ui/guidedata.txt";
        return false;
    }
    ResetGuideData();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line.substr(0, line.find('#')));
        int w = 0, k = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, colour = 0;
        if (!(row >> w >> k >> x0 >> y0 >> x1 >> y1 >> colour) || w != window) continue;
        GuideDataTable[std::size_t(w)][std::size_t(k)] = {x0, y0, x1, y1, std::uint8_t(colour)};
    }
    return true;
}

struct GuideBalloon {
    int marker, left, top, right, bottom;
};

class GuideBalloonsTest : public ContentsTest {
protected:
    void SetUp() override {
        ResetContentsTables(1264, 761);
        ResetLanguageText();
        os::SetLocalTimeOverride(&kNow);
        GameInfo.gameRunning = 1;
        ResetMainBarLayout();
        MainBarLayout.easedX = {};
    }
    void TearDown() override {
        GuideWindow = 0;
        os::SetLocalTimeOverride(nullptr);
        ResetGuideData();
        ResetLanguageText();
        ContentsTest::TearDown();
    }
    // The bar drawn until its buttons stand still, then the guide of the
    // bar or of the game menu, open under its button.
    std::vector<GuideBalloon> DrawGuide(int window) {
        WindowTable[WindowMainBar].open = 1;
        for (int frame = 0; frame < 400; ++frame) (void)DrawWindowContents(WindowMainBar, 0, 0, 255, 1.0f);
        BeginFrame();
        (void)DrawWindowContents(WindowMainBar, 0, 0, 255, 1.0f);
        GuideWindow = window;
        if (window == WindowGameMenu) {
            WindowRecord& menu = WindowTable[WindowGameMenu];
            menu.open = 1;
            menu.x = kMenuX;
            menu.y = kMenuY;
            menu.frameStyle = 1;
            (void)DrawWindowContents(WindowGameMenu, menu.x, menu.y, 255, 1.0f);
        } else {
            DrawGuideOverlay(WindowMainBar);
        }
        (void)Present();
        std::vector<GuideBalloon> balloons;
        for (int k = 0; k < kGuideRecordsPerWindow; ++k) {
            const UiControlRecord& c = UiControlTable[std::size_t(kFirstGuideMarker + k)];
            if (c.drawn) balloons.push_back({k, c.left, c.top, c.right, c.bottom});
        }
        return balloons;
    }
    static void ExpectApart(const std::vector<GuideBalloon>& balloons) {
        for (std::size_t i = 0; i < balloons.size(); ++i)
            for (std::size_t j = i + 1; j < balloons.size(); ++j) {
                const GuideBalloon& a = balloons[i];
                const GuideBalloon& b = balloons[j];
                const bool apart = a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
                EXPECT_TRUE(apart) << "markers " << a.marker << " (" << a.left << ", " << a.top << ", " << a.right
                                   << ", " << a.bottom << ") and " << b.marker << " (" << b.left << ", " << b.top
                                   << ", " << b.right << ", " << b.bottom << ")";
            }
    }

    static constexpr os::LocalDateTime kNow{2026, 12, 14, 9, 41, 0, 1};
    // Where the bar puts the game menu, under its button.
    static constexpr int kMenuX = 145, kMenuY = 45;
};

// The balloons of the main bar and of the game menu under it lie apart, and
// the game menu's below the bar (its close button's lay over the bar's
// buttons).
TEST_F(GuideBalloonsTest, TheBarsAndTheGameMenusBalloonsLieApartInJapaneseAndEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    struct Case {
        int window;
        std::size_t balloons;
        int lowestTop;
    };
    for (const Case c : {Case{WindowMainBar, 12, 0}, Case{WindowGameMenu, 9, kMenuY}}) {
        SCOPED_TRACE(c.window);
        std::string error;
        ASSERT_TRUE(ReadShippedMarkers(c.window, error)) << error;
        for (int language : {0, 1}) {
            SCOPED_TRACE(language == 0 ? "Japanese" : "US English");
            if (language == 0)
                ResetLanguageText();
            else
                ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
            Option(OptionId::Language).level = language;
            const std::vector<GuideBalloon> balloons = DrawGuide(c.window);
            EXPECT_EQ(balloons.size(), c.balloons);
            ExpectApart(balloons);
            for (const GuideBalloon& b : balloons)
                EXPECT_GE(b.top, c.lowestTop) << "marker " << b.marker << " (" << b.left << ", " << b.top << ")";
        }
    }
}

} // namespace
} // namespace kvtest
