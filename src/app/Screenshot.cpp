#include "app/Screenshot.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"
#include "platform/gpux/PngFile.h"
#include "platform/os/AsciiText.h"
#include "platform/os/FileBytes.h"
#include "platform/shell/ViewHost.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kBmpExtension = ".bmp";
constexpr std::string_view kPngExtension = ".png";

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && os::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace

std::optional<ScreenshotFormat> ScreenshotFormatOf(std::string_view path) {
    if (EndsWithNoCase(path, kBmpExtension)) return ScreenshotFormat::Bmp;
    if (EndsWithNoCase(path, kPngExtension)) return ScreenshotFormat::Png;
    return std::nullopt;
}

bool WriteScreenshotFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
    size_t pitchPixels, std::string& message) {
    const std::optional<ScreenshotFormat> format = ScreenshotFormatOf(path);
    if (!format) {
        message = "a screenshot is a .bmp or .png file, not " + path;
        return false;
    }
    const std::vector<uint8_t> file = *format == ScreenshotFormat::Png
        ? gpux::EncodePng24(pixels, uint32_t(width), uint32_t(height), pitchPixels)
        : gpux::EncodeBmp24(pixels, uint32_t(width), uint32_t(height), pitchPixels);
    if (file.empty()) {
        message =
            "could not encode a " + std::to_string(width) + " x " + std::to_string(height) + " picture for " + path;
        return false;
    }
    // The picture goes into a new file beside the target, which replaces the
    // target only once it is whole: a disk that fills up leaves no cut
    // picture behind, and an older one of that name stays as it was.
    int error = 0;
    if (!os::WriteFileWhole(path, file, error)) {
        message = "could not write " + path + ": " + os::DescribeFileFailure(os::WriteFailureCause(error), error);
        return false;
    }
    message = "wrote " + path + " (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return true;
}

bool LastFramePresented() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    return device && device->PresentCount() > 0;
}

bool WriteLastFrame(const std::string& path, std::string& message) {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    if (!device) {
        message = "no device, no screenshot";
        return false;
    }
    // The frame last presented is still in the back buffer: presenting does
    // not clear it.
    gpu::SurfacePtr back;
    if (gpu::Failed(device->GetBackBuffer(back)) || !back || device->PresentCount() == 0) {
        message = "nothing was presented, no screenshot";
        return false;
    }
    const int32_t width = back->Width(), height = back->Height();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], back->Data() + size_t(y) * back->Pitch(), size_t(width) * 4);
    // What the window shows: the view host's snapshot and edit controls over
    // the frame.
    if (shell::ViewHost* host = shell::CurrentViewHost()) host->Compose(pixels.data(), width, width, height);
    return WriteScreenshotFile(path, pixels.data(), width, height, size_t(width), message);
}
