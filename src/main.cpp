// Kelvoria's entry point.
//
// With a display the game opens its window; without one (or with
// --headless) it runs on the headless backends. Headless switches:
//   --headless          no window, no input devices, no sound output
//   --frames N          end after N frames
//   --screenshot FILE   write the last presented frame as a BMP file
//                       (headless runs default to the user's "Photo" folder)
#include "core/DataFolders.h"
#include "app/GameApp.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"
#include "platform/shell/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Options {
    bool headless = false;
    long long frames = -1;
    std::string screenshot;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || n < 0) {
                std::fprintf(stderr, "kelvoria: --frames needs a count\n");
                return false;
            }
            options.frames = n;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelvoria [--headless] [--frames N] [--screenshot FILE.bmp]\n");
            return false;
        }
    }
    return true;
}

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
    Options options;
    if (!ParseArguments(argc, argv, options)) return 2;
    if (!options.headless) {
        if (shell::DisplayAvailable() && shell::SelectBackend(shell::Backend::Sdl)) {
            // windowed
        } else {
            std::printf("kelvoria: no display here; running headless\n");
            options.headless = true;
        }
    }
    if (options.headless && options.frames < 0) options.frames = 300;

    CGameApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    // A headless run shows what it drew: without a named file the last frame
    // goes to the user's picture folder (found once the product records are
    // read).
    std::function<void()> onLastFrame = [&] {
        std::string path = options.screenshot;
        std::string photoFolder;
        if (path.empty() && options.headless && GetPhotoFolder(photoFolder)) path = photoFolder + "headless.bmp";
        if (!path.empty()) WriteScreenshot(path);
    };
    const int code = app.Run(options.frames, onLastFrame);
    if (options.headless) std::printf("kelvoria: ran %lld frames headless\n", app.framesRun);
    return code;
}
