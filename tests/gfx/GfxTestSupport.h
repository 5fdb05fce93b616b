#pragma once
// Helpers of the graphics-engine tests: a headless engine device in the
// singleton table, a log of the 2D draws, a game folder for relative paths
// and small image files.
#include "TestSupport.h"
#include "support/GameFolder.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"
#include "platform/shell/Window.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

// Puts the adapter's and the headless desktop's test controls back when the
// scope ends (and at its start).
class AdapterControls {
public:
    AdapterControls() { Reset(); }
    ~AdapterControls() { Reset(); }
    AdapterControls(const AdapterControls&) = delete;
    AdapterControls& operator=(const AdapterControls&) = delete;
    gpu::Adapter& adapter() const { return gpu::Adapter::Get(); }

private:
    static void Reset() {
        gpu::Adapter::Get().ResetTestControls();
        shell::SetHeadlessDesktop(1280, 800, 32);
    }
};

// A headless device of the given client size, created as the engine creates
// it and stored in the singleton table for the scope; its frames go to
// `sink` where one is given (else the device keeps them).
class EngineDevice {
public:
    explicit EngineDevice(int width = 320, int height = 240, gpu::PresentSink* sink = nullptr) {
        controls_.adapter().SetHeadlessClientSize(width, height);
        d3d_ = std::make_unique<CD3DDevice>();
        d3d_->windowlessSink = sink;
        created_ = d3d_->Create(nullptr, nullptr, width, height, 1);
        SingletonTable.d3dDevice = d3d_.get();
    }
    ~EngineDevice() {
        SingletonTable.d3dDevice = nullptr;
        d3d_->Release();
        d3d_.reset();
    }
    EngineDevice(const EngineDevice&) = delete;
    EngineDevice& operator=(const EngineDevice&) = delete;

    int created() const { return created_; }
    CD3DDevice& d3d() const { return *d3d_; }
    gpu::Device& device() const { return *d3d_->GetDevice(); }

private:
    AdapterControls controls_;
    std::unique_ptr<CD3DDevice> d3d_;
    int created_ = 0;
};

// Every draw of the 2D code while the log exists.
class DrawLog {
public:
    DrawLog() {
        SetScreenDrawRecorder([this](const ScreenDrawCall& call) { calls.push_back(call); });
    }
    ~DrawLog() { SetScreenDrawRecorder(nullptr); }
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;

    std::vector<ScreenDrawCall> calls;
};

// Relative game paths resolve into a fresh temporary folder for the scope.
using GameFolder = kvtest::GameFolder;

// Writes a 32-bit TGA whose pixel (x, y) is colour(x, y).
inline bool WriteTga(const std::string& path, uint32_t width, uint32_t height,
    const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y);
    return kvtest::WriteFile(path, gpux::EncodeTga32(pixels.data(), width, height));
}

inline bool WriteSolidTga(const std::string& path, uint32_t width, uint32_t height, uint32_t argb) {
    return WriteTga(path, width, height, [argb](uint32_t, uint32_t) { return argb; });
}

} // namespace gfxtest
