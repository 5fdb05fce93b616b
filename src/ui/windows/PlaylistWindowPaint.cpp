/*
 * Lays out and draws the play list window from the window table, the play list options and the
 * sound play list. BeforePaint runs first: it places the controls for the window's current size,
 * sets which rows take hits, and brings the slot count, anchor and scroll position back into
 * range. Paint then draws from that prepared record and reads the scroll position from the thumb's
 * control record. Draw goes back to front, and marks controls that must not react after drawing
 * them. The sound play list may be missing, in which case the slots are drawn empty.
 */
#include "ui/ControlHits.h"
#include "ui/windows/PlaylistWindow.h"

#include "core/OptionTable.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>

// A height of 300 gives 69 / 19 = 3 rows above the fewest, so 10. The clamp holds from a height of
// 573 up, where the count reaches 25, and for heights under 231, which give 7.
int PlaylistRowsForHeight(int height) {
    return std::clamp((height - kPlaylistBaseHeightPx) / kPlaylistRowStep + kPlaylistFewestRows, kPlaylistFewestRows,
        kPlaylistMostRows);
}

// A list of 12 entries still gets 30 slots and one of 150 gets 99, so a slot number below this
// count need not have an entry behind it.
int PlaylistSlotCount(const CPlaylist* list) {
    if (!list || list->RowCount() <= 0) return kPlaylistMinRows;
    return std::clamp(int(list->RowCount()), kPlaylistMinRows, kPlaylistMaxRows);
}

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_playlist_paint {
namespace {

constexpr int kScrollUp = PlaylistScrollTrack + 1, kScrollDown = PlaylistScrollTrack + 2;
constexpr int kListTop = 58, kNumberX = 11, kRowButtonX = 33, kNumberTextX = 40, kTitleX = 69;
constexpr std::uint32_t kTextColour = 0x101820, kNumberFrame = 0xADC0CE, kListFrame = 0x4B799E, kWhite = 0xFFFFFF;

UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// Draws a control at its own position plus (dx, dy).
void At(int id, int dx, int dy, int alpha) { DrawControlOffset(id, dx, dy, alpha); }

// The rows a height gives and the controls placed by the window's size.
void PlaceControls(PlaylistWindowRecord& state) {
    const WindowRecord& w = WindowTable[std::size_t(WindowPlaylist)];
    const int width = w.width, height = w.height;
    const int rows = PlaylistRowsForHeight(height);
    state.visibleRows = rows;
    Control(PlaylistBody).width = width;
    Control(PlaylistBody).height = height;
    Control(PlaylistGrip).x = width - 25;
    Control(PlaylistGrip).y = height - 27;
    Control(PlaylistHelp).x = width - 57;
    Control(PlaylistClose).x = width - 35;
    for (int id : {int(PlaylistScrollTrack), kScrollUp, kScrollDown}) Control(id).x = width - 25;
    // With 7 rows the arrow lands at 7 * 19 + 43 = 176, the same place its descriptor gives it.
    Control(kScrollDown).y = PlaylistListBottom(rows);
    Control(PlaylistThumb).x = width - 24;
    // Every row control gets the width, shown or not, so a row that appears after a resize already
    // fits.
    for (int i = 0; i < kPlaylistMostRows; ++i) Control(PlaylistFirstRow + i).width = width - 62;
}

// The shown rows' hit flags: each row's play mark, and the row itself while
// the play list is on; the rows below the shown ones take no hits.
void SetRowFlags(int rows) {
    const bool on = OptionValue(OptionId::PlayList) != 0;
    for (int i = 0; i < kPlaylistMostRows; ++i) {
        Control(PlaylistFirstFlag + i).flags = i < rows ? kControlHittable : 0;
        Control(PlaylistFirstRow + i).flags = i < rows && on ? kControlHittable : 0;
    }
}

void Draw(const PlaylistWindowRecord& state, int x, int y, int alpha) {
    const WindowRecord& w = WindowTable[std::size_t(WindowPlaylist)];
    const int width = w.width, height = w.height;
    const int rows = state.visibleRows;
    const CPlaylist* list = GetSoundPlaylist();
    const int slots = state.rowCount;

    const int a = DimWindowAlphaBehindFront(alpha, WindowPlaylist);
    // The drawn marks are cleared before the first control is drawn; the draws and the zero marks
    // below then describe this paint alone.
    ClearWindowControlsDrawn(WindowPlaylist);
    DrawWindowFrame(WindowPlaylist, a);
    for (int id = PlaylistBody; id <= PlaylistTitle; ++id) DrawControl(id, a);
    const UiControlRecord& thumb = Control(PlaylistThumb);
    // The track is stretched to the shown rows: 10 rows need 190 - 33 = 157 pixels. The lower
    // bound of 1 keeps a zero height out of the division.
    const float trackScale =
        float(rows * kPlaylistRowStep - 33) / float(std::max(Control(PlaylistScrollTrack).height, 1));
    DrawControlScaled(PlaylistScrollTrack, a, 1.0f, trackScale);
    for (int id = kScrollUp; id <= PlaylistThumb; ++id) DrawControl(id, a);

    const bool on = OptionValue(OptionId::PlayList) != 0;
    // Divides the alpha of whatever fades with the option: full strength while on, half while off.
    const int d = on ? 1 : 2;
    DrawTextAt(FontKindAuto, GetWindowText(WindowPlaylist, 1), x + 41, y + 39, AlignLeft, a, kTextColour);
    At(PlaylistOn, 11, 36, a);
    if (on) At(PlaylistTick, 11, 36, a);

    const int scroll = thumb.scrollPos;
    const int current = list ? list->GetCurrentRow() : -1;
    const bool takesOver = list && list->MayTakeOver() != 0;
    for (int i = 0; i < rows; ++i) {
        const int k = scroll + i;
        const int rowY = kListTop + kPlaylistRowStep * i;
        // The order of the tests matters: the list is asked only once it is known to exist and k
        // is a slot.
        const bool empty = !list || k >= slots || list->IsRowPlayable(k) == 0;
        // With a at 200, an empty slot is drawn at 100 while the option is on and at 50 while it
        // is off.
        int rowAlpha = a / d;
        if (empty) rowAlpha /= 2;
        At(PlaylistFirstFlag + i, kNumberX, rowY, rowAlpha);
        const bool selected = k >= 0 && k < kPlaylistMaxRows && state.selected[std::size_t(k)] != 0;
        DrawControlPressed(PlaylistFirstRow + i, rowAlpha, kRowButtonX, rowY, selected ? 1 : 0);
        if (k == current) {
            // The marker drops to a third of its strength while the list does not report that it
            // may take over.
            int markerAlpha = a / d / (takesOver ? 1 : 3);
            if (empty) markerAlpha /= 2;
            At(PlaylistPlayMarker, width - 59, rowY + 1, markerAlpha);
        }
        if (list && k < slots && list->IsRowOn(k) != 0) At(PlaylistTick, 13, rowY, rowAlpha);
        // Slots are numbered from 1 with two digits: k = 8 gives 09. At most 99 slots keep the
        // number from wrapping to 00.
        char16_t digits[3] = {char16_t(u'0' + (k + 1) / 10 % 10), char16_t(u'0' + (k + 1) % 10), 0};
        DrawTextAt(
            FontKindAuto, digits, x + kNumberTextX, y + 63 + kPlaylistRowStep * i, AlignLeft, rowAlpha, kTextColour);
        // An empty slot gives up only its play mark and its row can still be selected; with the
        // option off both are marked. This follows the draws of the same controls.
        if (d != 1 || empty) RecordControlDrawn(PlaylistFirstFlag + i, 0);
        if (d != 1) RecordControlDrawn(PlaylistFirstRow + i, 0);
    }
    {
        // Titles take a second pass under a clip that ends at width - 54, which cuts long ones
        // short of the scroll bar. If the clip cannot be set, no titles are drawn.
        const SavedViewport kept;
        if (list &&
            SetViewportClipped(x + MainBarSlide() + kNumberX, y + kListTop, width - 65, std::max(height - 39, 1)))
            for (int i = 0; i < rows; ++i) {
                const int k = scroll + i;
                if (k >= slots) break;
                const bool empty = list->IsRowPlayable(k) == 0;
                const int titleAlpha = empty ? a / d / 2 : a / d;
                DrawTextAt(FontKindAuto, list->GetRowTitle(k), x + kTitleX, y + 63 + kPlaylistRowStep * i, AlignLeft,
                    titleAlpha, kTextColour);
            }
    }
    const int listEnd = kListTop + kPlaylistRowStep * rows;
    DrawFrameRect(kNumberFrame, a, x + kRowButtonX, y + kListTop, x + 59, y + listEnd);
    DrawFrameRect(kListFrame, a, x + kNumberX, y + kListTop, x + width - 30, y + listEnd);
    // Drawn after the rows and frames so that it lies over them; the second rectangle covers the
    // scroll bar's column.
    if (!on) {
        const int listVeil = FrontDialog == WindowPlaylist ? a / 5 : a / 10;
        DrawFillRectScreen(kWhite, listVeil, x + kNumberX, y + kListTop, x + width - 28, y + listEnd);
        DrawFillRectScreen(kWhite, DimAlphaBehindFront(a / 2, WindowPlaylist, 50), x + width - 30, y + kListTop,
            x + width - 12, y + listEnd);
    }

    const int bottom = height - 35;
    const int ba = a / d;
    DrawTextClipped(x + width - 144, x + width - 26, y + height - 32, y + height - 20, x + width - 144, y + height - 32,
        GetWindowText(WindowPlaylist, 2), AlignLeft, FontKindAuto, ba, kTextColour);
    At(PlaylistRepeat, width - 174, bottom, ba);
    {
        // Read after the box is drawn: its left, top and bottom are kept and only the right edge
        // moves, so a click on the label beside it counts as well.
        const ControlHitRecord repeat = ControlHit(PlaylistRepeat);
        RecordControlHitRect(PlaylistRepeat, repeat.left, repeat.top, x + width - 28, repeat.bottom);
    }
    if (OptionValue(OptionId::PlayListRepeat) != 0) At(PlaylistTick, width - 174, bottom, ba);
    At(PlaylistSkip, 11, bottom, ba);
    At(PlaylistSkipIcon, 11, bottom, ba);
    At(PlaylistStop, 51, bottom, ba);
    At(PlaylistStopIcon, 51, bottom, ba);
    // The on switch is left out, so the list can be turned on again from here.
    if (!on)
        for (int id : {PlaylistSkip, PlaylistStop, PlaylistRepeat}) RecordControlDrawn(id, 0);
    DrawVeilBehindFront(WindowPlaylist, alpha);
}

} // namespace
} // namespace kv_playlist_paint

void CPlaylistWindow::BeforePaint(int, int, int) {
    using namespace kv_playlist_paint;
    // Must come first: it sets visibleRows, which the row flags and the scroll limit below depend
    // on.
    PlaceControls(rows);
    SetRowFlags(rows.visibleRows);
    // The list's slots follow the play list as it changes; the anchor and
    // the scroll stay inside them.
    rows.rowCount = PlaylistSlotCount(GetSoundPlaylist());
    // A list that shrank below the anchor sends it back to the first slot; the selection is left
    // as it was.
    if (rows.currentRow < 0 || rows.currentRow >= rows.rowCount) rows.currentRow = 0;
    UiControlRecord& thumb = Control(PlaylistThumb);
    // With 45 slots and 10 shown rows the scroll stops at 35, so the last shown slot is index 44
    // and Draw never runs past the slots.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, std::max(rows.rowCount - rows.visibleRows, 0));
    rows.scrollRow = thumb.scrollPos;
}

int CPlaylistWindow::Paint(int id, int x, int y, int alpha, float) {
    kv_playlist_paint::Draw(rows, x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}
