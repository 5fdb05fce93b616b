#pragma once
// The three name fields the player types into: the station name (control
// 587 of window 82), the city name (751) and the company name (752, both of
// window 88). A click on one shows text-entry window 0 over it; when the
// entry closes its text is stored (Esc stores nothing), and Tab or
// Shift+Tab moves between the city and the company field.
//
// Main thread, inside the window layer's frame.
#include "ui/TextEntrySet.h"
#include "ui/windows/CompanyWindowQuestions.h"
#include "ui/windows/StationWindowQuestions.h"

#include <cstdint>
#include <string>

class CWindowLayer;

// The characters a name keeps.
inline constexpr int kStationNameLimit = 40;
inline constexpr int kGameNameLimit = 24;
// Both margins, and the widest text area of the station field.
inline constexpr int kNameFieldMargin = 2;
inline constexpr int kStationNameWidestText = 240;
inline constexpr COLORREF kNameFieldBackground = 0xF4E3CA;
// The font: 12 pixels high, normal weight.
inline constexpr int32_t kNameFieldFontHeight = -12;
inline constexpr int32_t kNameFieldFontWeight = 400;

// Shows entry window 0 over the control; the result of CTextEntrySet::Show,
// 0 when that control's entry is already shown (or without an entry set).
[[nodiscard]] int BeginNameEdit(int control);
// The entry rectangle and margins of a name field from the control's
// rectangle as last drawn; all zero for any other control.
void GetNameEntryRect(int control, EntryPoint& position, EntrySize& size, int& leftMargin, int& rightMargin);
// The field's stored name (into text, when given) and its length limit; 0
// for any other control.
int GetNameEntryText(std::u16string* text, int control);
// The field's font ("Arial", or the Japanese face while the language is
// Japanese), made once per face; none for any other control.
[[nodiscard]] const FontSpec* GetNameEntryFont(int control);
// Entry window 0's close callback: stores the text by the close code.
void OnNameEntryClosed(CTextEntryWnd* window, EntryCloseCode code, intptr_t control);
// The control of the shown entry: −1 when none is current or its id is
// 1,875 or more, 0 when its window is missing.
[[nodiscard]] int GetActiveEntryControl();

// The clicks on the three fields: 751 and 752 while window 88 is in front
// (its family's front-dialog commands ask first), 587 while window 82 is
// open (its family's panel-stage commands ask last).
void NameFieldCommands(CWindowLayer* layer, int& id);
void StationNameFieldCommands(CWindowLayer* layer, int& id);
