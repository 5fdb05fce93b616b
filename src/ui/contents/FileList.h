#pragma once
// Window 99, the file list: the shipped new-game files as a column of
// 128-pixel cards (thumbnail, title, second line, comment) that scrolls by
// pixels inside the list area; the selected card stays pressed.
#include "ui/windows/GameMenuWindow.h"

#include <string_view>

inline constexpr int kFileListScrollControl = FileListThumb;
inline constexpr int kFileListVisibleHeight = 384;
inline constexpr int kFileListCards = 4;

// The first shown entry and the top of its card (relative to the list's
// top) for a pixel scroll.
struct FileListView {
    int firstEntry = 0;
    int firstCardTop = 0;
};
FileListView FileListViewAt(int pixelScroll);
// The pixel scroll kept between 0 and the list's height less the visible
// 384 pixels.
int ClampFileListScroll(int pixelScroll);

void DrawFileList(int x, int y, int alpha);

// Line 0 (the title), 1 (the second line) or 2 (the comment) of a shipped
// scenario's card in the chosen language, for a game whose name is the
// scenario's: the file carries the Japanese texts, which the scenario lookup
// matches by name. Null for any other game, and for a line the language
// lacks (the caller shows the file's own text).
[[nodiscard]] const char16_t* ShippedScenarioText(std::string_view gameName, int line);
// The railway company's name of a shipped scenario in the chosen language,
// for a game whose name is the scenario's; null as above.
[[nodiscard]] const char16_t* ShippedScenarioCompany(std::string_view gameName);
