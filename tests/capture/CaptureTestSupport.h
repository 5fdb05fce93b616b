#pragma once
// What the recording tests share: the frame size of their headless device,
// a pattern that changes with the frame, and an install folder holding the
// built capture plug-in and its registration program, named by the product
// records while it lives.
#include "core/InstalledGame.h"
#include "support/TempFolder.h"

#include "gfx/MovieRecorder.h"
#include "shared/CaptureIds.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace capturetest {

inline constexpr int32_t kW = 64, kH = 48;

// Pixel (x, y) of frame k, X8R8G8B8.
inline uint32_t PatternPixel(int x, int y, int k) {
    // Smooth ramps without a wrap: JPEG keeps them within a few steps.
    return uint32_t(x * 2 + k * 2) << 16 | uint32_t(y * 3 + k) << 8 | uint32_t((x + y) * 2);
}

class InstallFolder {
public:
    InstallFolder() {
        std::filesystem::create_directories(root_.File("Data"));
        std::filesystem::create_symlink(KV_FRAMETAP_LIBRARY, root_.File(kCaptureFilterLibrary));
        std::filesystem::create_symlink(KV_FRAMETAP_REGISTER, root_.File(std::string("Data/") + kRegistrationProgram));
        game_ = std::make_unique<kvtest::InstalledGame>(root_.path());
    }
    const kvtest::TempFolder& root() const { return root_; }

private:
    kvtest::TempFolder root_{"install"};
    std::unique_ptr<kvtest::InstalledGame> game_;
};

} // namespace capturetest
