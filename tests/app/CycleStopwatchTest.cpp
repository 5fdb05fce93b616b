// The cycle stopwatch: Lap gives the cycles since Start, Report writes them
// to the debug log.
#include "app/CycleStopwatch.h"
#include "platform/os/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CycleStopwatch, LapCountsFromStartAndKeepsTheCount) {
    CCycleStopwatch watch;
    EXPECT_EQ(watch.GetElapsed(), 0);
    watch.Start();
    const std::int32_t first = watch.Lap();
    EXPECT_EQ(watch.GetElapsed(), first);
    volatile std::uint32_t sink = 0;
    for (std::uint32_t i = 0; i < 100000; ++i) sink = sink + i;
    // A later lap still counts from the same start.
    const std::int32_t second = watch.Lap();
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(watch.GetElapsed(), second);
}

TEST(CycleStopwatch, ReportWritesTheCountToTheDebugLog) {
    const os::LogLevel saved = os::GetLogLevel();
    os::SetLogLevel(os::LogLevel::Debug);
    CCycleStopwatch fresh;
    testing::internal::CaptureStderr();
    fresh.Report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kelvoria: debug [debug]: 経過クロック数=0\n");

    CCycleStopwatch watch;
    watch.Start();
    const std::int32_t lap = watch.Lap();
    testing::internal::CaptureStderr();
    watch.Report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "kelvoria: debug [debug]: 経過クロック数=" + std::to_string(lap) + "\n");

    // Above the debug level the report is dropped.
    os::SetLogLevel(os::LogLevel::Info);
    testing::internal::CaptureStderr();
    watch.Report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    os::SetLogLevel(saved);
}

} // namespace
