// The start-up choice of the backends. This is the one place that knows
// which backend runs: it installs each service's implementation, and the
// service's own code then talks to the interface alone. A new service adds
// its install line to both branches, as the sound output did.
#include "platform/shell/Backend.h"

#include "platform/input/InputBackend.h"
#include "platform/audio/AudioDevice.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/PrintDialogView.h"
#include "platform/shell/WindowSystem.h"

#include <atomic>

namespace shell {
namespace {

std::atomic<Backend> g_backend{Backend::Headless};

} // namespace

bool SelectBackend(Backend backend) {
    if (backend == g_backend.load()) return true;
    if (backend == Backend::Sdl) {
        if (!sdl::DisplayAvailable() || !sdl::Start()) return false;
        g_backend = Backend::Sdl;
        UseWindowSystem(sdl::GetWindowSystem());
        SetMessageBoxBackend(sdl::CreateMessageBoxBackend());
        UseSystemFileDialog(sdl::CreateFileDialogBackend());
        SetPrintDialogBackend(CreateShellPrintDialog());
        input::UseInputSource(sdl::GetInputSource());
        audio::UseOutputBackend(&sdl::GetAudioOutputBackend());
        return true;
    }
    g_backend = Backend::Headless;
    UseWindowSystem(HeadlessWindowSystem());
    UseHeadlessMessageBoxes();
    UseSystemFileDialog(nullptr);
    SetPrintDialogBackend(nullptr);
    input::UseInputSource(input::ScriptedInputSource());
    audio::UseOutputBackend(nullptr);
    sdl::Stop();
    return true;
}

bool DisplayAvailable() { return sdl::DisplayAvailable(); }

} // namespace shell
