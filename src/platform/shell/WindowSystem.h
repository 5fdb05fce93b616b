#pragma once
// The window system behind the main window and the pump: the desktop, the
// creation of the main window, and the events of its own that the pump
// takes in turn with the posted ones. Each backend implements it once
// (headless here, SDL2 in platform/sdl); the start-up choice installs one.
// Not for game code, which uses Window.h.
#include "platform/shell/Window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace shell {

struct DisplayMode {
    int32_t width = 0, height = 0, bitsPerPixel = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual DisplayMode DesktopMode() const = 0;
    virtual Rect WorkArea() const = 0;
    // The main window, hidden until shown; null when it cannot be made.
    virtual std::unique_ptr<Window> CreateMainWindow(
        const std::string& title, uint32_t style, const Rect& windowRect) = 0;

    // True when the system has an event queue of its own, which the pump
    // drains after the posted events and blocks on when all is quiet.
    virtual bool HasEventQueue() const = 0;
    // Queues a display change when the desktop mode changed since the last
    // look.
    virtual void CheckDesktopMode() = 0;
    // True when an event of the system's own waits.
    virtual bool HasEvent() = 0;
    // Takes one event of the system's own and dispatches it; false when none
    // waits.
    virtual bool DispatchOne() = 0;
    // Waits until an event of the system's own waits or the time-out (ms)
    // passes.
    virtual void WaitForEvent(int timeoutMs) = 0;
    // Wakes a pump blocked in WaitForEvent; any thread may call it.
    virtual void Wake() = 0;
};

// The window system in use: the headless one until the start-up choice. The
// systems live as long as the program, so a reference stays valid on every
// thread.
WindowSystem& CurrentWindowSystem();
void UseWindowSystem(WindowSystem& system);
WindowSystem& HeadlessWindowSystem();

} // namespace shell
