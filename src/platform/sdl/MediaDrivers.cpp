// The media drivers as SDL2 names them; this library is the one that sees
// SDL2, headless or not.
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackends.h"

#include <SDL.h>

#include <cstdio>

namespace sdl {

sysinfo::MediaDrivers ReadMediaDrivers() {
    sysinfo::MediaDrivers out;
    // Each of these answers null while its part of the library is not
    // initialised, which is the headless case.
    if (const char* video = SDL_GetCurrentVideoDriver()) out.videoDriver = video;
    if (!out.videoDriver.empty() && SDL_GetNumVideoDisplays() > 0)
        if (const char* display = SDL_GetDisplayName(0)) out.displayName = display;
    // The machine is described before sound starts. With a window open, the
    // audio part of the library is started to name its driver and first
    // output, and held for the sound output; headless runs leave sound alone.
    auto readAudio = [&out] {
        if (const char* audio = SDL_GetCurrentAudioDriver()) out.audioDriver = audio;
        if (!out.audioDriver.empty() && SDL_GetNumAudioDevices(0) > 0)
            if (const char* device = SDL_GetAudioDeviceName(0, 0)) out.audioDevice = device;
    };
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        readAudio();
    } else if (!out.videoDriver.empty() && HoldAudio()) {
        readAudio();
    }
    SDL_version linked{};
    SDL_GetVersion(&linked);
    char version[32];
    std::snprintf(
        version, sizeof version, "%u.%u.%u", unsigned(linked.major), unsigned(linked.minor), unsigned(linked.patch));
    out.libraryVersion = version;
    return out;
}

} // namespace sdl
