#pragma once
// The guard around modal work of the window system (message boxes, file
// dialogs, the print dialog) over the running view. Suspending ends the
// frame's scene, draws one clean frame of the game (the main bar shown,
// hidden or left as it is), hands it to the view host as its still picture,
// holds the clock and keeps a device context of the back buffer open, which
// the captures take their pictures from. Resuming puts all of it back and
// reopens the scene when one was open. Nothing is presented while the guard
// is suspended: the view host shows the still picture instead.
//
// A guard made while another suspension is active does nothing and restores
// nothing, so guards nest freely. Main thread only.
#include "platform/gpu/Gpu.h"
#include "platform/shell/ViewHost.h"

#include <cstdint>

class ISceneSuspender;

class CSceneSuspend {
public:
    // What the suspension does with the main bar (window 1).
    enum Mode : int {
        kLeaveMainBar = 0,
        kShowMainBar = 1,
        kHideMainBar = 2,
    };
    // The zoom every caller passes: the picture keeps the view's zoom.
    static constexpr float kKeepZoom = -1.0f;

    explicit CSceneSuspend(int suspendNow = 0, int mode = kLeaveMainBar, float zoom = kKeepZoom);
    ~CSceneSuspend();
    CSceneSuspend(const CSceneSuspend&) = delete;
    CSceneSuspend& operator=(const CSceneSuspend&) = delete;

    // 1 when suspended, or when nothing needed doing (already suspended, or
    // another suspension is active); 0 on failure, with everything changed
    // put back (a scene that was ended stays ended). A positive zoom is the
    // picture's zoom; zero or below keeps the view's.
    [[nodiscard]] int Suspend(int mode, float zoom);
    // Undoes a suspension; harmless when not suspended.
    void Resume();
    // While suspended: asks the view's window for a repaint.
    void UpdateWindow();

    // True while this guard holds the back buffer and its device context.
    bool IsSuspended() const { return surface_ != nullptr && hasDC_; }
    // The held device context of the back buffer; null when not suspended.
    const shell::SurfaceDC* GetDC() const { return IsSuspended() ? &dc_ : nullptr; }
    // 1 when the scene was open at the suspension.
    int SceneWasOpen() const { return sceneWasOpen_; }

    // Draws one clean frame of the current top-level state: the map view and
    // the window layer, or the window layer alone on the title, or only the
    // clear. The window layer's frame sees no input, so a click or key of
    // the frame in progress is not taken a second time.
    static void RedrawLastFrame(gpu::Device& device);

private:
    void RestoreHeldState();
    void ResetFields();

    gpu::SurfacePtr surface_;
    shell::SurfaceDC dc_{};
    bool hasDC_ = false;
    shell::ViewHost* host_ = nullptr;
    int sceneWasOpen_ = 0;
    int32_t savedHold_ = 0;
    int32_t savedJump_ = 0;
    int savedMainBar_ = 1;
    float savedZoom_ = 1.0f;
};

// True while a suspension holds the view's still picture or draws its
// clean frame (a guard made then does nothing).
bool IsSceneSuspensionActive();

// The message boxes' suspender: a guard in mode 0 with the view's zoom for
// each box (boxes nest).
ISceneSuspender& MessageBoxSceneSuspender();
