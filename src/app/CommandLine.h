#pragma once
// The program's command line: the switches of a headless or scripted run.
//
//   --headless          no window, no input devices, no sound output
//   --frames N          end after N frames (0: start and end without a frame);
//                       of the game when one is opened, else of the title
//                       once the world stands
//   --screenshot FILE   write the last presented frame as a BMP or PNG file
//                       (by the name's extension, .bmp or .png)
//   --open FILE         open a saved game or new-game file once the world is
//                       built, and run the game instead of the title
//   --title             a headless run stays at the title instead of playing
//                       the first shipped new game (a script then starts
//                       there and opens its game through the windows)
//   --save FILE         save the running game after the last frame
//   --audio-wav FILE    write the mixed sound to a WAV file as well; the file
//                       is made when the sound device opens and completed
//                       when it closes, so a run that opens no sound writes
//                       nothing
//   --frame-ms N        a headless run: every frame lasts N ms (1 to 100) of
//                       game and sound time, whatever the real time, so the
//                       run's sound and pictures repeat exactly
//   --script FILE       play the input of a script file (app/Script.h); every
//                       frame then lasts 16 ms on the game's clock
//   --seed N            the random generators' seed (a script's default: 1)
#include "platform/os/Log.h"

#include <span>
#include <string>
#include <string_view>

// The exit code of a command line the program cannot use.
inline constexpr int kExitBadCommandLine = 2;
// The exit code of a run whose output file cannot be written: an
// --audio-wav file that cannot be made (the run ends before its first
// frame), a --screenshot that was not written.
inline constexpr int kExitOutputFailed = 1;

inline constexpr const char* kUsageText =
    "usage: kelvoria [--headless] [--frames N] [--screenshot FILE.bmp|FILE.png] [--open FILE.kvd] [--title] "
    "[--save FILE.kvd] "
    "[--audio-wav FILE.wav] [--frame-ms N] [--script FILE] [--seed N] [--help]";

// The longest frame --frame-ms takes (the game clock takes no longer one).
inline constexpr int kMaxFixedFrameMs = 100;

struct CommandLineOptions {
    bool help = false; // --help: print the usage line and end
    bool headless = false;
    bool title = false;    // --title: start at the title, open no game
    long long frames = -1; // -1: no limit
    std::string screenshot;
    std::string openPath;
    std::string savePath;
    std::string audioWavPath;
    std::string scriptPath;
    long long seed = -1;   // -1: not given; else 0 to 4294967295
    long long frameMs = 0; // a fixed frame time in ms; 0: the real time
};

// The frame time of a scripted run when none is given, and the seed.
inline constexpr long long kScriptFrameMs = 16;
inline constexpr long long kScriptSeed = 1;
inline constexpr long long kMaxSeed = 4'294'967'295;

// Reads the arguments after the program's name. 0 when the run can go on
// (--help before any refused argument: only `help` set, the usage line in
// `message`);
// otherwise the exit code, with the reason and the usage line in `message`
// (each line carrying the program's prefix). A count is a whole number from
// 0 up that fits (0 runs no frame, so it takes no --open or --save); a
// screenshot's name ends in .bmp or .png (any case); --title opens no game,
// so it takes no --open.
[[nodiscard]] int ParseCommandLine(
    std::span<const std::string_view> args, CommandLineOptions& options, std::string& message);

// Makes sure the output files a run was asked for can be made before the
// run starts: 0, or kExitOutputFailed with the file and the reason in
// `message` (with the program's prefix). A file that was not there before
// is removed again, so a run that opens no sound still leaves none.
[[nodiscard]] int CheckOutputFiles(const CommandLineOptions& options, std::string& message);
