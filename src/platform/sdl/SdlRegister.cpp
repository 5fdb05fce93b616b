// The SDL2 backends register themselves with the platform layer's start-up
// choice when the program starts, so that the layer names no backend: a
// program linked with this library can open windows, one without it runs
// headless.
#include "platform/audio/AudioDevice.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/shell/Backend.h"

namespace sdl {
namespace {

class SdlWindowedBackend final : public shell::WindowedBackend {
public:
    // Made before main runs; the layer's pointer is constant-initialised, so
    // the order among the static objects does not matter.
    SdlWindowedBackend() { (void)shell::RegisterWindowedBackend(this); }
    // Nothing may reach the backend once it is gone (static objects ending).
    ~SdlWindowedBackend() override { (void)shell::RegisterWindowedBackend(nullptr); }
    bool DisplayAvailable() override { return sdl::DisplayAvailable(); }
    bool Start() override { return sdl::Start(); }
    void Install() override {
        shell::UseWindowSystem(GetWindowSystem());
        shell::SetMessageBoxBackend(CreateMessageBoxBackend());
        shell::UseSystemFileDialog(CreateFileDialogBackend());
        input::UseInputSource(GetInputSource());
        audio::UseOutputBackend(&GetAudioOutputBackend());
    }
    void Stop() override { sdl::Stop(); }
    sysinfo::MediaDrivers ReadMediaDrivers() override { return sdl::ReadMediaDrivers(); }
};

SdlWindowedBackend g_sdlBackend;

} // namespace
} // namespace sdl
