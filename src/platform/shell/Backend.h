#pragma once
// The one choice between the headless and the SDL2 backends of the platform
// services (main window and pump, message boxes, file dialog, keyboard and
// mouse, sound output). It is made once at start-up; everything else talks to the
// services' interfaces and never asks which backend runs.
#include "platform/sysinfo/MediaDrivers.h"

namespace shell {

enum class Backend { Headless, Sdl };

// Puts every service on the backend. Headless is in place until this is
// called. Sdl fails (returns false and keeps headless) when there is no
// display.
[[nodiscard]] bool SelectBackend(Backend backend);

// True when an SDL video driver can open a display here (false when no SDL
// backend is registered).
bool DisplayAvailable();

// The windowed backend, as its own library registers it when the program
// starts (platform/sdl/SdlRegister.cpp): this layer names no backend, and a
// program linked without one runs headless only.
class WindowedBackend {
public:
    virtual ~WindowedBackend() = default;
    // Whether a display can be opened here.
    virtual bool DisplayAvailable() = 0;
    // Starts the backend; false when it cannot.
    [[nodiscard]] virtual bool Start() = 0;
    // Puts every service on the backend.
    virtual void Install() = 0;
    // Stops it; harmless when it is not started.
    virtual void Stop() = 0;
    // The drivers and version of the media library it runs on.
    virtual sysinfo::MediaDrivers ReadMediaDrivers() = 0;
};
// Registers the windowed backend (one per program; null removes it) and
// returns the one registered before.
WindowedBackend* RegisterWindowedBackend(WindowedBackend* backend);
// The registered windowed backend, or null.
WindowedBackend* GetWindowedBackend();

} // namespace shell
