#include "ui/CaptureListCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/os/Log.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

#include <algorithm>
#include <array>

namespace {

// The play list's rows in the options window: the list itself and repeat.
constexpr int kRowPlaylist = 70;
constexpr int kRowPlaylistRepeat = 71;

// The rows the window's selection covers (the list's slots).
int SelectableRows() { return std::clamp(PlaylistWindow.rowCount, 0, kPlaylistMaxRows); }

bool IsRowSelected(int row) {
    return row >= 0 && row < SelectableRows() && PlaylistWindow.selected[std::size_t(row)] != 0;
}

// The row selected alone (a row outside the selection: none selected).
void SelectRowAlone(int row) {
    ClearPlaylistSelection();
    if (row >= 0 && row < SelectableRows()) PlaylistWindow.selected[std::size_t(row)] = 1;
}

int32_t PlaylistScrollIndex() { return UiControlTable[std::size_t(ListScrollBarOf(ListId::Playlist).thumb)].scrollPos; }

void PlaylistCommand(CWindowLayer* layer, int id) {
    if (id >= kPlaylistFirstFlag && id < kPlaylistFirstFlag + kPlaylistVisibleRowCount) {
        TogglePlaylistFlag(PlaylistScrollIndex() + id - kPlaylistFirstFlag);
        return;
    }
    if (id >= kPlaylistFirstRow && id < kPlaylistFirstRow + kPlaylistVisibleRowCount) {
        SelectPlaylistRows(PlaylistScrollIndex() + id - kPlaylistFirstRow);
        return;
    }
    switch (id) {
    case kPlaylistStop:
        if (CPlaylist* list = GetSoundPlaylist()) list->Stop();
        break;
    // The options applied hand option 80 to the list as its repeat flag.
    case kPlaylistRepeat: ToggleOptionRow(layer, kRowPlaylistRepeat); break;
    case kPlaylistOn: ToggleOptionRow(layer, kRowPlaylist); break;
    case kPlaylistClose: CloseWindowIfOpen(layer, WindowPlaylist); break;
    default: (void)ScrollListCommand(ListId::Playlist, id); break;
    }
}

} // namespace

void TogglePlaylistFlag(int row) {
    CPlaylist* list = GetSoundPlaylist();
    if (!list) return;
    (void)list->SetRowOn(row, list->IsRowOn(row) == 0 ? 1 : 0);
    if (!IsRowSelected(row)) return;
    const int on = list->IsRowOn(row);
    for (int i = 0; i < SelectableRows(); ++i)
        if (PlaylistWindow.selected[std::size_t(i)] != 0) (void)list->SetRowOn(i, on);
    SelectRowAlone(row);
}

void SkipPlaylistTrack(bool back) {
    CPlaylist* list = GetSoundPlaylist();
    if (!list) return;
    const int32_t current = list->GetCurrentRow();
    PlaylistPlayingRow = current;
    int32_t& anchor = PlaylistWindow.currentRow;
    if (current == anchor && list->MayTakeOver() == 1) {
        const int32_t next = back ? list->Previous(1) : list->Next(1);
        // No track on to go to: the anchor stays where it is.
        if (next >= 0) anchor = next;
        SelectRowAlone(anchor);
    } else {
        SelectRowAlone(anchor);
        (void)list->SetRowOn(anchor, 1);
        (void)list->PlayRow(anchor);
    }
    ScrollPlaylistToCurrentTrack();
    if (list->MayTakeOver() == 0) list->Start();
}

void PlaylistGlobalCommands(CWindowLayer*, int& id) {
    if (id == kPlaylistSkip || id == -kPlaylistSkip) SkipPlaylistTrack(id < 0);
}

void CaptureListCommands(CWindowLayer* layer, int& id) {
    if (id <= 0) return;
    switch (FrontDialog) {
    case WindowPlaylist: PlaylistCommand(layer, id); break;
    default: break;
    }
}

void CaptureListWheelCommands(CWindowLayer*, int& id) {
    if (FrontDialog == WindowPlaylist && id >= kPlaylistFirstControl && id <= kPlaylistLastControl)
        ScrollListByWheel(ListId::Playlist, id);
}

void RegisterCaptureListCommands() {
    AddCommandHandler(CommandStage::Global, &PlaylistGlobalCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &CaptureListCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &CaptureListWheelCommands);
}
