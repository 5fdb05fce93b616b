/*
 * Holds an editable UTF-16 text with a caret and a selection and draws it in software into a
 * picture it is given. A message enters through Deliver, which offers it to the OnMessage hook
 * first and falls back to DefaultProcessing, where keys and characters become caret moves,
 * deletions and replacements. These keep anchor_ and caret_ inside the text and then scroll the
 * caret into view; Draw and CaretRect read the same offsets and scroll positions. The control has
 * to be attached with CreateIn before it can take the focus, and it detaches itself when
 * destroyed.
 */
#include "platform/shell/EditControl.h"

#include "platform/os/TextCodec.h"
#include "platform/shell/ViewHost.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace shell {
namespace {

// The edit control's own largest limit.
constexpr int32_t kLargestLimit = 0x7FFFFFFE;
// Selected text: white on the system's highlight blue.
constexpr uint32_t kHighlightColour = 0x3399FF;
constexpr uint32_t kHighlightTextColour = 0xFFFFFF;
// The font of a control that was given none.
constexpr int kDefaultFontHeight = 16;

constexpr font::PixelLayout kCanvasLayout{32, 0, 0xFF0000, 0x00FF00, 0x0000FF};

struct GameKeyPair {
    uint8_t gameKey;
    uint8_t virtualKey;
};
// Searched from the top for a game key code. Several codes may share a virtual key, as the two
// Enter keys do, but each code stands here once.
constexpr GameKeyPair kGameKeys[] = {
    {0x01, kVkEscape},
    {0x0E, kVkBack},
    {0x0F, kVkTab},
    {0x1C, kVkReturn},
    {0x9C, kVkReturn}, // keypad Enter
    {0x1D, kVkLControl},
    {0x9D, kVkRControl},
    {0x2A, kVkShift},
    {0x36, kVkShift},
    {0x94, kVkKanji},
    {0xC7, kVkHome},
    {0xC8, kVkUp},
    {0xCB, kVkLeft},
    {0xCD, kVkRight},
    {0xCF, kVkEnd},
    {0xD0, kVkDown},
    {0xD3, kVkDelete},
    // Digits 1..0 and the letters, as their characters.
    {0x02, '1'},
    {0x03, '2'},
    {0x04, '3'},
    {0x05, '4'},
    {0x06, '5'},
    {0x07, '6'},
    {0x08, '7'},
    {0x09, '8'},
    {0x0A, '9'},
    {0x0B, '0'},
    {0x10, 'Q'},
    {0x11, 'W'},
    {0x12, 'E'},
    {0x13, 'R'},
    {0x14, 'T'},
    {0x15, 'Y'},
    {0x16, 'U'},
    {0x17, 'I'},
    {0x18, 'O'},
    {0x19, 'P'},
    {0x1E, 'A'},
    {0x1F, 'S'},
    {0x20, 'D'},
    {0x21, 'F'},
    {0x22, 'G'},
    {0x23, 'H'},
    {0x24, 'J'},
    {0x25, 'K'},
    {0x26, 'L'},
    {0x2C, 'Z'},
    {0x2D, 'X'},
    {0x2E, 'C'},
    {0x2F, 'V'},
    {0x30, 'B'},
    {0x31, 'N'},
    {0x32, 'M'},
};

// Lines of a text: [start, end) ranges without their line break (CR LF,
// LF or CR).
std::vector<std::pair<int32_t, int32_t>> SplitLines(const std::u16string& text) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    int32_t start = 0;
    const auto n = int32_t(text.size());
    for (int32_t i = 0; i < n; ++i) {
        if (text[size_t(i)] != kCharReturn && text[size_t(i)] != kCharLineFeed) continue;
        lines.emplace_back(start, i);
        // CR LF is one break: "ab", CR LF, "c" gives the lines [0, 2) and [4, 5).
        if (text[size_t(i)] == kCharReturn && i + 1 < n && text[size_t(i) + 1] == kCharLineFeed) ++i;
        start = i + 1;
    }
    // The last line is added even when it is empty, so an empty text has one line and LineOf can
    // count on at least one.
    lines.emplace_back(start, n);
    return lines;
}

// An index at a line's end belongs to that line; one between a CR and its LF belongs to the next.
size_t LineOf(const std::vector<std::pair<int32_t, int32_t>>& lines, int32_t index) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (index <= lines[i].second) return i;
    return lines.size() - 1;
}

} // namespace

int VirtualKeyOfGameKey(int gameKeyCode) {
    for (const GameKeyPair& pair : kGameKeys)
        if (pair.gameKey == gameKeyCode) return pair.virtualKey;
    return 0;
}

EditControl::~EditControl() { DestroyControl(); }

// A control lives in one host at a time: a second call fails until DestroyControl has run. host_
// is set only once the host has accepted the control.
bool EditControl::CreateIn(ViewHost& host) {
    if (host_) return false;
    if (!host.Attach(this)) return false;
    host_ = &host;
    return true;
}

void EditControl::DestroyControl() {
    if (!host_) return;
    // Hide tells the host through host_, so it comes before the detaching.
    if (visible_) Hide();
    host_->Detach(this);
    host_ = nullptr;
}

bool EditControl::OnMessage(const EditMessage& message) {
    (void)message;
    return false;
}

bool EditControl::Deliver(const EditMessage& message) {
    const bool consumed = OnMessage(message);
    if (!consumed) DefaultProcessing(message);
    // A paint the hook posted comes once the message has been handled.
    while (paintPosted_) {
        // Cleared before the hook runs, so a paint posted while painting gets another round; a
        // hook that posts one on every Paint would never leave this loop.
        paintPosted_ = false;
        EditMessage paint;
        paint.kind = EditMessageKind::Paint;
        if (!OnMessage(paint)) DefaultProcessing(paint);
    }
    return consumed;
}

void EditControl::DefaultProcessing(const EditMessage& message) {
    const auto length = int32_t(text_.size());
    const bool shift = (message.modifiers & kModShift) != 0;
    const bool control = (message.modifiers & (kModLControl | kModRControl)) != 0;
    int32_t start = 0, end = 0;
    GetSel(start, end);
    switch (message.kind) {
    case EditMessageKind::KeyDown:
        switch (message.key) {
        // Without Shift, an arrow key on a selection only drops it: with 2 to 5 selected, Left
        // puts the caret at 2 and Right puts it at 5.
        case kVkLeft:
            if (!shift && start != end)
                MoveCaret(start, false);
            else
                MoveCaret(caret_ - 1, shift);
            break;
        case kVkRight:
            if (!shift && start != end)
                MoveCaret(end, false);
            else
                MoveCaret(caret_ + 1, shift);
            break;
        case kVkHome: MoveCaret(0, shift); break;
        case kVkEnd: MoveCaret(length, shift); break;
        case kVkDelete:
            if (start != end)
                DeleteRange(start, end);
            else
                DeleteRange(caret_, caret_ + 1);
            break;
        case 'A':
            if (control) SetSel(0, -1);
            break;
        case 'C':
        case 'X':
            if (control && start != end) {
                CurrentTextInput().SetClipboard(
                    os::Utf16ToUtf8(std::u16string_view(text_).substr(size_t(start), size_t(end - start))));
                if (message.key == 'X') DeleteRange(start, end);
            }
            break;
        case 'V':
            if (control) ReplaceSelection(os::Utf8ToUtf16(CurrentTextInput().GetClipboard()));
            break;
        default: break;
        }
        break;
    case EditMessageKind::Char:
        // Backspace deletes here, on its character; its KeyDown does nothing above, so one press
        // deletes once.
        if (message.ch == kCharBackspace) {
            if (start != end)
                DeleteRange(start, end);
            else if (caret_ > 0)
                DeleteRange(caret_ - 1, caret_);
        } else if (message.ch == kCharReturn) {
            if (multiline_) ReplaceSelection(u"\r\n");
        } else if (message.ch >= 0x20 && !control) {
            // Characters below 0x20 and those sent with a Ctrl flag never get here, so a shortcut
            // does not also type its letter.
            ReplaceSelection(std::u16string_view(&message.ch, 1));
        }
        break;
    case EditMessageKind::CompositionWindow:
    case EditMessageKind::Paint: break;
    }
}

// Callers may pass one step beyond either end; the clamp holds the caret at 0 or at the length.
// With extend the anchor stays, and the text between it and the caret is the selection.
void EditControl::MoveCaret(int32_t to, bool extend) {
    to = std::clamp(to, 0, int32_t(text_.size()));
    caret_ = to;
    if (!extend) anchor_ = to;
    ScrollCaret();
}

void EditControl::DeleteRange(int32_t from, int32_t to) {
    from = std::clamp(from, 0, int32_t(text_.size()));
    // The lower bound is from, so a reversed range erases nothing instead of giving a negative
    // count.
    to = std::clamp(to, from, int32_t(text_.size()));
    text_.erase(size_t(from), size_t(to - from));
    anchor_ = caret_ = from;
    ScrollCaret();
}

// The insertions of DefaultProcessing, typed or pasted, pass here. The room is the limit less what
// stays: with a limit of 10 and 9 characters, 2 of them selected, it is 10 - 7 = 3, so "abcde"
// goes in as "abc".
void EditControl::ReplaceSelection(std::u16string_view text) {
    int32_t start = 0, end = 0;
    GetSel(start, end);
    const int32_t limit = limit_ > 0 ? limit_ : kLargestLimit;
    const int64_t room = int64_t(limit) - (int64_t(text_.size()) - (end - start));
    // With no room the selection stays as it is, but an empty text is let through and so still
    // deletes the selection.
    if (room <= 0 && !text.empty()) return;
    if (int64_t(text.size()) > room) text = text.substr(0, size_t(room));
    text_.replace(size_t(start), size_t(end - start), text);
    anchor_ = caret_ = start + int32_t(text.size());
    ScrollCaret();
}

void EditControl::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left_ = left;
    top_ = top;
    right_ = std::max(left, right);
    bottom_ = std::max(top, bottom);
}

void EditControl::GetRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

// Replaces everything without applying the limit, and puts the caret and the scrolling back at the
// start, since the old offsets may lie beyond the new text.
void EditControl::SetText(std::u16string_view text) {
    text_.assign(text);
    anchor_ = caret_ = 0;
    scrollX_ = scrollLine_ = 0;
}

// An end that is negative or too large means the end of the text, so (0, -1) selects all. start
// may exceed end: the caret then stands before the anchor, and GetSel puts them in order. The view
// is not scrolled.
void EditControl::SetSel(int32_t start, int32_t end) {
    const auto length = int32_t(text_.size());
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, length);
    anchor_ = start;
    caret_ = end;
}

void EditControl::GetSel(int32_t& start, int32_t& end) const {
    start = std::min(anchor_, caret_);
    end = std::max(anchor_, caret_);
}

void EditControl::SetLimit(int32_t limit) { limit_ = limit > 0 ? limit : 0; }

void EditControl::SetMargins(int32_t left, int32_t right) {
    marginLeft_ = std::max(0, left);
    marginRight_ = std::max(0, right);
}

bool EditControl::SetFont(const font::FontDesc& desc) {
    std::unique_ptr<font::Font> made = font::Font::Create(desc);
    if (!made) return false;
    font_ = std::move(made);
    fontDesc_ = desc;
    return true;
}

void EditControl::SetColours(uint32_t text, uint32_t background) {
    textColour_ = text & 0xFFFFFF;
    backColour_ = background & 0xFFFFFF;
}

void EditControl::Show() { visible_ = true; }

// The early return lets the host hear of each hiding once. An unfinished composition is dropped,
// so it does not show again with the control.
void EditControl::Hide() {
    if (!visible_) return;
    visible_ = false;
    composition_.clear();
    if (host_) host_->ChildHidden(this);
}

void EditControl::Focus() {
    if (host_) host_->SetFocus(this);
}

bool EditControl::HasFocus() const { return host_ && host_->Focused() == this; }

// May return null. The default font is tried once only, so a failure is not repeated on every
// measurement.
font::Font* EditControl::UsedFont() {
    if (font_) return font_.get();
    if (!defaultFontTried_) {
        defaultFontTried_ = true;
        font::FontDesc desc;
        desc.height = kDefaultFontHeight;
        defaultFont_ = font::Font::Create(desc);
    }
    return defaultFont_.get();
}

// At least 1, since ScrollCaret divides by it.
int32_t EditControl::LineHeight() {
    font::Font* f = UsedFont();
    return f ? std::max(1, f->CellHeight()) : kDefaultFontHeight;
}

int32_t EditControl::TextWidth(int32_t from, int32_t to) {
    font::Font* f = UsedFont();
    if (!f || to <= from) return 0;
    return f->Extent(std::u16string_view(text_).substr(size_t(from), size_t(to - from))).width;
}

void EditControl::ScrollCaret() {
    const int32_t lineHeight = LineHeight();
    if (multiline_) {
        const auto lines = SplitLines(text_);
        const auto line = int32_t(LineOf(lines, caret_));
        const int32_t visibleLines = std::max(1, (bottom_ - top_) / lineHeight);
        if (line < scrollLine_) scrollLine_ = line;
        if (line >= scrollLine_ + visibleLines) scrollLine_ = line - visibleLines + 1;
        return;
    }
    font::Font* f = UsedFont();
    const int32_t available = std::max(1, right_ - left_ - marginLeft_ - marginRight_);
    int32_t caretX = TextWidth(0, caret_);
    // The composition is drawn before the caret, so its width counts too.
    if (f && !composition_.empty()) caretX += f->Extent(composition_).width;
    // With 100 pixels available and the caret at 130, scrollX_ becomes 31 and the caret takes the
    // last column, 99.
    if (caretX - scrollX_ > available - 1) scrollX_ = caretX - available + 1;
    if (caretX < scrollX_) scrollX_ = caretX;
    scrollX_ = std::max(0, scrollX_);
}

// The caret's place in the picture that Draw writes to. It is measured on text_ alone, so it marks
// where a composition begins, not where it ends.
void EditControl::CaretRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    const int32_t lineHeight = LineHeight();
    const auto lines = SplitLines(text_);
    const size_t line = multiline_ ? LineOf(lines, caret_) : 0;
    const int32_t lineStart = multiline_ ? lines[line].first : 0;
    int32_t x = left_ + marginLeft_ + TextWidth(lineStart, caret_) - (multiline_ ? 0 : scrollX_);
    if (!multiline_) {
        const int32_t available = right_ - left_ - marginLeft_ - marginRight_;
        const int32_t width = TextWidth(0, int32_t(text_.size()));
        // A text that fits is shifted by the spare width: 50 pixels of text in 200 move by 75 when
        // centred and by 150 when right-aligned.
        if (width < available && align_ == EditAlign::Centre) x += (available - width) / 2;
        if (width < available && align_ == EditAlign::Right) x += available - width;
    }
    left = x;
    right = x + 1;
    top = top_ + (int32_t(line) - scrollLine_) * lineHeight;
    if (!multiline_) top = top_ + std::max(0, (bottom_ - top_ - lineHeight) / 2);
    bottom = top + lineHeight;
}

// Paints the whole control anew into canvas_ and then copies it over, so only that last copy has
// to clip against the picture.
void EditControl::Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) {
    if (!visible_ || !pixels || width <= 0 || height <= 0) return;
    const int32_t w = std::min(right_ - left_, font::DibSection::kMaxSide);
    const int32_t h = std::min(bottom_ - top_, font::DibSection::kMaxSide);
    if (w <= 0 || h <= 0) return;
    if (!canvas_ || canvas_->Width() != w || canvas_->Height() != h) {
        canvas_ = font::DibSection::Create(w, h, kCanvasLayout);
        if (!canvas_) return;
    }
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(canvas_->Row(y));
        std::fill(row, row + w, backColour_);
    }

    // The text as shown: the composition stands at the caret.
    std::u16string shown = text_;
    // Only this copy holds the composition; text_ stays as it is. The line ranges below index
    // shown, not text_.
    shown.insert(size_t(caret_), composition_);
    const auto composed = int32_t(composition_.size());
    int32_t selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    // Without the focus no selection shows, though anchor_ and caret_ keep it.
    if (!HasFocus()) selStart = selEnd = 0;
    if (selStart >= caret_) selStart += composed;
    if (selEnd >= caret_ && selEnd > selStart) selEnd += composed;
    const int32_t caretShown = caret_ + composed;

    font::Font* f = UsedFont();
    const int32_t lineHeight = LineHeight();
    const auto lines = SplitLines(shown);
    const int32_t available = w - marginLeft_ - marginRight_;
    const auto extent = [&](int32_t from, int32_t to) {
        return f && to > from ? f->Extent(std::u16string_view(shown).substr(size_t(from), size_t(to - from))).width : 0;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [from, to] = lines[i];
        int32_t y = multiline_ ? (int32_t(i) - scrollLine_) * lineHeight : std::max(0, (h - lineHeight) / 2);
        // Without multiline only the text before the first line break shows.
        if (!multiline_ && i > 0) break;
        if (y + lineHeight <= 0 || y >= h) continue;
        const int32_t lineWidth = extent(from, to);
        int32_t x = marginLeft_ - (multiline_ ? 0 : scrollX_);
        if (lineWidth < available && align_ == EditAlign::Centre) x += (available - lineWidth) / 2;
        if (lineWidth < available && align_ == EditAlign::Right) x += available - lineWidth;
        if (f) f->Draw(*canvas_, x, y, std::u16string_view(shown).substr(size_t(from), size_t(to - from)), textColour_);
        // The selection over the line, drawn again in the highlight colours.
        const int32_t a = std::max(from, selStart), b = std::min(to, selEnd);
        if (f && a < b) {
            const int32_t x0 = x + extent(from, a), x1 = x + extent(from, b);
            for (int32_t yy = std::max(0, y); yy < std::min(h, y + lineHeight); ++yy) {
                auto* row = reinterpret_cast<uint32_t*>(canvas_->Row(yy));
                std::fill(row + std::clamp(x0, 0, w), row + std::clamp(x1, 0, w), kHighlightColour);
            }
            f->Draw(*canvas_, x0, y, std::u16string_view(shown).substr(size_t(a), size_t(b - a)), kHighlightTextColour);
        }
        // The composition is underlined.
        if (composed > 0 && caret_ >= from && caret_ <= to) {
            const int32_t x0 = x + extent(from, caret_), x1 = x0 + extent(caret_, caretShown);
            const int32_t yy = y + lineHeight - 2;
            if (yy >= 0 && yy < h) {
                auto* row = reinterpret_cast<uint32_t*>(canvas_->Row(yy));
                std::fill(row + std::clamp(x0, 0, w), row + std::clamp(x1, 0, w), textColour_);
            }
        }
        // The caret, a line of the text colour, while focused.
        if (HasFocus() && caretShown >= from && caretShown <= to) {
            const int32_t cx = x + extent(from, caretShown);
            if (cx >= 0 && cx < w)
                for (int32_t yy = std::max(0, y); yy < std::min(h, y + lineHeight); ++yy)
                    reinterpret_cast<uint32_t*>(canvas_->Row(yy))[cx] = textColour_;
        }
    }

    // Onto the picture, clipped.
    const int32_t x0 = std::max(0, left_), y0 = std::max(0, top_);
    const int32_t x1 = std::min(width, left_ + w), y1 = std::min(height, top_ + h);
    for (int32_t y = y0; y < y1; ++y) {
        // With left_ at -5, x0 is 0 and reading starts at the canvas's column 5.
        const auto* from = reinterpret_cast<const uint32_t*>(canvas_->Row(y - top_)) + (x0 - left_);
        // A control wholly beside the picture has x1 below x0; the count is then held at 0.
        std::copy(from, from + std::max(0, x1 - x0), pixels + size_t(y) * size_t(pitchPixels) + size_t(x0));
    }
}

} // namespace shell
