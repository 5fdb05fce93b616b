#include "platform/sdl/SdlAudio.h"

#include "platform/os/Log.h"

#include <SDL.h>

#include <cstdint>
#include <span>

namespace sdl {
namespace {

// Frames per callback: about 23 ms at 22,050 Hz.
constexpr Uint16 kCallbackFrames = 512;

class SdlAudioOutput final : public audio::Output {
public:
    SdlAudioOutput(audio::MixSource& source, SDL_AudioDeviceID device) : source_(source), device_(device) {}
    ~SdlAudioOutput() override {
        if (device_ == 0) return; // never opened: nothing to close
        // Closing waits for a callback under way: no pull runs afterwards.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    static void Callback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlAudioOutput*>(user);
        self->source_.Render(std::span<std::int16_t>(
            reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / sizeof(std::int16_t)));
    }
    void SetDevice(SDL_AudioDeviceID device) { device_ = device; }
    const char* Name() const override { return "SDL audio"; }

private:
    audio::MixSource& source_;
    SDL_AudioDeviceID device_;
};

class SdlAudioBackend final : public audio::OutputBackend {
public:
    std::unique_ptr<audio::Output> Open(audio::MixSource& source, const audio::WaveFormat& format) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            KV_LOG_WARN("audio", "SDL audio cannot start: %s", SDL_GetError());
            return nullptr;
        }
        auto output = std::make_unique<SdlAudioOutput>(source, 0);
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.samplesPerSec);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = kCallbackFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = output.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to what the device plays.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            KV_LOG_WARN("audio", "SDL has no audio device: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        output->SetDevice(device);
        SDL_PauseAudioDevice(device, 0);
        return output;
    }
};

} // namespace

audio::OutputBackend& GetAudioOutputBackend() {
    static SdlAudioBackend* backend = new SdlAudioBackend;
    return *backend;
}

} // namespace sdl
