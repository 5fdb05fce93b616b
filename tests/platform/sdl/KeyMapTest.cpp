// The SDL2 scancodes' game key codes and SDL's mouse buttons' game buttons.
#include "platform/sdl/KeyMap.h"

#include <SDL_mouse.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// Two lookups are checked against plain tables, without starting SDL: scancode to game key code,
// and SDL mouse button to game button. The tables hold exact pairs and refused inputs, and a sweep
// over the letters and digits covers those the first table leaves out. An unknown key gives 0 but
// an unknown button gives -1, because 0 is already the left button.
TEST(GameKeyFromScancode, PcScanCodes) {
    struct Case {
        int scancode;
        int key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RGUI, 0xDC},
        // Not keys of the game.
        {SDL_SCANCODE_UNKNOWN, 0},
        {-1, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::GameKeyFromScancode(c.scancode), c.key) << c.scancode;
}

TEST(GameKeyFromScancode, LettersAndDigitsAreDistinct) {
    std::set<int> seen;
    // SDL numbers these without a gap, A to Z as 4 to 29, 1 to 9 as 30 to 38 and 0 as 39, so one
    // loop meets 26 + 10 = 36 keys.
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_0; ++sc) {
        const int key = sdl::GameKeyFromScancode(sc);
        EXPECT_NE(key, 0) << sc;
        // The second member is false when the code is already in the set, so a shared code fails
        // at the later scancode.
        EXPECT_TRUE(seen.insert(key).second) << sc;
    }
    EXPECT_EQ(seen.size(), 36u);
}

// SDL numbers the middle button before the right one; the game reads the
// right button as 1 and the middle one as 2.
TEST(GameButtonFromSdl, ButtonsInTheGamesOrder) {
    struct Case {
        int sdl, game;
    };
    // The last two rows lie just below SDL's first button and just above X2, so both ends of the
    // range are held.
    const Case cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3},
        {SDL_BUTTON_X2, 4}, {0, -1}, {SDL_BUTTON_X2 + 1, -1}};
    for (const Case& c : cases) EXPECT_EQ(sdl::GameButtonFromSdl(c.sdl), c.game) << c.sdl;
}

} // namespace
