/*
 * Lays out and paints the music play list for the window's current height. Each frame goes from
 * the height to a row count, from there to control positions and the layout record, and then to
 * the rows, which show the slots from the scroll position on. The play list itself is just read;
 * results go to ThePlaylistWindow() and to the shared control table. Sizes and positions have to
 * be written there before the controls are drawn.
 */
#include "ui/contents/PlayListWindow.h"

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
#include "ui/contents/ValueFormats.h"
#include "ui/windows/PlaylistWindow.h"

#include <algorithm>

// Extra height counts in whole steps: 249 pixels still give 7 rows, 250 give 8, and 573 reach the
// limit of 25. Below 231 the quotient is zero or negative and the clamp returns 7.
int PlaylistRowsForHeight(int height) {
    return std::clamp((height - kPlaylistBaseHeightPx) / kPlaylistRowStep + kPlaylistFewestRows, kPlaylistFewestRows,
        kPlaylistMostRows);
}

// A list of 12 rows still shows 30 slots, and one of 120 shows 99. The lower bound stays above the
// 25 rows a window can show, so each visible row has a slot to number.
int PlaylistSlotCount(const CPlaylist* list) {
    if (!list || list->RowCount() <= 0) return kPlaylistMinRows;
    return std::clamp(int(list->RowCount()), kPlaylistMinRows, kPlaylistMaxRows);
}

namespace playlist_window {

constexpr int kWindow = WindowPlaylist;
constexpr int kBackground = 1433, kGrip = 1434, kButtonA = 1435, kButtonB = 1436, kLastFrame = 1437;
constexpr int kScrollTrack = 1438, kScrollUp = 1439, kScrollDown = 1440, kScrollThumb = 1441;
constexpr int kFirstNumber = 1442, kFirstRowButton = 1467;
constexpr int kPlayButton = 1492, kStopButton = 1493, kPreviousButton = 1494, kNextButton = 1495, kRepeatBox = 1496;
constexpr int kPlayMarker = 1497, kListOnBox = 1498, kCheckMark = 1499;
constexpr int kListTop = 58, kNumberX = 11, kRowButtonX = 33, kNumberTextX = 40, kTitleX = 69;
constexpr std::uint32_t kTextColour = 0x101820, kNumberFrame = 0xADC0CE, kListFrame = 0x4B799E, kWhite = 0xFFFFFF;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// Draws a control at its own position plus (dx, dy).
static void At(int id, int dx, int dy, int alpha) { DrawControlOffset(id, dx, dy, alpha); }

static void Draw(int x, int y, int alpha) {
    WindowRecord& w = WindowTable[std::size_t(kWindow)];
    const int width = w.width, height = w.height;
    const int rows = PlaylistRowsForHeight(height);
    PlaylistWindowRecord& state = ThePlaylistWindow().rows;
    PlaylistLayoutRecord& layout = ThePlaylistWindow().layout;
    state.visibleRows = rows;
    // Seven rows give 7 × 19 + 43 = 176 for the bottom and 133 - 55 = 78 for the span. The down
    // arrow is placed at the same bottom value below, so it moves with the row count.
    layout.listBottom = rows * kPlaylistRowStep + 43;
    layout.scrollSpan = rows * kPlaylistRowStep - 55;

    Control(kBackground).width = width;
    Control(kBackground).height = height;
    Control(kGrip).x = width - 25;
    Control(kGrip).y = height - 27;
    Control(kButtonA).x = width - 57;
    Control(kButtonB).x = width - 35;
    for (int id : {kScrollTrack, kScrollUp, kScrollDown}) Control(id).x = width - 25;
    Control(kScrollDown).y = layout.listBottom;
    Control(kScrollThumb).x = width - 24;
    for (int i = 0; i < kPlaylistMostRows; ++i) Control(kFirstRowButton + i).width = width - 62;

    const CPlaylist* list = GetSoundPlaylist();
    const int slots = PlaylistSlotCount(list);
    state.rowCount = slots;
    // A list that has become shorter can leave the current row past its end; slot 0 exists for any
    // list.
    if (state.currentRow < 0 || state.currentRow >= slots) state.currentRow = 0;

    const int a = DimWindowAlphaBehindFront(alpha, kWindow);
    ClearWindowControlsDrawn(kWindow);
    DrawWindowFrame(kWindow, a);
    for (int id = kBackground; id <= kLastFrame; ++id) DrawControl(id, a);
    UiControlRecord& thumb = Control(kScrollThumb);
    // Has to come before the thumb is drawn and before the rows take their first slot from it.
    // With 30 slots and 7 rows the last position is 23, which puts slot number 30 on the bottom
    // row.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, std::max(slots - rows, 0));
    state.scrollRow = thumb.scrollPos;
    // Stretches the track to the rows: seven rows need 133 - 33 = 100 pixels, so a track 50 pixels
    // high is scaled by 2. A height of 0 counts as 1 to avoid dividing by zero.
    const float trackScale = float(rows * kPlaylistRowStep - 33) / float(std::max(Control(kScrollTrack).height, 1));
    DrawControlScaled(kScrollTrack, a, 1.0f, trackScale);
    for (int id = kScrollUp; id <= kScrollThumb; ++id) DrawControl(id, a);

    const bool on = OptionValue(OptionId::PlayList) != 0;
    // Divisor for alphas while the option is off. Empty slots are halved once more: with a at 200,
    // an empty slot is drawn at 100 while the list is on and at 50 while it is off.
    const int d = on ? 1 : 2;
    DrawTextAt(FontKindAuto, GetWindowText(kWindow, 1), x + 41, y + 39, AlignLeft, a, kTextColour);
    At(kListOnBox, 11, 36, a);
    if (on) At(kCheckMark, 11, 36, a);

    const int scroll = thumb.scrollPos;
    const int current = list ? list->GetCurrentRow() : -1;
    layout.playingSlot = current;
    const bool takesOver = list && list->MayTakeOver() != 0;
    // All 25 row pairs are cleared first, since rows past the visible count would otherwise keep
    // their flags from a taller window.
    for (int i = 0; i < kPlaylistMostRows; ++i) {
        Control(kFirstNumber + i).flags = 0;
        Control(kFirstRowButton + i).flags = 0;
    }
    for (int i = 0; i < rows; ++i) {
        const int k = scroll + i;
        const int rowY = kListTop + kPlaylistRowStep * i;
        const bool empty = !list || k >= slots || list->IsRowPlayable(k) == 0;
        int rowAlpha = a / d;
        if (empty) rowAlpha /= 2;
        UiControlRecord& number = Control(kFirstNumber + i);
        UiControlRecord& button = Control(kFirstRowButton + i);
        number.flags = kControlHittable;
        button.flags = on ? kControlHittable : 0;
        At(kFirstNumber + i, kNumberX, rowY, rowAlpha);
        const bool selected = k >= 0 && k < kPlaylistMaxRows && state.selected[std::size_t(k)] != 0;
        DrawControlPressed(kFirstRowButton + i, rowAlpha, kRowButtonX, rowY, selected ? 1 : 0);
        if (k == current) {
            // Unless MayTakeOver reports non-zero, the marker has a third of the row's strength:
            // 240 becomes 80.
            int markerAlpha = a / d / (takesOver ? 1 : 3);
            if (empty) markerAlpha /= 2;
            At(kPlayMarker, width - 59, rowY + 1, markerAlpha);
        }
        if (list && k < slots && list->IsRowOn(k) != 0) At(kCheckMark, 13, rowY, rowAlpha);
        // Always two digits: index 6 gives "07" and index 98 gives "99", the highest number the
        // slot limit allows.
        char16_t digits[3] = {char16_t(u'0' + (k + 1) / 10 % 10), char16_t(u'0' + (k + 1) % 10), 0};
        DrawTextAt(
            FontKindAuto, digits, x + kNumberTextX, y + 63 + kPlaylistRowStep * i, AlignLeft, rowAlpha, kTextColour);
        // Cleared after painting, so the cells stay visible. While the list is on, an empty slot
        // loses just its number's mark and its row button keeps its own.
        if (d != 1 || empty) number.drawn = 0;
        if (d != 1) button.drawn = 0;
    }
    {
        // The block ends the saved viewport's life, so the clipping is confined to the titles. The
        // viewport needs the main bar's slide added by hand, while the text calls take the
        // window's x as elsewhere.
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
    if (!on) {
        // The front window gets the stronger veil: with a at 200, 40 against 20 behind another
        // dialog.
        const int listVeil = FrontDialog == kWindow ? a / 5 : a / 10;
        DrawFillRectScreen(kWhite, listVeil, x + kNumberX, y + kListTop, x + width - 28, y + listEnd);
        DrawFillRectScreen(
            kWhite, DimAlphaBehindFront(a / 2, kWindow, 50), x + width - 30, y + kListTop, x + width - 12, y + listEnd);
    }

    const int bottom = height - 35;
    const int ba = a / d;
    DrawTextClipped(x + width - 144, x + width - 26, y + height - 32, y + height - 20, x + width - 144, y + height - 32,
        GetWindowText(kWindow, 2), AlignLeft, FontKindAuto, ba, kTextColour);
    At(kRepeatBox, width - 174, bottom, ba);
    // Carries the box's right edge across the label beside it, which starts at width - 144. This
    // is a screen position, hence the added x.
    Control(kRepeatBox).right = x + width - 28;
    if (OptionValue(OptionId::PlayListRepeat) != 0) At(kCheckMark, width - 174, bottom, ba);
    At(kPlayButton, 11, bottom, ba);
    At(kStopButton, 11, bottom, ba);
    At(kPreviousButton, 51, bottom, ba);
    At(kNextButton, 51, bottom, ba);
    if (!on)
        for (int id : {kPlayButton, kPreviousButton, kRepeatBox}) Control(id).drawn = 0;
    // Drawn last to cover the whole window, and with the alpha as passed in, not the dimmed one.
    DrawVeilBehindFront(kWindow, alpha);
}

} // namespace playlist_window

void DrawPlayListWindow(int x, int y, int alpha) { playlist_window::Draw(x, y, alpha); }
