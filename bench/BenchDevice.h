#pragma once
// A headless engine device of a benchmark's screen size, in the singleton
// table while it lives; its frames go to `sink` where one is given (else the
// device keeps them).
#include "BenchScreen.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/shell/Window.h"

#include <memory>

class BenchDevice {
public:
    BenchDevice(int width, int height, gpu::PresentSink* sink = nullptr) {
        shell::SetHeadlessDesktop(width, height, 32);
        gpu::Adapter::Get().SetHeadlessClientSize(width, height);
        d3d_ = std::make_unique<CD3DDevice>();
        d3d_->windowlessSink = sink;
        created_ = d3d_->Create(nullptr, nullptr, width, height, 1) != 0;
        SingletonTable.d3dDevice = d3d_.get();
    }
    ~BenchDevice() {
        SingletonTable.d3dDevice = nullptr;
        d3d_->Release();
        gpu::Adapter::Get().ResetTestControls();
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    bool created() const { return created_ && d3d_->GetDevice(); }
    gpu::Device& device() const { return *d3d_->GetDevice(); }

private:
    std::unique_ptr<CD3DDevice> d3d_;
    bool created_ = false;
};
