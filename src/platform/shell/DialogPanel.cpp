/*
 * Paints the shell's modal dialogs in software and runs them over a view host's still picture. A
 * canvas takes drawing in client coordinates, shifts it by the panel's corner into a bitmap of its
 * own, and CopyTo puts that bitmap into a frame. The dialogs' text field filters messages before
 * the edit control's default handling. RunOverlayModal lets earlier events reach the game, opens
 * the dialog, and then alternates between pumping events and presenting a frame until the dialog
 * stops running.
 */
#include "platform/shell/DialogPanel.h"

#include "platform/os/Log.h"
#include "platform/shell/Window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace shell {
namespace {

// 32 bits a pixel with the masks in 0xRRGGBB order, so FillRect can store a colour constant as it
// stands.
constexpr font::PixelLayout kDialogCanvasLayout{32, 0, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr int kFontHeight = 15;
constexpr uint32_t kButtonColour = 0xE1E1E1;
constexpr uint32_t kButtonBorderColour = 0xADADAD;

// How long the modal loop waits for an event between two presented frames.
constexpr int kModalFrameMs = 16;

} // namespace

// True means the message is used up and the edit control's default handling is skipped, so a key
// the field may still edit with returns false.
bool DialogField::OnMessage(const EditMessage& message) {
    if (message.kind == EditMessageKind::KeyDown) {
        switch (message.key) {
        case kVkTab: return true;
        case kVkReturn:
        case kVkEscape:
        case kVkUp:
        case kVkDown:
            // A held Enter or Esc reaches the dialog once; held Up and Down keep coming. The key
            // is used up either way.
            if ((!message.repeat || message.key == kVkUp || message.key == kVkDown) && onKey_)
                (void)onKey_(message.key);
            return true;
        case kVkBack:
        case kVkDelete:
        case 'X':
        case 'V': return readOnly_; // the edits of keys (cut and paste with Ctrl)
        default: return false;
        }
    }
    if (message.kind == EditMessageKind::Char)
        return readOnly_ || message.ch == kCharReturn || message.ch == kCharEscape || message.ch == kCharTab;
    if (message.kind == EditMessageKind::CompositionWindow) return readOnly_;
    return false;
}

// Splits at '/', keeps the parts on a stack and joins them again, without asking the file system.
// For example "/x//y/../" pushes x and y, skips the empty part, pops y and gives "/x/". An empty
// input gives "/".
std::string NormalizePathText(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            // A ".." at the root has nothing to pop and is dropped: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty() || (!path.empty() && path.back() == '/')) out += '/';
    return out;
}

bool RectContains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

DialogCanvas::DialogCanvas() {
    font::FontDesc desc;
    desc.height = kFontHeight;
    font_ = font::Font::Create(desc);
}

DialogCanvas::~DialogCanvas() = default;

int32_t DialogCanvas::CellHeight() const { return font_ ? font_->CellHeight() : kFontHeight; }

// Comes before any drawing, since it sets the corner that the drawing calls subtract. A bitmap of
// the same size keeps its old pixels, so the caller has to paint the whole panel again.
bool DialogCanvas::Begin(const Rect& panel) {
    panel_ = panel;
    if (!bitmap_ || bitmap_->Width() != panel.Width() || bitmap_->Height() != panel.Height())
        bitmap_ = font::DibSection::Create(panel.Width(), panel.Height(), kDialogCanvasLayout);
    return bitmap_ != nullptr;
}

// The edges are clamped into the bitmap, so a rectangle beyond the panel fills nothing. With a
// panel 300 pixels wide at 100, a rectangle from 90 to 120 fills columns 0 to 19.
void DialogCanvas::FillRect(const Rect& r, uint32_t colour) {
    if (!bitmap_) return;
    const int32_t x0 = std::clamp(r.left - panel_.left, 0, bitmap_->Width());
    const int32_t x1 = std::clamp(r.right - panel_.left, 0, bitmap_->Width());
    const int32_t y0 = std::clamp(r.top - panel_.top, 0, bitmap_->Height());
    const int32_t y1 = std::clamp(r.bottom - panel_.top, 0, bitmap_->Height());
    for (int32_t y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap_->Row(y));
        std::fill(row + x0, row + x1, colour);
    }
}

void DialogCanvas::FrameRect(const Rect& r, uint32_t colour) {
    FillRect(Rect{r.left, r.top, r.right, r.top + 1}, colour);
    FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, colour);
    FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, colour);
}

// Shortens the text by about an eighth at a time until it ends by clipRight, so 40 characters are
// tried as 40, 35, 30 and so on; the cut can fall a little short of the longest text that fits.
void DialogCanvas::Text(int32_t x, int32_t y, std::u16string_view text, uint32_t colour, int32_t clipRight) {
    if (!font_ || !bitmap_ || text.empty()) return;
    // Cut to what fits before the clip edge.
    std::size_t n = text.size();
    while (n > 0 && x + font_->Extent(text.substr(0, n)).width > clipRight) n = n * 7 / 8 == n ? n - 1 : n * 7 / 8;
    font_->Draw(*bitmap_, x - panel_.left, y - panel_.top, text.substr(0, n), colour);
}

void DialogCanvas::Button(const Rect& r, std::u16string_view label, bool enabled) {
    FillRect(r, kButtonColour);
    FrameRect(r, kButtonBorderColour);
    if (!font_) return;
    const font::TextSize size = font_->Extent(label);
    Text(r.left + std::max(0, (r.Width() - size.width) / 2), Middle(r), label,
        enabled ? kDialogTextColour : kDialogGreyTextColour, r.right);
}

void DialogCanvas::Frame(std::u16string_view title, int32_t pad) {
    FillRect(panel_, kDialogPanelColour);
    FrameRect(panel_, kDialogBorderColour);
    const Rect bar{panel_.left, panel_.top, panel_.right, panel_.top + kDialogTitleHeight};
    FillRect(bar, kDialogTitleColour);
    Text(bar.left + pad, Middle(bar), title, kDialogTitleTextColour, bar.right - pad);
}

// pitchPixels counts pixels, not bytes. The copied area is the overlap of the frame, the panel and
// the bitmap: with the panel's left at -10, the copy starts at the bitmap's column 10.
void DialogCanvas::CopyTo(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) const {
    if (!pixels || !bitmap_) return;
    const int32_t x0 = std::max(0, panel_.left), x1 = std::min({width, panel_.right, panel_.left + bitmap_->Width()});
    if (x1 <= x0) return;
    const int32_t y1 = std::min({height, panel_.bottom, panel_.top + bitmap_->Height()});
    for (int32_t y = std::max(0, panel_.top); y < y1; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(bitmap_->Row(y - panel_.top)) + (x0 - panel_.left);
        std::memcpy(pixels + std::size_t(y) * std::size_t(pitchPixels) + x0, from, std::size_t(x1 - x0) * 4);
    }
}

// The result tells only whether the dialog was shown; a cancelled one returns true too, so the
// outcome has to come from the dialog itself.
bool RunOverlayModal(Window* owner, ModalOverlay& dialog, const char* logTag) {
    ViewHost* host = owner ? ViewHostOf(owner) : nullptr;
    if (!host) host = CurrentViewHost();
    if (!host || !host->HasSnapshot()) {
        os::Log(os::LogLevel::Warn, logTag, "no still picture of the view to show the dialog over");
        return false;
    }
    Window* window = host->GetWindow();
    gpu::PresentSink* sink = window ? window->GetPresentSink() : nullptr;
    int32_t width = 0, height = 0;
    if (sink) sink->GetClientSize(width, height);
    if (!sink || width <= 0 || height <= 0) return false;
    // What the player pressed before the dialog appeared (since the frame
    // last read its input) is the game's: it goes out while nothing stands
    // over the view yet, and reaches the game's next frame, instead of
    // going to the dialog or being lost under it.
    while (PeekMessage()) {
        int exitCode = 0;
        if (!PumpMessage(&exitCode)) {
            // Quit: heard again by the dialog's own pump, which ends it.
            PostQuitMessage(exitCode);
            // Stops draining here, or this loop would take out the quit it has just posted.
            break;
        }
    }
    if (!dialog.Open(*host, width, height)) return false;
    std::vector<uint32_t> frame;
    while (dialog.IsRunning()) {
        while (dialog.IsRunning() && PeekMessage()) {
            int exitCode = 0;
            if (!PumpMessage(&exitCode)) {
                // Quit: the dialog ends as cancelled and the pump hears it again.
                PostQuitMessage(exitCode);
                // Cancel has to make IsRunning false at once, or the inner loop would go on and
                // read the quit just posted.
                dialog.Cancel();
            }
        }
        if (!dialog.IsRunning()) break;
        if (window->IsDestroyed()) {
            dialog.Cancel();
            break;
        }
        sink->GetClientSize(width, height);
        if (width > 0 && height > 0) {
            // The size is read anew for each frame, so the dialog follows a resized window; while
            // the window has no area nothing is presented.
            dialog.Relayout(width, height);
            // The host puts its still picture, the dialog and its edit
            // controls over the frame.
            frame.assign(std::size_t(width) * std::size_t(height), 0);
            sink->PresentFrame(gpu::FramePixels(frame.data()), width, width, height, gpu::Rect{}, gpu::Rect{});
        }
        WaitMessage(kModalFrameMs);
    }
    dialog.Close();
    return true;
}

} // namespace shell
