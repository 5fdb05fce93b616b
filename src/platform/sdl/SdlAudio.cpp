#include "platform/sdl/SdlAudio.h"

#include "platform/os/Log.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

namespace sdl {
namespace {

// Frames per callback: about 23 ms at 22,050 Hz.
constexpr Uint16 kCallbackFrames = 512;

// The sound library SDL plays through on Linux (ALSA) prints its own errors
// to standard error, eight lines of them on a machine without a sound card.
// Its error hook takes them instead: they are kept and said in the log as
// part of the one line that tells why the sound runs silent. The library is
// reached by name, so a machine without it needs nothing of this.
constexpr const char* kSoundLibrary = "libasound.so.2";
constexpr const char* kSoundLibraryErrorHook = "snd_lib_error_set_handler";
using SoundLibraryErrorHandler = void (*)(
    const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetSoundLibraryErrorHandler = int (*)(SoundLibraryErrorHandler);

class SoundLibraryErrors {
public:
    void Add(const char* text) {
        std::lock_guard lock(mutex_);
        if (count_++ == 0) first_ = text;
    }
    // What was said since the last call: the first message and how many
    // there were.
    std::string Take() {
        std::lock_guard lock(mutex_);
        std::string said;
        if (count_ == 1) said = "; the sound library said: " + first_;
        if (count_ > 1) said = "; the sound library said: " + first_ + " (and " + std::to_string(count_ - 1) + " more)";
        count_ = 0;
        first_.clear();
        return said;
    }

private:
    std::mutex mutex_;
    std::string first_;
    int count_ = 0;
};

SoundLibraryErrors& KeptSoundLibraryErrors() {
    static SoundLibraryErrors* errors = new SoundLibraryErrors;
    return *errors;
}

void KeepSoundLibraryError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    (void)file;
    (void)line;
    (void)err;
    char text[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    KeptSoundLibraryErrors().Add((std::string(function ? function : "") + ": " + text).c_str());
}

// Puts the hook in place once; the library stays loaded, as SDL keeps it.
void HookSoundLibraryErrors() {
    static const bool hooked = [] {
        void* library = dlopen(kSoundLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (!library) return false;
        const auto set = reinterpret_cast<SetSoundLibraryErrorHandler>(dlsym(library, kSoundLibraryErrorHook));
        return set && set(&KeepSoundLibraryError) == 0;
    }();
    (void)hooked;
}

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
        HookSoundLibraryErrors();
        (void)KeptSoundLibraryErrors().Take(); // what an earlier use left
        if (!HoldAudio()) {
            KV_LOG_WARN("audio", "SDL audio cannot start, the sound runs silent: %s%s", SDL_GetError(),
                KeptSoundLibraryErrors().Take().c_str());
            return nullptr;
        }
        // The output's own hold on the audio part, let go when it closes;
        // started already, this only counts.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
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
            KV_LOG_WARN("audio", "SDL has no audio device, the sound runs silent: %s%s", SDL_GetError(),
                KeptSoundLibraryErrors().Take().c_str());
            // The output's own hold goes; the held part stays until the
            // window system stops.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        ReleaseHeldAudio();
        output->SetDevice(device);
        SDL_PauseAudioDevice(device, 0);
        return output;
    }
};

// Whether HoldAudio's start is held. The window system's thread alone
// starts and stops SDL's parts.
bool g_audioHeld = false;

} // namespace

bool HoldAudio() {
    if (g_audioHeld) return true;
    // What the sound library says while SDL looks for servers and cards
    // goes to its hook, not to standard error.
    HookSoundLibraryErrors();
    g_audioHeld = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return g_audioHeld;
}

void ReleaseHeldAudio() {
    if (!g_audioHeld) return;
    g_audioHeld = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

audio::OutputBackend& GetAudioOutputBackend() {
    static SdlAudioBackend* backend = new SdlAudioBackend;
    return *backend;
}

} // namespace sdl
