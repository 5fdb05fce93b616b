// Which SDL video drivers count as a display.
#include "platform/sdl/SdlBackends.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverShowsWindows, InvisibleDriversMeanNoDisplay) {
    struct Case {
        const char* driver;
        bool shows;
    } cases[] = {
        {"x11", true},
        {"wayland", true},
        {"KMSDRM", true},
        {"offscreen", false},
        {"dummy", false},
        {"Offscreen", false},
        {"DUMMY", false},
        {"", false},
        {nullptr, false},
        // Only the whole name counts.
        {"offscreenx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::DriverShowsWindows(c.driver), c.shows) << (c.driver ? c.driver : "(none)");
}

} // namespace
