#pragma once
// What the shell's own modal dialogs share: a panel painted into a bitmap of
// its own (plain rectangles, frames, buttons and one line of text in the
// dialog font) and copied over the view host's still picture, and the modal
// loop that shows such a dialog over a window until it ends.
#include "platform/font/Font.h"
#include "platform/shell/EditControl.h"
#include "platform/shell/ViewHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

class Window;

// The dialogs' colours (0xRRGGBB).
inline constexpr uint32_t kDialogPanelColour = 0xF0F0F0;
inline constexpr uint32_t kDialogBorderColour = 0x707070;
inline constexpr uint32_t kDialogTitleColour = 0x3A5F8F;
inline constexpr uint32_t kDialogTitleTextColour = 0xFFFFFF;
inline constexpr uint32_t kDialogTextColour = 0x000000;
inline constexpr uint32_t kDialogListColour = 0xFFFFFF;
inline constexpr uint32_t kDialogSelectedColour = 0x3399FF;
inline constexpr uint32_t kDialogSelectedTextColour = 0xFFFFFF;
inline constexpr uint32_t kDialogGreyTextColour = 0x808080;
// The height of the title bar, in pixels.
inline constexpr int32_t kDialogTitleHeight = 22;

bool RectContains(const Rect& r, Point p);

// "a/./b/../c" → "/a/c" on the text alone: the result is absolute and keeps
// a trailing '/' when the input had one.
std::string NormalizePathText(std::string_view path);

// A panel's picture. Every drawing call takes client coordinates and clips
// to the panel.
class DialogCanvas {
public:
    DialogCanvas();
    ~DialogCanvas();
    DialogCanvas(const DialogCanvas&) = delete;
    DialogCanvas& operator=(const DialogCanvas&) = delete;

    // Starts a repaint of the panel at `panel` (client pixels): the bitmap
    // is made again when the size changed. False when it cannot be had.
    [[nodiscard]] bool Begin(const Rect& panel);
    // Drops the bitmap (a new layout).
    void Reset() { bitmap_.reset(); }
    bool HasPicture() const { return bitmap_ != nullptr; }
    const Rect& Panel() const { return panel_; }
    font::DibSection* Bitmap() { return bitmap_.get(); }
    font::Font* TextFont() { return font_.get(); }
    int32_t CellHeight() const;
    // The top of a line of text centred in r.
    int32_t Middle(const Rect& r) const { return r.top + (r.Height() - CellHeight()) / 2; }

    void FillRect(const Rect& r, uint32_t colour);
    void FrameRect(const Rect& r, uint32_t colour);
    // One line of text at (x, y), cut to what fits before clipRight.
    void Text(int32_t x, int32_t y, std::u16string_view text, uint32_t colour, int32_t clipRight);
    void Button(const Rect& r, std::u16string_view label, bool enabled = true);
    // The panel with its frame and its title bar.
    void Frame(std::u16string_view title, int32_t pad);
    // Copies the panel into a frame of width × height pixels.
    void CopyTo(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) const;

private:
    std::unique_ptr<font::Font> font_;
    std::unique_ptr<font::DibSection> bitmap_;
    Rect panel_;
};

// A dialog's one-line field: Enter, Esc, Up and Down go to the dialog's key
// handler (Up and Down also when repeated), and Enter, Esc and Tab make no
// character. A read-only field takes no typing but still passes those keys.
class DialogField final : public EditControl {
public:
    explicit DialogField(std::function<bool(int)> onKey) : onKey_(std::move(onKey)) {}
    bool OnMessage(const EditMessage& message) override;
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }

private:
    std::function<bool(int)> onKey_;
    bool readOnly_ = false;
};

// A dialog the modal loop can run: an overlay that opens over a host, ends
// by itself (OK, Cancel) and follows the client size.
class ModalOverlay : public HostOverlay {
public:
    [[nodiscard]] virtual bool Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void Close() = 0;
    virtual void Relayout(int32_t clientWidth, int32_t clientHeight) = 0;
    virtual bool IsRunning() const = 0;
    virtual void Cancel() = 0;
};

// Shows the dialog modally over the view host of the owner (or the newest
// host): pumps the window's events and presents the still picture with the
// dialog until it ends, then closes it. False when there is no host with a
// still picture, no window to present into, or the dialog cannot be opened.
// A quit message ends it as Cancel and is posted again.
[[nodiscard]] bool RunOverlayModal(Window* owner, ModalOverlay& dialog, const char* logTag);

} // namespace shell
