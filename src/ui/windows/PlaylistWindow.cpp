#include "ui/windows/PlaylistWindow.h"

#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowOpen.h"
#include "ui/windows/PlaylistWindowQuestions.h"
#include "ui/windows/SystemMenuWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <algorithm>
#include <cstdint>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_playlist_window {
namespace {

// The play list's rows in the options window: the list itself and repeat.
constexpr int kRowPlaylist = 70;
constexpr int kRowPlaylistRepeat = 71;

// The body raises the window and moves it.
constexpr int kFrame[] = {PlaylistBody};
constexpr int kResizeGrips[] = {PlaylistGrip};
constexpr int kScrollThumbs[] = {PlaylistThumb};

// The rows the window's selection covers (the list's slots).
PlaylistWindowRecord& Rows() { return ThePlaylistWindow().rows; }

int SelectableRows() { return std::clamp(Rows().rowCount, 0, kPlaylistMaxRows); }

bool IsRowSelected(int row) { return row >= 0 && row < SelectableRows() && Rows().selected[std::size_t(row)] != 0; }

// The row selected alone (a row outside the selection: none selected).
void SelectRowAlone(int row) {
    ClearPlaylistSelection();
    if (row >= 0 && row < SelectableRows()) Rows().selected[std::size_t(row)] = 1;
}

std::int32_t ScrollIndex() { return UiControlTable[std::size_t(ListScrollBarOf(ListId::Playlist).thumb)].scrollPos; }

bool InVisibleRows(int id, int first) { return id >= first && id < first + kPlaylistVisibleRowCount; }

// The window's rows when it opens. The play list's current entry becomes
// the current row before the row is checked against the list, so a play
// list longer than the window's rows gives row 0, never a row outside.
void PrepareRows() {
    WindowLayerNeighbours& n = GetWindowLayerNeighbours();
    PlaylistWindowRecord& p = Rows();
    const int entries = n.PlaylistEntryCount();
    p.rowCount = entries > 0 ? std::clamp(entries, kPlaylistMinRows, kPlaylistMaxRows) : kPlaylistMinRows;
    p.visibleRows =
        (WindowTable[WindowPlaylist].height - kPlaylistBaseHeightPx) / kPlaylistRowStep + kPlaylistFewestRows;
    const int current = n.PlaylistCurrentEntry();
    if (current >= 0) p.currentRow = current;
    if (p.currentRow < 0 || p.currentRow >= p.rowCount) p.currentRow = 0;
    ClearPlaylistSelection();
    p.selected.fill(0);
    p.selected[std::size_t(p.currentRow)] = 1;
    ScrollPlaylistToCurrentTrack();
}

} // namespace
} // namespace kv_playlist_window

void CPlaylistWindow::OnCommand(CWindowLayer* layer, int, int& command) {
    using namespace kv_playlist_window;
    const int id = command;
    if (id <= 0) return;
    if (InVisibleRows(id, PlaylistFirstFlag)) {
        TogglePlaylistFlag(ScrollIndex() + id - PlaylistFirstFlag);
        return;
    }
    if (InVisibleRows(id, PlaylistFirstRow)) {
        SelectPlaylistRows(ScrollIndex() + id - PlaylistFirstRow);
        return;
    }
    switch (id) {
    case PlaylistStop:
        if (CPlaylist* list = GetSoundPlaylist()) list->Stop();
        break;
    // The options applied hand option 80 to the list as its repeat flag.
    case PlaylistRepeat: ToggleOptionRow(layer, kRowPlaylistRepeat); break;
    case PlaylistOn: ToggleOptionRow(layer, kRowPlaylist); break;
    case PlaylistClose: CloseWindowIfOpen(layer, WindowPlaylist); break;
    default: (void)ScrollListCommand(ListId::Playlist, id); break;
    }
}

void CPlaylistWindow::OnWheel(CWindowLayer*, int, int& command) {
    if (command >= PlaylistBody && command <= PlaylistLastControl) ScrollListByWheel(ListId::Playlist, command);
}

void CPlaylistWindow::OnStageCommand(CommandStage stage, CWindowLayer*, int& command) {
    if (stage == CommandStage::Global && (command == PlaylistSkip || command == -PlaylistSkip))
        SkipPlaylistTrack(command < 0);
}

void CPlaylistWindow::OnOpen(CWindowLayer*, int) { kv_playlist_window::PrepareRows(); }

void CPlaylistWindow::OnClose(CWindowLayer*, int) { ClearSystemMenuSelection(); }

namespace kv_playlist_window {
// The family's guide buttons.
constexpr std::array<int, 1> kGuideButtons = {PlaylistHelp};
} // namespace kv_playlist_window

WindowHitRules CPlaylistWindow::HitRules() const {
    using namespace kv_playlist_window;
    return {.raisesOwner = kFrame,
        .moveFrames = kFrame,
        .thumbs = {},
        .resizeGrips = kResizeGrips,
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

void CPlaylistWindow::ResetState() {
    rows = PlaylistWindowRecord{};
    playingRow = -1;
}

void TogglePlaylistFlag(int row) {
    using namespace kv_playlist_window;
    CPlaylist* list = GetSoundPlaylist();
    if (!list) return;
    (void)list->SetRowOn(row, list->IsRowOn(row) == 0 ? 1 : 0);
    if (!IsRowSelected(row)) return;
    const int on = list->IsRowOn(row);
    for (int i = 0; i < SelectableRows(); ++i)
        if (Rows().selected[std::size_t(i)] != 0) (void)list->SetRowOn(i, on);
    SelectRowAlone(row);
}

void SkipPlaylistTrack(bool back) {
    using namespace kv_playlist_window;
    CPlaylist* list = GetSoundPlaylist();
    if (!list) return;
    const std::int32_t current = list->GetCurrentRow();
    ThePlaylistWindow().playingRow = current;
    std::int32_t& anchor = Rows().currentRow;
    if (current == anchor && list->MayTakeOver() == 1) {
        const std::int32_t next = back ? list->Previous(1) : list->Next(1);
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

int PlaylistRowCount() { return ThePlaylistWindow().rows.rowCount; }

int PlaylistVisibleRows() { return ThePlaylistWindow().rows.visibleRows; }

int PlaylistAnchorRow() { return ThePlaylistWindow().rows.currentRow; }

void SetPlaylistAnchorRow(int row) { ThePlaylistWindow().rows.currentRow = row; }

bool PlaylistSlotSelected(int slot) { return ThePlaylistWindow().rows.selected[std::size_t(slot)] != 0; }

void SetPlaylistSlotSelected(int slot, bool selected) {
    ThePlaylistWindow().rows.selected[std::size_t(slot)] = selected ? 1 : 0;
}

void SetPlaylistPlayingRow(std::int32_t row) { ThePlaylistWindow().playingRow = row; }

CPlaylistWindow& ThePlaylistWindow() { return ServedFamily<CPlaylistWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kPlaylistWindowLine = {.make = &MakeFamily<CPlaylistWindow>,
    .ids = {WindowPlaylist},
    .controls = {kPlaylistWindowControls},
    .listBars = kPlaylistListBars};
