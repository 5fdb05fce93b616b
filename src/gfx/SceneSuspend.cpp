#include "gfx/SceneSuspend.h"

#include "core/GameStateView.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "gfx/D3DDevice.h"
#include "gfx/InputDevices.h"
#include "core/ClockRecords.h"
#include "text/MessageBuffers.h"

#include <memory>
#include <vector>

namespace {

// Set while a guard draws its clean frame: a guard made by that frame's
// window layer (a message it shows) is nested.
bool g_redrawing = false;
// Guards that hold the back buffer now. A guard is nested also when the view
// host could not make the still picture of the one that holds it.
int g_held = 0;

gpu::Device* SuspendDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

// The view's dialog: the view host of the window the device presents into.
shell::ViewHost* ViewDialog() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? shell::ViewHostOf(d3d->GetWindow()) : nullptr;
}

// Sampler 0's two filters, read at construction and put back (each only when
// its reading succeeded) at destruction.
class SamplerFilters {
public:
    explicit SamplerFilters(gpu::Device& device) : device_(device) {
        magRead_ = gpu::Succeeded(device.GetSamplerState(0, gpu::kSampMagFilter, mag_));
        minRead_ = gpu::Succeeded(device.GetSamplerState(0, gpu::kSampMinFilter, min_));
    }
    ~SamplerFilters() {
        // Values read back from the device with fixed, in-range numbers.
        if (magRead_) (void)device_.SetSamplerState(0, gpu::kSampMagFilter, mag_);
        if (minRead_) (void)device_.SetSamplerState(0, gpu::kSampMinFilter, min_);
    }
    SamplerFilters(const SamplerFilters&) = delete;
    SamplerFilters& operator=(const SamplerFilters&) = delete;

    void Set(uint32_t filter) {
        // Fixed, in-range state numbers and a valid filter.
        (void)device_.SetSamplerState(0, gpu::kSampMagFilter, filter);
        (void)device_.SetSamplerState(0, gpu::kSampMinFilter, filter);
    }

private:
    gpu::Device& device_;
    uint32_t mag_ = 0, min_ = 0;
    bool magRead_ = false, minRead_ = false;
};

// The input of the frame in progress, put aside while the clean frame's
// window layer runs.
class InputSetAside {
public:
    InputSetAside() : input_(SingletonTable.inputDevices) {
        if (!input_) return;
        keys_ = input_->keys;
        previousKeys_ = input_->previousKeys;
        joystick_ = input_->joystick;
        previousJoystick_ = input_->previousJoystick;
        mouse_ = input_->mouse;
        previousMouse_ = input_->previousMouse;
        input_->ClearState();
    }
    ~InputSetAside() {
        if (!input_) return;
        input_->keys = keys_;
        input_->previousKeys = previousKeys_;
        input_->joystick = joystick_;
        input_->previousJoystick = previousJoystick_;
        input_->mouse = mouse_;
        input_->previousMouse = previousMouse_;
    }
    InputSetAside(const InputSetAside&) = delete;
    InputSetAside& operator=(const InputSetAside&) = delete;

private:
    CInputDevices* input_;
    decltype(CInputDevices::keys) keys_{}, previousKeys_{};
    decltype(CInputDevices::joystick) joystick_{}, previousJoystick_{};
    input::MouseState mouse_{}, previousMouse_{};
};

void DrawWindowLayer(SamplerFilters& filters) {
    if (!SingletonTable.windowLayer) return;
    filters.Set(gpu::kTexfNone);
    InputSetAside noInput;
    GetWindowEvents().RedrawWindowLayer();
}

} // namespace

bool IsSceneSuspensionActive() {
    if (g_redrawing || g_held > 0) return true;
    const shell::ViewHost* host = ViewDialog();
    return host && host->HasSnapshot();
}

CSceneSuspend::CSceneSuspend(int suspendNow, int mode, float zoom) {
    if (suspendNow != 0) (void)Suspend(mode, zoom);
}

CSceneSuspend::~CSceneSuspend() {
    Resume();
    surface_.reset();
}

void CSceneSuspend::ResetFields() {
    dc_ = shell::SurfaceDC{};
    hasDC_ = false;
    host_ = nullptr;
    sceneWasOpen_ = 0;
    savedHold_ = 0;
    savedJump_ = 0;
    savedMainBar_ = 1;
    savedZoom_ = 1.0f;
}

int CSceneSuspend::Suspend(int mode, float zoom) {
    if (IsSuspended()) return 1;
    GameStateView* gs = CurrentGameState();
    gpu::Device* device = SuspendDevice();
    shell::ViewHost* host = ViewDialog();
    // The window layer's slot is read only once the loading thread has
    // finished.
    if (GetLoadingFlag() || !gs || !device || !host || !SingletonTable.windowLayer) return 0;
    if (IsSceneSuspensionActive()) return 1;

    const gpu::Result ended = device->EndScene();
    if (gpu::Succeeded(ended))
        sceneWasOpen_ = 1;
    else if (ended == gpu::kErrInvalidCall)
        sceneWasOpen_ = 0;
    else
        return 0;
    if (gpu::Failed(device->BeginScene())) return 0;
    gpu::SurfacePtr back;
    if (gpu::Failed(device->GetBackBuffer(back)) || !back) {
        // The scene begun for the clean frame is not left open.
        (void)device->EndScene();
        return 0;
    }
    surface_ = back;

    savedHold_ = PlayState.captureHold;
    if (PlayState.captureHold == 0) PlayState.captureHold = 1;
    savedJump_ = PlayState.fixedStep;
    if (PlayState.fixedStep >= 1) PlayState.fixedStep = 0;

    WindowEvents& windows = GetWindowEvents();
    savedMainBar_ = windows.IsWindowOpen(NamedWindow::MainBar);
    if (mode == kShowMainBar && savedMainBar_ == 0) windows.OpenWindow(NamedWindow::MainBar, 1);
    if (mode == kHideMainBar && savedMainBar_ != 0) windows.CloseWindow(NamedWindow::MainBar);

    savedZoom_ = gs->Zoom();
    if (zoom > 0.0f && zoom != gs->Zoom()) gs->SetZoom(zoom);

    g_redrawing = true;
    RedrawLastFrame(*device);
    g_redrawing = false;

    // The back buffer's device context: only a 32-bit surface can give one.
    const bool ended2 = gpu::Succeeded(device->EndScene());
    if (ended2 && gpu::BytesPerPixel(back->GetDesc().format) == 4) {
        dc_ = shell::SurfaceDC{
            reinterpret_cast<const uint32_t*>(back->Data()), int32_t(back->Pitch() / 4), back->Width(), back->Height()};
        hasDC_ = true;
        host_ = host;
        // The still picture stands in for the frame while the guard holds;
        // a picture that cannot be made leaves the window as it is.
        (void)host->TakeSnapshot(dc_);
        ++g_held;
        return 1;
    }
    RestoreHeldState();
    if (windows.IsWindowOpen(NamedWindow::MainBar) != savedMainBar_)
        windows.OpenWindow(NamedWindow::MainBar, savedMainBar_);
    if (gs->Zoom() != savedZoom_) gs->RestoreZoom(savedZoom_, false);
    surface_.reset();
    ResetFields();
    return 0;
}

void CSceneSuspend::RestoreHeldState() {
    PlayState.fixedStep = savedJump_;
    PlayState.captureHold = savedHold_;
}

void CSceneSuspend::Resume() {
    if (!IsSuspended()) return;
    gpu::Device* device = SuspendDevice();
    // The scene ended at the suspension is begun again, so the caller goes
    // on inside it as before.
    if (device && sceneWasOpen_) (void)device->BeginScene();
    if (host_) host_->ReleaseSnapshot();
    WindowEvents& windows = GetWindowEvents();
    if (SingletonTable.windowLayer && windows.IsWindowOpen(NamedWindow::MainBar) != savedMainBar_)
        windows.OpenWindow(NamedWindow::MainBar, savedMainBar_);
    RestoreHeldState();
    if (GameStateView* gs = CurrentGameState(); gs && gs->Zoom() != savedZoom_) gs->RestoreZoom(savedZoom_, true);
    surface_.reset();
    ResetFields();
    --g_held;
}

void CSceneSuspend::UpdateWindow() {
    if (!IsSuspended() || !host_ || !host_->GetWindow()) return;
    host_->GetWindow()->Invalidate();
}

void CSceneSuspend::RedrawLastFrame(gpu::Device& device) {
    // A clear of the whole target with fixed flags cannot be refused.
    (void)device.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);
    GameStateView* gs = CurrentGameState();
    if (!gs) return;
    if (gs->ShownScreen() == GameStateView::Screen::Title) {
        SamplerFilters filters(device);
        DrawWindowLayer(filters);
    } else if (gs->ShownScreen() == GameStateView::Screen::Game) {
        SamplerFilters filters(device);
        if (gs->CanDrawMapView()) {
            filters.Set(gpu::kTexfLinear);
            gs->DrawMapView();
        }
        DrawWindowLayer(filters);
    }
}

namespace {

// One guard per box shown; boxes shown from a box's own loop nest.
class MessageBoxSuspender final : public ISceneSuspender {
public:
    bool Suspend() override {
        auto guard = std::make_unique<CSceneSuspend>();
        if (!guard->Suspend(CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom)) return false;
        guards_.push_back(std::move(guard));
        return true;
    }
    void Resume() override {
        if (guards_.empty()) return;
        guards_.back()->UpdateWindow();
        guards_.pop_back();
    }

private:
    std::vector<std::unique_ptr<CSceneSuspend>> guards_;
};

} // namespace

ISceneSuspender& MessageBoxSceneSuspender() {
    static MessageBoxSuspender suspender;
    return suspender;
}
