/*
 * Lays out and paints the station tool window afresh each frame, and in doing so rewrites the
 * control records, so positions, sizes and hittable flags follow the language, the row mode and
 * each entry's stop mode. Draw first makes sure the picked cell still shows a station, then
 * derives the sizes from the column widths, and only then paints the title bar, the rows, the name
 * field and the scroll bar. A list row becomes a train and line through StationToolRowOf, and its
 * values come from StationSummary. The geometry must be written before any painting, because the
 * title bar reads the window height back from WindowTable.
 */
#include "ui/contents/StationTool.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "transport/StationTimetable.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/PickLists.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/StationWindow.h"
#include "world/BuildTool.h"
#include "core/Minutes.h"

#include <algorithm>

namespace kv_station_tool {

constexpr int kBody = StationBody;
constexpr int kTitleIcon = StationTitleIcon;
constexpr int kHelp = StationHelp;
constexpr int kClose = StationClose;
constexpr int kScrollTrack = StationScrollTrack;
constexpr int kScrollUp = StationScrollUp;
constexpr int kScrollDown = StationScrollDown;
constexpr int kScrollThumb = StationThumb;
constexpr int kNameField = StationNameField;
constexpr int kNameHeader = StationNameHeader;
// Row i's cells: control kFirstCell + kCellStride × k + i for the nine
// fields k of a row.
constexpr int kFirstCell = StationFirstRow;
// Equal to the larger row count, kStationToolLineRows, so the rows of one field end just before
// the next field's begin: field 2, row 3 is kFirstCell + 33. More visible rows than this would
// make the fields share controls.
constexpr int kCellStride = 15;
// The order carries meaning: DrawRow treats FieldHour to FieldMonths as the time group and
// everything from FieldDirection on as the work group, and its table of places is indexed by these
// values.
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
constexpr int kListTop = 38;
constexpr int kCellTop = 39;
constexpr int kTextTop = 43;
// Fifty pixels for the hour and minute fields with their borders, plus fifteen for the scroll bar
// at the right.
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
static int Cell(int field, int row) { return kFirstCell + kCellStride * field + row; }

static bool PerLine() { return OptionValue(OptionId::TimetablePerPlatformLine) != 0; }

// Changes only the hittable bit and keeps the control's other flags.
static void SetHittable(int id, bool hittable) {
    UiControlRecord& c = Control(id);
    c.flags = std::uint8_t(hittable ? (c.flags | kControlHittable) : (c.flags & ~kControlHittable));
}

// The range is checked before the lookup, so the text function is not called with a value outside
// its entries.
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
// Three cases: a passing train has both groups faded and locked; a train with departures on a
// regular row has both open; anything else, including departures on an irregular row, keeps only
// the work group open. Faded means a third of the window's alpha, so 255 becomes 85.
static RowLook LookOf(int mode, bool irregularRow, int a) {
    if (mode == kStopPass) return {false, false, a / 3, a / 3};
    if (mode == kStopDepartures && !irregularRow) return {true, true, a, a};
    return {false, true, a / 3, a};
}

static void DrawTitleBar(int x, int y, int a, int width) {
    constexpr int w = WindowStationTool;
    DrawFillRectScreen(kWhite, a, x, y, x + width - 1, y + kTitleHeight);
    DrawFrameRect(kBlack, a, x, y, x + width - 1, y + kTitleHeight);
    // The icon is stretched across the bar inside the one-pixel frame: a window 395 wide gives 393
    // / 16, about 24.6 times.
    DrawControlScaled(kTitleIcon, a / 2, float(width - 2) / kTitleIconWidth, 1.0f);
    // The faint copy one pixel to the right is the title's shadow; it has to come first so that
    // the full-strength text lies over it.
    DrawTextAt(FontKindAuto, GetWindowText(w, kTextTitle), x + 10, y + 5, AlignLeft, a / 3, kText);
    DrawTextAt(FontKindAuto, GetWindowText(w, kTextTitle), x + 9, y + 5, AlignLeft, a, kText);
    DrawControl(kHelp, a);
    DrawControl(kClose, a);
    const int separator = x + width - 46;
    // The longer, fainter line lies under a shorter, stronger one, which softens the separator's
    // two ends.
    DrawLineScreen(kBlack, a / 5, separator, y + 2, separator, y + 18);
    DrawLineScreen(kBlack, 2 * a / 5, separator, y + 3, separator, y + 17);
    DrawFrameRect(kBlack, a, x, y, x + width - 1, y + WindowTable[w].height - 1);
    DrawControl(kBody, a);
}

// Places and paints the nine controls of visible row i, then the texts over them. n is the row's
// index in the whole list, so i chooses the controls and n chooses the data.
static void DrawRow(int x, int y, int a, int i, int n, const StationToolColumns& c, bool perLine, int lines) {
    const int T = c.train, M = c.mode, I = c.interval, A = c.days, B = c.direction, C = c.work;
    const int width = c.WindowWidth();
    const StationToolRow row = StationToolRowOf(n, perLine, lines);
    // List rows beyond the last train stay blank; the check also keeps the summary and selection
    // lookups below within their arrays.
    if (row.train < 0 || row.train >= kEditorTrains) return;
    const TimetableEditorEntry& e = StationSummary[std::size_t(SummaryIndex(row.train, row.line))];
    const StationTimetableRecord* record = ShownTimetableRecord;
    // The record may be null, so it is tested first. The slot test takes the line counted from 1,
    // while row.line counts from 0.
    const bool irregularRow = record && CStationTimetable::TestSlotFlag(15, row.line + 1, *record, row.train) != 0;
    const std::uint32_t colour = irregularRow ? kIrregularRow : kText;
    const RowLook look = LookOf(e.departureMode, irregularRow, a);
    const bool selected = perLine ? ListSelectionArrays.trainLines[std::size_t(row.train)][std::size_t(row.line)] == 1
                                  : ListSelectionArrays.trainRows[std::size_t(row.train)] == 1;

    struct Place {
        int x, width;
    };
    // Positions are relative to the window. Each cell is one pixel wider than its column, so
    // neighbours share a border: with T = 64 and M = 76 the mode cell covers 65 to 141 and the
    // hour cell starts at 141. The work cell ends at width - 16, next to the scroll bar. A changed
    // offset has to be carried through all the cells after it.
    const Place places[FieldCount] = {{1, width - 16}, {T + 1, M + 1}, {T + M + 1, kTimeFieldWidth},
        {T + M + 25, kTimeFieldWidth}, {T + M + 49, I + 1}, {T + M + I + 49, A + 1}, {T + M + I + A + 49, 1},
        {T + M + I + A + 49, B + 1}, {T + M + I + A + B + 49, C + 1}};
    const int cellY = kCellTop + kStationToolRowHeight * i;
    const int textY = y + kTextTop + kStationToolRowHeight * i;
    // The row's own strip is field 0 and is drawn first, so the cells lie over it. The mode cell
    // stays clickable whatever the stop mode, which lets a passing train be given another mode.
    for (int k = 0; k < FieldCount; ++k) {
        const int id = Cell(k, i);
        if (k == FieldMode) SetHittable(id, true);
        if (k >= FieldHour && k <= FieldMonths) SetHittable(id, look.timeHittable);
        if (k >= FieldDirection) SetHittable(id, look.workHittable);
        UiControlRecord& control = Control(id);
        control.x = places[k].x;
        control.y = cellY;
        control.width = places[k].width;
        DrawControlPressed(id, a, 0, 0, selected ? 1 : 0);
        if (k == FieldMinute) {
            const std::uint32_t strip = !selected       ? kWhite
                : IsWindowOpen(WindowTimetableTemplate) ? kStripTemplate
                                                        : kStripSelected;
            // Paints over the border shared by the hour and minute cells, so that the two read as
            // one time field. It must follow the minute cell, whose first pixel column it covers.
            DrawLineScreen(strip, a, x + T + M + 25, textY - 3, x + T + M + 25, textY + 12);
        }
    }

    // The train, and with per-line rows the platform line.
    const int numberShift = perLine ? kLineLabelExtra : 0;
    // With per-line rows only a train's first line carries its label. The shift cancels the wider
    // train column, so the number stays in place: 64 - 21 and 88 - 21 - 24 both give 43.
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
    // An entry without a pattern shows the irregular text even when its stop mode is departures,
    // so this test comes before the time.
    if (e.noPattern != 0) {
        DrawTextAt(
            FontKindAuto, GetWindowText(WindowStationTool, kTextIrregular), timeX + 26, textY, AlignCentre, ta, colour);
    } else if (e.departureMode == kStopDepartures) {
        // The clamp keeps the split within one day: minute 485 gives hour 8 and minute 5, and a
        // negative value shows as midnight.
        const int minute = std::clamp(e.firstMinute, 0, kMinutesPerDay - 1);
        DrawInt64Text(timeX + 8, textY, minute / kMinutesPerHour, kDigitPairs, AlignLeft, ta, colour);
        DrawTextAt(FontKindAuto, u":", timeX + 24, textY, AlignLeft, ta, colour);
        DrawInt64Text(timeX + 30, textY, minute % kMinutesPerHour, kDigitPairs, AlignLeft, ta, colour);
    } else {
        DrawTextAt(FontKindAuto, u"-- : --", timeX + 9, textY, AlignLeft, ta, colour);
    }

    const int c0 = x + T + M + I / 2 + 50;
    if (e.irregular != 0) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextIrregular), c0, textY, AlignCentre, ta, colour);
    } else if (e.departureMode == kStopDepartures && e.interval != 0) {
        // Only whole hours are shown, so an interval of 90 minutes reads as 1. The number ends
        // just left of the unit text, which starts one pixel further on.
        DrawInt64Text(c0 + 4, textY, e.interval / kMinutesPerHour, kDigitPairs, AlignRight, ta, colour);
        DrawTextAt(FontKindAuto, GetWindowText(WindowStationTool, kTextHourUnit), c0 + 5, textY, AlignLeft, ta, colour);
    } else {
        DrawTextAt(FontKindAuto, u"-", c0, textY, AlignCentre, ta, colour);
    }

    // The days fade with the time fields, while direction and work follow the work group and keep
    // the normal text colour on irregular rows too.
    DrawIndexedText(GetOperatingDayText, e.days, kDayTexts, x + T + M + I + A / 2 + 51, textY, ta, colour);
    DrawIndexedText(
        GetDirectionText, e.firstFlag, kDirectionTexts, x + T + M + I + A + B / 2 + 51, textY, look.workAlpha, kText);
    DrawIndexedText(
        GetCargoWorkText, e.secondValue, kWorkTexts, x + T + M + I + A + B + C / 2 + 50, textY, look.workAlpha, kText);
}

static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowStationTool;
    const int a = alpha;
    ClearWindowControlsDrawn(w);
    const StationSelectionRecord& s = TheStationWindow().stationSelection;
    // Without a station at the picked cell the cursor cell is reset, the window is closed and
    // nothing is painted in this frame.
    if (!ShowStationAtCell(s.x, s.y, s.level)) {
        ResetCursorCell();
        (void)CloseWindow(nullptr, w);
        return;
    }

    const bool perLine = PerLine();
    const StationToolColumns c = StationToolColumnsFor(SetLanguageWidthFlag(CurrentLanguage), perLine);
    const int rows = perLine ? kStationToolLineRows : kStationToolTrainRows;
    // The guide's page follows the editor's mode.
    const int mode = perLine ? kEditorLineRows : kEditorTrainRows;
    GuidePage = mode;
    TheStationWindow().dropDown.editorMode = mode;
    ListVisibleRows = rows;

    // Twelve train rows in the narrow layout give 395 by 246 pixels; fifteen line rows in the wide
    // one give 530 by 297.
    const int width = c.WindowWidth();
    const int height = rows * kStationToolRowHeight + kWindowExtraHeight;
    WindowTable[w].width = width;
    WindowTable[w].height = height;
    Control(kBody).width = width;
    Control(kBody).height = height;
    for (int id : {kScrollTrack, kScrollUp, kScrollDown}) Control(id).x = width - 15;
    Control(kScrollThumb).x = width - 14;
    Control(kClose).x = width - 23;
    Control(kHelp).x = width - 46;
    Control(kScrollDown).y = rows * kStationToolRowHeight + 25;

    DrawTitleBar(x, y, a, width);

    // The thumb is updated before its position is read, since that position picks the first list
    // row shown.
    UpdateScrollThumbTimetable();
    const int lines = StationLines();
    const int first = Control(kScrollThumb).scrollPos;
    for (int i = 0; i < rows; ++i) DrawRow(x, y, a, i, first + i, c, perLine, lines);

    // The station's name over the list, in a field that starts after the
    // header's caption: a caption longer than the train column pushes it
    // right rather than being covered.
    const int nameLeft = StationNameFieldLeft(c.train, GetControlLabelText(kNameHeader));
    // Header and name field both end one pixel inside the right edge. The header is drawn first
    // and the field covers its right part; the clip box starts at the field's left edge, so a long
    // name cannot run into the caption.
    Control(kNameHeader).width = width - 2;
    Control(kNameField).width = width - nameLeft - 2;
    DrawControlPlaced(kNameHeader, 1, kTitleHeight + 1, a);
    DrawControlPlaced(kNameField, nameLeft + 1, kTitleHeight + 1, a);
    DrawTextClipped(x + nameLeft + 1, x + width - 8, y + 24, y + 36, x + width - 8, y + 24,
        TheStationWindow().nameEdit.data(), AlignRight, FontKindAuto, a, kText);

    UpdateScrollThumbTimetable();
    // A track of height 0 would divide by zero below. The track is stretched to 173 pixels for
    // twelve rows and 224 for fifteen.
    const int trackHeight = std::max(Control(kScrollTrack).height, 1);
    DrawControlScaled(kScrollTrack, a, 1.0f, float(rows * kStationToolRowHeight - 31) / float(trackHeight));
    for (int id : {kScrollUp, kScrollDown, kScrollThumb}) DrawControl(id, a);
    // The frames come last so that the rows and the scroll bar do not cover them.
    DrawFrameRect(kBlack, a, x, y + kListTop, x + width - 1, y + height - 1);
    DrawFrameRect(kListFrame, a, x + 1, y + 1, x + width - 2, y + height - 2);
}

} // namespace kv_station_tool

int StationToolColumns::WindowWidth() const {
    return train + mode + interval + days + direction + work + kv_station_tool::kWindowExtraWidth;
}

int StationNameFieldLeft(int trainColumn, const char16_t* caption) {
    int width = 0, lines = 0;
    MeasureTextBlock(caption, width, lines);
    // The caption starts one pixel into the window, at its control's indent.
    return std::max(trainColumn, 1 + kCaptionLeftInset + width + kStationNameCaptionGap);
}

// Only the value 1 selects the wide columns; any other uses the narrow set. Per-line rows widen
// just the train column, to make room for the line label.
StationToolColumns StationToolColumnsFor(int wideLanguage, bool perLine) {
    StationToolColumns c =
        wideLanguage == 1 ? StationToolColumns{70, 96, 44, 69, 64, 98} : StationToolColumns{64, 76, 32, 44, 44, 70};
    if (perLine) c.train += kv_station_tool::kLineLabelExtra;
    return c;
}

StationToolRow StationToolRowOf(int n, bool perLine, int lines) {
    if (!perLine) return {n, 0};
    const int l = std::clamp(lines, 1, kPlatformLinesPerRow);
    return {n / l, n % l};
}

void DrawStationTool(int x, int y, int alpha) { kv_station_tool::Draw(x, y, alpha); }
