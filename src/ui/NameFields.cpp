/*
 * Lets the player type the station, city and company names in place. A click handler calls
 * BeginNameEdit, which shows the entry with the control's rectangle, text, limit and font, and
 * passes OnNameEntryClosed as the callback that stores the result. The handlers share
 * TextEntryOwner and must set it after BeginNameEdit succeeds, because BeginNameEdit itself resets
 * it to 0. Tab between city and company starts the next edit from inside the close callback.
 */
#include "ui/NameFields.h"

#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/StationWindowQuestions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kJapaneseLanguage = 0;
constexpr char kJapaneseFace[] = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
constexpr char kOtherFace[] = "Arial";

bool IsNameField(int control) {
    return control == kStationNameControl || control == kCityNameControl || control == kCompanyNameControl;
}

// The field's text as typed, cut to its limit.
std::u16string EntryText(CTextEntryWnd* window, int limit) {
    // The buffer has one element more than the longest name, and the min below keeps a larger
    // limit from reaching past it.
    std::array<char16_t, kStationNameLimit + 1> buffer{};
    const int n = GetWindowTextLimited(window, buffer.data(), std::min(limit, kStationNameLimit));
    // A negative result gives an empty text; cast to size_t unclamped, it would become a huge
    // length.
    return std::u16string(buffer.data(), std::size_t(std::max(n, 0)));
}

void StoreStationName(std::u16string_view text) { SetStationNameBeingEdited(text); }

// Tab or Shift+Tab moves on to the other field of window 88.
void MoveToOtherField(int other, int owner) {
    // BeginNameEdit clears the owner, so it is put back afterwards, and only when an entry was
    // shown.
    if (BeginNameEdit(other) != 0) TextEntryOwner = owner;
}

} // namespace

void GetNameEntryRect(int control, EntryPoint& position, EntrySize& size, int& leftMargin, int& rightMargin) {
    position = {};
    size = {};
    leftMargin = rightMargin = 0;
    if (!IsNameField(control)) return;
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    leftMargin = rightMargin = kNameFieldMargin;
    if (control == kStationNameControl) {
        position = {c.left + 1, c.top + 4};
        size = {c.right - c.left - 1, c.bottom - c.top - 4};
        // A wide field gets a larger right margin so the text area stays at 240. With left 100 and
        // right 400, cx is 299, the right margin becomes 299 - 240 - 2 = 57, and 299 - 2 - 57
        // leaves 240.
        if (size.cx - 2 * kNameFieldMargin > kStationNameWidestText)
            rightMargin = size.cx - kStationNameWidestText - kNameFieldMargin;
    } else {
        position = {c.left + 8, c.top + 4};
        size = {c.right - c.left - 15, c.bottom - c.top - 4};
    }
}

int GetNameEntryText(std::u16string* text, int control) {
    switch (control) {
    case kStationNameControl:
        if (text) *text = StationNameBeingEdited();
        return kStationNameLimit;
    case kCityNameControl:
        if (text) *text = os::Utf8ToUtf16(GameInfo.cityName);
        return kGameNameLimit;
    case kCompanyNameControl:
        if (text) *text = os::Utf8ToUtf16(GameInfo.companyName);
        return kGameNameLimit;
    default: return 0;
    }
}

const FontSpec* GetNameEntryFont(int control) {
    if (!IsNameField(control)) return nullptr;
    static std::optional<FontSpec> japanese, other;
    const bool isJapanese = CurrentLanguage == kJapaneseLanguage;
    // Both specs are static, so the returned pointer outlives the call, and a language change
    // picks the other spec without rebuilding either.
    std::optional<FontSpec>& spec = isJapanese ? japanese : other;
    if (!spec) {
        spec.emplace();
        InitFontSpec(*spec, kNameFieldFontHeight, kNameFieldFontWeight, isJapanese ? kJapaneseFace : kOtherFace);
    }
    return &*spec;
}

int BeginNameEdit(int control) {
    CTextEntrySet* entries = SingletonTable.textEntrySet;
    if (!entries || !IsNameField(control)) return 0;
    if (entries->currentIndex != -1) {
        // A second click on the field being edited returns 0, so the typing goes on and the
        // callers leave the owner alone.
        if (entries->GetCurrentContext() == control) return 0;
        // The open field keeps what was typed so far.
        entries->Accept(1);
    }
    // If Show fails, no window is left marked as owner; on success the caller sets it.
    TextEntryOwner = 0;
    EntryPoint position;
    EntrySize size;
    int leftMargin = 0, rightMargin = 0;
    GetNameEntryRect(control, position, size, leftMargin, rightMargin);
    std::u16string text;
    const int limit = GetNameEntryText(&text, control);
    return entries->Show(0, position, size, leftMargin, rightMargin, &OnNameEntryClosed, control, text.c_str(), limit,
        0, kModeFree, 0, GetNameEntryFont(control), kEntryBlack, kNameFieldBackground);
}

void OnNameEntryClosed(CTextEntryWnd* window, EntryCloseCode code, intptr_t control) {
    // The owner is read before it is cleared, since a move to the other field has to hand it on.
    const int owner = std::abs(TextEntryOwner);
    TextEntryOwner = 0;
    // A cancelled entry has already given up its owner here, and the stored name stays unchanged.
    if (code == kEntryCancel || !window) return;
    const bool moveOn = code == kEntryPrevious || code == kEntryNext;
    switch (control) {
    case kStationNameControl: StoreStationName(EntryText(window, kStationNameLimit)); break;
    case kCityNameControl:
        // The text is taken before the move, which shows the entry again with the other field's
        // text. Stored as UTF-8, 24 kana take 72 bytes, so the limit is not a byte count.
        GameInfo.cityName = os::Utf16ToUtf8(EntryText(window, kGameNameLimit));
        if (moveOn) MoveToOtherField(kCompanyNameControl, owner);
        break;
    case kCompanyNameControl:
        GameInfo.companyName = os::Utf16ToUtf8(EntryText(window, kGameNameLimit));
        if (moveOn) MoveToOtherField(kCityNameControl, owner);
        break;
    default: break;
    }
}

int GetActiveEntryControl() {
    const CTextEntrySet* entries = SingletonTable.textEntrySet;
    if (!entries || entries->currentIndex == -1) return -1;
    if (!entries->CurrentWindow()) return 0;
    const intptr_t control = entries->GetCurrentContext();
    // The range is tested on the full intptr_t, so the cast cannot cut a large context down to a
    // number that looks like a control.
    return control >= kControlCount || control < 0 ? -1 : int(control);
}

// A started entry marks its window as the text entry's owner: the shortcut
// keys stay off while the player types (a letter typed into a name must not
// open a window), and window 82's name is stored when the entry ends.
void NameFieldCommands(CWindowLayer*, int& id) {
    // BeginNameEdit stands last in the condition because it closes an open entry and shows a new
    // one.
    if (FrontDialog == WindowCompany && IsWindowOpen(WindowCompany) &&
        (id == kCityNameControl || id == kCompanyNameControl) && BeginNameEdit(id) != 0)
        TextEntryOwner = WindowCompany;
}

void StationNameFieldCommands(CWindowLayer*, int& id) {
    // LastTextEntryWindow stays set when OnNameEntryClosed clears TextEntryOwner.
    if (id == kStationNameControl && IsWindowOpen(WindowStationTool) && BeginNameEdit(id) != 0)
        TextEntryOwner = LastTextEntryWindow = WindowStationTool;
}
