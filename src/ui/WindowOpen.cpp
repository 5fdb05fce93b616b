/*
 * Opens and closes windows by one path, OpenWindow, which applies the modal rule, changes the
 * record, runs the window object's hook and then renews the z-order. BringWindowToFront recomputes
 * FrontDialog and ModalFront at the end, and the next request is judged by them. Code that must
 * close past the modal rule therefore clears ModalFront before each close.
 */
#include "ui/WindowOpen.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "ui/ListRows.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/GameMenuWindowQuestions.h"


namespace {

bool IsCaptureDialog(int id) { return id >= WindowStillCapture && id <= WindowPrint; }


void CloseWithEffects(CWindowLayer* layer, int id) {
    SuppressMapClick = 1;
    ResetWindowRecord(id);
    // Comes after the record's reset, so the window being closed no longer counts towards the
    // pause. With the option at 0 the flag is left alone.
    if (OptionValue(OptionId::PauseWhileWindowsOpen) != 0) PlayState.pauseFlag = IsGamePausedByWindow();
    WindowObject(id).OnClose(layer, id);
    // Whatever window closes, the game menu's highlighted entry goes: the
    // menu offers its entries afresh.
    ClearGameMenuSelection();
}

// The state of a game that was left: no game runs, no game-menu entry is
// highlighted, and the cash is 0, written directly rather than booked.
void EndRunningGame() {
    GameInfo.gameRunning = 0;
    ClearGameMenuSelection();
    CompanyAccounts[0][kCash] = 0;
}

} // namespace

int OpenWindow(CWindowLayer* layer, int id, int open) {
    if (!IsWindowId(id)) return FrontDialog;
    FindWindowControlRange(id);
    const bool opening = open == 1;
    if (ModalFront == 1 && FrontDialog != 0 && id != FrontDialog && !WindowObject(id).OpensBehindModal(id)) {
        // A close still passes when the front dialog is one of 96 to 98: with 96 in front, 92 can
        // be closed.
        if (opening || !IsCaptureDialog(FrontDialog)) return FrontDialog;
    }
    WindowRecord& w = WindowTable[std::size_t(id)];
    // A window already in the wanted state is only reordered; its open or close effects do not run
    // twice.
    if ((w.open == 1) == opening) return BringWindowToFront(id);
    if (opening) {
        w.open = 1;
        WindowObject(id).OnOpen(layer, id);
    } else {
        CloseWithEffects(layer, id);
    }
    // Must follow the change of the record: an open window gets a place in its group's order, a
    // closed one loses it.
    const int result = BringWindowToFront(id);
    if (id != WindowGuide) GuideWindow = 0;
    return result;
}

int CloseWindow(CWindowLayer* layer, int id) { return OpenWindow(layer, id, 0); }

void ToggleWindow(CWindowLayer* layer, int id) {
    if (IsWindowOpen(id))
        CloseWindow(layer, id);
    else
        OpenWindow(layer, id, 1);
}

void CloseAllWindows(CWindowLayer* layer) {
    for (int id = WindowMainBar; id <= WindowNotice; ++id) {
        // Needed on each turn, since the previous close may have set it again.
        ModalFront = 0;
        if (IsWindowOpen(id)) CloseWindow(layer, id);
    }
    ModalFront = 0;
    EndRunningGame();
}

int IsGamePausedByWindow() {
    if (OptionValue(OptionId::PauseWhileWindowsOpen) != 1) return 0;
    int paused = 0;
    if (OptionValue(OptionId::PauseForFlaggedWindows) == 1)
        for (const WindowRecord& w : WindowTable)
            if ((w.flags & kWindowPausesGame) != 0 && w.open != 0) paused = 1;
    if (OptionValue(OptionId::PauseForTrackAndStationTools) == 1 &&
        (IsWindowOpen(WindowStationTool) || IsWindowOpen(WindowPointsTool)))
        paused = 1;
    return paused;
}
