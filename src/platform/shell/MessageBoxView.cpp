/*
 * Shows a message box as a modal panel over a view host and turns clicks and keys into a button
 * id. Open sets aside the overlay and keyboard focus it finds and installs the box; Close puts
 * them back. Layout wraps the text, sizes the panel from the measured widths and marks the picture
 * stale, and Draw repaints it when needed before copying it out. Clicks, keys and Cancel all
 * finish through End, which stores the answer and stops the box running but leaves it on the host
 * until Close.
 */
#include "platform/shell/MessageBoxView.h"

#include "platform/os/TextCodec.h"

#include <algorithm>

namespace shell {
namespace {

// The panel, in pixels.
constexpr int32_t kBoxPad = 16;
constexpr int32_t kBoxTextTop = kDialogTitleHeight + 14;
constexpr int32_t kBoxButtonHeight = 24;
constexpr int32_t kBoxButtonGap = 10;
constexpr int32_t kBoxMinButtonWidth = 80;
constexpr int32_t kBoxButtonLabelPad = 20;
constexpr int32_t kBoxMinPanelWidth = 260;
// A default button's second frame.
constexpr uint32_t kBoxDefaultButtonColour = kDialogTitleColour;

bool IsWrapBlank(char16_t c) { return c == u' ' || c == u'\t'; }

} // namespace

// Empty text gives one empty line, and a final line break gives an empty last line, because the
// outer loop also runs with start equal to the size. With one unit a character and a width of 4,
// "ab cd" fits 4 characters, which would cut "cd"; the break moves back to 3 and the lines are
// "ab" and "cd".
std::vector<std::u16string> WrapMessageText(
    std::u16string_view text, int32_t maxWidth, const std::function<int32_t(std::u16string_view)>& width) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        // Fit the line piece by piece.
        do {
            std::size_t fits = line.size();
            if (width(line) > maxWidth) {
                // The longest start that fits, one character at least.
                std::size_t low = 1, high = line.size();
                // Binary search for the longest prefix that fits, assuming a longer prefix is
                // never narrower. Rounding mid up makes low = mid progress: from 3 and 4 it tries
                // 4, where rounding down would try 3 forever. Starting at 1 takes a character even
                // when it is too wide, so the outer loop always ends.
                while (low < high) {
                    const std::size_t mid = (low + high + 1) / 2;
                    if (width(line.substr(0, mid)) <= maxWidth)
                        low = mid;
                    else
                        high = mid - 1;
                }
                fits = low;
                // Break after the last blank within it, when a word would be
                // cut and the blank is not the line's leading indent.
                if (fits < line.size() && !IsWrapBlank(line[fits])) {
                    std::size_t blank = fits;
                    while (blank > 0 && !IsWrapBlank(line[blank - 1])) --blank;
                    std::size_t indent = 0;
                    while (indent < line.size() && IsWrapBlank(line[indent])) ++indent;
                    // A break at the indent would leave a row of blanks alone. "  abcdef" at a
                    // width of 5 has its last blank at the indent of 2, so the word itself is cut:
                    // "  abc", then "def".
                    if (blank > indent) fits = blank;
                }
            }
            std::u16string_view piece = line.substr(0, fits);
            line.remove_prefix(fits);
            // A wrapped line does not start with the blanks it broke at.
            while (!line.empty() && IsWrapBlank(line.front())) line.remove_prefix(1);
            while (!piece.empty() && IsWrapBlank(piece.back()) && !line.empty()) piece.remove_suffix(1);
            // Blanks at the end of a piece are dropped only while more text follows, so a line
            // that fits whole keeps its own.
            lines.emplace_back(piece);
        } while (!line.empty());
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

namespace {

// Whether a box may stand over the host's overlay: over none, or over a
// dialog of the shell (its question), never over another box.
bool StandsOver(const HostOverlay* overlay) {
    // An overlay with something under it is already the second layer, so the stack never goes
    // beyond a dialog and one box. The cast catches a box that stands directly on the view.
    return !overlay || (!overlay->Under() && !dynamic_cast<const MessageBoxView*>(overlay));
}

} // namespace

MessageBoxView::MessageBoxView(const MessageBoxRequest& request)
    : caption_(os::Utf8ToUtf16(request.caption)), text_(os::Utf8ToUtf16(request.text)) {
    // Ids and captions share one index. The captions are fetched here once, so a change of
    // language does not reach a box already made.
    count_ = MessageBoxButtons(request.type, ids_);
    for (int i = 0; i < count_; ++i) captions_.push_back(os::Utf8ToUtf16(MessageBoxButtonCaption(ids_[i])));
}

MessageBoxView::~MessageBoxView() { Close(); }

bool MessageBoxView::Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) {
    if (host_ || !StandsOver(host.Overlay())) return false;
    host_ = &host;
    // The overlay and its focus have to be saved before the two calls below replace them, or Close
    // would have nothing to restore.
    under_ = host.Overlay();
    underFocus_ = under_ ? host.Focused() : nullptr;
    if (under_) host.SetFocus(nullptr);
    host.SetOverlay(this);
    running_ = true;
    // abandoned_ is not reset, so an Abandon that comes before Open still ends the box.
    result_ = 0;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();
    return true;
}

void MessageBoxView::Close() {
    if (!host_) return;
    // If something else has become the overlay meanwhile, it stays, and the focus is left alone
    // too.
    if (host_->Overlay() == this) {
        host_->SetOverlay(under_);
        if (under_) host_->SetFocus(underFocus_);
    }
    under_ = nullptr;
    underFocus_ = nullptr;
    host_ = nullptr;
    // A box closed while still waiting gets the Cancel answer; one already answered keeps its
    // result.
    if (running_) Cancel();
}

void MessageBoxView::Relayout(int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth == clientWidth_ && clientHeight == clientHeight_) return;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();
}

void MessageBoxView::Layout() {
    font::Font* font = canvas_.TextFont();
    const auto width = [font](std::u16string_view s) { return font ? int32_t(font->Extent(s).width) : 0; };
    // The wrap width follows the client but never goes below 260: a client 800 wide gives 520, one
    // 400 wide gives 368, one 200 wide gives 260.
    const int32_t widest = std::max(kBoxMinPanelWidth, std::min(kMessageBoxTextWidth, clientWidth_ - 2 * kBoxPad));
    lines_ = WrapMessageText(text_, widest, width);
    int32_t textWidth = 0;
    for (const std::u16string& line : lines_) textWidth = std::max(textWidth, width(line));
    buttonWidth_ = kBoxMinButtonWidth;
    for (const std::u16string& c : captions_) buttonWidth_ = std::max(buttonWidth_, width(c) + kBoxButtonLabelPad);
    const int32_t buttonsWidth = count_ * buttonWidth_ + (count_ - 1) * kBoxButtonGap;
    const int32_t panelWidth = std::max({kBoxMinPanelWidth, textWidth, buttonsWidth, width(caption_)}) + 2 * kBoxPad;
    const int32_t panelHeight =
        kBoxTextTop + int32_t(lines_.size()) * canvas_.CellHeight() + kBoxPad + kBoxButtonHeight + kBoxPad / 2 + 4;
    // A panel larger than the client is pinned to 0, which keeps its title and the start of the
    // text in view.
    const int32_t x = std::max(0, (clientWidth_ - panelWidth) / 2);
    const int32_t y = std::max(0, (clientHeight_ - panelHeight) / 2);
    panel_ = Rect{x, y, x + panelWidth, y + panelHeight};
    canvas_.Reset();
    dirty_ = true;
}

Rect MessageBoxView::ButtonRect(int index) const {
    const int32_t all = count_ * buttonWidth_ + (count_ - 1) * kBoxButtonGap;
    const int32_t left = panel_.left + (panel_.Width() - all) / 2 + index * (buttonWidth_ + kBoxButtonGap);
    // Counts up from the bottom with the same 8, 4 and 24 pixels that Layout adds to the panel
    // height; change both together. Across, two buttons of 80 on a panel 292 wide take 170, so
    // they start at 61 and 151.
    const int32_t top = panel_.bottom - kBoxPad / 2 - 4 - kBoxButtonHeight;
    return Rect{left, top, left + buttonWidth_, top + kBoxButtonHeight};
}

void MessageBoxView::End(int answer) {
    running_ = false;
    result_ = answer;
}

void MessageBoxView::Cancel() {
    if (!running_ || count_ <= 0) return;
    const bool hasCancel = std::find(ids_, ids_ + count_, kMessageBoxIdCancel) != ids_ + count_;
    // Yes/No/Cancel gives Cancel, Yes/No gives No, and a lone OK gives OK.
    End(hasCancel ? kMessageBoxIdCancel : ids_[count_ - 1]);
}

void MessageBoxView::OnButtonDown(int button, Point at, int /*clicks*/) {
    if (!running_ || button != 0) return;
    for (int i = 0; i < count_; ++i) {
        if (RectContains(ButtonRect(i), at)) {
            End(ids_[i]);
            return;
        }
    }
}

bool MessageBoxView::OnKey(int virtualKey, bool repeat) {
    if (!running_) return false;
    // Repeats are swallowed without effect, so a key still held from before the box opened does
    // not answer it.
    if (!repeat && count_ > 0) {
        if (virtualKey == kVkReturn) {
            End(ids_[0]);
        } else if (virtualKey == kVkEscape) {
            const bool hasCancel = std::find(ids_, ids_ + count_, kMessageBoxIdCancel) != ids_ + count_;
            // On a Yes/No box Esc does nothing, unlike Cancel, which would answer No.
            if (hasCancel || count_ == 1) End(hasCancel ? kMessageBoxIdCancel : ids_[0]);
        }
    }
    // The box is modal: every key is its own.
    return true;
}

void MessageBoxView::Paint() {
    DialogCanvas& c = canvas_;
    if (!c.Begin(panel_)) return;
    c.Frame(caption_, kBoxPad / 2);
    int32_t y = panel_.top + kBoxTextTop;
    for (const std::u16string& line : lines_) {
        c.Text(panel_.left + kBoxPad, y, line, kDialogTextColour, panel_.right - kBoxPad / 2);
        y += c.CellHeight();
    }
    for (int i = 0; i < count_; ++i) {
        const Rect r = ButtonRect(i);
        c.Button(r, captions_[std::size_t(i)]);
        // The extra frame, one pixel outside, marks the button that Enter chooses.
        if (i == 0) c.FrameRect(Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kBoxDefaultButtonColour);
    }
}

void MessageBoxView::Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) {
    if (!pixels || panel_.IsEmpty()) return;
    if (dirty_ || !canvas_.HasPicture()) {
        Paint();
        dirty_ = false;
    }
    canvas_.CopyTo(pixels, pitchPixels, width, height);
}

bool MessageBoxFitsOverView() {
    const ViewHost* host = CurrentViewHost();
    return host && host->HasSnapshot() && StandsOver(host->Overlay());
}

bool RunMessageBoxOverView(MessageBoxView& box) {
    ViewHost* host = CurrentViewHost();
    // Also covers a null host, so the host is used only after this check.
    if (!MessageBoxFitsOverView()) return false;
    return RunOverlayModal(host->GetWindow(), box, "msgbox");
}

} // namespace shell
