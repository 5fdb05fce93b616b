/*
 * Draws the options as a two-column list that scrolls inside a clipped area. The draw clamps the
 * scroll index, clears the flags of the row controls, then draws the visible entries, and each
 * entry that can be chosen gets its flags and place back as it is drawn. An entry's value, kind
 * and dependency on an earlier entry decide its look. The order matters: clearing after the rows
 * would leave none of them hittable.
 */
#include "ui/contents/OptionsWindow.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/windows/OptionsWindow.h"

#include <algorithm>
#include <cstdlib>

namespace options_window {

constexpr int kWindow = WindowOptions;
constexpr int kFirstFrame = OptionsBody, kLastFrame = OptionsTitle;
constexpr int kScrollTrack = OptionsScrollTrack, kScrollThumb = OptionsThumb;
constexpr int kFirstRow = OptionsFirstRow, kResetButton = OptionsDefaults, kCheckMark = OptionsTick;
constexpr int kTrackHeight = 243;
constexpr int kListX = 11, kListY = 36, kListWidth = 524, kListHeight = 280;
constexpr int kRowStep = 20, kFirstRowY = 44, kColumnOffset = 266;
constexpr int kIndent = 20, kLabelX = 41, kRuleRight = 260, kConnectorX = 19, kConnectorEnd = 30;
constexpr int kConnectorStep = 9;
constexpr std::uint32_t kRuleColour = 0xC6C5B4;
constexpr int kFirstTextColumn = 2;
constexpr int kSeparator = -1;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The divisor of a row's alpha from its kind and its dependency.
struct RowLook {
    int divisor = 1;
    int connectorDivisor = 1;
};

// The size of a dependency is the distance back to the parent entry and its sign tells which
// parent value dims the row: entry 12 with 2 is halved while entry 10 is 0, with −2 while entry 10
// is 1.
static RowLook LookOf(int entry) {
    RowLook look;
    const int n = GetOptionDependency(entry);
    if (n != 0) {
        const int parent = GetOptionValue(entry - std::abs(n));
        if ((n > 0 && parent == 0) || (n < 0 && parent == 1)) look.divisor = 2;
    }
    const int kind = OptionIndexTable[std::size_t(entry)].display;
    // The kind is tested after the dependency and replaces its divisor, so a faded row has a fifth
    // of the alpha whatever its parent says.
    if (kind == kOptionRowFaded) look.divisor = 5;
    if (kind == kOptionRowDotted) {
        look.divisor = 6;
        look.connectorDivisor = 3;
    }
    return look;
}

static void DrawEntry(int x, int y, int alpha, int entry, int row, int offset) {
    const int rowY = y + kFirstRowY + kRowStep * row;
    const int value = GetOptionValue(entry);
    // The separator is itself negative, so it must be tested before the line that drops negative
    // values.
    if (value == kSeparator) {
        DrawLineScreen(kRuleColour, alpha, x + offset + kLabelX, rowY + 2, x + offset + kRuleRight, rowY + 2);
        return;
    }
    if (value < 0) return;
    const int kind = OptionIndexTable[std::size_t(entry)].display;
    if (kind == kOptionRowHidden) return;
    // A row of kind kOptionRowDotted is a place kept for an option the game
    // does not have: it stays empty, without a box, a connector or a label
    // (empty boxes there read as letters the font could not draw).
    if (kind == kOptionRowDotted) {
        UiControlRecord& place = Control(kFirstRow + entry);
        place.flags = 0;
        place.drawn = 0;
        return;
    }
    const RowLook look = LookOf(entry);
    const int n = GetOptionDependency(entry);
    const int indent = n != 0 ? kIndent : 0;
    if (n != 0) {
        const int connectorAlpha = alpha / look.connectorDivisor;
        const int cx = x + offset + kConnectorX;
        // The upright line is 9 pixels longer for each step of distance to the parent: it starts
        // 10 pixels above rowY for a distance of 1 and 19 above for 2.
        DrawLineScreen(kRuleColour, connectorAlpha, cx, rowY - 1 - kConnectorStep * std::abs(n), cx, rowY);
        DrawLineScreen(kRuleColour, connectorAlpha, cx, rowY, x + offset + kConnectorEnd, rowY);
    }
    const int id = kFirstRow + entry;
    UiControlRecord& c = Control(id);
    // The stored place is relative to the window, so x and y are left out. It must be set before
    // the draw below, which knows the row only by its control id.
    c.x = indent + offset + kListX;
    c.y = kListY + kRowStep * row;
    // Only a row with full alpha can be hit; a dimmed one is shown but cannot be switched.
    c.flags = look.divisor == 1 ? kControlImageAlways | kControlHittable : 0;
    const int rowAlpha = alpha / look.divisor;
    DrawControl(id, rowAlpha);
    // Kinds are compared by their order here: those up to the faded kind lose the drawn mark and
    // those from it on get a label, so a faded row has a label but no mark.
    if (kind <= kOptionRowFaded) c.drawn = 0;
    const int labelX = x + indent + offset + kLabelX;
    if (kind >= kOptionRowFaded)
        DrawTextAt(FontKindAuto, GetWindowText(kWindow, kFirstTextColumn + entry), labelX, rowY - 5, 0, rowAlpha,
            TheOptionsWindow().rowTextColour);
    // One tick control serves all rows: taking its own place away from the row's place gives the
    // offset that moves it there.
    if (value == 1 && kind == kOptionRowOrdinary)
        DrawControlOffset(
            kCheckMark, c.x - Control(kCheckMark).x, kListY + kRowStep * row - Control(kCheckMark).y, rowAlpha);
}

static void Draw(int x, int y, int alpha) {
    const int a = DimWindowAlphaBehindFront(alpha, kWindow);
    ClearWindowControlsDrawn(kWindow);
    DrawWindowFrame(kWindow, a);
    for (int id = kFirstFrame; id <= kLastFrame; ++id) DrawControl(id, a);
    UiControlRecord& thumb = Control(kScrollThumb);
    // The clamped index is written back, so the thumb keeps a valid value. At the limit of 36 the
    // last visible row is entry 36 + 13 = 49, the end of the first column.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, kOptionListLastScroll);
    const UiControlRecord& track = Control(kScrollTrack);
    // The track's picture is stretched to 243 pixels; the lower bound of 1 keeps a track without
    // height from dividing by zero.
    DrawControlScaled(kScrollTrack, a, 1.0f, float(kTrackHeight) / float(std::max(track.height, 1)));
    for (int id = kScrollTrack + 1; id <= kScrollThumb; ++id) DrawControl(id, a);
    // Rows off the visible part are neither drawn nor hittable this frame.
    for (int e = 0; e < kOptionCount; ++e) Control(kFirstRow + e).flags = 0;
    {
        // The saved viewport lives only in this block, so the clip to the list is over before the
        // reset button and the veil are drawn.
        const SavedViewport kept;
        if (SetViewportClipped(x + MainBarSlide() + kListX, y + kListY, kListWidth, kListHeight)) {
            const int s = thumb.scrollPos;
            for (int r = 0; r < kOptionVisibleRows; ++r)
                for (int column = 0; column < 2; ++column) {
                    // The second column starts 50 entries on: scroll index 10, row 3 and column 1
                    // give entry 63. The test below covers a table that ends before the second
                    // column does.
                    const int entry = s + r + kOptionColumnEntries * column;
                    if (entry < kOptionCount) DrawEntry(x, y, a, entry, r, kColumnOffset * column);
                }
        }
    }
    DrawControl(kResetButton, a);
    DrawVeilBehindFront(kWindow, alpha);
}

} // namespace options_window

void DrawOptionsWindow(int x, int y, int alpha) { options_window::Draw(x, y, alpha); }
