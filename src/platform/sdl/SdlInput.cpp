// The SDL2 backend's keyboard, mouse-button and pointer reads: the state as
// it is now, which the reads take when no press or release waits for them.
// Movement, the wheel and every press and release come from the window's
// events (SdlWindow.cpp).
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlBackends.h"

#include <SDL.h>

namespace sdl {
namespace {

// Left, right, middle, then the two side buttons: the game's buttons 0-4.
constexpr int kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};

class SdlInputSource final : public input::InputSource {
public:
    void ReadKeyboard(std::array<uint8_t, 256>& keys) override {
        keys.fill(0);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state) return;
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!state[scancode]) continue;
            const int key = GameKeyFromScancode(scancode);
            if (key != 0) keys[static_cast<size_t>(key)] = 0x80;
        }
    }

    void ReadMouseButtons(std::array<uint8_t, 8>& buttons) override {
        buttons.fill(0);
        const Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
        for (size_t i = 0; i < std::size(kSdlButtons); ++i)
            if (mask & SDL_BUTTON(kSdlButtons[i])) buttons[i] = 0x80;
    }

    // While the pointer is over the window, or held down after a press in it,
    // the window's own position of the pointer, which SDL keeps from the
    // window's motion events. SDL's global position is cached until the input
    // extension reports raw motion, and pointers that are moved for the user
    // (XTEST, remote desktops) send none: it would stand still during a drag.
    shell::Point CursorPos() override {
        int x = 0, y = 0;
        if (SDL_Window* focus = SDL_GetMouseFocus()) {
            int left = 0, top = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(focus, &left, &top);
            return shell::Point{left + x, top + y};
        }
        SDL_GetGlobalMouseState(&x, &y);
        return shell::Point{x, y};
    }
};

} // namespace

int GameButtonFromSdl(int sdlButton) {
    for (size_t i = 0; i < std::size(kSdlButtons); ++i)
        if (kSdlButtons[i] == sdlButton) return int(i);
    return -1;
}

input::InputSource& GetInputSource() {
    static SdlInputSource source;
    return source;
}

} // namespace sdl
