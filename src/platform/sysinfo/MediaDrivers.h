#pragma once
// The names of the video and audio drivers the program's window and sound
// run on, the display's and the sound output's names and the media
// library's version. Empty where nothing is open: a headless run has no
// video driver and names no audio driver either. Read from the media
// library through the registered windowed backend (platform/sdl); all empty
// in a program linked without one.
#include <string>

namespace sysinfo {

struct MediaDrivers {
    std::string videoDriver;    // "x11", "wayland" ...
    std::string audioDriver;    // "pulseaudio", "pipewire", "alsa" ...
    std::string audioDevice;    // the first sound output's name as the driver reports it
    std::string displayName;    // the first display's name as the driver reports it
    std::string libraryVersion; // "2.26.5"
};

MediaDrivers ReadMediaDrivers();

} // namespace sysinfo
