#pragma once
// The play list family: the play list window (103), the music play list as
// numbered rows with their play marks, the stop and skip buttons and the
// list's repeat and on switches. The class owns the window's controls, their
// descriptors, the painter (PlaylistWindowPaint.cpp), the commands, the
// open and close effects, the hit rules and the window's rows: their count,
// the selected rows and the anchor (which the play list itself moves as it
// plays on, through the layer's links), brought up to the play list and the
// window's size before each paint.
//
// Main thread only.
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/PlaylistWindowQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The window's controls, at their ids in the control table.
enum PlaylistControl : int {
    PlaylistBody = 1433,
    PlaylistGrip = 1434,
    PlaylistHelp = 1435,
    PlaylistClose = 1436,
    PlaylistTitle = 1437,
    PlaylistScrollTrack = 1438, // track, up, down, thumb
    PlaylistThumb = 1441,
    PlaylistFirstFlag = 1442, // + visible row: the row's play mark
    PlaylistFirstRow = 1467,  // + visible row: the row itself
    PlaylistSkip = 1492,      // a right click goes back
    PlaylistSkipIcon = 1493,
    PlaylistStop = 1494,
    PlaylistStopIcon = 1495,
    PlaylistRepeat = 1496,
    PlaylistPlayMarker = 1497,
    PlaylistOn = 1498,
    PlaylistTick = 1499,
    PlaylistLastControl = PlaylistTick,
};

inline constexpr int kPlaylistVisibleRowCount = 25;

// The window's rows: the list's slots (at least 30, at most 99), the rows
// shown, the current row (the anchor of Shift ranges), the scroll row and
// the selected rows.
inline constexpr int kPlaylistMinRows = 30;
struct PlaylistWindowRecord {
    std::int32_t rowCount = kPlaylistMinRows;
    std::int32_t visibleRows = 0;
    std::int32_t currentRow = 0;
    std::int32_t scrollRow = 0;
    std::array<std::uint8_t, kPlaylistMaxRows> selected{};
};

class CPlaylistWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The skip command, whatever window is in front (its key is global):
    // the global stage.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    void OnClose(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    PlaylistWindowRecord rows;
    // The list's playing row when the window last scrolled to it (-1 none).
    std::int32_t playingRow = -1;
};

// The layer's play list object.
CPlaylistWindow& ThePlaylistWindow();

// The window shows the music play list as numbered slots (number, track
// title, the slot's mark, the play marker on the slot being played), as
// many rows as the window's height gives, faded, veiled and not clickable
// while the play list option is off.
//
// A row per 19 pixels of height above 231, from 7 rows; never more rows
// than the window has row controls (25), nor fewer than 7, whatever height
// a saved window block brings.
inline constexpr int kPlaylistBaseHeightPx = 231;
inline constexpr int kPlaylistRowStep = 19;
inline constexpr int kPlaylistFewestRows = 7;
inline constexpr int kPlaylistMostRows = kPlaylistVisibleRowCount;
int PlaylistRowsForHeight(int height);
// The list's bottom (the scroll bar's down arrow) for the rows shown.
inline constexpr int PlaylistListBottom(int rows) { return rows * kPlaylistRowStep + 43; }
// The slots shown: the list's count clamped to 30-99, or 30 for an empty
// or missing list.
class CPlaylist;
int PlaylistSlotCount(const CPlaylist* list);

// The play flag of list row r flipped; when r is selected, every selected
// row takes r's new flag and r stays selected alone.
void TogglePlaylistFlag(int row);
// The skip command: on to the next track (back for `back`) while the anchor
// row plays and the list may play, else the anchor row played; the list
// started when it was not playing.
void SkipPlaylistTrack(bool back);

// The family's control descriptors, in the control table's order.
namespace playlist_layout {
using enum ControlShape;
inline constexpr int kSkipCommand = 48;
inline constexpr int kDescriptorCount = 8 + 2 * kPlaylistVisibleRowCount;

constexpr std::array<ControlDescriptor, kDescriptorCount> BuildControls() {
    constexpr int pl = WindowPlaylist;
    std::array<ControlDescriptor, kDescriptorCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = PlaylistBody, .owner = pl, .width = 360, .height = 231, .grip = true};
    d[n++] = {.shape = ScrollBar, .id = PlaylistScrollTrack, .owner = pl, .x = 335, .y = 58, .downY = 176};
    for (int k = 0; k < kPlaylistVisibleRowCount; ++k)
        d[n++] = {.shape = ListRow, .id = PlaylistFirstFlag + k, .owner = pl, .width = 23, .height = 19, .page = 1};
    for (int k = 0; k < kPlaylistVisibleRowCount; ++k)
        d[n++] = {.shape = ListRow, .id = PlaylistFirstRow + k, .owner = pl, .width = 298, .height = 19, .page = 1};
    d[n++] = {.shape = IconButton,
        .id = PlaylistSkip,
        .owner = pl,
        .image = 175,
        .page = 1,
        .shortcut = kSkipCommand,
        .keyFlags = kKeyGlobal};
    d[n++] = {.shape = IconButton, .id = PlaylistStop, .owner = pl, .image = 176, .page = 1};
    d[n++] = {.shape = CheckBox, .id = PlaylistRepeat, .owner = pl, .page = 1};
    d[n++] = {
        .shape = Image, .id = PlaylistPlayMarker, .owner = pl, .width = 16, .height = 16, .image = 178, .page = 1};
    d[n++] = {.shape = CheckBox, .id = PlaylistOn, .owner = pl, .page = 1};
    d[n++] = {.shape = Tick, .id = PlaylistTick, .owner = pl, .page = 1};
    if (n != d.size()) throw "the play list window's descriptor count is off";
    return d;
}
} // namespace playlist_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kPlaylistListBars[] = {
    {ListId::Playlist, WindowPlaylist, PlaylistThumb, 76, 1},
};

inline constexpr std::array<ControlDescriptor, playlist_layout::kDescriptorCount> kPlaylistWindowControls =
    playlist_layout::BuildControls();
