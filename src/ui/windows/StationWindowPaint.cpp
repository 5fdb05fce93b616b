/*
 * Lays out and paints four windows: the station window, the points window, and the pop-ups for a
 * timetable value and a route. CStationWindow::BeforePaint runs the layout of the window about to
 * be painted, which writes sizes, positions and hit flags into WindowTable and UiControlTable. The
 * Draw functions then read those tables back, so painting without a layout first would use stale
 * places and scroll positions. What is shown comes from the cells and the drop-down record in
 * TheStationWindow(), the timetable editor's summary and the shared selection arrays. The
 * per-platform-line option decides throughout whether a station row stands for a train or for a
 * train and line.
 */
#include "ui/windows/StationWindowPaint.h"

#include "core/Minutes.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/PointsSchedule.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "world/BuildTool.h"

#include <algorithm>
#include <array>

namespace kv_station_paint {

// Row i's cells: control StationFirstRow + kCellStride × k + i for the
// nine fields k of a row.
constexpr int kCellStride = station_layout::kStationCellRows;
// The values serve as indexes: Cell() multiplies them by the stride to find a control, and
// LayOutRow's table of places is in the same order. LayOutRow also compares ranges of them, so the
// fields from hour to months must stay adjacent, with direction and work last.
enum Field : int {
    FieldRow = 0,
    FieldMode = 1,
    FieldHour = 2,
    FieldMinute = 3,
    FieldInterval = 4,
    FieldDays = 5,
    FieldMonths = 6, // a one-pixel field, clickable with the time fields
    FieldDirection = 7,
    FieldWork = 8,
    FieldCount = 9,
};
// Window texts of 82.
constexpr int kTextTitle = 0;
constexpr int kTextTrain = 3;
constexpr int kTextLine = 4;
constexpr int kTextHourUnit = 5;
constexpr int kTextIrregular = 6;
// Window 87 (the new-entry template) tints the selected rows' strip.

constexpr int kTitleHeight = 19;
// The name header starts at 20 and is 19 high by its descriptor, so its last pixel line is 38. The
// list's frame is drawn on that line and the cells begin just below it.
constexpr int kListTop = 38;
constexpr int kCellTop = 39;
constexpr int kTextTop = 43;
constexpr int kWindowExtraWidth = 65;
constexpr int kWindowExtraHeight = 42;
constexpr int kLineLabelExtra = 24;
constexpr float kTitleIconWidth = 16.0f;
constexpr int kTimeFieldWidth = 25;
constexpr int kDigitPairs = 2;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kText = 0x101820;
constexpr std::uint32_t kIrregularRow = 0x0055BB;
constexpr std::uint32_t kStripSelected = 0xFFF1BB;
constexpr std::uint32_t kStripTemplate = 0xD8E9FF;
constexpr std::uint32_t kListFrame = 0x4B799E;
// Entries of the column texts; a value outside them leaves its cell empty.
constexpr int kStopModeTexts = 8;
constexpr int kDayTexts = 4;
constexpr int kDirectionTexts = 2;
constexpr int kWorkTexts = 4;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }
static int Cell(int field, int row) { return StationFirstRow + kCellStride * field + row; }

// Read afresh at each use instead of being kept, so layout, drawing and the guide page follow a
// change of the option at the next paint.
static bool PerLine() { return OptionValue(OptionId::TimetablePerPlatformLine) != 0; }

// Changes the one bit and keeps the control's other flags, unlike the drop-down's layout, which
// replaces the whole flag byte.
static void SetHittable(int id, bool hittable) {
    UiControlRecord& c = Control(id);
    c.flags = std::uint8_t(hittable ? (c.flags | kControlHittable) : (c.flags & ~kControlHittable));
}

// The range is tested before the text function is called, so that function is never asked for an
// index outside 0 to count − 1.
static void DrawIndexedText(
    const char16_t* (*text)(int), int value, int count, int x, int y, int alpha, std::uint32_t colour) {
    if (value >= 0 && value < count) DrawTextAt(FontKindAuto, text(value), x, y, AlignCentre, alpha, colour);
}

// How a row's fields react and show, by the entry's stop mode.
struct RowLook {
    bool timeHittable = false;
    bool workHittable = false;
    int timeAlpha = 0;
    int workAlpha = 0;
};
// A passing train has no usable fields beyond its mode, so everything else is dimmed to a third.
// Regular departures enable everything. The remaining modes, and departures on a row with minute
// settings of its own, lock and dim the time fields but leave direction and work usable. With a =
// 255 the dimmed alpha is 85.
static RowLook LookOf(int mode, bool irregularRow, int a) {
    if (mode == kStopPass) return {false, false, a / 3, a / 3};
    if (mode == kStopDepartures && !irregularRow) return {true, true, a, a};
    return {false, true, a / 3, a};
}

// The editor's summary entry a row shows.
static const TimetableEditorEntry& EntryOf(StationToolRow row) {
    return StationSummary[std::size_t(SummaryIndex(row.train, row.line))];
}

// A row whose train has minute-by-minute settings of its own at the station.
static bool IsIrregularRow(StationToolRow row) {
    // The slot flag is looked up with the line counted from 1, while the row counts it from 0,
    // hence the + 1. With no record shown, no row is irregular.
    const StationTimetableRecord* record = ShownTimetableRecord;
    return record && CStationTimetable::TestSlotFlag(15, row.line + 1, *record, row.train) != 0;
}

// The train and platform line of visible row n; a train outside the editor's
// trains has no row.
static bool RowShown(StationToolRow row) { return row.train >= 0 && row.train < kEditorTrains; }

// Visible row i's nine fields, laid across the window and hittable by the
// row's stop mode.
static void LayOutRow(int i, int n, const StationToolColumns& c, bool perLine, int lines) {
    const int T = c.train, M = c.mode, I = c.interval, A = c.days, B = c.direction, C = c.work;
    const StationToolRow row = StationToolRowOf(n, perLine, lines);
    if (!RowShown(row)) return;
    // Alpha is passed as 0 because only the two hit flags of the result are used here; DrawRow
    // asks again with the real alpha.
    const RowLook look = LookOf(EntryOf(row).departureMode, IsIrregularRow(row), 0);
    struct Place {
        int x, width;
    };
    // Places are relative to the window, and neighbouring cells share one pixel column so that
    // their borders coincide. With a train column of 64 and a mode column of 76, the mode cell
    // covers 65 to 141, the hour 141 to 165 and the minute 165 to 189. Whoever changes one offset
    // must move all the fields to its right, and the matching text positions in DrawRow.
    const Place places[FieldCount] = {{1, c.WindowWidth() - 16}, {T + 1, M + 1}, {T + M + 1, kTimeFieldWidth},
        {T + M + 25, kTimeFieldWidth}, {T + M + 49, I + 1}, {T + M + I + 49, A + 1}, {T + M + I + A + 49, 1},
        {T + M + I + A + 49, B + 1}, {T + M + I + A + B + 49, C + 1}};
    // The mode cell stays clickable for every shown row, since it is the way out of a mode that
    // locks the others. The row strip's own hit flag is not touched, and the cells' height is left
    // as it is.
    for (int k = 0; k < FieldCount; ++k) {
        const int id = Cell(k, i);
        if (k == FieldMode) SetHittable(id, true);
        if (k >= FieldHour && k <= FieldMonths) SetHittable(id, look.timeHittable);
        if (k >= FieldDirection) SetHittable(id, look.workHittable);
        UiControlRecord& control = Control(id);
        control.x = places[k].x;
        control.y = kCellTop + kStationToolRowHeight * i;
        control.width = places[k].width;
    }
}

static void DrawTitleBar(int x, int y, int a, int width) {
    constexpr int w = WindowStationTool;
    DrawFillRectScreen(kWhite, a, x, y, x + width - 1, y + kTitleHeight);
    DrawFrameRect(kBlack, a, x, y, x + width - 1, y + kTitleHeight);
    // The icon is stretched sideways to fill the bar inside its frame: for a window 395 wide the
    // factor is 393 / 16, about 24.6.
    DrawControlScaled(StationTitleIcon, a / 2, float(width - 2) / kTitleIconWidth, 1.0f);
    // The title is drawn twice, first faintly one pixel to the right and then at full strength,
    // which thickens the letters.
    DrawTextAt(FontKindAuto, GetWindowText(w, kTextTitle), x + 10, y + 5, AlignLeft, a / 3, kText);
    DrawTextAt(FontKindAuto, GetWindowText(w, kTextTitle), x + 9, y + 5, AlignLeft, a, kText);
    DrawControl(StationHelp, a);
    DrawControl(StationClose, a);
    // The separator stands at the help button's left edge. Two lines lie over each other, the
    // stronger one a pixel shorter at both ends, so the ends look softer than the middle.
    const int separator = x + width - 46;
    DrawLineScreen(kBlack, a / 5, separator, y + 2, separator, y + 18);
    DrawLineScreen(kBlack, 2 * a / 5, separator, y + 3, separator, y + 17);
    // The height comes from WindowTable, where LayOut stored it for the current number of rows.
    DrawFrameRect(kBlack, a, x, y, x + width - 1, y + WindowTable[w].height - 1);
    DrawControl(StationBody, a);
}

static void DrawRow(int x, int y, int a, int i, int n, const StationToolColumns& c, bool perLine, int lines) {
    const int T = c.train, M = c.mode, I = c.interval, A = c.days, B = c.direction, C = c.work;
    const StationToolRow row = StationToolRowOf(n, perLine, lines);
    if (!RowShown(row)) return;
    const TimetableEditorEntry& e = EntryOf(row);
    const bool irregularRow = IsIrregularRow(row);
    const std::uint32_t colour = irregularRow ? kIrregularRow : kText;
    const RowLook look = LookOf(e.departureMode, irregularRow, a);
    // The two row modes keep separate selections: per train and line, or per train alone. Only the
    // value 1 counts as selected.
    const bool selected = perLine ? ListSelectionArrays.trainLines[std::size_t(row.train)][std::size_t(row.line)] == 1
                                  : ListSelectionArrays.trainRows[std::size_t(row.train)] == 1;

    const int textY = y + kTextTop + kStationToolRowHeight * i;
    for (int k = 0; k < FieldCount; ++k) {
        const int id = Cell(k, i);
        DrawControlPressed(id, a, 0, 0, selected ? 1 : 0);
        // The hour and minute cells meet at this pixel column. Painting it in the row's background
        // colour hides the border, so the two read as one time field. It has to follow the drawing
        // of the minute cell, which would cover it again, and the colour has to match the strip:
        // white when unselected, otherwise one of the two tints.
        if (k == FieldMinute) {
            const std::uint32_t strip = !selected       ? kWhite
                : IsWindowOpen(WindowTimetableTemplate) ? kStripTemplate
                                                        : kStripSelected;
            DrawLineScreen(strip, a, x + T + M + 25, textY - 3, x + T + M + 25, textY + 12);
        }
    }

    // The train, and with per-line rows the platform line.
    const int numberShift = perLine ? kLineLabelExtra : 0;
    // With a row per line, the train's caption and number stand only on the row of its first line.
    // The shift takes back the 24 pixels by which that mode widens the train column, so the number
    // keeps its place: 64 − 19 = 45 in one mode and 88 − 19 − 24 = 45 in the other.
    if (!perLine || row.line == 0) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextTrain), x + 9, textY, AlignLeft, a, kText);
        DrawTextAt(FontKindAuto, u"#", x + T - 21 - numberShift, textY, AlignRight, a, kText);
        DrawInt64Text(x + T - 19 - numberShift, textY, row.train + 1, kDigitPairs, AlignLeft, a, kText);
    }
    if (perLine) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextLine), x + T - 13, textY, AlignRight, a, kText);
        DrawInt64Text(x + T - 11, textY, row.line + 1, 1, AlignLeft, a, kText);
    }

    DrawIndexedText(GetStopModeText, e.departureMode, kStopModeTexts, x + T + M / 2 + 2, textY, a, colour);

    const int ta = look.timeAlpha;
    const int timeX = x + T + M;
    // The order of the cases matters: an entry marked as having no pattern shows the irregular
    // text even when its mode is departures, because a single first time would not describe it.
    if (e.noPattern != 0) {
        DrawTextAt(
            FontKindAuto, GetWindowText(WindowStationTool, kTextIrregular), timeX + 26, textY, AlignCentre, ta, colour);
    } else if (e.departureMode == kStopDepartures) {
        // The clamp keeps a stored value outside the day from showing an impossible time. 485
        // gives hour 8 and minute 5, while 1500 is held at 1439 and gives 23 and 59.
        const int minute = std::clamp(e.firstMinute, 0, kMinutesPerDay - 1);
        DrawInt64Text(timeX + 8, textY, minute / kMinutesPerHour, kDigitPairs, AlignLeft, ta, colour);
        DrawTextAt(FontKindAuto, u":", timeX + 24, textY, AlignLeft, ta, colour);
        DrawInt64Text(timeX + 30, textY, minute % kMinutesPerHour, kDigitPairs, AlignLeft, ta, colour);
    } else {
        DrawTextAt(FontKindAuto, u"-- : --", timeX + 9, textY, AlignLeft, ta, colour);
    }

    const int c0 = x + T + M + I / 2 + 50;
    // The interval has its own irregular mark, independent of the one for the time. A regular
    // interval is shown in whole hours, so 120 minutes gives 2; an interval of 0 gets the dash, as
    // do modes other than departures.
    if (e.irregular != 0) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextIrregular), c0, textY, AlignCentre, ta, colour);
    } else if (e.departureMode == kStopDepartures && e.interval != 0) {
        DrawInt64Text(c0 + 4, textY, e.interval / kMinutesPerHour, kDigitPairs, AlignRight, ta, colour);
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextHourUnit), c0 + 5, textY, AlignLeft, ta, colour);
    } else {
        DrawTextAt(FontKindAuto, u"-", c0, textY, AlignCentre, ta, colour);
    }

    // The days belong to the time fields and take their alpha and the row's colour. Direction and
    // cargo work follow the other alpha and keep the normal text colour even on an irregular row.
    DrawIndexedText(GetOperatingDayText, e.days, kDayTexts, x + T + M + I + A / 2 + 51, textY, ta, colour);
    DrawIndexedText(
        GetDirectionText, e.firstFlag, kDirectionTexts, x + T + M + I + A + B / 2 + 51, textY, look.workAlpha, kText);
    DrawIndexedText(
        GetCargoWorkText, e.secondValue, kWorkTexts, x + T + M + I + A + B + C / 2 + 50, textY, look.workAlpha, kText);
}

// The columns of the language group and row mode, and the rows shown.
static StationToolColumns Columns() { return StationToolColumnsFor(LanguageWidthFlag, PerLine()); }
static int Rows() { return PerLine() ? kStationToolLineRows : kStationToolTrainRows; }

// The tool laid out for its language group and row mode: the rows the list
// shows, the window's and body's size, the title buttons and the scroll bar
// at the right edge, the list's thumb, each visible row's fields and the
// name header and field across the window.
static void LayOut() {
    constexpr int w = WindowStationTool;
    (void)SetLanguageWidthFlag(CurrentLanguage);
    const bool perLine = PerLine();
    // Columns() reads LanguageWidthFlag, so the flag is set for the current language first;
    // otherwise a change of language would be laid out with the former widths.
    const StationToolColumns c = Columns();
    const int rows = Rows();
    // This count is shared with other lists: the points window's Rows() reads the same variable
    // and clamps it to its own limit.
    ListVisibleRows = rows;

    const int width = c.WindowWidth();
    const int height = rows * kStationToolRowHeight + kWindowExtraHeight;
    WindowTable[w].width = width;
    WindowTable[w].height = height;
    Control(StationBody).width = width;
    Control(StationBody).height = height;
    for (int id : {StationScrollTrack, StationScrollUp, StationScrollDown}) Control(id).x = width - 15;
    Control(StationThumb).x = width - 14;
    Control(StationClose).x = width - 23;
    Control(StationHelp).x = width - 46;
    // The same formula as the down button's place in the control descriptor, but for the rows now
    // shown instead of the fixed twelve.
    Control(StationScrollDown).y = rows * kStationToolRowHeight + 25;

    // The thumb is updated before its scroll position is read, so the rows below are laid out for
    // the position that Draw will use too.
    UpdateScrollThumbTimetable();
    const int lines = StationLines();
    const int first = Control(StationThumb).scrollPos;
    for (int i = 0; i < rows; ++i) LayOutRow(i, first + i, c, perLine, lines);

    // The name field starts after the header's caption (StationNameFieldLeft).
    const int nameLeft = StationNameFieldLeft(c.train, GetControlLabelText(StationNameHeader));
    UiControlRecord& header = Control(StationNameHeader);
    header.x = 1;
    header.y = kTitleHeight + 1;
    header.width = width - 2;
    UiControlRecord& field = Control(StationNameField);
    // Header and field end at the same pixel. In a window 395 wide with nameLeft at 64, the field
    // starts at 65 and is 329 wide, the header starts at 1 and is 393 wide, and both stop at 393.
    field.x = nameLeft + 1;
    field.y = kTitleHeight + 1;
    field.width = width - nameLeft - 2;
}

static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowStationTool;
    const int a = alpha;
    ClearWindowControlsDrawn(w);
    const StationSelectionRecord& s = TheStationWindow().stationSelection;
    // Draw looks the station up itself, since DrawStationTool can be called apart from
    // BeforePaint, and paints nothing when the cell has none.
    if (!ShowStationAtCell(s.x, s.y, s.level)) return;

    const bool perLine = PerLine();
    const StationToolColumns c = Columns();
    const int rows = Rows();
    const int width = c.WindowWidth();
    const int height = WindowTable[w].height;

    DrawTitleBar(x, y, a, width);

    const int lines = StationLines();
    const int first = Control(StationThumb).scrollPos;
    for (int i = 0; i < rows; ++i) DrawRow(x, y, a, i, first + i, c, perLine, lines);

    // The station's name over the list, in a field that starts after the
    // header's caption: a caption longer than the train column pushes it
    // right rather than being covered.
    const int nameLeft = StationNameFieldLeft(c.train, GetControlLabelText(StationNameHeader));
    DrawControl(StationNameHeader, a);
    DrawControl(StationNameField, a);
    // The name is anchored at the right edge and clipped at the field's left edge, so a name that
    // is too long loses its beginning and does not run over the caption.
    DrawTextClipped(x + nameLeft + 1, x + width - 8, y + 24, y + 36, x + width - 8, y + 24,
        TheStationWindow().nameEdit.data(), AlignRight, FontKindAuto, a, kText);

    // The track image is scaled from its control's own height to the list's; the lower bound of 1
    // keeps a control with no height from causing a division by zero.
    const int trackHeight = std::max(Control(StationScrollTrack).height, 1);
    DrawControlScaled(StationScrollTrack, a, 1.0f, float(rows * kStationToolRowHeight - 31) / float(trackHeight));
    for (int id : {StationScrollUp, StationScrollDown, StationThumb}) DrawControl(id, a);
    // The frames are drawn last so that the rows and the scroll bar cannot cover them.
    DrawFrameRect(kBlack, a, x, y + kListTop, x + width - 1, y + height - 1);
    DrawFrameRect(kListFrame, a, x + 1, y + 1, x + width - 2, y + height - 2);
}

} // namespace kv_station_paint

// The extra 65 pixels are what the variable columns leave out. The offsets in LayOutRow end the
// work cell 50 pixels past the sum of the columns, and the scroll bar takes the remaining 15.
// Columns of 64, 76, 32, 44, 44 and 70 add up to 330 and give a window 395 wide, with the scroll
// bar starting at 380.
int StationToolColumns::WindowWidth() const {
    return train + mode + interval + days + direction + work + kv_station_paint::kWindowExtraWidth;
}

// Layout and drawing both call this, which keeps the field's control and the clipped name aligned.
// If the caption with its inset and gap ends at 50, a train column of 64 decides; if it ends at
// 70, the field starts from 70. The line count is filled by the measuring call but not needed.
int StationNameFieldLeft(int trainColumn, const char16_t* caption) {
    int width = 0, lines = 0;
    MeasureTextBlock(caption, width, lines);
    // The caption starts one pixel into the window, at its control's indent.
    return std::max(trainColumn, 1 + kCaptionLeftInset + width + kStationNameCaptionGap);
}

// Only the value 1 picks the wide set; any other value gets the narrow one. Per-line rows widen
// the train column alone, to make room for the line number, so the narrow window grows from 395 to
// 419 and the wide one from 506 to 530.
StationToolColumns StationToolColumnsFor(int wideLanguage, bool perLine) {
    StationToolColumns c =
        wideLanguage == 1 ? StationToolColumns{70, 96, 44, 69, 64, 98} : StationToolColumns{64, 76, 32, 44, 44, 70};
    if (perLine) c.train += kv_station_paint::kLineLabelExtra;
    return c;
}

StationToolRow StationToolRowOf(int n, bool perLine, int lines) {
    if (!perLine) return {n, 0};
    const int l = std::clamp(lines, 1, kPlatformLinesPerRow);
    return {n / l, n % l};
}

void DrawStationTool(int x, int y, int alpha) { kv_station_paint::Draw(x, y, alpha); }


namespace kv_station_paint::points {

constexpr int kNameCellWidth = 71;
constexpr int kSettingCellWidth = 61;
// The name cell is drawn from pixel 1 and the setting cell from 71, so they share a border column,
// and the setting cell ends at 131, right before the scroll bar at 132.
constexpr int kSettingCellX = 71;
constexpr int kHelpX = 101;
constexpr int kCloseX = 124;
constexpr int kScrollX = 132;
constexpr int kThumbX = 133;
constexpr int kTitleHeight = 19;
// A fixed factor is enough here because this window's width is constant; the station window has to
// compute its own.
constexpr float kTitleIconStretch = 9.0625f;
constexpr int kSeparatorX = 101;
constexpr int kRowsTop = 20;
constexpr int kRowTextTop = 24;
constexpr int kTrainLabelX = 10;
constexpr int kHashX = 49;
constexpr int kNumberX = 51;
constexpr int kSettingX = 102;
constexpr int kTrainLabel = 2;
// The text for a train with settings of its own is also the last of the three valid setting texts.
// A route choice of 2 therefore shows the same words, but in the normal colour.
constexpr int kDetailedSetting = 2;
constexpr int kSettingCount = 3;
constexpr int kPointsOccurrence = 0; // pointsSelection.values: the repeat count
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kText = 0x101820;
constexpr std::uint32_t kOwnSettings = 0x0055BB;
constexpr std::uint32_t kListFrame = 0x4B799E;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// ListVisibleRows may hold the count of another list, such as the station window's, so it is
// clamped before it sizes this window and indexes its cells.
static int Rows() { return std::clamp(int(ListVisibleRows), 1, kPointsListRows); }

// Returns −1 for a slot outside the fleet. Inside it the stored value is passed on unchecked, so a
// caller that uses it as a text index must test the range, as Draw does.
static int SettingOf(int slot) {
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots) return -1;
    return PointsRouteChoice[std::size_t(slot)];
}

// The picked points still stand in the schedule.
static bool PointsShown() {
    CPointsSchedule* schedule = SingletonTable.pointsSchedule;
    const PointsSelectionRecord& p = TheStationWindow().pointsSelection;
    return schedule && schedule->GetRecord(p.values[kPointsOccurrence], p.x, p.y, p.level);
}

// The window laid out for the rows it shows: its size, the title buttons and
// scroll bar, the thumb's scroll kept to the train slots and each row's
// cells.
static void LayOut() {
    constexpr int w = WindowPointsTool;
    (void)SetLanguageWidthFlag(CurrentLanguage);
    const int rows = Rows();
    const int listBottom = rows * kPointsRowHeight;
    WindowTable[w].width = kPointsWindowWidth;
    WindowTable[w].height = listBottom + 23;
    Control(PointsBody).width = kPointsWindowWidth;
    Control(PointsBody).height = listBottom + 23;
    Control(PointsScrollDown).y = listBottom + 6;
    for (int id : {PointsScrollTrack, PointsScrollUp, PointsScrollDown}) Control(id).x = kScrollX;
    Control(PointsThumb).x = kThumbX;
    Control(PointsHelp).x = kHelpX;
    Control(PointsClose).x = kCloseX;
    UiControlRecord& thumb = Control(PointsThumb);
    // Draw indexes the selection array with scrollPos + i without a test of its own, and this
    // clamp keeps that sum within the slots: with 12 rows the highest start is kTrainSlots − 12,
    // and the last row shows slot kTrainSlots − 1.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, CTrainFleet::kTrainSlots - rows);
    for (int i = 0; i < rows; ++i) {
        Control(PointsFirstName + i).width = kNameCellWidth;
        Control(PointsFirstRoute + i).width = kSettingCellWidth;
    }
}

static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowPointsTool;
    const int a = alpha;
    // This test also covers the schedule pointer, which is used without a further check just
    // below.
    if (!PointsShown()) return;
    const PointsSelectionRecord& p = TheStationWindow().pointsSelection;
    const int record = SingletonTable.pointsSchedule->FindRecord(p.values[kPointsOccurrence], p.x, p.y, p.level);
    const int rows = Rows();
    const int listBottom = rows * kPointsRowHeight;

    DrawFillRectScreen(kWhite, a, x, y, x + kPointsWindowWidth - 1, y + kTitleHeight);
    DrawFrameRect(kBlack, a, x, y, x + kPointsWindowWidth - 1, y + kTitleHeight);
    DrawControlScaled(PointsTitleIcon, a / 2, kTitleIconStretch, 1.0f);
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 10, y + 5, AlignLeft, a / 3, kText);
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 9, y + 5, AlignLeft, a, kText);
    DrawControl(PointsHelp, a);
    DrawControl(PointsClose, a);
    DrawLineScreen(kBlack, a / 5, x + kSeparatorX, y + 2, x + kSeparatorX, y + 18);
    DrawLineScreen(kBlack, 2 * a / 5, x + kSeparatorX, y + 3, x + kSeparatorX, y + 17);
    DrawFrameRect(kBlack, a, x, y, x + kPointsWindowWidth - 1, y + WindowTable[w].height - 1);
    DrawControl(PointsBody, a);

    const UiControlRecord& thumb = Control(PointsThumb);
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    for (int i = 0; i < rows; ++i) {
        const int slot = thumb.scrollPos + i;
        const int rowY = y + kRowTextTop + kPointsRowHeight * i;
        const int pressed = ListSelectionArrays.trainRows[std::size_t(slot)] == 1 ? 1 : 0;
        DrawControlPressed(PointsFirstName + i, a, 1, kRowsTop + kPointsRowHeight * i, pressed);
        DrawControlPressed(PointsFirstRoute + i, a, kSettingCellX, kRowsTop + kPointsRowHeight * i, pressed);
        DrawTextAt(FontKindAuto, GetWindowText(w, kTrainLabel), x + kTrainLabelX, rowY, AlignLeft, a, kText);
        DrawTextAt(FontKindAuto, u"#", x + kHashX, rowY, AlignRight, a, kText);
        DrawInt64Text(x + kNumberX, rowY, slot + 1, 2, AlignLeft, a, kText);
        // The train's bit for this record of the schedule goes before its general route choice.
        // Without a fleet, the row falls back to the general choice.
        if (fleet && fleet->TestPointsTrainBit(slot, record) != 0) {
            DrawTextAt(FontKindAuto, GetPointsSettingText(kDetailedSetting), x + kSettingX, rowY, AlignCentre, a,
                kOwnSettings);
        } else {
            // A value the saved block brought in outside the texts leaves the
            // cell empty.
            const int setting = SettingOf(slot);
            if (setting >= 0 && setting < kSettingCount)
                DrawTextAt(FontKindAuto, GetPointsSettingText(setting), x + kSettingX, rowY, AlignCentre, a, kText);
        }
    }

    const int trackHeight = std::max(Control(PointsScrollTrack).height, 1);
    DrawControlScaled(PointsScrollTrack, a, 1.0f, float(listBottom - 31) / float(trackHeight));
    for (int id : {PointsScrollUp, PointsScrollDown, PointsThumb}) DrawControl(id, a);
    DrawFrameRect(kBlack, a, x, y + kTitleHeight, x + kPointsWindowWidth - 1, y + listBottom + 22);
    DrawFrameRect(kListFrame, a, x + 1, y + 1, x + kPointsWindowWidth - 2, y + listBottom + 21);
}

} // namespace kv_station_paint::points

int PointsSettingOfTrain(int slot) { return kv_station_paint::points::SettingOf(slot); }
int PointsWindowRows() { return kv_station_paint::points::Rows(); }
void DrawPointsWindow(int x, int y, int alpha) { kv_station_paint::points::Draw(x, y, alpha); }

namespace kv_station_paint::lists {

constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kOutline = 0x000000;
constexpr std::uint8_t kRowFlags = kControlHittable;
constexpr int kRowStep = 18;
constexpr int kListPadding = 3;
constexpr int kDimDivisor = 3;

constexpr int kDropDownMaxEntries = TimetableLastValueRow - TimetableFirstValueRow + 1;
constexpr int kDropDownRow = 18;
// Both heights are rows of 18 pixels plus the padding of 3: six rows make 111, and the title row
// above them makes 129.
constexpr int kWideDropDownHeight = 111;
constexpr int kTitledDropDownHeight = 129;
constexpr int kTitledEntries = 13;
constexpr int kColumnRows = 6;
constexpr int kLabelDropDown = 4;
// Indexed by kind − 1, like the two width tables. The count also picks the form in LayOut: 13
// means a title over two columns, 24 means four columns, and other counts give a single column.
// Changing a count can therefore change the shape of the list.
constexpr std::array<int, kDropDownKinds> kDropDownCounts = {7, 24, 6, 24, 3, 13, 2, 4};
// Column widths by kind: for languages 0, 7 and 8, and for the languages
// with longer words (1-6).
constexpr std::array<int, kDropDownKinds> kNarrowColumns = {76, 28, 24, 28, 44, 44, 44, 70};
constexpr std::array<int, kDropDownKinds> kWideColumns = {96, 28, 24, 28, 80, 44, 64, 98};
// These are the values of the drop-down record's kind field, and their order is tied to the three
// tables above.
enum DropDownKind : int {
    KindStop = 1,
    KindHours = 2,
    KindMinutes = 3,
    KindHoursOrNone = 4,
    KindDays = 5,
    KindMonths = 6,
    KindDirection = 7,
    KindCargoWork = 8
};
// The stop modes dimmed while the editor shows train rows: the waits for
// another train, which need the lines of one platform.
constexpr int kFirstTrainRowDimmed = kStopWaitOpposite;
constexpr int kLastTrainRowDimmed = kStopWaitArrival;

constexpr int kPointsListEntries = PointsLastRouteRow - PointsFirstRouteRow + 1;
constexpr int kPointsListWidth = 60;
constexpr int kPointsListHeight = 39;
constexpr int kPointsLabelDrop = 5;
constexpr int kPointsLabelX = 32;

static void SetSize(int window, int width, int height) {
    WindowTable[std::size_t(window)].width = width;
    WindowTable[std::size_t(window)].height = height;
}

static void Outline(int window, int x, int y, int alpha) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

// The hour an hour entry shows: the kept first hour, or the editor's
// current value's hour when none is kept.
static int HourBase(int kept) {
    // Hour 0 is a valid kept hour, so only a negative value means none. Without one, a current
    // value of 485 minutes starts the list at hour 8.
    return kept >= 0 ? kept : TheStationWindow().dropDown.currentMinutes / kMinutesPerHour;
}

// Computes the layout without touching any table, so it serves both the step that places the
// controls and the painter. For an unknown kind it returns the default layout, and the painter
// stops at a count of 0.
static DropDownLayout LayOut(int kind, int language) {
    DropDownLayout l;
    if (kind < 1 || kind > kDropDownKinds) return l;
    const std::size_t k = std::size_t(kind - 1);
    const bool wide = language >= 1 && language <= 6;
    const int w = wide ? kWideColumns[k] : kNarrowColumns[k];
    l.count = kDropDownCounts[k];
    l.columnWidth = w;
    // Entry 0 lies across both columns and the other twelve fill them downwards, six each. Entry 8
    // lands in column 1, row 2: with a column width of 44 that is x = 45, y = 37.
    if (l.count == kTitledEntries) {
        l.width = 2 * w + 1;
        l.height = kTitledDropDownHeight;
        l.entryX[0] = 1;
        l.entryY[0] = 1;
        l.entryWidth[0] = 2 * w + 1;
        for (int i = 1; i < l.count; ++i) {
            const int column = (i - 1) / kColumnRows, row = 1 + (i - 1) % kColumnRows;
            l.entryX[i] = 1 + w * column;
            l.entryY[i] = 1 + kDropDownRow * row;
            l.entryWidth[i] = w;
        }
    } else if (l.count == kDropDownMaxEntries) {
        // Entries run down each column before moving right. With a width of 28, entry 13 is in
        // column 2, row 1, at x = 57, y = 19, and the window is 113 wide.
        l.width = 4 * w + 1;
        l.height = kWideDropDownHeight;
        for (int i = 0; i < l.count; ++i) {
            l.entryX[i] = 1 + w * (i / kColumnRows);
            l.entryY[i] = 1 + kDropDownRow * (i % kColumnRows);
            l.entryWidth[i] = w;
        }
    } else {
        l.width = w + 1;
        // A single column grows with its entries: the seven stop modes need 7 × 18 + 3 = 129
        // pixels.
        l.height = kDropDownRow * l.count + kListPadding;
        for (int i = 0; i < l.count; ++i) {
            l.entryX[i] = 1;
            l.entryY[i] = 1 + kDropDownRow * i;
            l.entryWidth[i] = w + 1;
        }
    }
    return l;
}

// The hour entry i of the drop-down shows; −1 for an entry of another kind
// or the hours-or-none entry's none.
static int EntryHour(const TimetableDropDownRecord& dropDown, int i) {
    // The result can pass the end of the day and is not wrapped: from a base of 20, entry 5 of the
    // hours is 25. In the hours-or-none list entry 0 is the none, so entry 1 shows the base hour
    // itself.
    if (dropDown.kind == KindHours) return HourBase(dropDown.hourBase) + i;
    if (dropDown.kind == KindHoursOrNone && i > 0) return HourBase(dropDown.secondHourBase) + i - 1;
    return -1;
}

// The drop-down sized for its kind and language and its entries placed,
// each hittable but an hour past the day's.
static void LayOutDropDown() {
    const TimetableDropDownRecord& dropDown = TheStationWindow().dropDown;
    const DropDownLayout layout = LayOut(dropDown.kind, CurrentLanguage);
    SetSize(WindowTimetableDropDown, layout.width, layout.height);
    for (int i = 0; i < layout.count; ++i) {
        UiControlRecord& c = Control(TimetableFirstValueRow + i);
        c.x = layout.entryX[i];
        c.y = layout.entryY[i];
        c.width = layout.entryWidth[i];
        c.height = kDropDownRow;
        // From a base of 20, the hours 20 to 23 can be clicked and later entries cannot. Entries
        // without an hour give −1 and so stay clickable. The whole flag byte is written each time,
        // so nothing is left over from the kind shown before.
        c.flags = EntryHour(dropDown, i) >= kHoursPerDay ? 0 : kRowFlags;
    }
}

static void DrawDropDown(int x, int y, int alpha) {
    constexpr int window = WindowTimetableDropDown;
    const TimetableDropDownRecord& dropDown = TheStationWindow().dropDown;
    const int kind = dropDown.kind;
    // Only the count is taken from this layout; the places are read from the controls, so
    // LayOutDropDown must have run for the same kind and language.
    const DropDownLayout layout = LayOut(kind, CurrentLanguage);
    ClearWindowControlsDrawn(window);
    if (layout.count == 0) return;
    // The editor shows train rows unless the timetables are kept per
    // platform line (the station window's mode).
    const bool trainRows = !PerLine();
    for (int i = 0; i < layout.count; ++i) {
        const int id = TimetableFirstValueRow + i;
        const UiControlRecord& c = Control(id);
        int a = alpha;
        const int hour = EntryHour(dropDown, i);
        // Entry i of this kind is stop mode i, which is why the index can be compared with the
        // modes directly.
        if (kind == KindStop && trainRows && i >= kFirstTrainRowDimmed && i <= kLastTrainRowDimmed)
            a = alpha / kDimDivisor;
        if (hour >= kHoursPerDay) a = alpha / kDimDivisor;
        // The cell keeps full alpha even when its label is dimmed, so the list's background stays
        // even.
        DrawControl(id, alpha);
        const int labelX = x + c.x + c.width / 2 + 1, labelY = y + c.y + kLabelDropDown;
        switch (kind) {
        case KindStop: DrawTextAt(FontKindAuto, GetStopModeText(i), labelX, labelY, AlignCentre, a, kListText); break;
        case KindHours: DrawInt64Text(labelX, labelY, hour, 2, AlignCentre, a, kListText); break;
        case KindMinutes: DrawInt64Text(labelX, labelY, kDropDownMinuteStep * i, 2, AlignCentre, a, kListText); break;
        case KindHoursOrNone:
            if (i == 0)
                DrawTextAt(FontKindAuto, u"-", labelX, labelY, AlignCentre, a, kListText);
            else
                DrawInt64Text(labelX, labelY, hour, 2, AlignCentre, a, kListText);
            break;
        case KindDays:
            DrawTextAt(FontKindAuto, GetOperatingDayText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindMonths:
            DrawTextAt(FontKindAuto, GetMonthChoiceText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindDirection:
            DrawTextAt(FontKindAuto, GetDirectionText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindCargoWork:
            DrawTextAt(FontKindAuto, GetCargoWorkText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        default: break;
        }
    }
    Outline(window, x, y, alpha);
}

// The points' direction list at its size, its entries across it.
static void LayOutPointsList() {
    // The entries' descriptor gives them a width of 38; they are widened here to the window's 60
    // so that the full width reacts. The height of 39 is two rows of 18 plus 3.
    SetSize(WindowPointsDirectionList, kPointsListWidth, kPointsListHeight);
    for (int i = 0; i < kPointsListEntries; ++i) Control(PointsFirstRouteRow + i).width = kPointsListWidth;
}

static void DrawPointsList(int x, int y, int alpha) {
    constexpr int window = WindowPointsDirectionList;
    ClearWindowControlsDrawn(window);
    // The entry's index is also the setting's text index, so the list offers settings 0 and 1 and
    // leaves out the detailed one.
    for (int i = 0; i < kPointsListEntries; ++i) {
        DrawControl(PointsFirstRouteRow + i, alpha);
        DrawTextAt(FontKindAuto, GetPointsSettingText(i), x + kPointsLabelX, y + kPointsLabelDrop + kRowStep * i,
            AlignCentre, alpha, kListText);
    }
    Outline(window, x, y, alpha);
}

} // namespace kv_station_paint::lists

// Returns the layout only. The function of the same name without parameters, inside the lists
// namespace, is the one that writes it to the window and its controls.
DropDownLayout LayOutDropDown(int kind, int language) { return kv_station_paint::lists::LayOut(kind, language); }
void DrawTimetableDropDown(int x, int y, int alpha) { kv_station_paint::lists::DrawDropDown(x, y, alpha); }
void DrawPointsDirectionList(int x, int y, int alpha) { kv_station_paint::lists::DrawPointsList(x, y, alpha); }

// A station tool or points window whose cell no longer holds its station or
// points is closed, the cursor cell reset; it names no page, is not laid out
// and its painter draws nothing.
static void CloseGoneWindow(int id) {
    ResetCursorCell();
    (void)CloseWindow(nullptr, id);
}

// Each window is laid out before it paints. The station tool's guide page
// follows the editor's mode, and the tool is laid out for the station shown.
void CStationWindow::BeforePaint(int id, int, int) {
    if (id == WindowStationTool) {
        const StationSelectionRecord& s = stationSelection;
        // Returning here skips the guide page and the layout, both of which need a station to
        // show.
        if (!ShowStationAtCell(s.x, s.y, s.level)) return CloseGoneWindow(id);
        GuidePage = kv_station_paint::PerLine() ? kEditorLineRows : kEditorTrainRows;
        kv_station_paint::LayOut();
    } else if (id == WindowPointsTool) {
        if (!kv_station_paint::points::PointsShown()) return CloseGoneWindow(id);
        kv_station_paint::points::LayOut();
    } else if (id == WindowTimetableDropDown) {
        kv_station_paint::lists::LayOutDropDown();
    } else if (id == WindowPointsDirectionList) {
        kv_station_paint::lists::LayOutPointsList();
    }
}
