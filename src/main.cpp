// Kelvoria's entry point.
//
// With a display the game opens its window; without one (or with
// --headless) it runs on the headless backends. Switches (app/CommandLine.h):
//   --headless          no window, no input devices, no sound output
//   --frames N          end after N frames (of the game, when one is opened);
//                       0 starts and ends without a frame
//   --screenshot FILE   write the last presented frame as a BMP or PNG file
//   --open FILE         open a saved game or new-game file and run the game
//   --save FILE         save the game after the last frame
//   --audio-wav FILE    also write the mixed sound to a WAV file (made when
//                       the sound device opens; nothing until then)
//   --frame-ms N        a headless run's frames each last N ms of game and
//                       sound time, so its sound and pictures repeat
//   --script FILE       play a script's input (app/Script.h): every frame
//                       lasts 16 ms, the generators start from --seed (1),
//                       and the run ends at the script's end; a script that
//                       cannot be read exits 2, a failed expect 1
//   --seed N            the random generators' seed
//   --title             a headless run starts at the title and opens nothing
// A headless run without --open or --title plays the first shipped new game and leaves
// its last frame ("headless.bmp") in the user's Photo folder and the game
// ("headless.kvd") in the user's data folder.
//
// A run closed before its last frame (a close signal, the window's close
// box) still writes the frame it presented last, unless it was closed while
// the world was built (its own picture would be the loading screen). A screenshot named with
// --screenshot that is not written (nothing was presented, the file cannot
// be written) ends the run with kExitOutputFailed and the reason; so does
// the headless run's own picture or game that cannot be kept (no user
// folder, a file that cannot be written), once a frame was presented. An
// --audio-wav file that cannot be made ends the run before its first frame,
// one that cannot be written whole ends it with kExitOutputFailed; each with
// the file and the reason. A close signal during the start's loading ends
// the program within a second.
#include "core/DataFolders.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameFiles.h"
#include "app/Script.h"
#include "app/Screenshot.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavWriter.h"
#include "platform/input/InputBackend.h"
#include "platform/shell/Backend.h"
#include "platform/shell/CloseSignal.h"
#include "platform/shell/MessageBox.h"
#include "ui/ExternalPages.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The names a headless run gives its picture and its saved game.
constexpr const char* kHeadlessScreenshotName = "headless.bmp";
constexpr const char* kHeadlessSaveName = "headless.kvd";
constexpr long long kHeadlessFrames = 300;
// Why a headless run keeps neither: the user's folders are found beside the
// program (or in the current folder), and an install without one has none.
constexpr const char* kNoUserFolderText =
    "there is no user folder (\"User\" beside the program or in the current folder)";

// Blocks from this size up come straight from the system and go back to it
// when freed. The C library would otherwise raise its own threshold after
// each large block freed (up to 32 MiB), and later large blocks would come
// from the heap instead: a zeroed grid then has every page written, though
// most of its cells stay empty, and freed staging memory stays resident.
constexpr int kSystemBlockBytes = 4 << 20;

void KeepLargeBlocksWithTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold; a refusal leaves the library's own, which works.
    (void)mallopt(M_MMAP_THRESHOLD, kSystemBlockBytes);
#endif
}

} // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksWithTheSystem();
    CommandLineOptions options;
    {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        std::string message;
        if (const int code = ParseCommandLine(args, options, message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return code;
        }
        if (options.help) {
            std::printf("%s\n", message.c_str());
            return 0;
        }
    }
    // A script is read whole before anything starts: a bad line ends the
    // run at once.
    std::vector<ScriptLine> scriptLines;
    const bool frameMsGiven = options.frameMs > 0;
    if (!options.scriptPath.empty()) {
        std::string message;
        if (!LoadScriptFile(options.scriptPath, scriptLines, message)) {
            std::fprintf(stderr, "%s%s\n", os::kMessagePrefix, message.c_str());
            return kExitBadScript;
        }
        if (options.frameMs == 0) options.frameMs = kScriptFrameMs;
        if (options.seed < 0) options.seed = kScriptSeed;
    }
    // Ctrl+C and SIGTERM close the game as its window's close box does,
    // until main returns.
    struct CloseSignalsRemover {
        ~CloseSignalsRemover() { shell::RemoveCloseSignals(); }
    } closeSignalsRemover;
    if (!shell::InstallCloseSignals())
        std::fprintf(stderr, "kelvoria: cannot take the close signals; they end the program at once\n");
    if (!options.headless) {
        if (shell::DisplayAvailable() && shell::SelectBackend(shell::Backend::Sdl)) {
            // windowed
        } else {
            std::printf("kelvoria: no display here; running headless\n");
            std::fflush(stdout);
            options.headless = true;
        }
    }
    if (!options.audioWavPath.empty()) {
        std::string message;
        if (const int code = CheckOutputFiles(options, message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return code;
        }
        audio::SetWavCapturePath(options.audioWavPath);
    }
    // A script's own 16 ms frames hold with a display; --frame-ms moves the
    // sound's clock too, which only a headless run can do.
    if (frameMsGiven && !options.headless) {
        std::printf("kelvoria: --frame-ms applies to headless runs; the frames run in real time\n");
        options.frameMs = options.scriptPath.empty() ? 0 : kScriptFrameMs;
    }
    // The sound's clock is the frames' from the start: it stands until a
    // frame moves it.
    if (frameMsGiven && options.headless) audio::UseManualClock();
    // No one sees a headless run's questions: they count as not shown.
    if (options.headless) shell::SetHeadlessMessageBoxesUnattended(true);
    // Nor are the pages it would open: the requests are only recorded.
    if (options.headless) SetExternalOpenRecordOnly(true);
    if (options.headless && options.frames < 0 && options.scriptPath.empty()) options.frames = kHeadlessFrames;
    // With a display the script stands in for the keyboard and the mouse.
    if (!options.scriptPath.empty()) input::UseInputSource(input::ScriptedInputSource());
    if (!options.savePath.empty() && options.frames < 0 && options.scriptPath.empty()) {
        std::fprintf(
            stderr, "%s--save needs --frames in a window\n%s%s\n", os::kMessagePrefix, os::kMessagePrefix, kUsageText);
        return kExitBadCommandLine;
    }

    CGameApp app;
    app.frameMs = options.frameMs;
    app.seedGiven = options.seed >= 0;
    app.randomSeed = uint32_t(options.seed < 0 ? 0 : options.seed);
    app.keepWindowPlace = !options.headless;
    if (!app.InitInstance()) {
        if (app.singleInstance && app.singleInstance->RaisedOther())
            std::fprintf(stderr, "%sKelvoria is already running: its window was raised, and this copy ends\n",
                os::kMessagePrefix);
        // The start failed: the exit code says so whatever the shutdown returns.
        (void)app.ExitInstance();
        return 1;
    }
    // A headless run plays the first shipped new game and keeps it in the
    // user's data folder (both found once the product records are read).
    app.openPath = CommandLinePath(options.openPath);
    app.savePath = CommandLinePath(options.savePath);
    // In a window the player may not be looking at the terminal.
    app.showGameFileFailure = options.headless ? 0 : 1;
    // The headless run's own picture and saved game are outputs it was asked
    // for as much as named ones: one that cannot be made is named with the
    // cause, and the run ends with kExitOutputFailed. (A run of no frames
    // leaves neither; a run closed before anything was presented has no
    // picture to leave.)
    bool ownOutputFailed = false;
    const bool ownOutputs = options.headless && options.frames != 0;
    if (ownOutputs && !options.title && app.openPath.empty()) {
        if (!FindFirstNewGame(app.openPath))
            std::printf("kelvoria: no new game in the install data; staying at the title\n");
        std::string dataFolder;
        if (!app.openPath.empty() && app.savePath.empty()) {
            if (GetUserDataFolder(dataFolder)) {
                app.savePath = dataFolder + kHeadlessSaveName;
            } else {
                std::fprintf(stderr, "%sthe game cannot be kept as %s: %s\n", os::kMessagePrefix, kHeadlessSaveName,
                    kNoUserFolderText);
                ownOutputFailed = true;
            }
        }
    }
    // A headless run shows what it drew: without a named file the last frame
    // goes to the user's picture folder.
    std::string screenshotPath = options.screenshot;
    const bool ownScreenshot = screenshotPath.empty() && options.headless;
    std::string photoFolder;
    if (ownScreenshot) {
        if (GetPhotoFolder(photoFolder)) {
            screenshotPath = photoFolder + kHeadlessScreenshotName;
        } else if (ownOutputs) {
            std::fprintf(stderr, "%sthe last frame cannot be kept as %s: %s\n", os::kMessagePrefix,
                kHeadlessScreenshotName, kNoUserFolderText);
            ownOutputFailed = true;
        }
    }
    bool screenshotWritten = false;
    std::function<void()> onLastFrame = [&] {
        if (screenshotPath.empty()) return;
        // Closed while the world was built: the last frame is the loading
        // screen, which shows nothing of a game, and reading it would keep
        // the closing program waiting for its pixels.
        if (ownScreenshot && app.closedWhileLoading) {
            std::printf("%sthe run was closed while the world was built; no picture was kept\n", os::kMessagePrefix);
            return;
        }
        std::string message;
        screenshotWritten = WriteLastFrame(screenshotPath, message);
        std::fprintf(screenshotWritten ? stdout : stderr, "%s%s\n", os::kMessagePrefix, message.c_str());
        if (!screenshotWritten && ownScreenshot && ownOutputs && LastFramePresented()) ownOutputFailed = true;
    };
    std::unique_ptr<CScriptRunner> script;
    if (!options.scriptPath.empty()) {
        ScriptHost host;
        host.screenshot = [](const std::string& path, std::string& message) { return WriteLastFrame(path, message); };
        host.save = [](const std::string& path, std::string& message) {
            const std::string native = CommandLinePath(path);
            if (SaveGameFile(native, message) == 0) return false;
            message = "saved the game to " + native;
            return true;
        };
        script = std::make_unique<CScriptRunner>(std::move(scriptLines), std::move(host));
        app.script = script.get();
    }
    int code = app.Run(options.frames, onLastFrame);
    if (code == 0 && app.scriptExitCode != 0) code = app.scriptExitCode;
    if (app.gameFileOpened) std::printf("kelvoria: opened %s\n", app.openPath.c_str());
    if (app.gameFileFailed) {
        std::fprintf(stderr, "kelvoria: %s\n", app.gameFileMessage.c_str());
    } else if (app.gameSaved) {
        std::printf("kelvoria: saved the game to %s\n", app.savePath.c_str());
    } else if (!app.savePath.empty()) {
        // Closed before its last frame (a signal, the window): nothing to save.
        std::printf(
            "kelvoria: the run was closed before its last frame; nothing was saved to %s\n", app.savePath.c_str());
    }
    if (options.headless) std::printf("kelvoria: ran %lld frames headless\n", app.framesRun);
    if (!options.screenshot.empty() && !screenshotWritten && code == 0) code = kExitOutputFailed;
    if (ownOutputFailed && code == 0) code = kExitOutputFailed;
    // The sound capture is complete once the sound device has closed (the
    // application's shutdown above).
    if (const std::string failure = audio::WavCaptureFailure(); !failure.empty()) {
        std::fprintf(stderr, "%s%s\n", os::kMessagePrefix, failure.c_str());
        if (code == 0) code = kExitOutputFailed;
    }
    if (app.loadingAbandoned) {
        // The world's build is still under way on its thread: nothing may be
        // torn down under it, so the program ends here.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
