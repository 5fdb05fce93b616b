#pragma once
// The main window and the message pump. One top-level window per process;
// its events reach a handler that the game installs (the main frame). Two
// backends behind the same calls, chosen once at start-up (Backend.h):
// headless (no window; events are posted by tests and the headless driver;
// the desktop size is set by tests) and SDL2.
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};
struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Screen facts. Headless values are set by tests and the headless driver
// (default 1280 × 800, 32 bits per pixel; work area = desktop).
int32_t GetDesktopWidth();
int32_t GetDesktopHeight();
Rect GetWorkArea();
int32_t GetScreenBitsPerPixel();
void SetHeadlessDesktop(int32_t width, int32_t height, int32_t bitsPerPixel = 32);

// Window styles, as far as they mean something here.
enum WindowStyle : uint32_t {
    kStyleFramed = 1, // caption, border, minimise and maximise boxes
    kStylePopup = 2,  // no frame
    kStyleMaximizeBox = 4,
    kStyleVisible = 8,
};
// The frame's borders for a style (left, top, right, bottom thickness),
// standing in for the system's window-rectangle adjustment. Framed: 8 px at
// the sides and bottom, 31 px at the top (border and caption); a menu bar
// adds 20 px at the top; other styles have none. Both backends translate
// between window and client rectangles with these values.
inline constexpr int32_t kFrameSide = 8;
inline constexpr int32_t kFrameTop = 31;
inline constexpr int32_t kMenuBarHeight = 20;
// The refresh rate (Hz) assumed for a display that does not report one.
inline constexpr int kAssumedRefreshHz = 60;
Rect FrameBorders(uint32_t style, bool withMenu);

// Sizing edges of an interactive resize.
enum SizingEdge : int {
    kEdgeLeft = 1,
    kEdgeRight = 2,
    kEdgeTop = 3,
    kEdgeTopLeft = 4,
    kEdgeTopRight = 5,
    kEdgeBottom = 6,
    kEdgeBottomLeft = 7,
    kEdgeBottomRight = 8
};

enum class ShowCommand { Hide, Normal, Minimize, Maximize, Restore };
enum class SystemCommand { Minimize, Maximize, Restore, Close };

// What the window tells its owner. Every call comes on the pumping thread:
// either from PumpMessage, or synchronously from inside a Window call that
// changes the window (SetWindowRect, Show, SetFullScreen ... report the
// resulting move, size and focus changes before they return).
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual void OnActivateApp(bool /*active*/) {}
    virtual void OnSetFocus() {}
    // toOwnWindow: the focus went to another window of this program.
    virtual void OnKillFocus(bool /*toOwnWindow*/) {}
    virtual void OnPaint() {}
    // The user asked to close; the handler decides (Window::Destroy closes).
    virtual void OnClose() {}
    virtual void OnDestroy() {}
    // The new client size; 0 × 0 with minimized set when minimised.
    virtual void OnSize(int32_t /*clientWidth*/, int32_t /*clientHeight*/, bool /*minimized*/) {}
    // The dragged window rectangle during an interactive resize; the handler
    // may change it. The SDL backend has no sizing message: after the user
    // resized the window it calls this with kEdgeBottomRight and the new
    // window rectangle, and resizes the window again when the handler
    // changed the rectangle.
    virtual void OnSizing(int /*edge*/, Rect& /*windowRect*/) {}
    // The client area's new top-left corner in screen coordinates.
    virtual void OnMove(int32_t /*x*/, int32_t /*y*/) {}
    virtual void OnEnterSizeMove() {}
    virtual void OnExitSizeMove() {}
    // Returns true when the command was consumed (not carried out). Comes
    // for PostSystemCommand, for a close request, and on SDL after the user
    // minimised, maximised or restored the window (consuming it undoes the
    // change there).
    virtual bool OnSystemCommand(SystemCommand /*command*/) { return false; }
    virtual void OnKeyDown(int /*gameKeyCode*/, bool /*repeat*/) {}
    virtual void OnDisplayChange(int32_t /*width*/, int32_t /*height*/, int32_t /*bitsPerPixel*/) {}
};

class Window {
public:
    virtual ~Window() = default;
    virtual void SetHandler(WindowHandler* handler) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string GetTitle() const = 0;
    virtual void SetStyle(uint32_t style) = 0;
    virtual uint32_t GetStyle() const = 0;
    // Outer rectangle in screen coordinates (the work area when maximised,
    // the desktop in full screen; headless: a small rectangle at -32000,
    // -32000 when minimised).
    virtual Rect GetWindowRect() const = 0;
    virtual void SetWindowRect(const Rect& rect) = 0;
    // The restored (normal) rectangle, also while minimised or maximised.
    virtual Rect GetRestoredRect() const = 0;
    // Client rectangle: origin 0, 0; empty while minimised.
    virtual Rect GetClientRect() const = 0;
    virtual Point ClientToScreen(Point p) const = 0;
    virtual Point ScreenToClient(Point p) const = 0;
    // Normal, Restore and Maximize show and activate the window (Restore
    // brings a minimised window back to maximised when it was so before);
    // Minimize and Hide take the focus away.
    virtual void Show(ShowCommand command) = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetTopmost(bool topmost) = 0;
    virtual bool IsTopmost() const = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    // Restores a minimised window and raises it with the input focus.
    virtual void RestoreAndRaise() = 0;
    virtual bool HasFocus() const = 0;
    // Asks for a paint event (coalesced).
    virtual void Invalidate() = 0;
    // Destroys the window (OnDestroy is called); the pump then posts quit.
    virtual void Destroy() = 0;
    virtual bool IsDestroyed() const = 0;
    // Where the device presents frames.
    virtual gpu::PresentSink* GetPresentSink() = 0;
    // True when a window system tells the window that it became active once
    // it is shown. A window without one (headless) hears of activation only
    // through PostHeadlessActivate, so its owner posts it.
    virtual bool ReceivesSystemActivation() const = 0;
    // The refresh rate (Hz) the frame loop keeps by itself between two
    // presented frames: the display's when presenting does not wait for it
    // (no vsync). 0 when the loop must not wait: presenting waits for the
    // display already, or nothing is shown (headless, which runs as fast as
    // it can).
    virtual int SelfPacedRefreshHz() const = 0;
    // Queues a system command for the window: at its turn in the pump the
    // handler's OnSystemCommand may consume it, else it is carried out
    // (Minimize, Maximize and Restore as Show, Close as a close request).
    virtual void PostSystemCommand(SystemCommand command) = 0;
};

// Creates the one main window (hidden until Show) on the chosen backend.
std::unique_ptr<Window> CreateMainWindow(const std::string& title, uint32_t style, const Rect& windowRect);

// The message pump of the main thread. Order: posted events and tasks in
// the order they were posted, then the quit message, then the window
// system's events (SDL), then a due paint.
// True when an event waits (without taking it).
bool PeekMessage();
// Takes and dispatches one event, waiting for one when none is there;
// returns false when it was the quit message (exit code in *exitCode).
bool PumpMessage(int* exitCode = nullptr);
// Waits until an event waits or the time-out (ms) passes, without taking
// it; what an idle loop does instead of drawing.
void WaitMessage(int timeoutMs);
// Posts the quit message to the pump.
void PostQuitMessage(int exitCode);
// Runs a function on the pumping thread at its next pump (thread-safe);
// used by the single-instance signal.
void PostTask(std::function<void()> task);

// Headless controls: events that a real window system would send.
void PostHeadlessClose();
void PostHeadlessActivate(bool active);
void PostHeadlessDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel);
void PostHeadlessPaint();
// A key pressed in the window (game key code, as OnKeyDown gets it), with
// the modifier keys held (KeyModifier bits, EditControl.h).
void PostHeadlessKey(int gameKeyCode, bool repeat, uint32_t modifiers = 0);
// Drops every queued event, task, quit message and due paint and puts the
// headless desktop back to its defaults (tests call this between cases).
void ResetHeadlessShell();

} // namespace shell
