#pragma once
// The SDL2 backends of the platform services, as the start-up choice
// (shell/Backend.cpp) installs them. This library alone sees SDL2; its
// headers name no SDL type.
#include "platform/input/InputBackend.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/WindowSystem.h"

#include <memory>

namespace sdl {

// Whether SDL can open a display here; leaves SDL as it found it.
bool DisplayAvailable();
// Starts and stops SDL's video and event subsystems.
[[nodiscard]] bool Start();
void Stop();

// The services. The window system and the input source live as long as the
// program.
shell::WindowSystem& GetWindowSystem();
input::InputSource& GetInputSource();
std::unique_ptr<shell::MessageBoxBackend> CreateMessageBoxBackend();
std::unique_ptr<shell::FileDialogBackend> CreateFileDialogBackend();

} // namespace sdl
