#pragma once
// The game menu family: the game menu (83) opened from the main bar's first
// button, and the new-game file list (99) opened from the menu's new-game
// row. They are one family because the list is the menu's: the menu's row
// opens and closes it (after the question whether to save the game in
// progress), it opens at that row, its start button closes both and asks
// the title window for a new game, and the menu's highlighted row is
// cleared by every close of a window. The class owns both windows' controls,
// their descriptors, the painters, the list's wheel and open effect,
// the hit rules and the menu's highlighted row.
//
// The commands of both are the family's answer at the dispatcher's stage
// before the front dialog's (after the level pop-ups'), not OnCommand: a
// row that closes the menu or the list lets the same click go on to the
// dialog under it, as the later answers of that stage see it.
//
// Main thread only.
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum GameMenuControl : int {
    GameMenuBody = 724,
    GameMenuHelp = 725,
    GameMenuClose = 726,
    GameMenuTitle = 727,
    GameMenuFirstRow = 728, // the highlighted row is id - 727
    GameMenuNewGame = 730,
    GameMenuOpen = 731,
    GameMenuLeaveGame = 732, // leave the game, after the save question
    GameMenuSave = 733,
    GameMenuStill = 735, // 735 to 737: the capture windows 96 to 98
    GameMenuMovie = 736,
    GameMenuPrint = 737,
    GameMenuQuit = 738,
    GameMenuLastRow = 738,
    // The file list.
    FileListBody = 1304,
    FileListHelp = 1305,
    FileListClose = 1306,
    FileListTitle = 1307,
    FileListScrollTrack = 1308, // track, up, down, thumb
    FileListThumb = 1311,
    FileListArea = 1312,
    FileListFirstCard = 1313, // ten cards
    FileListLastCard = 1321,  // the commands take the first nine
    FileListStart = 1323,
};

class CGameMenuWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    // The menu's or the list's command while it is the front dialog.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override {
        selection = 0;
        fileListRows = kFileListMinRows;
        fileListScrollHeight = kFileListMinRows * kFileListRowHeight;
    }

    // The menu's highlighted row (row id - 727; 0 none). The layer clears it
    // whenever a window closes.
    std::int32_t selection = 0;
    // The file list's rows (the new-game files, at least 4) and its scroll
    // height in pixels (rows × 128), set when the new-game list is scanned.
    std::int32_t fileListRows = kFileListMinRows;
    std::int32_t fileListScrollHeight = kFileListMinRows * kFileListRowHeight;

private:
    // The painters (GameMenuWindowPaint.cpp).
    void PaintMenu(int alpha) const;
    void PaintFileList(int x, int y, int alpha) const;
};

// The layer's game menu object.
CGameMenuWindow& TheGameMenuWindow();

namespace game_menu_layout {
inline constexpr int kMenuRows = GameMenuLastRow - GameMenuFirstRow + 1;
inline constexpr int kRowWidth = 201;
inline constexpr std::array<int, kMenuRows> kRowLabels = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

constexpr std::array<ControlDescriptor, 1 + kMenuRows> BuildMenuControls() {
    std::array<ControlDescriptor, 1 + kMenuRows> d{};
    d[0] = {.shape = ControlShape::Dialog, .id = GameMenuBody, .owner = WindowGameMenu, .width = 223, .height = 224};
    // The rows are placed by the painter.
    for (int k = 0; k < kMenuRows; ++k)
        d[std::size_t(1 + k)] = {.shape = ControlShape::Button,
            .id = GameMenuFirstRow + k,
            .owner = WindowGameMenu,
            .width = kRowWidth,
            .label = kRowLabels[std::size_t(k)]};
    return d;
}

inline constexpr int kCards = 10;

constexpr std::array<ControlDescriptor, 4 + kCards> BuildFileListControls() {
    constexpr int fl = WindowFileList;
    std::array<ControlDescriptor, 4 + kCards> d{};
    std::size_t n = 0;
    d[n++] = {.shape = ControlShape::Dialog, .id = FileListBody, .owner = fl, .width = 490, .height = 462};
    d[n++] = {
        .shape = ControlShape::ScrollBar, .id = FileListScrollTrack, .owner = fl, .x = 465, .y = 36, .downY = 405};
    d[n++] = {.shape = ControlShape::Recorded,
        .id = FileListArea,
        .owner = fl,
        .x = 11,
        .y = 36,
        .width = 448,
        .height = 384};
    for (int k = 0; k < kCards; ++k)
        d[n++] = {.shape = ControlShape::HighlightRow,
            .id = FileListFirstCard + k,
            .owner = fl,
            .x = 11,
            .y = 36 + kFileListRowHeight * k,
            .width = 449,
            .height = kFileListRowHeight + 1};
    d[n++] = {.shape = ControlShape::Button,
        .id = FileListStart,
        .owner = fl,
        .x = 11,
        .y = 425,
        .width = kRowWidth,
        .label = 1};
    if (n != d.size()) throw "the file list's descriptor count is off";
    return d;
}
} // namespace game_menu_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kGameMenuListBars[] = {
    {ListId::FileList, WindowFileList, FileListThumb, kListThumbBase, kListPixelStep},
};

inline constexpr auto kGameMenuControls = game_menu_layout::BuildMenuControls();
inline constexpr auto kFileListControls = game_menu_layout::BuildFileListControls();

// The game menu: a column of entries (controls 728 to 738) whose
// availability follows whether a game runs, the top-level state and option
// 87. What an entry does is the family's commands'.
inline constexpr int kGameMenuEntries = game_menu_layout::kMenuRows;
// Entries shown (controls 730 to 733 and 735 to 738).
extern const std::array<int32_t, kGameMenuEntries> GameMenuEntryShown;
// 1 when the entry (control 728 + i) can be used in the current state.
bool GameMenuEntryEnabled(int control, bool running, int gameState, bool option87);

// The file list: the shipped new-game files as a column of 128-pixel cards
// (thumbnail, title, second line, comment) that scrolls by pixels inside
// the list area; the selected card stays pressed.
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
