// The title frames a window need not be shown again, and when the still
// title is drawn again.
#include "app/IdleTitle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Feeds small made-up frames to a CIdleTitle and checks what it decides: whether a frame matches
// the one shown and can be held back, whether the title has repeated long enough to stand still,
// and how long it may then wait. Repeats compares and also remembers, so the order of calls
// matters. BeginFrame opens a frame, tells whether a noted change caused it and drops the changes
// noted before; ChangesAt then notes new ones for WaitFor. Times are passed in, so no test waits
// on a clock.
constexpr int32_t kTitleWidth = 4, kTitleHeight = 3;

// A frame of kTitleWidth × kTitleHeight pixels, `pitch` words a row apart, filled
// with `colour` (the padding past each row another colour).
std::vector<uint32_t> TitleFrame(uint32_t colour, int32_t pitch = kTitleWidth) {
    std::vector<uint32_t> pixels(size_t(pitch) * kTitleHeight, 0xDEADBEEFu);
    for (int32_t y = 0; y < kTitleHeight; ++y)
        for (int32_t x = 0; x < kTitleWidth; ++x) pixels[size_t(y) * size_t(pitch) + size_t(x)] = colour;
    return pixels;
}

bool RepeatsShown(
    CIdleTitle& idle, const std::vector<uint32_t>& frame, int32_t pitch = kTitleWidth, int32_t width = kTitleWidth) {
    // This is more than a question: a frame answered with false becomes the one that the next call
    // is compared with.
    return idle.Repeats(frame.data(), pitch, width, kTitleHeight);
}

TEST(IdleTitle, OnlyAFrameLikeTheOneShownIsHeldBack) {
    const std::vector<uint32_t> grey = TitleFrame(0xFF808080u);
    std::vector<uint32_t> onePixelOff = grey;
    // Index 11, the last pixel of the last row, and a difference of 1 in its lowest byte: the
    // comparison has to reach the very end and be exact.
    onePixelOff[size_t(kTitleWidth) * kTitleHeight - 1] = 0xFF808081u;
    struct Case {
        const char* name;
        std::vector<uint32_t> next;
        // Pitch and width vary separately. A wider pitch alone still repeats, while a width of 3
        // instead of 4 does not, although the buffer is the same.
        int32_t pitch, width;
        bool repeats;
    } cases[] = {
        {"the same pixels", grey, kTitleWidth, kTitleWidth, true},
        {"the same pixels, rows further apart (the padding differs)", TitleFrame(0xFF808080u, kTitleWidth + 3),
            kTitleWidth + 3, kTitleWidth, true},
        {"one pixel changed", onePixelOff, kTitleWidth, kTitleWidth, false},
        {"another size", grey, kTitleWidth, kTitleWidth - 1, false},
    };
    for (const Case& c : cases) {
        CIdleTitle idle;
        idle.allowed = true;
        EXPECT_FALSE(RepeatsShown(idle, grey)) << c.name << ": the first frame is shown";
        EXPECT_EQ(RepeatsShown(idle, c.next, c.pitch, c.width), c.repeats) << c.name;
    }
}

TEST(IdleTitle, NothingIsHeldBackWhereNotAllowedOrAfterForget) {
    const std::vector<uint32_t> grey = TitleFrame(0xFF808080u);
    CIdleTitle idle;
    EXPECT_FALSE(RepeatsShown(idle, grey));
    EXPECT_FALSE(RepeatsShown(idle, grey)) << "not allowed: every frame is presented";
    idle.allowed = true;
    // The same pixels were passed twice before, but frames seen while not allowed do not count as
    // shown, so the first one after the switch is presented.
    EXPECT_FALSE(RepeatsShown(idle, grey));
    EXPECT_TRUE(RepeatsShown(idle, grey));
    // Forget drops the remembered frame and leaves `allowed` set, so holding back resumes after
    // one presented frame.
    idle.Forget();
    EXPECT_FALSE(RepeatsShown(idle, grey)) << "after a paint the frame is presented again";
    EXPECT_TRUE(RepeatsShown(idle, grey));
}

TEST(IdleTitle, StandsStillAfterEnoughRepeatsAndMovesOnAChange) {
    const std::vector<uint32_t> grey = TitleFrame(0xFF808080u), blue = TitleFrame(0xFF0000FFu);
    CIdleTitle idle;
    idle.allowed = true;
    EXPECT_FALSE(RepeatsShown(idle, grey));
    // The first frame is no repeat, so standing still takes kStillFrames + 1 equal frames; one
    // repeat fewer is not enough.
    for (int i = 0; i < CIdleTitle::kStillFrames; ++i) {
        EXPECT_FALSE(idle.StandsStill()) << "after " << i << " repeats";
        EXPECT_TRUE(RepeatsShown(idle, grey));
    }
    EXPECT_TRUE(idle.StandsStill());
    // The switch takes effect at once, with no further frame passed in.
    idle.allowed = false;
    EXPECT_FALSE(idle.StandsStill()) << "a run that may not hold frames back draws every frame";
    idle.allowed = true;
    EXPECT_FALSE(RepeatsShown(idle, blue));
    EXPECT_FALSE(idle.StandsStill()) << "a change draws at the full rate again";
}

// A title that stands still after `frame` was shown and repeated.
void StandStill(CIdleTitle& idle, const std::vector<uint32_t>& frame) {
    idle.allowed = true;
    idle.BeginFrame(false);
    (void)RepeatsShown(idle, frame);
    for (int i = 0; i < CIdleTitle::kStillFrames; ++i) {
        idle.BeginFrame(false);
        (void)RepeatsShown(idle, frame);
    }
    // ASSERT needs a function that returns void, so the title is handed back through the
    // reference.
    ASSERT_TRUE(idle.StandsStill());
}

TEST(IdleTitle, AChangeThatCameDueIsShownAndTheTitleStandsOn) {
    const std::vector<uint32_t> grey = TitleFrame(0xFF808080u), blue = TitleFrame(0xFF0000FFu);
    struct Case {
        const char* name;
        bool forDueChange;
        bool standsAfter;
    } cases[] = {
        {"drawn because the noted change came due", true, true},
        {"drawn after an event (or for no noted change)", false, false},
    };
    for (const Case& c : cases) {
        CIdleTitle idle;
        StandStill(idle, grey);
        // The argument holds for the frame being opened. It does not affect whether the changed
        // frame is presented, only whether the title still stands afterwards.
        idle.BeginFrame(c.forDueChange);
        EXPECT_FALSE(RepeatsShown(idle, blue)) << c.name << ": the changed frame is presented";
        EXPECT_EQ(idle.StandsStill(), c.standsAfter) << c.name;
        idle.BeginFrame(false);
        EXPECT_TRUE(RepeatsShown(idle, blue)) << c.name << ": the changed frame is the one shown now";
    }

    // Only a title that stood still keeps standing: one still settling
    // after a change draws on at the full rate.
    CIdleTitle settling;
    settling.allowed = true;
    settling.BeginFrame(false);
    (void)RepeatsShown(settling, grey);
    // One frame and no repeats so far: a due change keeps a standing title standing, but cannot
    // make one stand that had not yet got there.
    settling.BeginFrame(true);
    EXPECT_FALSE(RepeatsShown(settling, blue));
    EXPECT_FALSE(settling.StandsStill());
}

TEST(IdleTitle, WaitsUntilTheEarliestChangeTheLastFrameNoted) {
    using Clock = CIdleTitle::Clock;
    using std::chrono::milliseconds;
    // A fixed point in time, so the expected waits come out exact.
    const Clock::time_point now{std::chrono::seconds(100)};
    struct Case {
        const char* name;
        std::vector<milliseconds> notedFromNow;
        // No value means there is no end to wait for, while zero means draw at once; the two must
        // not be mixed up.
        std::optional<Clock::duration> wait;
    } cases[] = {
        {"nothing changes by itself: no end", {}, std::nullopt},
        {"one change", {milliseconds(400)}, milliseconds(400)},
        {"the earliest of several", {milliseconds(900), milliseconds(250), milliseconds(600)}, milliseconds(250)},
        {"a change already due: no wait", {milliseconds(-30), milliseconds(500)}, Clock::duration::zero()},
    };
    for (const Case& c : cases) {
        CIdleTitle idle;
        idle.allowed = true;
        idle.BeginFrame(false);
        for (milliseconds at : c.notedFromNow) idle.ChangesAt(now + at);
        // The earliest time decides, whatever the order of noting, and a past one is raised to
        // zero: -30 ms and 500 ms give 0, not -30.
        EXPECT_EQ(idle.WaitFor(now), c.wait) << c.name;
        // Opening a frame drops the noted changes even when they have not come due, so a frame
        // must note again whatever still lies ahead.
        idle.BeginFrame(false);
        EXPECT_EQ(idle.WaitFor(now), std::nullopt) << c.name << ": the next frame notes its own changes";
    }
}

} // namespace
