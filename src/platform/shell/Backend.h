#pragma once
// The one choice between the headless and the SDL2 backends of the platform
// services (main window and pump, message boxes, file dialog, keyboard and
// mouse, sound output). It is made once at start-up; everything else talks to the
// services' interfaces and never asks which backend runs.
namespace shell {

enum class Backend { Headless, Sdl };

// Puts every service on the backend. Headless is in place until this is
// called. Sdl fails (returns false and keeps headless) when there is no
// display.
[[nodiscard]] bool SelectBackend(Backend backend);

// True when an SDL video driver can open a display here.
bool DisplayAvailable();

} // namespace shell
