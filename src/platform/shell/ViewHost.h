#pragma once
// The view host: the client-area child of the main window that the device
// presents into. It carries the edit controls laid over the picture and
// draws the shown ones over every presented frame (headless too); it can
// hold a still picture (a snapshot) that it paints instead of the frame; it
// routes keys, typed text and the input method's composition to the focused
// edit control; and it reports the focus it gets and button releases to its
// owner. Enter and Esc that reach the host itself do nothing.
#include "platform/shell/EditControl.h"
#include "platform/shell/SurfaceTable.h"
#include "platform/shell/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A still picture: 24-bit rows, bottom row first, each padded to 4 bytes.
struct Snapshot {
    int32_t width = 0, height = 0;
    int32_t stride = 0; // bytes a row
    std::vector<uint8_t> bits;
    // The pixel (x, y) counted from the top as 0xRRGGBB.
    uint32_t Pixel(int32_t x, int32_t y) const;
};
// Largest side a snapshot may have.
inline constexpr int32_t kMaxSnapshotSide = 16'384;

// Where the text input and the clipboard of the window system are: SDL2's,
// or the headless stand-in that only remembers.
class TextInputBackend {
public:
    virtual ~TextInputBackend() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Where the candidate list goes: the caret, in window client pixels.
    virtual void SetRect(const Rect& rect) = 0;
    virtual void SetClipboard(const std::string& utf8) = 0;
    virtual std::string GetClipboard() = 0;
};
TextInputBackend& CurrentTextInput();
void SetTextInputBackend(TextInputBackend* backend);
// What the headless stand-in was last told (tests).
bool HeadlessTextInputActive();
Rect HeadlessTextInputRect();

// Something a modal window of the shell (the file dialog) puts over the
// picture: drawn after the snapshot and before the edit controls, and given
// the mouse's presses and wheel while it is there.
class HostOverlay {
public:
    virtual ~HostOverlay() = default;
    virtual void Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) = 0;
    // A button (0 left, 1 right, 2 middle) pressed at a client point; clicks
    // is 2 for the second press of a double click.
    virtual void OnButtonDown(int button, Point at, int clicks) = 0;
    // Wheel notches, positive away from the user.
    virtual void OnWheel(int notches) = 0;
    // A key (virtual key) pressed while the overlay is up, before any edit
    // control sees it; true when the overlay took it.
    virtual bool OnKey(int /*virtualKey*/, bool /*repeat*/) { return false; }
    // The overlay this one stands over (a question asked from a dialog), or
    // none: it is drawn first, with the edit controls, and this one over
    // them all.
    virtual HostOverlay* Under() const { return nullptr; }
};

class ViewHost {
public:
    explicit ViewHost(Window* window);
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    Window* GetWindow() const { return window_; }

    // Children. Attach is refused beyond the child limit (tests; < 0: none).
    [[nodiscard]] bool Attach(EditControl* control);
    void Detach(EditControl* control);
    void SetChildLimit(int limit) { childLimit_ = limit; }

    // Keyboard focus among the children; null: the host itself.
    void SetFocus(EditControl* control);
    EditControl* Focused() const { return focus_; }
    // A shown child hides: it gives the focus and its composition up.
    void ChildHidden(EditControl* control);

    // Input from the window system. Each returns true when an edit control
    // took it (the game's window then does not see the key).
    bool DeliverKey(int virtualKey, bool repeat, uint32_t modifiers);
    bool DeliverText(std::u16string_view text);
    // The input method's composition: an empty text ends it (dropped).
    bool DeliverComposition(std::u16string_view text);
    // Commits the composition as typed text (what the input method does on
    // Enter); false when none runs.
    bool CommitComposition();
    // A mouse button (0 left, 1 right, 2 middle) released over the host.
    void DeliverButtonUp(int button);
    // A press and the wheel: taken by the overlay when there is one (true).
    bool DeliverButtonDown(int button, Point at, int clicks);
    bool DeliverWheel(int notches);

    // The overlay (null: none); the host does not own it.
    void SetOverlay(HostOverlay* overlay) { overlay_ = overlay; }
    HostOverlay* Overlay() const { return overlay_; }
    // The focus arriving at the host.
    void DeliverSetFocus();

    std::function<void()> onSetFocus;
    std::function<void(int button)> onButtonUp;

    // The input method of the focused child: open starts the window
    // system's text input, closed stops it (dropping any composition).
    void SetImeOpen(bool open);
    bool IsImeOpen() const { return imeOpen_; }

    // Snapshot: TakeSnapshot releases any held one first, then copies the
    // source's reported resolution; false (and none held) when the source
    // has no pixels or the picture cannot be made.
    [[nodiscard]] bool TakeSnapshot(const SurfaceDC& source);
    void ReleaseSnapshot();
    bool HasSnapshot() const { return !snapshot_.bits.empty(); }
    const Snapshot& GetSnapshot() const { return snapshot_; }

    // True when Compose changes a frame (a snapshot, an overlay or a shown
    // child).
    bool HasOverlay() const;
    // What the host shows over a presented frame of the client area: the
    // snapshot instead of the frame (top-left, unscaled; the rest is left
    // as it is), then the overlay, then the shown children.
    void Compose(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height);
    // Paints the snapshot alone over pixels (a repaint while no frame comes);
    // false without one.
    bool PaintSnapshot(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) const;

private:
    Window* window_;
    std::vector<EditControl*> children_;
    EditControl* focus_ = nullptr;
    int childLimit_ = -1;
    bool imeOpen_ = false;
    Snapshot snapshot_;
    HostOverlay* overlay_ = nullptr;
};

// The newest live view host; null when none exists.
ViewHost* CurrentViewHost();
// The newest live view host of the window (null: the host of a run without
// a window); null when none exists.
ViewHost* ViewHostOf(const Window* window);

// Posts typed text, a composition and its commit for the view host, as the
// window system's text input would (headless runs and scripts). UTF-8.
void PostHeadlessText(std::string_view utf8);
void PostHeadlessComposition(std::string_view utf8);
void PostHeadlessCommit();

} // namespace shell
