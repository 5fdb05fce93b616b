#pragma once
// The program's only top-level window: it keeps the window within the
// maximum view size, switches between framed, frameless and full-screen
// presentation and the topmost state, remembers its placement in the
// settings file, forwards activation and focus to the device, the input and
// the sound, runs one frame when painted, and decides what closing means in
// each top-level state.
#include "gfx/FontDescription.h"
#include "platform/shell/ViewHost.h"
#include "platform/shell/Window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CMainFrame : public shell::WindowHandler {
public:
    CMainFrame();
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window with the product title at the stored placement.
    [[nodiscard]] int Create(const std::string& title);
    shell::Window* GetWindow() const { return window_.get(); }

    // Placement (section "WINDOW" of the settings file).
    shell::Rect LoadPlacement(uint32_t style, bool hasMenu) const;
    // Does nothing when the placement is not kept.
    void SavePlacement() const;
    // The place without a stored one: 16:10 at most 1280 wide, centred.
    static shell::Rect DefaultPlacement();
    // The desktop capped at 1920 × 1200, and by the main dialog's client
    // size when it exists.
    void GetMaxViewSize(int& width, int& height) const;
    void GetMaxWindowSize(uint32_t style, int& width, int& height) const;
    // Limits a dragged rectangle to the maximum window size.
    void LimitSizingRect(int edge, shell::Rect& rect) const;

    void SetFullScreen(bool on);
    void SetFramed(bool framed);
    void SetTopmost(bool on);

    // Settings folder for the placement (empty: the program's settings file).
    std::string settingsFolder;
    // Whether the window takes its place from the settings file and keeps
    // it there on closing. Off for a headless run: its window is placed the
    // same on every run (a script's pointer counts from it), and its place
    // is no player's choice to keep.
    bool keepsPlacement = true;

    // Fields.
    int inSizeMove = 0;
    int framed = 1;
    int topmost = 0;
    int fullScreen = 0;
    int inPaint = 0;
    int savedCaptureHold = 0;
    int savedFixedStep = 0;
    int active = 0;
    // A close signal came while loading; the frame loop closes once the
    // world stands.
    int closeWhenLoaded = 0;

    // shell::WindowHandler
    void OnActivateApp(bool active) override;
    void OnSetFocus() override;
    void OnKillFocus(bool toOwnWindow) override;
    void OnPaint() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(int32_t clientWidth, int32_t clientHeight, bool minimized) override;
    void OnSizing(int edge, shell::Rect& windowRect) override;
    void OnEnterSizeMove() override { inSizeMove = 1; }
    void OnExitSizeMove() override { inSizeMove = 0; }
    bool OnSystemCommand(shell::SystemCommand command) override;
    void OnKeyDown(int gameKeyCode, bool repeat) override;
    void OnDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel) override;

private:
    uint32_t CurrentStyle() const;
    void ResizeMapView(int width, int height);

    std::unique_ptr<shell::Window> window_;
    shell::Rect savedPlacement_{};
    bool savedMaximized_ = false;
};

// The view-hosting dialog: the client area the device draws into and the
// parent of the text-entry windows. It never ends itself on Enter or Esc,
// passes the keyboard focus on to the main window, asks whether to stop a
// running movie recording when a mouse button is released over it, and
// while a modal window of the system is open over the game it paints a
// still copy of the last frame instead of the device's picture.
class CDXForm {
public:
    explicit CDXForm(shell::Window* parent);
    ~CDXForm();
    CDXForm(const CDXForm&) = delete;
    CDXForm& operator=(const CDXForm&) = delete;

    shell::Window* GetWindow() const { return host_.GetWindow(); }
    shell::ViewHost* GetViewHost() { return &host_; }

    // Copies the source's whole reported resolution (24 bits, bottom-up
    // rows) and redraws; 1, or 0 with no snapshot held (any earlier one is
    // released first).
    [[nodiscard]] int TakeSnapshot(const shell::SurfaceDC* source);
    void ReleaseSnapshot() { host_.ReleaseSnapshot(); }
    int HasSnapshot() const { return host_.HasSnapshot() ? 1 : 0; }

    void OnSetFocus();
    void OnLButtonUp() { StopRecordingOnClick(); }
    void OnMButtonUp() { StopRecordingOnClick(); }
    void OnRButtonUp() { StopRecordingOnClick(); }
    // A release during a recording asks whether to end it.
    void StopRecordingOnClick();

    int width = 0, height = 0;

private:
    shell::ViewHost host_;
};

// A media graph result's text (platform/media/ErrorText.h) for a report:
// the record's word is left as it is, the text gets at most 511 characters
// and a terminating zero. 1 with the text; 0 with an empty text when the
// result has none (or there is no record). Nothing in the game calls it.
inline constexpr std::size_t kMediaErrorTextLength = 512;
struct MediaErrorTextRecord {
    int32_t word = 0;
    std::array<char16_t, kMediaErrorTextLength> text{};
};
[[nodiscard]] int GetDirectShowErrorText(int32_t result, MediaErrorTextRecord* record);
