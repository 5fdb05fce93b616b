#pragma once
// The edit control: a text field laid over the view host's picture. It keeps
// UTF-16 text with a selection and a caret, a length limit, two margins, an
// alignment, one or several lines, a font and two colours, and draws itself
// over the frame the view host shows. Its input comes from the view host in
// the order a system edit window gets it: key-down (virtual key, repeat,
// modifiers), then the character of keys that make one, the notification
// that the input method places its composition window, and posted paints.
// Each message first goes to OnMessage, which a game class overrides; a
// consumed message goes no further, else the control's default processing
// edits the text.
#include "platform/font/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

class ViewHost;
struct Rect;

// Virtual keys of the key-down messages (the system's numbering).
enum VirtualKey : int {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkKanji = 0x19,
    kVkEscape = 0x1B,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkDelete = 0x2E,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkProcessKey = 0xE5,
};
// Modifier keys held with a key-down.
enum KeyModifier : uint32_t { kModShift = 1, kModLControl = 2, kModRControl = 4 };
// The virtual key of a game key code (set-1 scan code, extended keys at
// 0x80 and above); letters and digits give their capital / digit character;
// 0 for keys without one here.
int VirtualKeyOfGameKey(int gameKeyCode);

// Control characters that the keys make.
inline constexpr char16_t kCharBackspace = 0x08;
inline constexpr char16_t kCharTab = 0x09;
inline constexpr char16_t kCharLineFeed = 0x0A;
inline constexpr char16_t kCharReturn = 0x0D;
inline constexpr char16_t kCharEscape = 0x1B;

enum class EditMessageKind { KeyDown, Char, CompositionWindow, Paint };
struct EditMessage {
    EditMessageKind kind = EditMessageKind::KeyDown;
    int key = 0;            // KeyDown: the virtual key
    bool repeat = false;    // KeyDown: held down since the last key-down
    uint32_t modifiers = 0; // KeyDown and Char: KeyModifier bits
    char16_t ch = 0;        // Char
};

enum class EditAlign { Left = 0, Centre = 1, Right = 2 };

class EditControl {
public:
    EditControl() = default;
    virtual ~EditControl();
    EditControl(const EditControl&) = delete;
    EditControl& operator=(const EditControl&) = delete;

    // Makes the control a hidden child of the host. False when the host
    // refuses it (tests limit a host's children) or it is a child already.
    [[nodiscard]] bool CreateIn(ViewHost& host);
    // Leaves the host (also done by the destructor).
    void DestroyControl();
    bool IsCreated() const { return host_ != nullptr; }
    ViewHost* Host() const { return host_; }

    // The hook: true when the message is consumed.
    virtual bool OnMessage(const EditMessage& message);
    // Hands a message to the hook and then, unless consumed, to the default
    // processing. Posted paints that the hook asks for follow. True when the
    // hook consumed the message.
    bool Deliver(const EditMessage& message);
    // Asks for a paint message after the message being delivered.
    void PostPaint() { paintPosted_ = true; }

    // Rectangle in the host's client pixels (left, top, right, bottom).
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void GetRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    void SetAlignment(EditAlign align) { align_ = align; }
    EditAlign GetAlignment() const { return align_; }
    void SetMultiline(bool multiline) { multiline_ = multiline; }
    bool IsMultiline() const { return multiline_; }

    void SetText(std::u16string_view text);
    const std::u16string& GetText() const { return text_; }
    // Selection as (start, end) with start <= end; end < 0 or beyond the text
    // means the end of the text. The caret goes to end.
    void SetSel(int32_t start, int32_t end);
    void GetSel(int32_t& start, int32_t& end) const;
    int32_t Caret() const { return caret_; }
    void ScrollCaret();
    // Characters (UTF-16 units) typed or pasted text may fill; 0 and below
    // mean the largest limit.
    void SetLimit(int32_t limit);
    int32_t GetLimit() const { return limit_; }
    void SetMargins(int32_t left, int32_t right);
    // Replaces the selection with text, cut to the length limit.
    void ReplaceSelection(std::u16string_view text);

    // Font: false when no font can be made for the description (the old one
    // stays). HasFont: a font was set.
    [[nodiscard]] bool SetFont(const font::FontDesc& desc);
    bool HasFont() const { return font_ != nullptr; }
    const font::FontDesc& GetFontDesc() const { return fontDesc_; }
    // Colours as 0xRRGGBB.
    void SetColours(uint32_t text, uint32_t background);

    void Show();
    void Hide();
    bool IsVisible() const { return visible_; }
    void Focus();
    bool HasFocus() const;

    // The inline composition of the input method (drawn at the caret).
    void SetComposition(std::u16string_view text) { composition_.assign(text); }
    const std::u16string& Composition() const { return composition_; }
    // The caret's rectangle in host client pixels.
    void CaretRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

    // Draws the control over X8R8G8B8 pixels (top row first) of the host's
    // client area.
    void Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height);

private:
    void DefaultProcessing(const EditMessage& message);
    void MoveCaret(int32_t to, bool extend);
    void DeleteRange(int32_t from, int32_t to);
    font::Font* UsedFont();
    int32_t LineHeight();
    // Pixel width of text[from, to).
    int32_t TextWidth(int32_t from, int32_t to);

    ViewHost* host_ = nullptr;
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    EditAlign align_ = EditAlign::Left;
    bool multiline_ = false;
    std::u16string text_;
    std::u16string composition_;
    int32_t anchor_ = 0, caret_ = 0;
    int32_t limit_ = 0;
    int32_t marginLeft_ = 0, marginRight_ = 0;
    int32_t scrollX_ = 0, scrollLine_ = 0;
    font::FontDesc fontDesc_;
    std::unique_ptr<font::Font> font_;
    std::unique_ptr<font::Font> defaultFont_;
    bool defaultFontTried_ = false;
    uint32_t textColour_ = 0x000000, backColour_ = 0xFFFFFF;
    bool visible_ = false;
    bool paintPosted_ = false;
    std::unique_ptr<font::DibSection> canvas_;
};

} // namespace shell
