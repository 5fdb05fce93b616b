// The SDL backend's pointer position follows a pointer moved for the user
// through XTEST (as remote desktops and test drivers do), which sends no raw
// motion: the map drag reads the position every frame. Needs an X display
// (run under xvfb-run) and xdotool; skipped without them.
#include "platform/input/InputBackend.h"
#include "platform/sdl/SdlBackends.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES() __lsan::ScopedDisabler leaksIgnored
#else
#define KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES() (void)0
#endif

namespace {

TEST(SdlPointerPosition, FollowsAPointerMovedWithoutRawMotion) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    // The X11 and D-Bus libraries keep blocks of their own after SDL quits.
    KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES();
    if (SDL_VideoInit("x11") != 0) GTEST_SKIP() << "no X11 video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("pointer", 30, 40, 200, 150, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    int left = 0, top = 0;
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
    };
    settle();
    SDL_GetWindowPosition(window, &left, &top);
    input::InputSource& source = sdl::GetInputSource();
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{150, 90}, std::pair{60, 130}}) {
        const std::string move = "xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y);
        ASSERT_EQ(std::system(move.c_str()), 0);
        settle();
        const shell::Point p = source.CursorPos();
        EXPECT_EQ(p.x, left + x) << x << ", " << y;
        EXPECT_EQ(p.y, top + y) << x << ", " << y;
    }
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
}

} // namespace
