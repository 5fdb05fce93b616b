// Screen facts, frame borders and the message pump.
//
// The pump has a queue of its own for everything that is posted (tasks, the
// headless window system's events, system commands), a quit flag and a
// coalesced paint flag, all under one lock so that any thread may post. A
// window system with an event queue of its own (SDL) adds that queue;
// posting then also wakes the system so that a pump blocked there wakes up.
#include "platform/shell/Window.h"

#include "platform/input/InputBackend.h"
#include "platform/shell/ViewHost.h"
#include "platform/shell/WindowInternal.h"
#include "platform/shell/WindowSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace shell {
namespace {

// How long a pump blocked in the window system's queue waits at most
// before it looks at its own queue again.
constexpr int kWakeGuardMs = 100;

// Null stands for the headless system, so the slot needs no start-up code.
std::atomic<WindowSystem*> g_windowSystem{nullptr};

enum class ItemKind { Task, Close, Activate, DisplayChange, Key, SystemCommand };
struct Item {
    ItemKind kind = ItemKind::Task;
    std::function<void()> task;
    int32_t a = 0, b = 0, c = 0;
};

struct PumpState {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Item> items;
    std::optional<int> quit;
    bool paint = false;
};
PumpState& Pump() {
    static PumpState pump;
    return pump;
}

// Live main windows, newest last. Only the main thread creates and destroys
// windows and dispatches to them.
std::vector<detail::MainWindowBase*>& Windows() {
    static std::vector<detail::MainWindowBase*> windows;
    return windows;
}

void Post(Item item) {
    PumpState& pump = Pump();
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        pump.items.push_back(std::move(item));
    }
    pump.wake.notify_all();
    CurrentWindowSystem().Wake();
}

void Dispatch(Item& item) {
    if (item.kind == ItemKind::Task) {
        if (item.task) item.task();
        return;
    }
    detail::MainWindowBase* window = detail::CurrentMainWindow();
    if (!window || window->IsDestroyed()) return;
    switch (item.kind) {
    case ItemKind::Close: window->DeliverClose(); break;
    case ItemKind::Activate: window->DeliverActivate(item.a != 0); break;
    case ItemKind::DisplayChange: window->DeliverDisplayChange(item.a, item.b, item.c); break;
    case ItemKind::Key: window->DeliverKey(item.a, item.b != 0, uint32_t(item.c)); break;
    case ItemKind::SystemCommand: window->DeliverSystemCommand(static_cast<SystemCommand>(item.a)); break;
    case ItemKind::Task: break;
    }
}

} // namespace

// --- the window system ---

WindowSystem& CurrentWindowSystem() {
    WindowSystem* system = g_windowSystem.load();
    return system ? *system : HeadlessWindowSystem();
}

void UseWindowSystem(WindowSystem& system) { g_windowSystem = &system; }

// --- screen facts ---

int32_t GetDesktopWidth() { return CurrentWindowSystem().DesktopMode().width; }
int32_t GetDesktopHeight() { return CurrentWindowSystem().DesktopMode().height; }
Rect GetWorkArea() { return CurrentWindowSystem().WorkArea(); }
int32_t GetScreenBitsPerPixel() { return CurrentWindowSystem().DesktopMode().bitsPerPixel; }

Rect FrameBorders(uint32_t style, bool withMenu) {
    Rect borders;
    if (style & kStyleFramed) borders = Rect{kFrameSide, kFrameTop, kFrameSide, kFrameSide};
    if (withMenu) borders.top += kMenuBarHeight;
    return borders;
}

// --- windows ---

std::unique_ptr<Window> CreateMainWindow(const std::string& title, uint32_t style, const Rect& windowRect) {
    return CurrentWindowSystem().CreateMainWindow(title, style, windowRect);
}

namespace detail {

MainWindowBase::MainWindowBase() { Windows().push_back(this); }

MainWindowBase::~MainWindowBase() {
    auto& windows = Windows();
    std::erase(windows, this);
    if (windows.empty()) CancelPaint();
}

MainWindowBase* CurrentMainWindow() {
    const auto& windows = Windows();
    return windows.empty() ? nullptr : windows.back();
}

void MainWindowBase::PostSystemCommand(SystemCommand command) { PostSystemCommandFor(command); }

void MainWindowBase::ReportActivation(bool active) {
    if (!active) input::detail::NotifyFocusLost();
    if (handler_) handler_->OnActivateApp(active);
    if (!handler_) return;
    if (active)
        handler_->OnSetFocus();
    else
        handler_->OnKillFocus(false);
}

void MainWindowBase::ReportChanges() {
    if (IsDestroyed()) return;
    const bool minimized = IsMinimized();
    const Rect client = GetClientRect();
    const Point origin = ClientToScreen(Point{0, 0});
    const bool moved = !reported_ || (!minimized && origin != lastOrigin_);
    const bool sized =
        !reported_ || minimized != lastMinimized_ || client.Width() != lastWidth_ || client.Height() != lastHeight_;
    reported_ = true;
    if (!minimized) lastOrigin_ = origin;
    lastMinimized_ = minimized;
    lastWidth_ = client.Width();
    lastHeight_ = client.Height();
    if (moved && !minimized && handler_) handler_->OnMove(origin.x, origin.y);
    if (sized && handler_) handler_->OnSize(client.Width(), client.Height(), minimized);
}

void MainWindowBase::DeliverClose() {
    if (handler_ && handler_->OnSystemCommand(SystemCommand::Close)) return;
    if (handler_) handler_->OnClose();
}

void MainWindowBase::DeliverSystemCommand(SystemCommand command) {
    if (handler_ && handler_->OnSystemCommand(command)) return;
    switch (command) {
    case SystemCommand::Minimize: Show(ShowCommand::Minimize); break;
    case SystemCommand::Maximize: Show(ShowCommand::Maximize); break;
    case SystemCommand::Restore: Show(ShowCommand::Restore); break;
    case SystemCommand::Close:
        if (handler_) handler_->OnClose();
        break;
    }
}

void MainWindowBase::DeliverDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (handler_) handler_->OnDisplayChange(width, height, bitsPerPixel);
}

void MainWindowBase::DeliverPaint() {
    if (handler_) handler_->OnPaint();
}

void MainWindowBase::DeliverKey(int gameKeyCode, bool repeat, uint32_t modifiers) {
    ViewHost* host = CurrentViewHost();
    // A modal panel of the shell over the view has the first word, then a
    // shown edit control with the focus takes the keys.
    if (host && host->Overlay() && host->Overlay()->OnKey(VirtualKeyOfGameKey(gameKeyCode), repeat)) return;
    if (host && host->Focused() && host->Focused()->IsVisible()) {
        (void)host->DeliverKey(VirtualKeyOfGameKey(gameKeyCode), repeat, modifiers);
        return;
    }
    if (handler_) handler_->OnKeyDown(gameKeyCode, repeat);
}

void PostClose() { Post(Item{ItemKind::Close, {}, 0, 0, 0}); }
void PostActivate(bool active) { Post(Item{ItemKind::Activate, {}, active ? 1 : 0, 0, 0}); }
void PostDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel) {
    Post(Item{ItemKind::DisplayChange, {}, width, height, bitsPerPixel});
}
void PostKey(int gameKeyCode, bool repeat, uint32_t modifiers) {
    Post(Item{ItemKind::Key, {}, gameKeyCode, repeat ? 1 : 0, int32_t(modifiers)});
}
void PostSystemCommandFor(SystemCommand command) {
    Post(Item{ItemKind::SystemCommand, {}, static_cast<int32_t>(command), 0, 0});
}

void RequestPaint() {
    PumpState& pump = Pump();
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        pump.paint = true;
    }
    pump.wake.notify_all();
}

void CancelPaint() {
    std::lock_guard<std::mutex> guard(Pump().lock);
    Pump().paint = false;
}

} // namespace detail

// --- the pump ---

bool PeekMessage() {
    WindowSystem& system = CurrentWindowSystem();
    const bool ownQueue = system.HasEventQueue();
    if (ownQueue) system.CheckDesktopMode();
    {
        PumpState& pump = Pump();
        std::lock_guard<std::mutex> guard(pump.lock);
        if (!pump.items.empty() || pump.quit || pump.paint) return true;
    }
    return ownQueue && system.HasEvent();
}

bool PumpMessage(int* exitCode) {
    PumpState& pump = Pump();
    for (;;) {
        WindowSystem& system = CurrentWindowSystem();
        const bool ownQueue = system.HasEventQueue();
        if (ownQueue) system.CheckDesktopMode();
        std::unique_lock<std::mutex> guard(pump.lock);
        if (!pump.items.empty()) {
            Item item = std::move(pump.items.front());
            pump.items.pop_front();
            guard.unlock();
            Dispatch(item);
            return true;
        }
        if (pump.quit) {
            const int code = *pump.quit;
            pump.quit.reset();
            if (exitCode) *exitCode = code;
            return false;
        }
        if (ownQueue) {
            guard.unlock();
            if (system.DispatchOne()) return true;
            guard.lock();
            // Something may have been posted while the system was looked at.
            if (!pump.items.empty() || pump.quit) continue;
        }
        if (pump.paint) {
            pump.paint = false;
            guard.unlock();
            detail::MainWindowBase* window = detail::CurrentMainWindow();
            if (window && !window->IsDestroyed()) window->DeliverPaint();
            return true;
        }
        if (ownQueue) {
            guard.unlock();
            // Posting wakes the system, so this wait also ends for tasks;
            // the time-out only guards against a wake lost in between.
            system.WaitForEvent(kWakeGuardMs);
        } else {
            pump.wake.wait(guard, [&] { return !pump.items.empty() || pump.quit || pump.paint; });
        }
    }
}

void WaitMessage(int timeoutMs) {
    if (PeekMessage()) return;
    WindowSystem& system = CurrentWindowSystem();
    if (system.HasEventQueue()) {
        // Posting wakes the system, so the wait also ends for posted events.
        system.WaitForEvent(timeoutMs);
        return;
    }
    PumpState& pump = Pump();
    std::unique_lock<std::mutex> guard(pump.lock);
    pump.wake.wait_for(
        guard, std::chrono::milliseconds(timeoutMs), [&] { return !pump.items.empty() || pump.quit || pump.paint; });
}

void PostQuitMessage(int exitCode) {
    PumpState& pump = Pump();
    {
        std::lock_guard<std::mutex> guard(pump.lock);
        pump.quit = exitCode;
    }
    pump.wake.notify_all();
    CurrentWindowSystem().Wake();
}

void PostTask(std::function<void()> task) { Post(Item{ItemKind::Task, std::move(task), 0, 0, 0}); }

// --- headless controls ---

void PostHeadlessClose() { detail::PostClose(); }
void PostHeadlessActivate(bool active) { detail::PostActivate(active); }
void PostHeadlessDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel) {
    // The desktop has changed by the time the message arrives.
    SetHeadlessDesktop(width, height, bitsPerPixel);
    detail::PostDisplayChange(width, height, bitsPerPixel);
}
void PostHeadlessPaint() { detail::RequestPaint(); }
void PostHeadlessKey(int gameKeyCode, bool repeat, uint32_t modifiers) {
    detail::PostKey(gameKeyCode, repeat, modifiers);
}

void ResetHeadlessShell() {
    std::deque<Item> dropped; // tasks are destroyed outside the lock
    {
        PumpState& pump = Pump();
        std::lock_guard<std::mutex> guard(pump.lock);
        dropped.swap(pump.items);
        pump.quit.reset();
        pump.paint = false;
    }
    detail::ResetHeadlessDesktop();
}

} // namespace shell
