// The SDL2 backend of the main window and the pump.
//
// The window is an SDL_Window whose size is the client area; the window
// rectangle the game works with is that area enlarged by FrameBorders, so
// rectangles translate the same way as headless whatever the window
// manager draws around it. Frames are shown through an SDL_Renderer and a
// streaming texture the size of the client area. The renderer presents in
// step with the display's refresh (vsync) where it can; where it cannot (a
// software renderer, an X server without a real display), or where presents
// turn out to come back faster than the display refreshes, the frame loop
// paces itself to the refresh rate (SelfPacedRefreshHz).
//
// SDL has no sizing message: after the user resized the window the handler
// gets OnSizing with kEdgeBottomRight and the new rectangle, and the window
// is resized again when the handler changed it. Minimise, maximise and
// restore done by the user are offered to OnSystemCommand afterwards; when
// the handler consumes one, the change is undone.
#include "platform/input/InputBackend.h"
#include "platform/os/Log.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/ViewHost.h"
#include "platform/shell/WindowInternal.h"

#include <vector>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace sdl {
namespace {

using namespace shell;
using namespace shell::detail;

// How many presents with vsync on are timed before deciding that vsync
// really waits.
constexpr int kVsyncSamplePresents = 30;

void QueueDesktopChange();

// Set and cleared on the main thread; read by posting threads too.
std::atomic<bool> g_started{false};
std::atomic<Uint32> g_wakeEvent{0}; // registered user event; 0 until started
std::atomic<bool> g_wakePending{false};
// The display check left the video part started, for Start to take over.
bool g_probeHeld = false;
int32_t g_lastWidth = 0, g_lastHeight = 0, g_lastBits = 0;

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

int32_t BitsOf(Uint32 format) {
    // Packed 32-bit formats count as 32 (as the desktop reports them), 15-bit
    // ones as 16.
    return static_cast<int32_t>(SDL_BYTESPERPIXEL(format)) * 8;
}

class SdlWindow;
SdlWindow* CurrentSdlWindow();

enum class ShowState { Normal, Minimized, Maximized };

class SdlWindow final : public MainWindowBase, public gpu::PresentSink {
public:
    SdlWindow(SDL_Window* window, const std::string& title, uint32_t style, const Rect& windowRect)
        : window_(window), title_(title), style_(style & ~uint32_t(kStyleVisible)), restored_(windowRect) {
        // The frames are drawn in memory, so showing one is a copy into the
        // window. The window system's own image of the window (shared memory
        // with the X server where it has it) takes the frame in one copy.
        // Where the image is not one 32-bit word a pixel, or the window
        // system has none, a renderer copies the frame through a texture: the
        // software renderer, which needs no graphics context (a context costs
        // a third of a second at the start where the driver draws in
        // software, and brings a drawing thread per core), or any other.
        if (SDL_Surface* image = SDL_GetWindowSurface(window_); image && WordPixels(image->format->format)) {
            KV_LOG_INFO("shell",
                "frames go into the window's image (%s), no vsync (the frame loop paces itself); display refresh %d Hz",
                SDL_GetPixelFormatName(image->format->format), RefreshHz());
            return;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            KV_LOG_ERROR("shell", "cannot create a renderer: %s", SDL_GetError());
            return;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            // The software renderer says it waits when asked to, yet
            // presents at once: its frames are paced by the frame loop from
            // the first one.
            vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
            KV_LOG_INFO("shell", "renderer %s, %s; display refresh %d Hz", info.name ? info.name : "?",
                vsync_ ? "presents with vsync" : "no vsync (the frame loop paces itself)", RefreshHz());
        }
    }
    ~SdlWindow() override { Release(); }

    Uint32 Id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

    void SetTitle(const std::string& title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
    }
    std::string GetTitle() const override { return title_; }

    void SetStyle(uint32_t style) override {
        style_ = style & ~uint32_t(kStyleVisible);
        if (window_) {
            const bool framed = (style_ & kStyleFramed) != 0;
            // A framed window without its maximise box (what a movie
            // recording sets) keeps its size; the box gives resizing back.
            const bool sizable = framed && (style_ & kStyleMaximizeBox) != 0;
            SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowResizable(window_, sizable ? SDL_TRUE : SDL_FALSE);
        }
        ReportChanges();
    }
    uint32_t GetStyle() const override { return style_ | (IsVisible() ? uint32_t(kStyleVisible) : 0u); }

    Rect GetWindowRect() const override {
        if (!window_) return restored_;
        if (fullScreen_) return DisplayBounds();
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        const Rect b = Borders();
        return Rect{x - b.left, y - b.top, x + w + b.right, y + h + b.bottom};
    }

    void SetWindowRect(const Rect& rect) override {
        restored_ = rect;
        if (!window_ || fullScreen_ || State() != ShowState::Normal) return;
        const Rect b = Borders();
        SDL_SetWindowPosition(window_, rect.left + b.left, rect.top + b.top);
        SDL_SetWindowSize(
            window_, std::max(1, rect.Width() - b.left - b.right), std::max(1, rect.Height() - b.top - b.bottom));
        ReportChanges();
    }

    Rect GetRestoredRect() const override {
        if (window_ && !fullScreen_ && State() == ShowState::Normal) return GetWindowRect();
        return restored_;
    }

    Rect GetClientRect() const override {
        if (!window_ || State() == ShowState::Minimized) return Rect{};
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return Rect{0, 0, w, h};
    }

    Point ClientToScreen(Point p) const override {
        int x = 0, y = 0;
        if (window_) SDL_GetWindowPosition(window_, &x, &y);
        return Point{p.x + x, p.y + y};
    }
    Point ScreenToClient(Point p) const override {
        int x = 0, y = 0;
        if (window_) SDL_GetWindowPosition(window_, &x, &y);
        return Point{p.x - x, p.y - y};
    }

    void Show(ShowCommand command) override {
        if (!window_) return;
        switch (command) {
        case ShowCommand::Hide:
            SDL_HideWindow(window_);
            CancelPaint();
            break;
        case ShowCommand::Normal:
        case ShowCommand::Restore:
            SDL_ShowWindow(window_);
            if (State() != ShowState::Normal) {
                expected_ = ShowState::Normal;
                SDL_RestoreWindow(window_);
            }
            SDL_RaiseWindow(window_);
            break;
        case ShowCommand::Minimize:
            SDL_ShowWindow(window_);
            expected_ = ShowState::Minimized;
            SDL_MinimizeWindow(window_);
            break;
        case ShowCommand::Maximize:
            SDL_ShowWindow(window_);
            expected_ = ShowState::Maximized;
            SDL_MaximizeWindow(window_);
            SDL_RaiseWindow(window_);
            break;
        }
        ReportChanges();
    }

    bool IsMinimized() const override { return State() == ShowState::Minimized; }
    bool IsMaximized() const override { return State() == ShowState::Maximized; }
    bool IsVisible() const override {
        return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN)) == SDL_WINDOW_SHOWN;
    }

    void SetTopmost(bool topmost) override {
        topmost_ = topmost;
#if SDL_VERSION_ATLEAST(2, 0, 16)
        if (window_) SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE);
#endif
    }
    bool IsTopmost() const override { return topmost_; }

    void SetFullScreen(bool fullScreen) override {
        if (!window_ || fullScreen == fullScreen_) return;
        if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            KV_LOG_WARN("shell", "cannot change to or from full screen: %s", SDL_GetError());
            return;
        }
        fullScreen_ = fullScreen;
        ReportChanges();
    }

    void RestoreAndRaise() override {
        if (!window_) return;
        SDL_ShowWindow(window_);
        if (State() == ShowState::Minimized) {
            expected_ = ShowState::Normal;
            SDL_RestoreWindow(window_);
        }
        SDL_RaiseWindow(window_);
        ReportChanges();
    }

    bool HasFocus() const override { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    void Invalidate() override {
        if (IsVisible() && !IsMinimized()) RequestPaint();
    }

    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        input::detail::NotifyFocusLost();
        CancelPaint();
        if (handler_) handler_->OnDestroy();
        Release();
        PostQuitMessage(0);
    }
    bool IsDestroyed() const override { return destroyed_; }

    gpu::PresentSink* GetPresentSink() override { return this; }
    bool ReceivesSystemActivation() const override { return true; }
    int SelfPacedRefreshHz() const override { return vsync_ ? 0 : RefreshHz(); }

    void DeliverActivate(bool active) override { ReportActivation(active); }

    void HandleWindowEvent(const SDL_WindowEvent& event) {
        if (destroyed_) return;
        switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // A held snapshot repaints the window while no frame comes.
            if (ViewHost* host = CurrentViewHost(); host && host->HasSnapshot()) RepaintSnapshot(*host);
            DeliverPaint();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!fullScreen_ && State() == ShowState::Normal) restored_ = GetWindowRect();
            ReportChanges();
            break;
        case SDL_WINDOWEVENT_RESIZED: EmulateSizing(); break;
        case SDL_WINDOWEVENT_MINIMIZED: StateChanged(ShowState::Minimized); break;
        case SDL_WINDOWEVENT_MAXIMIZED: StateChanged(ShowState::Maximized); break;
        case SDL_WINDOWEVENT_RESTORED: StateChanged(ShowState::Normal); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: DeliverActivate(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: DeliverActivate(false); break;
        case SDL_WINDOWEVENT_CLOSE: DeliverClose(); break;
        default: break;
        }
    }

    // PresentSink.
    void GetClientSize(int32_t& width, int32_t& height) override {
        const Rect client = GetClientRect();
        width = client.Width();
        height = client.Height();
    }
    bool ShowsFrames() const override { return true; }

    void PresentFrame(const gpu::FramePixels& frame, int32_t pitchPixels, int32_t width, int32_t height,
        const gpu::Rect& source, const gpu::Rect& dest) override {
        if (!window_ || width <= 0 || height <= 0 || pitchPixels < width) return;
        const uint32_t* pixels = frame.Pixels();
        if (!pixels) return;
        // The view host's snapshot and edit controls go over a copy of the
        // frame.
        if (ViewHost* host = CurrentViewHost(); host && host->HasOverlay()) {
            composed_.resize(size_t(width) * size_t(height));
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(composed_.data() + size_t(y) * size_t(width), pixels + size_t(y) * size_t(pitchPixels),
                    size_t(width) * 4);
            host->Compose(composed_.data(), width, width, height);
            pixels = composed_.data();
            pitchPixels = width;
        }
        int outW = 0, outH = 0;
        if (!OutputSize(outW, outH)) return;

        // An empty rectangle stands for the whole frame or the whole window.
        gpu::Rect src = source;
        if (src.right <= src.left || src.bottom <= src.top) src = gpu::Rect{0, 0, width, height};
        gpu::Rect dst = dest;
        if (dst.right <= dst.left || dst.bottom <= dst.top) dst = gpu::Rect{0, 0, outW, outH};
        src.left = std::clamp(src.left, 0, width);
        src.right = std::clamp(src.right, 0, width);
        src.top = std::clamp(src.top, 0, height);
        src.bottom = std::clamp(src.bottom, 0, height);
        if (src.Width() <= 0 || src.Height() <= 0) return;

        const gpu::Rect clip{
            std::max(dst.left, 0), std::max(dst.top, 0), std::min(dst.right, outW), std::min(dst.bottom, outH)};
        if (clip.Width() > 0 && clip.Height() > 0) {
            Canvas canvas;
            if (!OpenCanvas(clip, canvas)) return;
            const int64_t dw = dst.Width(), dh = dst.Height();
            const int64_t sw = src.Width(), sh = src.Height();
            const bool sameSize = dw == sw && dh == sh;
            for (int32_t y = clip.top; y < clip.bottom; ++y) {
                const int64_t sy = src.top + (y - dst.top) * sh / dh;
                const uint32_t* from = pixels + sy * pitchPixels;
                uint32_t* to = canvas.Row(y);
                if (sameSize) {
                    std::memcpy(to, from + src.left + (clip.left - dst.left), static_cast<size_t>(clip.Width()) * 4);
                } else {
                    for (int32_t x = clip.left; x < clip.right; ++x)
                        to[x - clip.left] = from[src.left + (x - dst.left) * sw / dw];
                }
            }
            CloseCanvas();
        }
        ShowPicture();
        if (vsync_) CheckVsyncHolds();
    }

private:
    // The display's refresh rate; the usual 60 Hz when the display does not
    // say.
    int RefreshHz() const {
        SDL_DisplayMode mode{};
        if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
        return shell::kAssumedRefreshHz;
    }

    // A renderer may accept vsync and still present at once (an X server
    // without a real display does). When a sample of presents comes back at
    // more than twice the refresh rate, the frame loop paces itself instead.
    void CheckVsyncHolds() {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (presentsSampled_++ == 0) {
            sampleStart_ = now;
            return;
        }
        if (presentsSampled_ <= kVsyncSamplePresents) return;
        const double seconds = double(now - sampleStart_) / double(SDL_GetPerformanceFrequency());
        const double rate = double(kVsyncSamplePresents) / std::max(seconds, 1e-6);
        if (rate > 2.0 * RefreshHz()) {
            vsync_ = false;
            KV_LOG_INFO(
                "shell", "presents came back at %.0f a second with vsync on; the frame loop paces itself", rate);
        }
        presentsSampled_ = 0;
    }

    Rect Borders() const { return fullScreen_ ? Rect{} : FrameBorders(style_, false); }

    Rect DisplayBounds() const {
        SDL_Rect r{};
        const int index = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
        if (SDL_GetDisplayBounds(index, &r) != 0) return restored_;
        return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
    }

    ShowState State() const {
        if (!window_) return ShowState::Normal;
        const Uint32 flags = SDL_GetWindowFlags(window_);
        if (flags & SDL_WINDOW_MINIMIZED) return ShowState::Minimized;
        if (flags & SDL_WINDOW_MAXIMIZED) return ShowState::Maximized;
        return ShowState::Normal;
    }

    // A minimise, maximise or restore happened. One this window asked for is
    // only reported; one the user made is offered to the handler first.
    void StateChanged(ShowState now) {
        const ShowState before = lastState_;
        lastState_ = now;
        if (expected_ && *expected_ == now) {
            expected_.reset();
        } else if (handler_ && before != now) {
            const SystemCommand command = now == ShowState::Minimized ? SystemCommand::Minimize
                : now == ShowState::Maximized                         ? SystemCommand::Maximize
                                                                      : SystemCommand::Restore;
            if (handler_->OnSystemCommand(command)) {
                // Consumed: put the window back as it was.
                expected_ = before;
                lastState_ = before;
                if (before == ShowState::Minimized)
                    SDL_MinimizeWindow(window_);
                else if (before == ShowState::Maximized)
                    SDL_MaximizeWindow(window_);
                else
                    SDL_RestoreWindow(window_);
            }
        }
        ReportChanges();
    }

    void EmulateSizing() {
        if (handler_ && !fullScreen_ && State() == ShowState::Normal) {
            const Rect dragged = GetWindowRect();
            Rect limited = dragged;
            handler_->OnSizing(kEdgeBottomRight, limited);
            if (limited != dragged && !limited.IsEmpty()) {
                const Rect b = Borders();
                if (limited.left != dragged.left || limited.top != dragged.top)
                    SDL_SetWindowPosition(window_, limited.left + b.left, limited.top + b.top);
                SDL_SetWindowSize(window_, std::max(1, limited.Width() - b.left - b.right),
                    std::max(1, limited.Height() - b.top - b.bottom));
            }
            restored_ = GetWindowRect();
        }
        ReportChanges();
    }

    void RepaintSnapshot(ViewHost& host) {
        int outW = 0, outH = 0;
        Canvas canvas;
        if (!OutputSize(outW, outH) || !OpenCanvas(gpu::Rect{0, 0, outW, outH}, canvas)) return;
        // The still picture with what stands over it (a modal dialog).
        host.Compose(canvas.bits, canvas.pitchPixels, outW, outH);
        CloseCanvas();
        ShowPicture();
    }

    // True for the format whose pixels are the frame's words as they are
    // (0x00RRGGBB: the top byte is not shown).
    static bool WordPixels(Uint32 format) { return format == SDL_PIXELFORMAT_RGB888; }

    // The size of the window's picture in pixels.
    bool OutputSize(int& width, int& height) {
        width = height = 0;
        if (!window_) return false;
        if (renderer_) return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width > 0 && height > 0;
        SDL_Surface* image = SDL_GetWindowSurface(window_);
        if (!image || !WordPixels(image->format->format)) return false;
        width = image->w;
        height = image->h;
        return width > 0 && height > 0;
    }

    // A non-empty area of the window's picture (within OutputSize) as
    // 32-bit words (0x00RRGGBB), open for writing: in the window's own image,
    // or in the renderer's texture. What the picture holds around the area
    // stays.
    struct Canvas {
        uint32_t* bits = nullptr; // the area's top-left pixel
        int pitchPixels = 0;
        int top = 0;
        uint32_t* Row(int y) const { return bits + size_t(y - top) * size_t(pitchPixels); }
    };

    bool OpenCanvas(const gpu::Rect& area, Canvas& canvas) {
        if (!window_) return false;
        if (!renderer_) {
            // A new image (the window changed size) starts black, not with
            // whatever memory it got.
            SDL_Surface* image = SDL_GetWindowSurface(window_);
            if (!image || !WordPixels(image->format->format)) return false;
            if (SDL_MUSTLOCK(image) && SDL_LockSurface(image) != 0) return false;
            if (image != image_ || image->w != imageWidth_ || image->h != imageHeight_) {
                for (int y = 0; y < image->h; ++y)
                    std::memset(static_cast<uint8_t*>(image->pixels) + size_t(y) * size_t(image->pitch), 0,
                        size_t(image->w) * 4);
                image_ = image;
                imageWidth_ = image->w;
                imageHeight_ = image->h;
            }
            const int pitch = image->pitch / 4;
            canvas = Canvas{
                static_cast<uint32_t*>(image->pixels) + size_t(area.top) * size_t(pitch) + area.left, pitch, area.top};
            return true;
        }
        int outW = 0, outH = 0;
        if (!OutputSize(outW, outH) || !EnsureTexture(outW, outH)) return false;
        // Only the area is locked: a texture may hand out memory that is not
        // what it shows, and send all of it up.
        SDL_Rect lockRect{area.left, area.top, area.Width(), area.Height()};
        void* bits = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &lockRect, &bits, &pitch) != 0) return false;
        canvas = Canvas{static_cast<uint32_t*>(bits), pitch / 4, area.top};
        return true;
    }

    void CloseCanvas() {
        if (renderer_)
            SDL_UnlockTexture(texture_);
        else if (image_ && SDL_MUSTLOCK(image_))
            SDL_UnlockSurface(image_);
    }

    // Shows the whole picture in the window.
    void ShowPicture() {
        if (!renderer_) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    bool EnsureTexture(int width, int height) {
        if (texture_ && textureWidth_ == width && textureHeight_ == height) return true;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) {
            KV_LOG_ERROR("shell", "cannot create the frame texture: %s", SDL_GetError());
            textureWidth_ = textureHeight_ = 0;
            return false;
        }
        textureWidth_ = width;
        textureHeight_ = height;
        // A new texture starts black, not with whatever memory it got.
        void* bits = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &bits, &pitch) == 0) {
            std::memset(bits, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
            SDL_UnlockTexture(texture_);
        }
        return true;
    }

    void Release() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        image_ = nullptr;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Without a renderer: the window's image last written, and its size.
    SDL_Surface* image_ = nullptr;
    int imageWidth_ = 0, imageHeight_ = 0;
    std::vector<uint32_t> composed_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::string title_;
    uint32_t style_;
    Rect restored_;
    bool topmost_ = false;
    bool fullScreen_ = false;
    bool destroyed_ = false;
    bool vsync_ = false;
    int presentsSampled_ = 0;
    Uint64 sampleStart_ = 0;
    ShowState lastState_ = ShowState::Normal;
    std::optional<ShowState> expected_;
};

SdlWindow* CurrentSdlWindow() { return dynamic_cast<SdlWindow*>(CurrentMainWindow()); }

void ReadDesktopMode(int32_t& width, int32_t& height, int32_t& bits) {
    SDL_DisplayMode mode{};
    int index = 0;
    if (SdlWindow* window = CurrentSdlWindow(); window && window->Id() != 0)
        index = std::max(0, SDL_GetWindowDisplayIndex(SDL_GetWindowFromID(window->Id())));
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) {
        width = height = bits = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
    bits = BitsOf(mode.format);
}

// An event's pointer position (window pixels) on the screen.
Point EventPointOnScreen(const SdlWindow* window, int x, int y) {
    return window ? window->ClientToScreen(Point{x, y}) : Point{x, y};
}

void Dispatch(const SDL_Event& event) {
    if (g_wakeEvent.load() != 0 && event.type == g_wakeEvent.load()) {
        g_wakePending = false;
        return;
    }
    SdlWindow* window = CurrentSdlWindow();
    switch (event.type) {
    case SDL_QUIT:
        // A request from outside (a signal, the session ending): the game
        // decides as for the close box.
        if (window && !window->IsDestroyed()) window->DeliverClose();
        break;
    case SDL_WINDOWEVENT:
        if (window && event.window.windowID == window->Id()) window->HandleWindowEvent(event.window);
        break;
    case SDL_DISPLAYEVENT: QueueDesktopChange(); break;
    case SDL_KEYDOWN:
        if (window && !window->IsDestroyed()) {
            const int key = GameKeyFromScancode(event.key.keysym.scancode);
            const Uint16 mod = event.key.keysym.mod;
            const uint32_t modifiers = ((mod & KMOD_SHIFT) ? kModShift : 0u) |
                ((mod & KMOD_LCTRL) ? kModLControl : 0u) | ((mod & KMOD_RCTRL) ? kModRControl : 0u);
            // The keyboard reads see every press, also one released before
            // the next frame; a repeat is no new press. A panel of the shell
            // over the view (a dialog, a message box) has the keyboard: what
            // is typed there is not the game's.
            const ViewHost* host = CurrentViewHost();
            if (key != 0 && event.key.repeat == 0 && !(host && host->Overlay())) input::detail::NoteKey(key, true);
            if (key != 0) window->DeliverKey(key, event.key.repeat != 0, modifiers);
        }
        break;
    case SDL_KEYUP:
        if (const int key = GameKeyFromScancode(event.key.keysym.scancode); key != 0)
            input::detail::NoteKey(key, false);
        break;
    case SDL_TEXTINPUT:
        if (ViewHost* host = CurrentViewHost()) (void)host->DeliverText(os::Utf8ToUtf16(event.text.text));
        break;
    case SDL_TEXTEDITING:
        if (ViewHost* host = CurrentViewHost()) (void)host->DeliverComposition(os::Utf8ToUtf16(event.edit.text));
        break;
    case SDL_MOUSEBUTTONUP:
        if (ViewHost* host = CurrentViewHost()) {
            const int button = event.button.button == SDL_BUTTON_LEFT ? 0
                : event.button.button == SDL_BUTTON_RIGHT             ? 1
                                                                      : 2;
            host->DeliverButtonUp(button);
        }
        input::detail::NoteMouseButton(
            GameButtonFromSdl(event.button.button), false, EventPointOnScreen(window, event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A modal overlay of the view host (the file dialog) takes presses.
        if (ViewHost* host = CurrentViewHost()) {
            const int button = event.button.button == SDL_BUTTON_LEFT ? 0
                : event.button.button == SDL_BUTTON_RIGHT             ? 1
                                                                      : 2;
            if (host->DeliverButtonDown(button, Point{event.button.x, event.button.y}, event.button.clicks)) break;
        }
        // Kept for the reads with the place it happened: a quick click is
        // seen even when it is over before the next frame, and where it was
        // made even when the pointer has moved on by then.
        input::detail::NoteMouseButton(
            GameButtonFromSdl(event.button.button), true, EventPointOnScreen(window, event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION: input::detail::AddMouseMotion(event.motion.xrel, event.motion.yrel, 0); break;
    case SDL_MOUSEWHEEL: {
        int32_t notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (ViewHost* host = CurrentViewHost(); host && host->DeliverWheel(notches)) break;
        input::detail::AddMouseMotion(0, 0, notches * 120);
        break;
    }
    default: break;
    }
}

Rect ReadWorkArea() {
    SDL_Rect r{};
    int index = 0;
    if (SdlWindow* window = CurrentSdlWindow(); window && window->Id() != 0)
        index = std::max(0, SDL_GetWindowDisplayIndex(SDL_GetWindowFromID(window->Id())));
    if (SDL_GetDisplayUsableBounds(index, &r) != 0) return Rect{};
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

std::unique_ptr<Window> CreateSdlWindow(const std::string& title, uint32_t style, const Rect& windowRect) {
    if (!g_started) return nullptr;
    const Rect b = FrameBorders(style, false);
    const bool framed = (style & kStyleFramed) != 0;
    const Uint32 flags = SDL_WINDOW_HIDDEN | (framed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), windowRect.left + b.left, windowRect.top + b.top,
        std::max(1, windowRect.Width() - b.left - b.right), std::max(1, windowRect.Height() - b.top - b.bottom), flags);
    if (!window) {
        KV_LOG_ERROR("shell", "cannot create the main window: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window, title, style, windowRect);
}

bool HasSdlEvent() {
    if (!g_started) return false;
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool DispatchSdlEvent() {
    if (!g_started) return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    Dispatch(event);
    return true;
}

void WaitForSdlEvent(int timeoutMs) {
    if (g_started) SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void WakeSdl() {
    if (!g_started || g_wakeEvent.load() == 0 || g_wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = g_wakeEvent.load();
    if (SDL_PushEvent(&event) <= 0) g_wakePending = false;
}

void QueueDesktopChange() {
    if (!g_started) return;
    int32_t w = 0, h = 0, bits = 0;
    ReadDesktopMode(w, h, bits);
    if (w == g_lastWidth && h == g_lastHeight && bits == g_lastBits) return;
    g_lastWidth = w;
    g_lastHeight = h;
    g_lastBits = bits;
    PostDisplayChange(w, h, bits);
}

// SDL2's text input and clipboard for the view host.
class SdlTextInput final : public shell::TextInputBackend {
public:
    void Start() override { SDL_StartTextInput(); }
    void Stop() override { SDL_StopTextInput(); }
    void SetRect(const Rect& rect) override {
        SDL_Rect r{rect.left, rect.top, rect.Width(), rect.Height()};
        SDL_SetTextInputRect(&r);
    }
    void SetClipboard(const std::string& utf8) override { (void)SDL_SetClipboardText(utf8.c_str()); }
    std::string GetClipboard() override {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }
};

// The pieces above behind the window-system interface.
class SdlWindowSystem final : public shell::WindowSystem {
public:
    DisplayMode DesktopMode() const override {
        DisplayMode mode;
        ReadDesktopMode(mode.width, mode.height, mode.bitsPerPixel);
        return mode;
    }
    Rect WorkArea() const override { return ReadWorkArea(); }
    std::unique_ptr<Window> CreateMainWindow(
        const std::string& title, uint32_t style, const Rect& windowRect) override {
        return CreateSdlWindow(title, style, windowRect);
    }
    bool HasEventQueue() const override { return true; }
    void CheckDesktopMode() override { QueueDesktopChange(); }
    bool HasEvent() override { return HasSdlEvent(); }
    bool DispatchOne() override { return DispatchSdlEvent(); }
    void WaitForEvent(int timeoutMs) override { WaitForSdlEvent(timeoutMs); }
    void Wake() override { WakeSdl(); }
};

} // namespace

namespace {

// SIGINT and SIGTERM are the program's own (shell/CloseSignal.h): SDL keeps
// its hands off them.
void LeaveSignalsAlone() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

} // namespace

bool DriverShowsWindows(const char* driverName) {
    if (!driverName || !*driverName) return false;
    // Both draw into memory that no one sees (SDL falls back to "offscreen"
    // when the named display server does not answer).
    for (const char* invisible : {"offscreen", "dummy"})
        if (SDL_strcasecmp(driverName, invisible) == 0) return false;
    return true;
}

bool DisplayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return DriverShowsWindows(SDL_GetCurrentVideoDriver());
    // An explicitly chosen SDL video driver is tried; otherwise a display
    // server must be named.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) return false;
    LeaveSignalsAlone();
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!DriverShowsWindows(driver)) {
            KV_LOG_INFO("shell", "SDL video driver \"%s\" shows no window: no display", driver ? driver : "");
            ok = false;
        } else {
            // Kept for Start, which takes it over: starting the video part
            // again talks to the display server for a fifth of a second.
            g_probeHeld = true;
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return ok;
}

bool Start() {
    if (g_started) return true;
    LeaveSignalsAlone();
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A device presents at once; the frame loop paces itself. The window's
    // image is the window system's own, not one drawn through a graphics
    // context (which SDL would make just to ask whether it draws in software).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // The video part the display check kept is counted once more by the
    // line above; its own hold goes.
    if (g_probeHeld) {
        g_probeHeld = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!initialised) {
        KV_LOG_ERROR("shell", "cannot start SDL video: %s", SDL_GetError());
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return false;
    }
    if (!DriverShowsWindows(SDL_GetCurrentVideoDriver())) {
        KV_LOG_ERROR("shell", "SDL video driver \"%s\" shows no window", SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return false;
    }
    if (g_wakeEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        g_wakeEvent = type == Uint32(-1) ? 0 : type;
    }
    g_started = true;
    ReadDesktopMode(g_lastWidth, g_lastHeight, g_lastBits);
    // Text input runs only while an edit control has the focus.
    SDL_StopTextInput();
    static SdlTextInput textInput;
    shell::SetTextInputBackend(&textInput);
    return true;
}

void Stop() {
    if (!g_started) return;
    g_started = false;
    g_wakePending = false;
    shell::SetTextInputBackend(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ReleaseHeldAudio();
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

shell::WindowSystem& GetWindowSystem() {
    static SdlWindowSystem system;
    return system;
}

} // namespace sdl
