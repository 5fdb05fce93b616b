#pragma once
// The SDL2 backends of the platform services, as the start-up choice
// (shell/Backend.cpp) installs them. This library alone sees SDL2; its
// headers name no SDL type.
#include "platform/input/InputBackend.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/WindowSystem.h"
#include "platform/sysinfo/MediaDrivers.h"

#include <memory>

namespace sdl {

// Whether SDL can open a display here; leaves SDL as it found it. A display
// that only an invisible driver opens does not count.
bool DisplayAvailable();
// False for SDL's video drivers that show nothing to anyone ("offscreen",
// "dummy", any case) and for no driver at all; the program runs headless
// rather than behind a window no one sees.
bool DriverShowsWindows(const char* driverName);
// Starts and stops SDL's video and event subsystems.
[[nodiscard]] bool Start();
void Stop();

// The services. The window system and the input source live as long as the
// program.
shell::WindowSystem& GetWindowSystem();
input::InputSource& GetInputSource();
std::unique_ptr<shell::MessageBoxBackend> CreateMessageBoxBackend();
std::unique_ptr<shell::FileDialogBackend> CreateFileDialogBackend();
// The media library's drivers and version (sysinfo::ReadMediaDrivers asks
// for them through the registered backend).
sysinfo::MediaDrivers ReadMediaDrivers();

} // namespace sdl
