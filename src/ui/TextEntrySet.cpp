/*
 * Runs the single text field the interface shows for typing: free or ASCII text, or numbers with
 * optional sign, decimal point and digit grouping. CTextEntrySet holds one window per alignment
 * and remembers which is current; showing one hides the last. Each CTextEntryWnd filters keys as
 * they arrive, then Reformat brings the whole text to the mode's normal form, catching what a
 * filter on single characters can't judge. When a window closes, its handler leads to
 * OnEntryClosed, which finds the set through the address of closeOwner and passes the close code
 * to the caller's callback.
 */
#include "ui/TextEntrySet.h"

#include "core/LifecycleTrace.h"
#include "platform/shell/ViewHost.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char16_t kComma = u',';
constexpr char16_t kMinus = u'-';
constexpr char16_t kDot = u'.';
constexpr char16_t kFirstWide = 128;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Swaps the lowest and third bytes and drops the top one: 0x00332211 becomes 0x00112233. The
// fields textColor and bkColor keep the COLORREF order; only what goes to SetColours is swapped.
COLORREF RgbOf(COLORREF colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

// The normal form of modes 2 to 5: digits, "," dropped, "-" only as the
// first character (else dropped; always dropped without minus), the first
// "." (later ones dropped; any "." ends the text without dot); any other
// character, and each of 128 or above, ends the text.
std::u16string KeepNumber(std::u16string_view text, bool minus, bool dot) {
    std::u16string out;
    bool dotSeen = false;
    for (const char16_t c : text) {
        if (IsDigit(c)) {
            out.push_back(c);
        } else if (c == kComma) {
            // Skipping commas lets text that is already grouped go through again: "1,2345" is read
            // as "12345" before Group sets new commas.
            continue;
        } else if (c == kMinus) {
            // The test looks at what was kept, not at the position in the input, so ",-5" gives
            // "-5", while in "5-3" the minus is dropped and "53" remains.
            if (minus && out.empty()) out.push_back(c);
        } else if (c == kDot && dot) {
            if (!dotSeen) out.push_back(c);
            dotSeen = true;
        } else {
            break;
        }
    }
    return out;
}

// A "," after every groupSize digits counted from the right.
std::u16string Group(std::u16string text, int groupSize) {
    if (groupSize < 1) return text;
    const auto total = int32_t(text.size());
    const int32_t digits = total - int32_t(std::count(text.begin(), text.end(), kMinus));
    // No comma may stand before the first digit, so an exact multiple needs one fewer: with groups
    // of 3, seven digits take 2 and six take 1. Text without digits gives -1 and the loop below
    // doesn't run.
    const int32_t separators = digits / groupSize - (digits % groupSize == 0 ? 1 : 0);
    // Working from the right keeps the positions further left valid, so the original length serves
    // throughout. "-1234567" has length 8: the first comma goes in at 5 ("-1234,567"), the second
    // at 2 ("-1,234,567").
    for (int32_t i = 1; i <= separators; ++i) text.insert(size_t(total - i * groupSize), 1, kComma);
    return text;
}

// The first line: after any leading CR and LF, up to the next CR or LF.
std::u16string_view FirstLine(std::u16string_view text) {
    const size_t start = text.find_first_not_of(u"\r\n");
    if (start == std::u16string_view::npos) return {};
    text.remove_prefix(start);
    return text.substr(0, text.find_first_of(u"\r\n"));
}

// Characters below 128 that a mode lets through the key filter.
bool ModeAccepts(int mode, char16_t c) {
    // Judges the character alone, not its place: a second "-" or "." passes here and is dropped
    // only when the normal form is made. The grouped modes refuse a typed comma, since Group sets
    // the commas.
    switch (mode) {
    case kModeFree:
    case kModeAscii: return true;
    case kModeSignedInteger:
    case kModeSignedGrouped: return IsDigit(c) || c == kMinus;
    case kModeDigits:
    case kModeGrouped: return IsDigit(c);
    case kModeSignedDecimal: return IsDigit(c) || c == kMinus || c == kDot;
    case kModeDecimal: return IsDigit(c) || c == kDot;
    default: return false;
    }
}

} // namespace

// --- normal forms ---

std::u16string KeepAscii(std::u16string_view text) {
    // Cuts the text at the first wide character instead of leaving that character out, so whatever
    // follows it is lost too.
    const auto wide = std::find_if(text.begin(), text.end(), [](char16_t c) { return c >= kFirstWide; });
    return std::u16string(text.begin(), wide);
}
std::u16string KeepSignedInteger(std::u16string_view text) { return KeepNumber(text, true, false); }
std::u16string KeepDigits(std::u16string_view text) { return KeepNumber(text, false, false); }
std::u16string KeepSignedDecimal(std::u16string_view text) { return KeepNumber(text, true, true); }
std::u16string KeepDecimal(std::u16string_view text) { return KeepNumber(text, false, true); }
std::u16string GroupSignedDigits(std::u16string_view text, int groupSize) {
    return Group(KeepSignedInteger(text), groupSize);
}
std::u16string GroupDigits(std::u16string_view text, int groupSize) { return Group(KeepDigits(text), groupSize); }

// True only when the text was changed, which lets Reformat leave the control alone otherwise. Free
// text and unknown modes have no normal form and give false.
bool NormalizeText(int mode, int groupSize, std::u16string& text) {
    std::u16string normal;
    switch (mode) {
    case kModeAscii: normal = KeepAscii(text); break;
    case kModeSignedInteger: normal = KeepSignedInteger(text); break;
    case kModeDigits: normal = KeepDigits(text); break;
    case kModeSignedDecimal: normal = KeepSignedDecimal(text); break;
    case kModeDecimal: normal = KeepDecimal(text); break;
    case kModeSignedGrouped: normal = GroupSignedDigits(text, groupSize); break;
    case kModeGrouped: normal = GroupDigits(text, groupSize); break;
    default: return false;
    }
    if (normal == text) return false;
    text = std::move(normal);
    return true;
}

// Turns a count of digits or characters into the control's length limit, adding room for the signs
// and commas that the mode may put in. With maxLength 6 and groups of 3 there is one comma, so
// kModeGrouped gives 7 and kModeSignedGrouped 8.
int EntryLengthLimit(int mode, int maxLength, int groupSize) {
    // A limit below 1 is refused: the edit control would take it for no
    // limit, and the grouped modes would count -1 separators.
    if (maxLength < 1 || mode < 0 || mode >= kEntryModeCount) return -1;
    // Divides by groupSize, so it may be called only after the groupSize < 1 test in the two
    // grouped cases.
    const auto separators = [&] { return maxLength / groupSize - (maxLength % groupSize == 0 ? 1 : 0); };
    switch (mode) {
    // One extra place, for the minus in the first mode and the decimal point in the second; the
    // signed decimal mode below needs both.
    case kModeSignedInteger:
    case kModeDecimal: return maxLength + 1;
    case kModeSignedDecimal: return maxLength + 2;
    case kModeGrouped: return groupSize < 1 ? -1 : maxLength + separators();
    case kModeSignedGrouped: return groupSize < 1 ? -1 : maxLength + separators() + 1;
    default: return maxLength;
    }
}

// --- text functions ---

std::u16string RemoveCarriageReturns(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text)
        if (c != shell::kCharReturn) out.push_back(c);
    return out;
}

std::u16string ExpandLineBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Adds a CR only where none precedes the LF: "a\nb" becomes "a\r\nb", while "a\r\nb" stays
        // as it is, so expanding twice does no harm.
        if (text[i] == shell::kCharLineFeed && (i == 0 || text[i - 1] != shell::kCharReturn))
            out.push_back(shell::kCharReturn);
        out.push_back(text[i]);
    }
    return out;
}

std::u16string GetWindowTextNoCR(const shell::EditControl* window) {
    return window ? RemoveCarriageReturns(window->GetText()) : std::u16string();
}

// The buffer must hold n + 1 characters, because the terminator at index n is written even when
// the text is shorter. Returns the number of characters copied, without the terminator.
int GetWindowTextLimited(const shell::EditControl* window, char16_t* buffer, int n) {
    if (!buffer || n < 0) return 0;
    const std::u16string text = GetWindowTextNoCR(window);
    const size_t copied = std::min(text.size(), size_t(n));
    std::copy_n(text.begin(), copied, buffer);
    buffer[copied] = 0;
    buffer[n] = 0;
    return int(copied);
}

void SetWindowTextExpanded(shell::EditControl* window, std::u16string_view text) {
    if (window) window->SetText(ExpandLineBreaks(text));
}

font::FontDesc FontDescOf(const FontSpec& spec) {
    font::FontDesc desc;
    desc.height = spec.height;
    desc.width = spec.width;
    desc.weight = spec.weight;
    desc.italic = spec.italic != 0;
    desc.charSet = spec.charSet;
    desc.face = spec.faceName;
    return desc;
}

// --- CTextEntryBase ---

void CTextEntryBase::ApplyColours() { SetColours(RgbOf(textColor), RgbOf(bkColor)); }

COLORREF CTextEntryBase::SetTextColor(COLORREF colour) {
    const COLORREF old = std::exchange(textColor, colour);
    ApplyColours();
    return old;
}

COLORREF CTextEntryBase::SetBkColor(COLORREF colour) {
    // A solid brush of our own cannot fail to be made.
    bkBrush = colour;
    const COLORREF old = std::exchange(bkColor, colour);
    ApplyColours();
    return old;
}

int CTextEntryBase::GetLogFont(FontSpec& out) const {
    // The spec last set through SetFontSpec is returned whole. Without one, a spec is built from
    // the control's current font, and with no font at all the result is 0 and out stays untouched.
    if (ownFont) {
        out = *ownFont;
        return 1;
    }
    if (!HasFont()) return 0;
    const font::FontDesc& desc = GetFontDesc();
    InitFontSpec(out, desc.height, desc.weight, desc.face.c_str());
    out.width = desc.width;
    out.italic = desc.italic ? 1 : 0;
    out.charSet = uint8_t(desc.charSet);
    return 1;
}

int CTextEntryBase::SetFontSpec(const FontSpec& spec, FontSpec* previous) {
    if (!IsCreated()) return 0;
    // Must come before SetFont and the change of ownFont, or the caller would get the new font as
    // the previous one.
    if (previous) (void)GetLogFont(*previous);
    if (!SetFont(FontDescOf(spec))) return 0;
    // Recorded only once the control has taken the font, so a failure leaves GetLogFont describing
    // the old one.
    ownFont = spec;
    return 1;
}

int CTextEntryBase::CreateEntryWindow(
    shell::ViewHost* parent, bool multilineStyle, const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    // Set directly, because SetBkColor then applies both colours together.
    textColor = textColour;
    (void)SetBkColor(backColour);
    if (!bkBrush || !parent) return 0;
    if (!CreateIn(*parent)) return 0;
    SetMultiline(multilineStyle);
    // A refused font returns 0 with the control already created; the constructor of CTextEntryWnd
    // then destroys it.
    if (font && !SetFontSpec(*font)) return 0;
    return 1;
}

// --- CTextEntryWnd ---

CTextEntryWnd::CTextEntryWnd(
    shell::ViewHost* parent, int index, const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    alignment = index;
    // The window's index in the set decides its alignment: 0 left, 1 centred, anything else right.
    // Callers of the set therefore choose an alignment by choosing an index.
    SetAlignment(index == 0 ? shell::EditAlign::Left : index == 1 ? shell::EditAlign::Centre : shell::EditAlign::Right);
    if (!CreateEntryWindow(parent, true, font, textColour, backColour)) DestroyControl();
    SetRect(EntryRect{0, 0, 8, 8});
}

int CTextEntryWnd::SetRect(const EntryRect& rect) {
    if (!IsCreated()) return 0;
    shell::EditControl::SetRect(rect.left, rect.top, rect.right, rect.bottom);
    placement = rect;
    return 1;
}

// Sets up the entry for one use. The arguments are all checked before the first field is written,
// so a refused call keeps the earlier settings; a font that fails further down returns 0 with the
// new settings already in place.
int CTextEntryWnd::Configure(int multilineFlag, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
    EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int group,
    const FontSpec* font) {
    if (multilineFlag != 0 && multilineFlag != 1) return 0;
    if (mode < 0 || mode >= kEntryModeCount) return 0;
    // The number modes allow one line only, as their normal form ends at a line break.
    if (multilineFlag == 1 && mode > kModeAscii) return 0;
    if ((mode == kModeSignedGrouped || mode == kModeGrouped) && group < 1) return 0;
    const int limit = EntryLengthLimit(mode, maxLength, group);
    if (limit < 1) return 0;

    multiline = multilineFlag;
    inputMode = mode;
    groupSize = group;
    closeHandler = callback;
    handlerContext = context;
    SetMultiline(multilineFlag == 1);
    (void)SetRect(EntryRect{position.x, position.y, position.x + size.cx, position.y + size.cy});
    SetLimit(limit);
    SetMargins(leftMargin, rightMargin);

    if (font) {
        if (!SetFontSpec(*font)) return 0;
    } else {
        // The window keeps a copy of the font it has.
        FontSpec current;
        // Having no font is no failure: GetLogFont gives 0 and the setup goes on.
        if (GetLogFont(current) && !SetFontSpec(current)) return 0;
    }

    std::u16string_view given = text ? std::u16string_view(text) : std::u16string_view();
    std::u16string shown;
    if (mode == kModeFree) {
        shown.assign(given);
    } else {
        // KeepNumber stops at a CR or LF, so a leading line break would leave a number empty.
        // FirstLine skips it: "\r\n12\r\n34" shows "12". ASCII text may have several lines and is
        // taken whole.
        shown.assign(mode == kModeAscii ? given : FirstLine(given));
        (void)NormalizeText(mode, group, shown);
    }
    SetWindowTextExpanded(this, shown);
    SetSel(0, -1);
    ScrollCaret();
    return 1;
}

int CTextEntryWnd::Show(int multilineFlag, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
    EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int group,
    const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    if (!IsCreated()) return 0;
    // Hides directly instead of through Close, so this step doesn't call the handler of an entry
    // still showing.
    Hide();
    if (!Configure(multilineFlag, position, size, leftMargin, rightMargin, callback, context, text, maxLength, mode,
            group, font))
        return 0;
    textColor = textColour;
    (void)SetBkColor(backColour);
    shell::EditControl::Show();
    Focus();
    return 1;
}

// Like Show, but passes no font and sets no colours, so the entry keeps those it had from before.
int CTextEntryWnd::ShowPlain(int multilineFlag, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
    EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int mode, int group) {
    if (!IsCreated()) return 0;
    Hide();
    if (!Configure(multilineFlag, position, size, leftMargin, rightMargin, callback, context, text, maxLength, mode,
            group, nullptr))
        return 0;
    shell::EditControl::Show();
    Focus();
    return 1;
}

void CTextEntryWnd::Close(EntryCloseCode code, int notify) {
    if (!IsCreated() || !IsVisible()) return;
    // Handler and context are copied, and the window hidden, before the call, because the callback
    // may show this same window again with a new handler. Hiding afterwards would remove that new
    // entry. A second Close on a hidden window returns above and notifies nobody.
    const EntryClosedCallback callback = closeHandler;
    const intptr_t context = handlerContext;
    Hide();
    if (notify != 0 && callback) callback(this, code, context);
}

int CTextEntryWnd::SetImeOpen(int open) {
    if (!IsCreated() || imeAllowed == 0) return 0;
    Host()->SetImeOpen(open != 0);
    return 1;
}

// A result of 0 can mean that the input method is closed, that it isn't allowed here, or that
// there is no window.
int CTextEntryWnd::GetImeOpen() const {
    if (!IsCreated() || imeAllowed == 0) return 0;
    return Host()->IsImeOpen() ? 1 : 0;
}

void CTextEntryWnd::SetImeAllowed(int allowed) {
    imeAllowed = allowed;
    if (allowed == 0 && IsCreated()) Host()->SetImeOpen(false);
}

bool CTextEntryWnd::PreTranslateKey(const shell::EditMessage& message) {
    switch (message.key) {
    case shell::kVkTab:
        // A held Tab is swallowed but acts once, so it can't run on through several fields.
        if (!message.repeat) {
            if (message.modifiers & shell::kModShift)
                ClosePrevious(1);
            else
                CloseNext(1);
        }
        return true;
    case shell::kVkReturn:
        // In a multi-line entry Return goes on to the control as a line break instead of accepting
        // the text.
        if (message.repeat || multiline != 0) return false;
        CloseAccept(1);
        return true;
    case shell::kVkEscape:
        if (!message.repeat) CloseCancel(1);
        return true;
    case shell::kVkProcessKey:
    case shell::kVkKanji: return imeAllowed == 0;
    default: return false;
    }
}

bool CTextEntryWnd::PreTranslateChar(const shell::EditMessage& message) {
    const char16_t c = message.ch;
    if (inputMode == kModeFree) return false;
    if (c == shell::kCharReturn || c == shell::kCharBackspace || c == shell::kCharTab || c == shell::kCharEscape)
        return false;
    // Control combinations such as copy and paste arrive as control characters, which the number
    // modes would otherwise refuse below.
    if (message.modifiers & (shell::kModLControl | shell::kModRControl)) return false;
    // Wide characters pass the filter; the normal form cuts them when Reformat next runs.
    if (c >= kFirstWide) return false;
    if (!ModeAccepts(inputMode, c)) return true;
    // The grouped modes reformat once the character is in the text.
    if (inputMode == kModeSignedGrouped || inputMode == kModeGrouped) PostPaint();
    return false;
}

bool CTextEntryWnd::OnMessage(const shell::EditMessage& message) {
    switch (message.kind) {
    case shell::EditMessageKind::KeyDown: return PreTranslateKey(message);
    case shell::EditMessageKind::Char: return PreTranslateChar(message);
    case shell::EditMessageKind::CompositionWindow:
        if (inputMode != kModeFree) Reformat();
        return false;
    case shell::EditMessageKind::Paint:
        // A painted entry takes the focus back.
        Focus();
        if (inputMode == kModeSignedGrouped || inputMode == kModeGrouped) Reformat();
        return false;
    }
    return false;
}

// Rewrites the text in its normal form and shifts the selection by the change in length, which
// keeps the caret's distance from the end. Typing 4 after "123" gives "1234" with the caret at 4;
// the text becomes "1,234" and the caret 5. If more is cut than stood before the caret, it stops
// at 0.
void CTextEntryWnd::Reformat() {
    std::u16string text = GetText();
    const auto before = int32_t(text.size());
    // Leaving unchanged text alone matters, since the grouped modes come here on every paint
    // message.
    if (!NormalizeText(inputMode, groupSize, text)) return;
    int32_t start = 0, end = 0;
    GetSel(start, end);
    SetText(text);
    const auto after = int32_t(text.size());
    SetSel(std::max(0, start + after - before), std::max(0, end + after - before));
    ScrollCaret();
}

// --- CTextEntrySet ---

CTextEntrySet::CTextEntrySet(shell::ViewHost* parent, const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    TraceLifecycle("+CTextEntrySet");
    CreateWindows(parent, font, textColour, backColour);
}

CTextEntrySet::~CTextEntrySet() { TraceLifecycle("-CTextEntrySet"); }

void CTextEntrySet::CreateWindows(
    shell::ViewHost* parent, const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    // Windows are collected here first and moved into the set only when all were created; an early
    // return destroys those made so far.
    std::unique_ptr<CTextEntryWnd> made[kTextEntryCount];
    for (int i = 0; i < kTextEntryCount; ++i) {
        made[i] = std::make_unique<CTextEntryWnd>(parent, i, font, textColour, backColour);
        // One window missing: the set keeps none.
        if (!made[i]->IsCreated()) return;
    }
    for (int i = 0; i < kTextEntryCount; ++i) entryWindows[i] = std::move(made[i]);
}

// Null for an index out of range, and for every index when the set kept no windows.
CTextEntryWnd* CTextEntrySet::GetWindow(int index) const {
    return index >= 0 && index < kTextEntryCount ? entryWindows[index].get() : nullptr;
}

CTextEntryWnd* CTextEntrySet::PrepareShow(int index, EntryClosedCallback callback, intptr_t context) {
    if (CTextEntryWnd* shown = CurrentWindow()) {
        // The replaced entry is hidden without a close code, so its caller's callback isn't run
        // from here.
        currentIndex = -1;
        if (shown->IsVisible()) shown->Hide();
    }
    currentIndex = -1;
    CTextEntryWnd* window = GetWindow(index);
    if (!window) return nullptr;
    closeCallback = callback;
    closeContext = context;
    closeOwner = this;
    return window;
}

int CTextEntrySet::Show(int index, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
    EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int multiline, int mode,
    int groupSize, const FontSpec* font, COLORREF textColour, COLORREF backColour) {
    CTextEntryWnd* window = PrepareShow(index, callback, context);
    if (!window) return 0;
    // The window gets OnEntryClosed and the address of closeOwner, not the caller's callback,
    // which PrepareShow has stored in the set. Note that multiline moves from after maxLength to
    // the first place.
    if (!window->Show(multiline, position, size, leftMargin, rightMargin, &OnEntryClosed,
            reinterpret_cast<intptr_t>(&closeOwner), text, maxLength, mode, groupSize, font, textColour, backColour))
        return 0;
    // Set only after success, so a failed show leaves no entry current.
    currentIndex = index;
    return 1;
}

int CTextEntrySet::ShowPlain(int index, EntryPoint position, EntrySize size, int leftMargin, int rightMargin,
    EntryClosedCallback callback, intptr_t context, const char16_t* text, int maxLength, int multiline, int mode,
    int groupSize) {
    CTextEntryWnd* window = PrepareShow(index, callback, context);
    if (!window) return 0;
    if (!window->ShowPlain(multiline, position, size, leftMargin, rightMargin, &OnEntryClosed,
            reinterpret_cast<intptr_t>(&closeOwner), text, maxLength, mode, groupSize))
        return 0;
    currentIndex = index;
    return 1;
}

void CTextEntrySet::CloseShown(EntryCloseCode code, int notify) {
    CTextEntryWnd* window = CurrentWindow();
    if (!window) return;
    // Cleared before closing: with notify 0 OnEntryClosed doesn't run to do it, and with a
    // callback that shows another entry, clearing it later would lose the new index.
    currentIndex = -1;
    switch (code) {
    case kEntryAccept: window->CloseAccept(notify); break;
    case kEntryPrevious: window->ClosePrevious(notify); break;
    case kEntryNext: window->CloseNext(notify); break;
    case kEntryCancel: window->CloseCancel(notify); break;
    }
}

void CTextEntrySet::OnEntryClosed(CTextEntryWnd* window, EntryCloseCode code, intptr_t record) {
    // The record starts with the owner; the callback and context follow.
    auto* owner = *reinterpret_cast<CTextEntrySet**>(record);
    if (!owner) return;
    // Comes before the callback for the same reason: the callback may open the next field, whose
    // index must stay.
    owner->currentIndex = -1;
    if (owner->closeCallback) owner->closeCallback(window, code, owner->closeContext);
}
