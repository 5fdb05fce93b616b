// The headless main window: an in-memory window with a style, rectangles,
// a show state, topmost and full-screen flags and the focus. Whatever it
// does to itself it reports to the handler at once (move, size, focus), as a
// window system reports the results of a window call before it returns;
// the events of the outside world come through the pump. Also the headless
// window system: a desktop whose facts tests set, and no events of its own.
#include "platform/input/InputBackend.h"
#include "platform/shell/WindowInternal.h"
#include "platform/shell/WindowSystem.h"

#include <algorithm>
#include <mutex>

namespace shell {
namespace detail {
namespace {

// Keeps the whole window as plain fields and works out the window, client and screen coordinates
// from them on demand, so no derived rectangle can go stale. A call that changes the window
// updates the fields first, then calls ReportChanges, and then moves the focus where the change
// affects it, so a handler that queries the window from a callback already sees the new state. The
// desktop mode sits apart from the window, behind a mutex, and reaches the window through the
// window system's queries.
constexpr int32_t kDefaultDesktopWidth = 1280;
constexpr int32_t kDefaultDesktopHeight = 800;
constexpr int32_t kDefaultBitsPerPixel = 32;

struct HeadlessDesktop {
    // Held for each read and write of mode, so width, height and depth are seen as one consistent
    // set.
    std::mutex lock;
    DisplayMode mode{kDefaultDesktopWidth, kDefaultDesktopHeight, kDefaultBitsPerPixel};
};
HeadlessDesktop& Desktop() {
    static HeadlessDesktop desktop;
    return desktop;
}

// Where a window system parks a minimised window, and its size there.
constexpr int32_t kMinimizedPos = -32000;
constexpr int32_t kMinimizedWidth = 160;
constexpr int32_t kMinimizedHeight = 28;

class HeadlessWindow final : public MainWindowBase, public gpu::PresentSink {
public:
    // The visible bit is stripped because visible_ alone records visibility; GetStyle adds the bit
    // back from it.
    HeadlessWindow(const std::string& title, uint32_t style, const Rect& windowRect)
        : title_(title), style_(style & ~uint32_t(kStyleVisible)), restored_(windowRect) {}

    void SetTitle(const std::string& title) override { title_ = title; }
    std::string GetTitle() const override { return title_; }

    void SetStyle(uint32_t style) override {
        style_ = style & ~uint32_t(kStyleVisible);
        // A new style changes the borders while the outer rectangle stays, so the client area may
        // move and resize. An 800 × 600 window going from no frame to framed drops to a client of
        // 784 × 561.
        ReportChanges();
    }
    uint32_t GetStyle() const override { return style_ | (visible_ ? uint32_t(kStyleVisible) : 0u); }

    Rect GetWindowRect() const override {
        // The order of the tests matters: minimised wins over full screen, and full screen wins
        // over maximised, since these can hold at the same time.
        if (state_ == State::Minimized)
            return Rect{
                kMinimizedPos, kMinimizedPos, kMinimizedPos + kMinimizedWidth, kMinimizedPos + kMinimizedHeight};
        if (fullScreen_) return DesktopRect();
        if (state_ == State::Maximized) return maximized_;
        return restored_;
    }

    void SetWindowRect(const Rect& rect) override {
        // A minimised or full-screen window keeps showing as it is; the
        // rectangle becomes its normal one. A maximised window is moved but
        // stays maximised.
        if (state_ == State::Maximized && !fullScreen_)
            maximized_ = rect;
        else
            restored_ = rect;
        ReportChanges();
    }

    Rect GetRestoredRect() const override { return restored_; }

    // The size is clamped because a window may be smaller than its borders: a framed window 10
    // wide would give 10 - 8 - 8 = -6, and reports 0 instead.
    Rect GetClientRect() const override {
        if (state_ == State::Minimized) return Rect{};
        const Rect window = GetWindowRect();
        const Rect b = Borders();
        return Rect{
            0, 0, std::max(0, window.Width() - b.left - b.right), std::max(0, window.Height() - b.top - b.bottom)};
    }

    Point ClientToScreen(Point p) const override {
        const Point origin = ClientOrigin();
        return Point{p.x + origin.x, p.y + origin.y};
    }
    Point ScreenToClient(Point p) const override {
        const Point origin = ClientOrigin();
        return Point{p.x - origin.x, p.y - origin.y};
    }

    void Show(ShowCommand command) override {
        if (destroyed_) return;
        switch (command) {
        case ShowCommand::Hide:
            // state_ is left alone, so a hidden window still counts as maximised or minimised.
            visible_ = false;
            CancelPaint();
            ReportChanges();
            SetFocus(false);
            return;
        case ShowCommand::Normal: state_ = State::Normal; break;
        case ShowCommand::Restore:
            if (state_ == State::Minimized)
                state_ = maximizedBeforeMinimize_ ? State::Maximized : State::Normal;
            else
                state_ = State::Normal;
            // The work area is read again because the desktop may have changed while the window
            // was minimised.
            if (state_ == State::Maximized) maximized_ = GetWorkArea();
            break;
        case ShowCommand::Minimize:
            // Recorded only on the way into the minimised state; a second Minimize would otherwise
            // overwrite a remembered true with false, and Restore would lose the maximised state.
            if (state_ != State::Minimized) maximizedBeforeMinimize_ = state_ == State::Maximized;
            state_ = State::Minimized;
            // A minimised window counts as visible, even if it was hidden before.
            visible_ = true;
            CancelPaint();
            ReportChanges();
            SetFocus(false);
            return;
        case ShowCommand::Maximize:
            state_ = State::Maximized;
            maximized_ = GetWorkArea();
            break;
        }
        visible_ = true;
        ReportChanges();
        SetFocus(true);
    }

    bool IsMinimized() const override { return state_ == State::Minimized; }
    bool IsMaximized() const override { return state_ == State::Maximized; }
    bool IsVisible() const override { return visible_; }
    void SetTopmost(bool topmost) override { topmost_ = topmost; }
    bool IsTopmost() const override { return topmost_; }

    // Only the flag changes: state_ and both stored rectangles are kept, so leaving full screen
    // brings back the former placement without saving it here.
    void SetFullScreen(bool fullScreen) override {
        if (fullScreen_ == fullScreen) return;
        fullScreen_ = fullScreen;
        ReportChanges();
    }

    void RestoreAndRaise() override {
        if (destroyed_) return;
        if (state_ == State::Minimized) {
            Show(ShowCommand::Restore);
            return;
        }
        // Unlike Show with Normal or Restore, this leaves a maximised window maximised.
        visible_ = true;
        ReportChanges();
        SetFocus(true);
    }

    bool HasFocus() const override { return focus_; }

    // A request made while the window is hidden or minimised is dropped, not kept for later.
    void Invalidate() override {
        if (!destroyed_ && visible_ && state_ != State::Minimized) RequestPaint();
    }

    void Destroy() override {
        if (destroyed_) return;
        // Set before any callback, so a Destroy or Show called from inside OnDestroy returns at
        // once.
        destroyed_ = true;
        visible_ = false;
        if (focus_) {
            focus_ = false;
            // The input is told directly, because ReportActivation would also send the handler
            // deactivation and focus events.
            input::detail::NotifyFocusLost();
        }
        CancelPaint();
        if (handler_) handler_->OnDestroy();
        PostQuitMessage(0);
    }
    bool IsDestroyed() const override { return destroyed_; }

    // The window is its own sink, so the pointer is valid only as long as the window and must not
    // be deleted by the caller.
    gpu::PresentSink* GetPresentSink() override { return this; }
    bool ReceivesSystemActivation() const override { return false; }
    int SelfPacedRefreshHz() const override { return 0; }

    void DeliverActivate(bool active) override { SetFocus(active); }

    // PresentSink: the device keeps the last frame itself when headless; the
    // frames handed here are not looked at (nor made).
    void GetClientSize(int32_t& width, int32_t& height) override {
        const Rect client = GetClientRect();
        width = client.Width();
        height = client.Height();
    }
    void PresentFrame(const gpu::FramePixels&, int32_t, int32_t, int32_t, const gpu::Rect&, const gpu::Rect&) override {
    }
    bool ShowsFrames() const override { return false; }

private:
    enum class State { Normal, Minimized, Maximized };

    static Rect DesktopRect() { return Rect{0, 0, GetDesktopWidth(), GetDesktopHeight()}; }

    Rect Borders() const { return fullScreen_ ? Rect{} : FrameBorders(style_, false); }

    // Example: a framed window at 100, 100 has its client origin at 108, 131, so client point 5, 5
    // is screen point 113, 136. A minimised window has no client area, and its own corner is used.
    Point ClientOrigin() const {
        const Rect window = GetWindowRect();
        if (state_ == State::Minimized) return Point{window.left, window.top};
        const Rect b = Borders();
        return Point{window.left + b.left, window.top + b.top};
    }

    void SetFocus(bool focus) {
        // Repeated activations stop here, so the handler hears only real changes. focus_ is set
        // before the report, so HasFocus already gives the new value inside the callbacks.
        if (focus_ == focus) return;
        focus_ = focus;
        ReportActivation(focus);
    }

    std::string title_;
    uint32_t style_;
    Rect restored_;
    // Read only in the Maximized state, and refilled from the work area by Show whenever it puts
    // the window into that state.
    Rect maximized_;
    State state_ = State::Normal;
    bool maximizedBeforeMinimize_ = false;
    bool visible_ = false;
    bool topmost_ = false;
    bool fullScreen_ = false;
    bool focus_ = false;
    bool destroyed_ = false;
};

class HeadlessSystem final : public WindowSystem {
public:
    DisplayMode DesktopMode() const override {
        std::lock_guard<std::mutex> guard(Desktop().lock);
        return Desktop().mode;
    }
    Rect WorkArea() const override {
        // Works on one copy, so width and height belong to the same mode; DesktopMode takes the
        // lock itself, which must not be held here already.
        const DisplayMode mode = DesktopMode();
        return Rect{0, 0, mode.width, mode.height};
    }
    std::unique_ptr<Window> CreateMainWindow(
        const std::string& title, uint32_t style, const Rect& windowRect) override {
        return std::make_unique<HeadlessWindow>(title, style, windowRect);
    }
    // Every headless event is posted to the pump's own queue.
    bool HasEventQueue() const override { return false; }
    void CheckDesktopMode() override {}
    bool HasEvent() override { return false; }
    bool DispatchOne() override { return false; }
    void WaitForEvent(int /*timeoutMs*/) override {}
    void Wake() override {}
};

} // namespace

void ResetHeadlessDesktop() { SetHeadlessDesktop(kDefaultDesktopWidth, kDefaultDesktopHeight, kDefaultBitsPerPixel); }

} // namespace detail

WindowSystem& HeadlessWindowSystem() {
    static detail::HeadlessSystem system;
    return system;
}

// Only stores the mode; no event is posted. A maximised window keeps its old rectangle until Show
// reads the work area again.
void SetHeadlessDesktop(int32_t width, int32_t height, int32_t bitsPerPixel) {
    detail::HeadlessDesktop& desktop = detail::Desktop();
    std::lock_guard<std::mutex> guard(desktop.lock);
    desktop.mode = DisplayMode{width, height, bitsPerPixel};
}

} // namespace shell
