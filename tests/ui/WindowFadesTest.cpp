// The windows' fades and timers on the frame time: the factors of one
// 16 ms frame, the jump of a long frame or of window animation off, the
// auto-close timer that counts only drawn frames, and the delayed open.
#include "WindowLayerFixture.h"

#include "ui/WindowFades.h"
#include "ui/WindowOpen.h"
#include "ui/contents/Easing.h"
#include "ui/windows/MainBarWindowQuestions.h"

namespace {

using kvtest::WindowLayerFixture;

// Each test opens windows on the fixture's layer and calls Draw directly, with no whole frame
// around it. One call therefore means one step of one window's fade or timer.
class WindowFadesTest : public WindowLayerFixture {
protected:
    // Gives 1 on success and 0 when the painter fails; a window that is not open also gives 1, as
    // the delayed open below shows.
    int Draw(int id) { return DrawWindowAnimated(&layer, id); }
};

// The main bar's widths and eased positions are put back during the draw of another window, the
// label panel, and only while the main bar is closed. Entry 0 then stands at 256 and entry 7 at 8
// × 256 = 2048.
TEST_F(WindowFadesTest, AClosedMainBarComesBackFromTheRight) {
    Open(WindowLabelPanel);
    MainBarLayout.normalWidth = 40.0f;
    MainBarLayout.easedX[0] = 12.0f;
    MainBarLayout.easedX[7] = 99.0f;
    WindowTable[WindowMainBar].open = 1;
    ASSERT_EQ(Draw(WindowLabelPanel), 1);
    EXPECT_EQ(MainBarLayout.easedX[0], 12.0f); // open: left alone
    WindowTable[WindowMainBar].open = 0;
    ASSERT_EQ(Draw(WindowLabelPanel), 1);
    EXPECT_EQ(MainBarLayout.normalWidth, 256.0f);
    EXPECT_EQ(MainBarLayout.wideWidth, 256.0f);
    EXPECT_EQ(MainBarLayout.easedX[0], 256.0f);
    EXPECT_EQ(MainBarLayout.easedX[7], 2'048.0f);
}

// A factor is in thousandths per millisecond, and its distance from 1000 is multiplied by the
// frame time: 985 over 10 ms gives 1 − 0.015 × 10 = 0.85, and 1007 gives 1.07.
TEST_F(WindowFadesTest, EaseStepFollowsTheFrameTime) {
    struct Case {
        int frameMs, animation;
        float value;
        int factor;
        float expected;
    };
    // At 66 ms the factor 985 still leaves 1 − 0.99 = 0.01 of the value. From 67 ms on, or with
    // animation off, the step jumps: a shrinking value goes to 0 and a growing one to 30 times
    // itself, so 2 becomes 60 and 100 becomes 3000.
    const Case cases[] = {
        {10, 1, 100.0f, 985, 85.0f},
        {70, 1, 100.0f, 985, 0.0f},
        {10, 0, 100.0f, 985, 0.0f},
        {10, 1, 100.0f, 1007, 107.0f},
        {10, 0, 100.0f, 1007, 3000.0f},
        {67, 1, 2.0f, 1004, 60.0f},
        {66, 1, 100.0f, 985, 1.0f},
        {200, 1, 5.0f, 500, 0.0f},
    };
    for (const Case& c : cases) {
        PlayState.realFrameMs = c.frameMs;
        SetOption(OptionId::WindowAnimation, c.animation);
        EXPECT_FLOAT_EQ(EaseStep(c.value, c.factor), c.expected) << c.frameMs << " " << c.factor;
    }
}

// The frame time is the 16 ms from SetUp. The integer fields drop their fraction: 1920 × 0.76 =
// 1459.2 is kept as 1459, and 255 × 0.76 = 193.8 counts as 193, which leaves an alpha of 62.
TEST_F(WindowFadesTest, OneSixteenMillisecondFrameGivesTheFactors) {
    SetOption(OptionId::WindowAnimation, 1);
    Open(WindowMainBar); // slides in from 1920 while fading in from 0
    ASSERT_EQ(Draw(WindowMainBar), 1);
    EXPECT_EQ(WindowTable[WindowMainBar].slideX, 1459); // 1920 × 0.76
    EXPECT_EQ(WindowTable[WindowMainBar].alpha, 62);    // 255 − 255 × 0.76
    ASSERT_EQ(fake.drawn.size(), 1u);
    EXPECT_EQ(fake.drawn[0].x, 1459);

    // The scale starts at 0.1 and grows by 1 + 0.007 × 16 = 1.112 in this frame.
    Open(WindowLabelPanel); // grows from a tenth
    ASSERT_EQ(Draw(WindowLabelPanel), 1);
    EXPECT_FLOAT_EQ(WindowTable[WindowLabelPanel].scale, 0.1112f);

    // The panel is still at a scale of 0.1112 here, so alpha and scale are set to their resting
    // values first; the results are then the bare factors, 0.60 and 1 + 0.004 × 16 = 1.064.
    WindowTable[WindowLabelPanel].closing = 1; // grows while it fades out
    WindowTable[WindowLabelPanel].alpha = 255;
    WindowTable[WindowLabelPanel].scale = 1.0f;
    ASSERT_EQ(Draw(WindowLabelPanel), 1);
    EXPECT_EQ(WindowTable[WindowLabelPanel].alpha, 153); // × 0.60
    EXPECT_FLOAT_EQ(WindowTable[WindowLabelPanel].scale, 1.064f);

    // A window that opens at full alpha and scale has nothing to ease, so a draw leaves both as
    // they are.
    WindowRecord& resting = WindowTable[WindowZoom];
    Open(WindowZoom);
    ASSERT_EQ(Draw(WindowZoom), 1);
    EXPECT_EQ(resting.alpha, 255);
    EXPECT_FLOAT_EQ(resting.scale, 1.0f);
}

TEST_F(WindowFadesTest, ALongFrameOrAnimationOffFinishesEveryFade) {
    for (const auto& [frameMs, animation] : {std::pair{16, 0}, std::pair{67, 1}}) {
        // Reset clears the play state and the options, so the frame time and the animation option
        // have to be set after it.
        Reset();
        PlayState.realFrameMs = frameMs;
        SetOption(OptionId::WindowAnimation, animation);
        Open(WindowMainBar);
        Open(WindowLabelPanel);
        ASSERT_EQ(Draw(WindowMainBar), 1);
        ASSERT_EQ(Draw(WindowLabelPanel), 1);
        EXPECT_EQ(WindowTable[WindowMainBar].slideX, 0);
        EXPECT_EQ(WindowTable[WindowMainBar].alpha, 255);
        EXPECT_FLOAT_EQ(WindowTable[WindowLabelPanel].scale, 1.0f);

        // The close fade reaches alpha 0 in one step, and the same draw closes the window and
        // resets its record.
        Open(WindowOptions);
        WindowTable[WindowOptions].closing = 1;
        ASSERT_EQ(Draw(WindowOptions), 1);
        EXPECT_EQ(IsWindowOpen(WindowOptions), 0) << "closed in the first frame";
        EXPECT_EQ(WindowTable[WindowOptions].alpha, 255) << "the reset brings the default alpha back";
        EXPECT_EQ(WindowTable[WindowOptions].closing, 0);
    }
}

TEST_F(WindowFadesTest, TheAutoCloseTimerCountsOnlyDrawnFrames) {
    SetOption(OptionId::WindowAnimation, 1);
    PlayState.realFrameMs = 1000;
    SetOption(OptionId::WindowAnimation, 0);
    Open(WindowNotice);
    WindowRecord& notice = WindowTable[WindowNotice];
    ASSERT_EQ(notice.autoCloseMs, 7000);
    // The fake painter now returns 0 for the notice, so Draw fails and the 1000 ms of this frame
    // are not taken off the timer.
    fake.failingWindow = WindowNotice;
    EXPECT_EQ(Draw(WindowNotice), 0);
    EXPECT_EQ(notice.autoCloseMs, 7000);
    fake.failingWindow = -1;
    // Six drawn frames of 1000 ms bring 7000 down to 1000. The seventh reaches 0 and only marks
    // the window as closing; the eighth runs the close fade and closes it.
    for (int frame = 0; frame < 6; ++frame) ASSERT_EQ(Draw(WindowNotice), 1);
    EXPECT_EQ(notice.autoCloseMs, 1000);
    EXPECT_EQ(notice.closing, 0);
    ASSERT_EQ(Draw(WindowNotice), 1);
    EXPECT_EQ(notice.autoCloseMs, 0);
    EXPECT_EQ(notice.closing, 1);
    ASSERT_EQ(Draw(WindowNotice), 1); // the close fade: alpha 0 at once here
    EXPECT_EQ(IsWindowOpen(WindowNotice), 0);
}

// With 16 ms frames the delay goes from 40 to 24 and then 8. The third draw would pass zero, so it
// stops at 0 and opens the window, but does not paint it yet.
TEST_F(WindowFadesTest, ADelayedWindowOpensWhenItsTimerRunsOut) {
    WindowRecord& w = WindowTable[WindowCalendar];
    w.openDelayMs = 40;
    ASSERT_EQ(Draw(WindowCalendar), 1);
    ASSERT_EQ(Draw(WindowCalendar), 1);
    EXPECT_EQ(w.openDelayMs, 8);
    EXPECT_EQ(IsWindowOpen(WindowCalendar), 0);
    ASSERT_EQ(Draw(WindowCalendar), 1);
    EXPECT_EQ(w.openDelayMs, 0);
    EXPECT_EQ(IsWindowOpen(WindowCalendar), 1);
    EXPECT_TRUE(fake.drawn.empty()) << "drawn from the next frame on";
}

} // namespace
