// The deadlines of a frame loop that paces itself.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, EachFrameIsDueOnePeriodAfterTheLast) {
    const Clock::time_point start{};
    struct Case {
        const char* name;
        int refreshHz;
        Clock::duration frameEndsAfterDue; // when the frame ended, from its deadline
        Clock::duration nextAfterDue;      // the next deadline, from the same
    } cases[] = {
        {"quick frame at 60 Hz", 60, 2ms, FramePacer::Period(60)},
        {"quick frame at 144 Hz", 144, 1ms, FramePacer::Period(144)},
        // A frame that took longer than its period does not pile up: the
        // next one starts at once, and the deadlines go on from there.
        {"slow frame at 60 Hz", 60, 40ms, 40ms},
        {"frame ending on the next deadline", 60, FramePacer::Period(60), FramePacer::Period(60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramePacer::NextDeadline(start, start + c.frameEndsAfterDue, c.refreshHz) - start, c.nextAfterDue)
            << c.name;
}

TEST(FramePacer, PeriodIsTheRefreshInterval) {
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(FramePacer::Period(60)).count(), 16666);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(FramePacer::Period(50)), 20ms);
}

// A wait with a way out ends when its question answers true, long before
// a slow rate's deadline, and otherwise at the deadline, asking on the way.
TEST(FramePacer, AWaitEndsWhenReadyOrAtItsDeadline) {
    FramePacer pacer;
    int asked = 0;
    Clock::time_point start = Clock::now();
    pacer.EndFrame(1, 1ms, [&] { return ++asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_LT(Clock::now() - start, FramePacer::Period(1)) << "ready before the one-second deadline";

    asked = 0;
    start = Clock::now();
    pacer.EndFrame(50, 1ms, [&] { return ++asked, false; });
    EXPECT_GE(Clock::now() - start, 1ms);
    EXPECT_GE(asked, 2) << "asked while it waited";
}

} // namespace
