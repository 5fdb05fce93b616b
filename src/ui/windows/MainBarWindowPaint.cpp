#include "ui/windows/MainBarWindowPaint.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "platform/os/LocalTime.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlHits.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Easing.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/MainBarWindowQuestions.h"

#include <algorithm>

const std::array<int32_t, kStripRows> StripRowShown = {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
MainBarLayoutRecord MainBarLayout;

void ResetMainBarLayout() {
    MainBarLayout.normalWidth = kStripResetWidth;
    MainBarLayout.wideWidth = kStripResetWidth;
    for (std::size_t i = 0; i < MainBarLayout.easedX.size(); ++i)
        MainBarLayout.easedX[i] = kStripResetWidth * float(i + 1);
}

void PlaceSurfaceBelowMainBar(int id, int slide) {
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.x = -slide;
    c.y = slide == 0 ? UiControlTable[std::size_t(MainBarGuide)].height : 0;
}

namespace kv_main_bar_paint {

namespace {

constexpr int kToggleCount = 6;
constexpr std::array<OptionId, kToggleCount> kToggleOptions = {OptionId::ZoomPanel, OptionId::MapOverlays,
    OptionId::CutAwayView, OptionId::HeightDisplay, OptionId::MapWindow, OptionId::MinimapPanel};
constexpr std::array<int, 4> kCashFieldKeys = {
    MainBarHeightUp, MainBarHeightDown, MainBarCutAwayUp, MainBarCutAwayDown};

constexpr uint8_t kBarHittable = kControlImageAlways | kControlHittable;
constexpr uint8_t kBarHover = 1;

// Strip layout.
constexpr float kStripEaseRate = 1.014f;
constexpr float kStripEaseStep = 0.02f;
constexpr int kMinButtonWidth = 16;
constexpr int kNarrowClient = 760;
constexpr int kNarrowShare = 90;
constexpr int kMaxShare = 75;
constexpr int kWindowDropY = 46;
constexpr int kLabelInsetX = 8;
constexpr int kLabelInsetY = 7;
constexpr int kGuideGap = 31;
// Rows 5 to 10: the buttons of windows 88 to 93, dimmed at the title.
constexpr int kFirstTitleDimmedRow = 5;
constexpr int kLastTitleDimmedRow = 10;
constexpr int kLastFlaggedRow = 10;
constexpr int kCashRow = 12;
constexpr int kMaxToggleStep = 37;
constexpr int kToggleY = 16;

constexpr std::uint32_t kGapColour = 0x444444;
constexpr std::uint32_t kBarLightText = 0xE8F0FF;
constexpr std::uint32_t kBarDarkText = 0x101820;
constexpr std::uint32_t kCashHeadColour = 0xC0C4B3;
constexpr std::uint32_t kCashBodyColour = 0xF2F6EB;
constexpr std::uint32_t kCashOutline = 0x232522;
constexpr std::uint32_t kWorkingDayColour = 0xCFDFB6;
constexpr std::uint32_t kSaturdayColour = 0x257DF4;
constexpr std::uint32_t kDayOffColour = 0xF42A00;
constexpr std::uint32_t kBarBlack = 0x000000;
constexpr int kSaturday = 6;
constexpr int kSunday = 0;
constexpr int kNoon = 12;
constexpr int kEarliestClockYear = 2000;

// The speed knob (control 179) and its scale, relative to the clock panel.
constexpr int kSpeedKnobLeft = 5;
constexpr int kSpeedKnobTop = 32;
constexpr int kSpeedKnobWidth = 20;
constexpr int kSpeedKnobHeight = 12;
constexpr int kSpeedTickInset = 2;
constexpr std::array<int, 4> kSpeedTicks = {0, kStartSpeedSetting, kSpeedSteeperSetting, kSpeedSettingMax};
constexpr std::uint32_t kSpeedGrooveColour = 0x101820;
constexpr std::uint32_t kSpeedTickColour = 0xE8F0FF;
constexpr std::uint32_t kSpeedKnobColour = 0xF5D675;

UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }
// The speed knob's groove under the date: a knob at setting s lies from
// x = s, so its middle runs from half a knob right of the groove's start
// (setting 0, the clock stands) to setting 90 (the fastest). Ticks mark the
// stand, the start setting and the setting from which the scale steepens.
void DrawSpeedScale(int left, int top, int alpha) {
    const int half = kSpeedKnobWidth / 2;
    const int grooveTop = top + kSpeedKnobHeight / 2 - 1;
    DrawFillRectScreen(
        kSpeedGrooveColour, alpha, left + half, grooveTop, left + half + kSpeedSettingMax, grooveTop + 1);
    for (int setting : kSpeedTicks) {
        const int x = left + half + setting;
        DrawFillRectScreen(
            kSpeedTickColour, alpha, x, top + kSpeedTickInset, x, top + kSpeedKnobHeight - 1 - kSpeedTickInset);
    }
}

// The knob over its picture: a light face with a dark outline and a grip in
// its middle, so that it reads as a thing to drag.
void DrawSpeedKnobFace(int left, int top, int alpha) {
    const int right = left + kSpeedKnobWidth - 1, bottom = top + kSpeedKnobHeight - 1;
    DrawFillRectScreen(kSpeedKnobColour, alpha, left + 1, top + 1, right - 1, bottom - 1);
    const int slide = MainBarSlide();
    DrawFrameRectNoSlide(kSpeedGrooveColour, alpha, left + slide, top, right + slide, bottom);
    const int middle = left + kSpeedKnobWidth / 2;
    for (int dx : {-3, 0, 3})
        DrawFillRectScreen(kSpeedGrooveColour, alpha, middle + dx - 1, top + 3, middle + dx - 1, bottom - 3);
}

// The strip's x where the first button starts: right of the guide button.
int StripStart() {
    const UiControlRecord& guide = Control(MainBarGuide);
    return guide.x + guide.width;
}

// Eases the strip's buttons toward their places, highlights the hovered
// button and the one whose window is in front, and places the windows
// they drop: at the title they follow the eased buttons, in a game only
// when asked to.
void EaseStripButtons(int W) {
    MainBarLayoutRecord& m = MainBarLayout;
    const bool running = GameInfo.gameRunning != 0;
    int position = StripStart();
    float eased = float(position);
    const int frontButton = TopMainBarDialog != 0 ? TopMainBarDialog + kStripWindowOffset : 0;
    for (int i = 0; i < kStripEasedRows; ++i) {
        const int id = kFirstStripButton + i;
        UiControlRecord& c = Control(id);
        if (i <= kLastFlaggedRow) {
            c.flags = 0;
            if (StripRowShown[std::size_t(i)] == 0) continue;
            c.flags = kBarHittable;
        }
        m.targetX[std::size_t(i)] = position;
        m.highlight[std::size_t(i)] = 0;
        float& ex = m.easedX[std::size_t(i)];
        ex = EaseToward(ex, eased, kStripEaseRate, kStripEaseStep);
        if (c.state == kBarHover) m.highlight[std::size_t(i)] = 1;
        if (id == frontButton) m.highlight[std::size_t(i)] = 1;
        // Every button takes the same width: a hovered or open one is
        // highlighted, not widened, so that its neighbours stay where the
        // pointer found them.
        position += m.normalTarget;
        eased += m.normalWidth;
        if (i < kStripRows) {
            WindowRecord& w = WindowTable[std::size_t(id - kStripWindowOffset)];
            if (!running) {
                w.x = int(ex) - 6;
                w.y = kWindowDropY;
            } else if (MainBarLayoutRequest != 0) {
                int wx = m.targetX[std::size_t(i)] - 6;
                const int room = id - kStripWindowOffset == WindowTrainList
                    ? WindowTable[WindowVehicleCatalogue].width + w.width - 17
                    : w.width - 5;
                if (wx + room > W) wx = W - room;
                w.x = std::max(wx, 0);
                w.y = kWindowDropY;
            }
        }
        c.x = int(ex);
        c.state = uint8_t(m.highlight[std::size_t(i)]);
    }
    MainBarLayoutRequest = 0;
}

// A strip row the bar shows, and one dimmed at the title.
bool StripRowDrawn(int i) { return i > kLastFlaggedRow || StripRowShown[std::size_t(i)] != 0; }
bool StripRowDimmed(int i) {
    return GameInfo.gameRunning == 0 && i >= kFirstTitleDimmedRow && i <= kLastTitleDimmedRow;
}

// Step 5 of the bar: the buttons and their labels, where the frame eased
// them.
void DrawStripButtons(int x, int y, int alpha) {
    const MainBarLayoutRecord& m = MainBarLayout;
    for (int i = 0; i < kStripEasedRows; ++i) {
        if (!StripRowDrawn(i)) continue;
        const float ex = m.easedX[std::size_t(i)];
        DrawControl(kFirstStripButton + i, alpha);
        DrawTextAt(FontKindAuto, GetWindowText(WindowMainBar, i), int(ex) + x + kLabelInsetX, y + kLabelInsetY,
            AlignLeft, StripRowDimmed(i) ? alpha / 3 : alpha, kBarLightText);
    }
}

// The toggles' step between the cash field and the clock panel.
int ToggleStep(int W) {
    const int E = int(MainBarLayout.easedX[kCashRow]);
    return std::min((W - Control(MainBarPauseClock).width - E - 12) / kToggleCount, kMaxToggleStep);
}

} // namespace
} // namespace kv_main_bar_paint

StripWidthTargets ComputeStripWidthTargets(int W, int count) {
    using namespace kv_main_bar_paint;
    const int free = W - Control(MainBarPauseClock).width - Control(MainBarGuide).width;
    int share = std::min(W / 40 + 38, kMaxShare);
    if (W < kNarrowClient) share = kNarrowShare;
    const int unclamped = count > 0 ? free * share / 100 / count : 0;
    StripWidthTargets t;
    t.normal = std::clamp(unclamped, kMinButtonWidth, std::max(Control(kFirstStripButton).width, kMinButtonWidth));
    t.wide = unclamped * (142 - W / 160) / 100;
    return t;
}

void SetCalendarFromLocalTime() {
    using namespace kv_main_bar_paint;
    const os::LocalDateTime now = os::GetLocalDateTime();
    GameCalendarRecord& c = GameCalendar;
    c.year = std::max(now.year, kEarliestClockYear);
    c.month = now.month;
    c.day = now.day;
    c.hour = now.hour;
    c.minute = now.minute;
    c.second = 0;
    c.weekday = now.weekday;
    CalendarWindowState.shownYear = c.year;
    CalendarWindowState.shownMonth = c.month;
    CalendarWindowState.selectedDay = c.day;
    c.holiday =
        (c.weekday == kSunday || c.weekday == kSaturday || IsHoliday(c.year, c.month, c.day, c.weekday) != 0) ? 1 : 0;
    SetGameTimeFromCalendar();
}

void PrepareMainBar() {
    using namespace kv_main_bar_paint;
    MainBarLayoutRecord& m = MainBarLayout;
    WindowRecord& bar = WindowTable[WindowMainBar];
    const int W = ClientArea.width;
    const bool running = GameInfo.gameRunning != 0;
    // Where the layer draws the bar.
    const int x = bar.x + bar.slideX;
    if (bar.height == 0) ResetMainBarLayout();
    PlaceSurfaceBelowMainBar(kControlMapSurface, MainBarSlide());
    bar.width = W;
    bar.height = kMainBarHeight;

    int count = 0;
    for (int32_t shown : StripRowShown) count += shown != 0 ? 1 : 0;
    m.shownCount = count;
    // The gap right of the guide button shows while the strip still eases
    // in from where it was last drawn.
    m.drawnFirstX = Control(kFirstStripButton).x;

    const StripWidthTargets targets = ComputeStripWidthTargets(W, count);
    m.normalTarget = targets.normal;
    m.wideTarget = targets.wide;
    const float widest = float(std::max(Control(kFirstStripButton).width, kMinButtonWidth));
    m.normalWidth =
        std::clamp(EaseToward(m.normalWidth, float(targets.normal), kStripEaseRate, kStripEaseStep), 16.0f, widest);
    m.wideWidth =
        std::clamp(EaseToward(m.wideWidth, float(targets.wide), kStripEaseRate, kStripEaseStep), 16.0f, widest);
    EaseStripButtons(W);

    // The cash field from the strip's end to the clock panel.
    const int E = int(m.easedX[kCashRow]);
    const int clockWidth = Control(MainBarPauseClock).width;
    UiControlRecord& cash = Control(MainBarCashField);
    cash.x = E - 1;
    cash.width = W - E - clockWidth + x + 1;
    cash.flags = kControlHittable;
    const int step = ToggleStep(W);
    for (int k = 0; k < kToggleCount; ++k) {
        UiControlRecord& t = Control(MainBarLastToggle - k);
        t.x = W - clockWidth - (k + 1) * step - 10;
        t.y = kToggleY;
    }
    Control(MainBarPauseClock).x = W - clockWidth;

    // While no game runs the clock shows the local time at the start speed.
    if (!running) {
        SetCalendarFromLocalTime();
        ResetGameSpeed();
    }
    ApplyGameSpeed();
}

void DrawMainBar(int x, int y, int alpha) {
    using namespace kv_main_bar_paint;
    const MainBarLayoutRecord& m = MainBarLayout;
    const int W = ClientArea.width;
    const int slide = MainBarSlide();
    DrawControl(kControlMapSurface, alpha);

    DrawControl(MainBarGuide, alpha);
    const UiControlRecord& guide = Control(MainBarGuide);
    if (m.drawnFirstX + slide + x > guide.x + guide.width)
        DrawFillRect(kGapColour, float(x + guide.x + guide.width), float(y + guide.y),
            float(x + guide.x + guide.width + kGuideGap - 1), float(y + guide.y + guide.height - 1), alpha);

    DrawStripButtons(x, y, alpha);

    // The cash field from the strip's end to the clock panel.
    const int E = int(m.easedX[kCashRow]);
    const int clockWidth = Control(MainBarPauseClock).width;
    const int fieldRight = W - clockWidth + x - 2;
    DrawFillRect(kCashHeadColour, float(E + x), float(y + 1), float(fieldRight), float(y + 18), alpha);
    DrawFillRect(kCashBodyColour, float(E + x), float(y + 19), float(fieldRight), float(y + 46), alpha);
    DrawFrameRectNoSlide(kCashOutline, alpha, E + x - 1, y, W - clockWidth + x - 1, y + 47);
    DrawControl(MainBarCashField, alpha);
    for (int id : kCashFieldKeys) DrawControl(id, alpha);
    const bool wideClient = W >= kNarrowClient;
    if (wideClient)
        DrawMoneyText(
            W - clockWidth - slide + x - 10, y + 4, CompanyAccounts[0][kCash], DigitGroupSize, alpha, kBarDarkText);

    // The six option toggles between the cash and the clock, pressed while
    // their option is on; a narrow bar has none.
    if (wideClient)
        for (int k = 0; k < kToggleCount; ++k)
            DrawControlPressed(
                MainBarLastToggle - k, alpha, 0, 0, OptionValue(kToggleOptions[std::size_t(k)]) != 0 ? 1 : 0);

    // The date, clock and speed panel.
    DrawControl(MainBarPauseClock, alpha);
    const int P = W - clockWidth - slide + x;
    const GameCalendarRecord& cal = GameCalendar;
    const std::uint32_t dayColour =
        cal.holiday == 0 ? kWorkingDayColour : (cal.weekday == kSaturday ? kSaturdayColour : kDayOffColour);
    DrawFillRectScreen(dayColour, alpha, P + 5, y + 1, P + 8, y + 26);
    DrawDateText(cal.year, cal.month, cal.day, P + 18, y + 4, AlignLeft, alpha, kBarLightText);
    if (cal.hour < kNoon)
        DrawControlOffset(MainBarMorning, W - 32, 0, alpha);
    else
        DrawControlOffset(MainBarAfternoon, W - 32, 16, alpha);
    // The hands about the panel's dial; the drawer adds the slide.
    DrawClockHands(cal.hour, cal.minute, P + 138, y + 23);

    DrawSpeedScale(P + kSpeedKnobLeft, y + kSpeedKnobTop, alpha);
    DrawControlOffset(kControlSpeedSlider, W - clockWidth + kSpeedKnobLeft, kSpeedKnobTop, alpha);
    DrawSpeedKnobFace(P + kSpeedKnobLeft + Control(kControlSpeedSlider).x, y + kSpeedKnobTop, alpha);
    const int stripWidth = std::max(Control(MainBarStrip).width, 1);
    DrawControlScaled(MainBarStrip, alpha, float(W) / float(stripWidth), 1.0f);
}

void FinishMainBarHits() {
    using namespace kv_main_bar_paint;
    const MainBarLayoutRecord& m = MainBarLayout;
    const WindowRecord& bar = WindowTable[WindowMainBar];
    const int x = bar.x + bar.slideX;
    const int W = ClientArea.width;
    const bool running = GameInfo.gameRunning != 0;
    // A strip button's hit rectangle reaches to the next button's eased
    // start, and the buttons dimmed at the title take no click.
    float eased = float(StripStart());
    for (int i = 0; i < kStripEasedRows; ++i) {
        if (!StripRowDrawn(i)) continue;
        eased += m.normalWidth;
        const int id = kFirstStripButton + i;
        const ControlHitRecord drawn = ControlHit(id);
        RecordControlHitRect(id, drawn.left, drawn.top, x + int(eased) - 1, drawn.bottom);
        if (i > kLastFlaggedRow) continue;
        const bool dimmed = StripRowDimmed(i);
        Control(id).flags = dimmed ? 0 : kBarHittable;
        RecordControlDrawn(id, dimmed ? 0 : 1);
    }
    // A drawn toggle's hit rectangle starts 3 below its picture and ends at
    // the next toggle; narrow and at the title they take no click. The
    // draw read the flags as the previous frame left them.
    const bool wideClient = W >= kNarrowClient;
    const int clockWidth = Control(MainBarPauseClock).width;
    const int step = ToggleStep(W);
    for (int k = 0; k < kToggleCount; ++k) {
        const int id = MainBarLastToggle - k;
        if (wideClient) {
            const ControlHitRecord drawn = ControlHit(id);
            RecordControlHitRect(id, drawn.left, drawn.top + 3, W - clockWidth - k * step + x - 11, drawn.bottom);
        }
        Control(id).flags = wideClient && running ? kBarHittable : 0;
    }
}
