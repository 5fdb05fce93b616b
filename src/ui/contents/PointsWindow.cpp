/*
 * Lists the train slots with their settings at one set of points, and closes the window when the
 * record for those points cannot be found. The selection kept by the station window names the
 * record; its index then decides, through the fleet, whether a train shows the detailed text or
 * the route choice stored for its slot. Row count, scroll position and row selection live in
 * shared tables, so the first two are brought into range before anything is indexed by slot. The
 * row count and the setting lookup are also offered to callers outside, who thus get the same
 * limits.
 */
#include "ui/contents/PointsWindow.h"

#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/StationWindow.h"
#include "world/BuildTool.h"

#include <algorithm>

namespace kv_points_window {

constexpr int kBody = PointsBody;
constexpr int kTitleIcon = PointsTitleIcon;
constexpr int kHelp = PointsHelp;
constexpr int kClose = PointsClose;
constexpr int kScrollTrack = PointsScrollTrack;
constexpr int kScrollUp = PointsScrollUp;
constexpr int kScrollDown = PointsScrollDown;
constexpr int kScrollThumb = PointsThumb;
constexpr int kFirstNameCell = PointsFirstName;
constexpr int kFirstSettingCell = PointsFirstRoute;
constexpr int kNameCellWidth = 71;
constexpr int kSettingCellWidth = 61;
constexpr int kSettingCellX = 71;
constexpr int kHelpX = 101;
constexpr int kCloseX = 124;
constexpr int kScrollX = 132;
constexpr int kThumbX = 133;
constexpr int kTitleHeight = 19;
constexpr float kTitleIconStretch = 9.0625f;
constexpr int kSeparatorX = 101;
constexpr int kRowsTop = 20;
constexpr int kRowTextTop = 24;
constexpr int kTrainLabelX = 10;
constexpr int kHashX = 49;
constexpr int kNumberX = 51;
constexpr int kSettingX = 102;
constexpr int kTrainLabel = 2;
constexpr int kDetailedSetting = 2;
constexpr int kSettingCount = 3;
constexpr int kPointsOccurrence = 0; // pointsSelection.values: the repeat count
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kText = 0x101820;
constexpr std::uint32_t kOwnSettings = 0x0055BB;
constexpr std::uint32_t kListFrame = 0x4B799E;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// A shared count of 0 still gives one row, and the upper bound limits how far the cell controls
// are counted up from the first name and setting cells.
static int Rows() { return std::clamp(int(ListVisibleRows), 1, kPointsListRows); }

// Returns -1 for a slot outside the fleet. The stored value itself is passed on unchecked, so a
// caller that uses it as a text index has to test its range first.
static int SettingOf(int slot) {
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots) return -1;
    return PointsRouteChoice[std::size_t(slot)];
}

static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowPointsTool;
    const int a = alpha;
    CPointsSchedule* schedule = SingletonTable.pointsSchedule;
    const PointsSelectionRecord& p = TheStationWindow().pointsSelection;
    const int occurrence = p.values[kPointsOccurrence];
    // Looked up again every frame, so a record that disappears while the window is open closes it.
    // The test comes before any drawing or layout, and the index taken below relies on it having
    // succeeded.
    if (!schedule || !schedule->GetRecord(occurrence, p.x, p.y, p.level)) {
        ResetCursorCell();
        (void)CloseWindow(nullptr, w);
        return;
    }
    const int record = schedule->FindRecord(occurrence, p.x, p.y, p.level);
    (void)SetLanguageWidthFlag(CurrentLanguage);

    const int rows = Rows();
    const int listBottom = rows * kPointsRowHeight;
    WindowTable[w].width = kPointsWindowWidth;
    // The rows are offset by 20 pixels, so 23 leaves three below the last one. The body gets the
    // same height, and the frames at the end count from listBottom as well; these values have to
    // change together.
    WindowTable[w].height = listBottom + 23;
    Control(kBody).width = kPointsWindowWidth;
    Control(kBody).height = listBottom + 23;
    Control(kScrollDown).y = listBottom + 6;
    for (int id : {kScrollTrack, kScrollUp, kScrollDown}) Control(id).x = kScrollX;
    Control(kScrollThumb).x = kThumbX;
    Control(kHelp).x = kHelpX;
    Control(kClose).x = kCloseX;

    DrawFillRectScreen(kWhite, a, x, y, x + kPointsWindowWidth - 1, y + kTitleHeight);
    DrawFrameRect(kBlack, a, x, y, x + kPointsWindowWidth - 1, y + kTitleHeight);
    DrawControlScaled(kTitleIcon, a / 2, kTitleIconStretch, 1.0f);
    // A faint copy one pixel to the right, under the full-strength text, makes the title look
    // bolder.
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 10, y + 5, AlignLeft, a / 3, kText);
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 9, y + 5, AlignLeft, a, kText);
    DrawControl(kHelp, a);
    DrawControl(kClose, a);
    // The longer, fainter line shows alone at the two ends, which softens them. At an alpha of 255
    // the two lines are drawn with 51 and 102.
    DrawLineScreen(kBlack, a / 5, x + kSeparatorX, y + 2, x + kSeparatorX, y + 18);
    DrawLineScreen(kBlack, 2 * a / 5, x + kSeparatorX, y + 3, x + kSeparatorX, y + 17);
    DrawFrameRect(kBlack, a, x, y, x + kPointsWindowWidth - 1, y + WindowTable[w].height - 1);
    DrawControl(kBody, a);

    UiControlRecord& thumb = Control(kScrollThumb);
    // Keeps scrollPos + i at or below kTrainSlots - 1 for the last row. The selection array below
    // is indexed by that slot without a check of its own, so the clamp has to stay ahead of the
    // loop.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, CTrainFleet::kTrainSlots - rows);
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    for (int i = 0; i < rows; ++i) {
        const int slot = thumb.scrollPos + i;
        const int rowY = y + kRowTextTop + kPointsRowHeight * i;
        // One selection entry serves both cells, so name and setting are pressed together.
        const int pressed = ListSelectionArrays.trainRows[std::size_t(slot)] == 1 ? 1 : 0;
        Control(kFirstNameCell + i).width = kNameCellWidth;
        Control(kFirstSettingCell + i).width = kSettingCellWidth;
        DrawControlPressed(kFirstNameCell + i, a, 1, kRowsTop + kPointsRowHeight * i, pressed);
        DrawControlPressed(kFirstSettingCell + i, a, kSettingCellX, kRowsTop + kPointsRowHeight * i, pressed);
        DrawTextAt(FontKindAuto, GetWindowText(w, kTrainLabel), x + kTrainLabelX, rowY, AlignLeft, a, kText);
        DrawTextAt(FontKindAuto, u"#", x + kHashX, rowY, AlignRight, a, kText);
        // Slots count from 0 and the printed numbers from 1: slot 0 is shown as train 1.
        DrawInt64Text(x + kNumberX, rowY, slot + 1, 2, AlignLeft, a, kText);
        // A set bit for this record takes precedence: the detailed text appears in its own colour
        // and the slot's route choice is not read. Without a fleet each row falls back to the
        // route choice.
        if (fleet && fleet->TestPointsTrainBit(slot, record) != 0) {
            DrawTextAt(FontKindAuto, GetPointsSettingText(kDetailedSetting), x + kSettingX, rowY, AlignCentre, a,
                kOwnSettings);
        } else {
            // A value the saved block brought in outside the texts leaves the
            // cell empty.
            const int setting = SettingOf(slot);
            // Also drops the -1 of an invalid slot, since just 0 to 2 have a text.
            if (setting >= 0 && setting < kSettingCount)
                DrawTextAt(FontKindAuto, GetPointsSettingText(setting), x + kSettingX, rowY, AlignCentre, a, kText);
        }
    }

    const int trackHeight = std::max(Control(kScrollTrack).height, 1);
    // The track is scaled to the row area less 31 pixels and drawn before the arrows and thumb,
    // which therefore lie on top of it.
    DrawControlScaled(kScrollTrack, a, 1.0f, float(listBottom - 31) / float(trackHeight));
    for (int id : {kScrollUp, kScrollDown, kScrollThumb}) DrawControl(id, a);
    // The frames follow the rows so that no cell covers them. The black one ends on the window's
    // last pixel line, listBottom + 22, and the coloured one runs one pixel inside the window's
    // edge, around title and list together.
    DrawFrameRect(kBlack, a, x, y + kTitleHeight, x + kPointsWindowWidth - 1, y + listBottom + 22);
    DrawFrameRect(kListFrame, a, x + 1, y + 1, x + kPointsWindowWidth - 2, y + listBottom + 21);
}

} // namespace kv_points_window

int PointsSettingOfTrain(int slot) { return kv_points_window::SettingOf(slot); }
int PointsWindowRows() { return kv_points_window::Rows(); }
void DrawPointsWindow(int x, int y, int alpha) { kv_points_window::Draw(x, y, alpha); }
