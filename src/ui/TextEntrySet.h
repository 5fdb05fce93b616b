#pragma once
// The text-entry windows: three edit controls, children of the view host,
// of which at most one is shown at a time over an in-game control. A shown
// entry filters what is typed by an input mode, keeps its text in that
// mode's normal form, and reports how it was left (Enter, Tab, Shift+Tab,
// Esc, or an accept from outside) through a callback; the caller then takes
// the text with GetWindowTextLimited.
#include "gfx/FontDescription.h"
#include "platform/shell/EditControl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {
class ViewHost;
}

// Colours as the system gives them: 0x00BBGGRR.
using COLORREF = uint32_t;

inline constexpr int kTextEntryCount = 3;
inline constexpr COLORREF kEntryBlack = 0x000000;
inline constexpr COLORREF kEntryWhite = 0xFFFFFF;

enum EntryCloseCode : int32_t {
    kEntryAccept = 0,
    kEntryPrevious = 1,
    kEntryNext = 2,
    kEntryCancel = 3,
};

enum EntryInputMode : int32_t {
    kModeFree = 0,
    kModeAscii = 1,
    kModeSignedInteger = 2,
    kModeDigits = 3,
    kModeSignedDecimal = 4,
    kModeDecimal = 5,
    kModeSignedGrouped = 6,
    kModeGrouped = 7,
};
inline constexpr int32_t kEntryModeCount = 8;

struct EntryRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const EntryRect&) const = default;
};
struct EntryPoint {
    int32_t x = 0, y = 0;
};
struct EntrySize {
    int32_t cx = 0, cy = 0;
};

class CTextEntryWnd;
using EntryClosedCallback = void (*)(CTextEntryWnd* window, EntryCloseCode code, intptr_t context);

// The base: an edit control with its colours and its own font.
class CTextEntryBase : public shell::EditControl {
public:
    CTextEntryBase() = default;

    COLORREF GetTextColor() const { return textColor; }
    // Return the old colour.
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetBkColor() const { return bkColor; }
    COLORREF SetBkColor(COLORREF colour);
    // The font's description; 0 when the window has no font.
    [[nodiscard]] int GetLogFont(FontSpec& out) const;
    // The window's font from a description; previous (when given) receives
    // the old font's description first. 1 or 0 (no window, no font).
    [[nodiscard]] int SetFontSpec(const FontSpec& spec, FontSpec* previous = nullptr);
    // Makes the hidden edit window in the parent; 1 or 0.
    [[nodiscard]] int CreateEntryWindow(
        shell::ViewHost* parent, bool multiline, const FontSpec* font, COLORREF textColour, COLORREF backColour);

    COLORREF textColor = kEntryBlack;
    COLORREF bkColor = kEntryWhite;
    // The background brush's colour; none until SetBkColor first succeeds.
    std::optional<COLORREF> bkBrush;
    std::optional<FontSpec> ownFont;

protected:
    void ApplyColours();
};

// One entry window.
class CTextEntryWnd : public CTextEntryBase {
public:
    CTextEntryWnd(shell::ViewHost* parent, int index, const FontSpec* font, COLORREF textColour, COLORREF backColour);

    [[nodiscard]] int Configure(int multiline, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
        EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int groupSize,
        const FontSpec* font);
    [[nodiscard]] int Show(int multiline, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
        EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int groupSize,
        const FontSpec* font, COLORREF textColour, COLORREF backColour);
    [[nodiscard]] int ShowPlain(int multiline, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
        EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int groupSize);

    void CloseAccept(int notify) { Close(kEntryAccept, notify); }
    void ClosePrevious(int notify) { Close(kEntryPrevious, notify); }
    void CloseNext(int notify) { Close(kEntryNext, notify); }
    void CloseCancel(int notify) { Close(kEntryCancel, notify); }

    int SetImeOpen(int open);
    int GetImeOpen() const;
    void SetImeAllowed(int allowed);
    int IsImeAllowed() const { return imeAllowed; }

    int GetAlignment() const { return IsCreated() ? alignment : -1; }
    int GetInputMode() const { return IsVisible() ? inputMode : -1; }
    int GetMultiline() const { return IsVisible() ? multiline : -1; }
    int GetGroupSize() const { return groupSize; }
    intptr_t GetContext() const { return handlerContext; }
    EntryRect GetRect() const { return placement; }
    int SetRect(const EntryRect& rect);

    // The hook: the key filter and the reformatting.
    bool OnMessage(const shell::EditMessage& message) override;
    // Brings the text to the mode's normal form, keeping the caret's
    // distance from the end.
    void Reformat();

    int32_t alignment = 0;
    EntryRect placement;
    int32_t multiline = 0;
    int32_t inputMode = kModeFree;
    int32_t groupSize = 0;
    int32_t imeAllowed = 1;
    EntryClosedCallback closeHandler = nullptr;
    intptr_t handlerContext = 0;

private:
    void Close(EntryCloseCode code, int notify);
    bool PreTranslateKey(const shell::EditMessage& message);
    bool PreTranslateChar(const shell::EditMessage& message);
};

class CTextEntrySet {
public:
    // Creates windows 0, 1 and 2; none when any cannot be made.
    CTextEntrySet(shell::ViewHost* parent, const FontSpec* font, COLORREF textColour, COLORREF backColour);
    virtual ~CTextEntrySet();
    CTextEntrySet(const CTextEntrySet&) = delete;
    CTextEntrySet& operator=(const CTextEntrySet&) = delete;

    // 1 when window index is shown, else 0.
    [[nodiscard]] int Show(int index, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
        EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int multiline, int mode,
        int groupSize, const FontSpec* font, COLORREF textColour, COLORREF backColour);
    [[nodiscard]] int ShowPlain(int index, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
        EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int multiline, int mode,
        int groupSize);
    void Accept(int notify) { CloseShown(kEntryAccept, notify); }
    void Previous(int notify) { CloseShown(kEntryPrevious, notify); }
    void Next(int notify) { CloseShown(kEntryNext, notify); }
    void Cancel(int notify) { CloseShown(kEntryCancel, notify); }
    intptr_t GetCurrentContext() const { return currentIndex >= 0 ? closeContext : 0; }
    // The window with that index; null outside 0..2 or when none were made.
    CTextEntryWnd* GetWindow(int index) const;
    // The shown window; null when none is.
    CTextEntryWnd* CurrentWindow() const { return GetWindow(currentIndex); }

    std::unique_ptr<CTextEntryWnd> entryWindows[kTextEntryCount];
    int32_t currentIndex = -1;
    // The close record: its address is the shown window's context.
    CTextEntrySet* closeOwner = nullptr;
    EntryClosedCallback closeCallback = nullptr;
    intptr_t closeContext = 0;

private:
    void CreateWindows(shell::ViewHost* parent, const FontSpec* font, COLORREF textColour, COLORREF backColour);
    // Hides the shown window without a report and records the caller.
    CTextEntryWnd* PrepareShow(int index, EntryClosedCallback callback, intptr_t context);
    void CloseShown(EntryCloseCode code, int notify);
    static void OnEntryClosed(CTextEntryWnd* window, EntryCloseCode code, intptr_t record);
};

// The normal forms of the input modes; NormalizeText replaces the text and
// answers true when its normal form differs (never in mode 0).
std::u16string KeepAscii(std::u16string_view text);
std::u16string KeepSignedInteger(std::u16string_view text);
std::u16string KeepDigits(std::u16string_view text);
std::u16string KeepSignedDecimal(std::u16string_view text);
std::u16string KeepDecimal(std::u16string_view text);
std::u16string GroupSignedDigits(std::u16string_view text, int groupSize);
std::u16string GroupDigits(std::u16string_view text, int groupSize);
bool NormalizeText(int mode, int groupSize, std::u16string& text);
// The length limit of a mode for maxLength characters; -1 when the mode
// cannot have one (a limit below 1, a group size below 1 in modes 6 and 7).
int EntryLengthLimit(int mode, int maxLength, int groupSize);

// Text functions: the window's text without CR, at most n characters, with
// a zero stored at position n (buffer holds n + 1); the copied length.
int GetWindowTextLimited(const shell::EditControl* window, char16_t* buffer, int n);
void SetWindowTextExpanded(shell::EditControl* window, std::u16string_view text);
std::u16string GetWindowTextNoCR(const shell::EditControl* window);
std::u16string RemoveCarriageReturns(std::u16string_view text);
std::u16string ExpandLineBreaks(std::u16string_view text);
// The text layer's font for a description.
font::FontDesc FontDescOf(const FontSpec& spec);
