// Kelvoria's entry point.
//
// With a display the game opens its window; without one (or with
// --headless) it runs on the headless backends. Switches (app/CommandLine.h):
//   --headless          no window, no input devices, no sound output
//   --frames N          end after N frames (of the game, when one is opened)
//   --screenshot FILE   write the last presented frame as a BMP file
//   --open FILE         open a saved game or new-game file and run the game
//   --save FILE         save the game after the last frame
// A headless run without --open plays the first shipped new game and leaves
// its last frame ("headless.bmp") in the user's Photo folder and the game
// ("headless.kvd") in the user's data folder.
#include "core/DataFolders.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameFiles.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"
#include "platform/shell/Backend.h"
#include "platform/shell/CloseSignal.h"
#include "platform/shell/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The names a headless run gives its picture and its saved game.
constexpr const char* kHeadlessScreenshotName = "headless.bmp";
constexpr const char* kHeadlessSaveName = "headless.kvd";
constexpr long long kHeadlessFrames = 300;

void WriteScreenshot(const std::string& path) {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    if (!device) {
        std::fprintf(stderr, "kelvoria: no device, no screenshot\n");
        return;
    }
    // The frame last presented is still in the back buffer: presenting does
    // not clear it.
    gpu::SurfacePtr back;
    if (gpu::Failed(device->GetBackBuffer(back)) || !back || device->PresentCount() == 0) {
        std::fprintf(stderr, "kelvoria: nothing was presented, no screenshot\n");
        return;
    }
    const int32_t width = back->Width(), height = back->Height();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], back->Data() + size_t(y) * back->Pitch(), size_t(width) * 4);
    const std::vector<uint8_t> bmp = gpux::EncodeBmp24(pixels.data(), uint32_t(width), uint32_t(height), size_t(width));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    if (!out)
        std::fprintf(stderr, "kelvoria: could not write %s\n", path.c_str());
    else
        std::printf("kelvoria: wrote %s (%d x %d)\n", path.c_str(), width, height);
}

} // namespace

int main(int argc, char** argv) {
    CommandLineOptions options;
    {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        std::string message;
        if (const int code = ParseCommandLine(args, options, message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return code;
        }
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
    // No one sees a headless run's questions: they count as not shown.
    if (options.headless) shell::SetHeadlessMessageBoxesUnattended(true);
    if (options.headless && options.frames < 0) options.frames = kHeadlessFrames;
    if (!options.savePath.empty() && options.frames < 0) {
        std::fprintf(stderr, "kelvoria: --save needs --frames in a window\n%s\n", kUsageText);
        return kExitBadCommandLine;
    }

    CGameApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    // A headless run plays the first shipped new game and keeps it in the
    // user's data folder (both found once the product records are read).
    app.openPath = CommandLinePath(options.openPath);
    app.savePath = CommandLinePath(options.savePath);
    if (options.headless && app.openPath.empty()) {
        if (!FindFirstNewGame(app.openPath))
            std::printf("kelvoria: no new game in the install data; staying at the title\n");
        std::string dataFolder;
        if (!app.openPath.empty() && app.savePath.empty() && GetUserDataFolder(dataFolder))
            app.savePath = dataFolder + kHeadlessSaveName;
    }
    if (!app.openPath.empty()) std::printf("kelvoria: opening %s\n", app.openPath.c_str());
    // A headless run shows what it drew: without a named file the last frame
    // goes to the user's picture folder.
    std::function<void()> onLastFrame = [&] {
        std::string path = options.screenshot;
        std::string photoFolder;
        if (path.empty() && options.headless && GetPhotoFolder(photoFolder))
            path = photoFolder + kHeadlessScreenshotName;
        if (!path.empty()) WriteScreenshot(path);
    };
    const int code = app.Run(options.frames, onLastFrame);
    if (app.gameFileFailed) {
        std::fprintf(stderr, "kelvoria: %s\n", app.gameFileMessage.c_str());
    } else if (!app.savePath.empty()) {
        std::printf("kelvoria: saved the game to %s\n", app.savePath.c_str());
    }
    if (options.headless) std::printf("kelvoria: ran %lld frames headless\n", app.framesRun);
    return code;
}
