#include "ui/CaptureListCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/MovieCapture.h"
#include "gfx/ScreenPrinter.h"
#include "gfx/StillCapture.h"
#include "platform/os/Log.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

#include <algorithm>
#include <array>

namespace {

// The options-window rows the capture windows switch.
constexpr int kRowCaptureMainBar = 36;
constexpr int kRowPrintInformation = 37;
constexpr std::array<int, 5> kMovieOptionRows = {kRowCaptureMainBar, 38, 39, 40, 41};
constexpr std::array<int, 2> kPrintOptionRows = {kRowCaptureMainBar, kRowPrintInformation};
// The play list's rows in the options window: the list itself and repeat.
constexpr int kRowPlaylist = 70;
constexpr int kRowPlaylistRepeat = 71;

// The movie takes the client area's size as its limits, then starts.
void StartMovieCapture() {
    int width = 0, height = 0;
    GetWindowLayerNeighbours().GetClientSize(width, height);
    SetMovieCaptureSizeLimits(width, height);
    if (CMovieCapture* capture = SingletonTable.movieCapture) (void)capture->Start();
}

void StillCaptureCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case kStillCaptureMainBar: ToggleOptionRow(layer, kRowCaptureMainBar); break;
    case kStillCaptureTake:
        if (CStillCapture* capture = SingletonTable.stillCapture) (void)capture->Capture();
        break;
    case kStillCaptureClose: CloseWindowIfOpen(layer, WindowStillCapture); break;
    default: break;
    }
}

void MovieCaptureCommand(CWindowLayer* layer, int id) {
    const int option = id - kMovieCaptureFirstOption;
    if (option >= 0 && option < int(kMovieOptionRows.size())) {
        ToggleOptionRow(layer, kMovieOptionRows[std::size_t(option)]);
        return;
    }
    if (id == kMovieCaptureStart)
        StartMovieCapture();
    else if (id == kMovieCaptureClose)
        CloseWindowIfOpen(layer, WindowMovieCapture);
}

void PrintCommand(CWindowLayer* layer, int id) {
    const int option = id - kPrintFirstOption;
    if (option >= 0 && option < int(kPrintOptionRows.size())) {
        ToggleOptionRow(layer, kPrintOptionRows[std::size_t(option)]);
        return;
    }
    if (id == kPrintStart) {
        if (CScreenPrinter* printer = SingletonTable.screenPrinter) (void)printer->CaptureWindow();
    } else if (id == kPrintClose) {
        CloseWindowIfOpen(layer, WindowPrint);
    }
}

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
    case WindowStillCapture: StillCaptureCommand(layer, id); break;
    case WindowMovieCapture: MovieCaptureCommand(layer, id); break;
    case WindowPrint: PrintCommand(layer, id); break;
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
