// Log lines: the program's prefix, the level and the area, one line a call,
// and the level below which lines are dropped.
#include "platform/os/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogTest, LinesCarryThePrefixTheLevelAndTheArea) {
    const os::LogLevel saved = os::GetLogLevel();
    os::SetLogLevel(os::LogLevel::Info);
    struct Case {
        os::LogLevel level;
        const char* area;
        const char* line; // "" when the line is dropped
    };
    const Case cases[] = {
        {os::LogLevel::Warn, "font", "kelvoria: warning [font]: a.tga: 7 bad\n"},
        {os::LogLevel::Error, "save", "kelvoria: error [save]: a.tga: 7 bad\n"},
        {os::LogLevel::Info, nullptr, "kelvoria: info [-]: a.tga: 7 bad\n"},
        {os::LogLevel::Debug, "font", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStderr();
        os::Log(c.level, c.area, "%s: %d bad", "a.tga", 7);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    os::SetLogLevel(saved);
}

} // namespace
