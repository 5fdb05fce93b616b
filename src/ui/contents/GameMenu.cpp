/*
 * Lays out and draws the game menu afresh each frame. DrawGameMenu sizes the window from the
 * number of shown entries, then walks them in order, writing flags and positions into the control
 * table before drawing each one. GameMenuEntryEnabled decides from its arguments alone which
 * entries can be used, while GameMenuEntryShown decides which take up a row.
 */
#include "ui/contents/GameMenu.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/windows/GameMenuWindow.h"

// Indexed by control number less kFirstGameMenuEntry, so the order must match that of the
// controls. The number of non-zero values also sets the window height.
const std::array<int32_t, kGameMenuEntries> GameMenuEntryShown = {0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1};

namespace {

constexpr int kMenuBody = GameMenuBody;
constexpr std::array<int, 3> kMenuFrameControls = {GameMenuHelp, GameMenuClose, GameMenuTitle};
constexpr int kFirstEntry = kFirstGameMenuEntry;
constexpr int kOpenEntry = GameMenuNewGame;
constexpr int kOpenEntryCaption = 14;
constexpr int kNewGameCaption = 1;
constexpr int kEndGameCaption = 2;
constexpr int kSpecialState = 6;
constexpr int kEntryHeight = 20;
constexpr int kMenuExtraHeight = 64;
constexpr int kEntryX = 11;
constexpr int kFirstEntryY = 36;
constexpr int kGapBeforeEntry = GameMenuStill;
constexpr int kGap = 10;
constexpr int kGuidePageOfMenu = 1;
constexpr std::uint8_t kMenuHittable = kControlImageAlways | kControlHittable;

bool Among(int control, std::initializer_list<int> ids) {
    for (int id : ids)
        if (id == control) return true;
    return false;
}

} // namespace

bool GameMenuEntryEnabled(int control, bool running, int gameState, bool option87) {
    constexpr int first = GameMenuFirstRow, second = GameMenuFirstRow + 1,
                  hiddenRow = GameMenuStill - 1; // shown by no build
    // Without a running game the state and the option do not matter. The range test relies on the
    // controls from GameMenuLeaveGame to GameMenuPrint being numbered in one run.
    if (!running) return !(control >= GameMenuLeaveGame && control <= GameMenuPrint);
    const bool special = gameState == kSpecialState;
    // With the option on, the first row can be used in every state of a running game; with it off,
    // in none.
    if (option87) return !(special && Among(control, {second, GameMenuNewGame, GameMenuOpen, GameMenuSave, hiddenRow}));
    if (special) return !Among(control, {first, second, GameMenuNewGame, GameMenuOpen, GameMenuSave, hiddenRow});
    return control != first;
}

void DrawGameMenu(int, int, int alpha) {
    const int a = DimWindowAlphaBehindFront(alpha, WindowGameMenu);
    UiControlTable[kOpenEntry].label = kOpenEntryCaption;
    // Must be set before DrawGuideOverlay below, which picks its markers by this page.
    GuidePage = kGuidePageOfMenu;
    WindowRecord& w = WindowTable[WindowGameMenu];
    w.page = 0;
    int shown = 0;
    for (int32_t s : GameMenuEntryShown) shown += s != 0 ? 1 : 0;
    // Eight shown entries give 8 * 20 + 64 = 224. The extra 64 take in the 36 above the first
    // entry and leave room for the 10-pixel gap.
    w.height = shown * kEntryHeight + kMenuExtraHeight;
    UiControlTable[kMenuBody].height = w.height;

    DrawWindowFrame(WindowGameMenu, a);
    DrawControl(kMenuBody, a);
    for (int id : kMenuFrameControls) DrawControl(id, a);

    const bool running = GameInfo.gameRunning != 0;
    const GameStateView* gs = CurrentGameState();
    const int state = gs ? gs->FrameState() : 0;
    const bool option87 = OptionValue(OptionId::GameMenuEntries) != 0;
    UiControlTable[kFirstEntry].label =
        std::int8_t(running && state == kSpecialState ? kEndGameCaption : kNewGameCaption);

    int entryY = kFirstEntryY;
    for (int i = 0; i < kGameMenuEntries; ++i) {
        const int id = kFirstEntry + i;
        UiControlRecord& c = UiControlTable[std::size_t(id)];
        // Flags are set anew each frame, so an entry that was disabled becomes hittable again as
        // soon as its condition allows it.
        c.flags = kMenuHittable;
        const bool enabled = GameMenuEntryEnabled(id, running, state, option87);
        if (!enabled) c.flags = 0;
        // A hidden entry leaves the loop before entryY moves, so the entries after it close up
        // without a hole.
        if (GameMenuEntryShown[std::size_t(i)] == 0) {
            c.flags = 0;
            c.drawn = 0;
            continue;
        }
        if (id == kGapBeforeEntry) entryY += kGap;
        c.x = kEntryX;
        c.y = entryY;
        entryY += kEntryHeight;
        // A disabled entry is still drawn, at a third of the alpha: 255 becomes 85. The selection
        // counts from 1, so 0 presses no entry.
        DrawControlPressed(id, enabled ? a : a / 3, 0, 0, TheGameMenuWindow().selection == i + 1 ? 1 : 0);
    }
    // The veil takes the alpha passed in, not the dimmed one used for the contents.
    DrawVeilBehindFront(WindowGameMenu, alpha);
    DrawGuideOverlay(WindowGameMenu);
}
