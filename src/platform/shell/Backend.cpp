// The start-up choice of the backends. This is the one place that knows
// which backend runs: it installs each service's headless implementation or
// asks the registered windowed backend to install its own, and the service's
// own code then talks to the interface alone. A new service adds its install
// line here and in the windowed backend's install, as the sound output did.
#include "platform/shell/Backend.h"

#include "platform/input/InputBackend.h"
#include "platform/audio/AudioDevice.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/PrintDialogView.h"
#include "platform/shell/WindowSystem.h"

#include <atomic>

namespace shell {
namespace {

std::atomic<Backend> g_backend{Backend::Headless};
// Set while static objects are made, before main runs; read afterwards.
WindowedBackend* g_windowed = nullptr;

} // namespace

bool SelectBackend(Backend backend) {
    if (backend == g_backend.load()) return true;
    if (backend == Backend::Sdl) {
        if (!g_windowed || !g_windowed->DisplayAvailable() || !g_windowed->Start()) return false;
        g_backend = Backend::Sdl;
        g_windowed->Install();
        // The print dialog is the shell's own, drawn over the view host.
        SetPrintDialogBackend(CreateShellPrintDialog());
        return true;
    }
    g_backend = Backend::Headless;
    UseWindowSystem(HeadlessWindowSystem());
    UseHeadlessMessageBoxes();
    UseSystemFileDialog(nullptr);
    SetPrintDialogBackend(nullptr);
    input::UseInputSource(input::ScriptedInputSource());
    audio::UseOutputBackend(nullptr);
    if (g_windowed) g_windowed->Stop();
    return true;
}

bool DisplayAvailable() { return g_windowed && g_windowed->DisplayAvailable(); }

WindowedBackend* GetWindowedBackend() { return g_windowed; }

WindowedBackend* RegisterWindowedBackend(WindowedBackend* backend) {
    WindowedBackend* previous = g_windowed;
    g_windowed = backend;
    return previous;
}

} // namespace shell
