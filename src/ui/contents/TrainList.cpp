/*
 * Draws the train list window and works out which of three states a train is in. A draw puts the
 * frame and scroll controls down first, then the page of strips, then the particulars and status
 * strip of SelectedTrain, and a veil last. The state is worked out once per draw and handed to
 * both lower parts, so they cannot disagree. Drawing also writes shared state: the scroll position
 * is clamped in the control table, the button for the state is placed and made hittable there, and
 * GuidePage follows the selection.
 */
#include "ui/contents/TrainList.h"

#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/TrainWindow.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/TrainListWindow.h"

#include <algorithm>
#include <string>

namespace kv_train_list {

constexpr int kFirstFrameControl = TrainListBody;
constexpr int kLastFrameControl = TrainListTitle;
constexpr int kScrollTrack = TrainListScrollTrack;
constexpr int kScrollThumb = TrainListThumb;
constexpr float kScrollTrackHeight = 165.0f;
constexpr int kCarCountField = TrainListCarCount;
constexpr int kBuyButton = TrainListNewTrain;
constexpr int kFollowButton = TrainListFollow;
constexpr int kActiveButtons[] = {TrainListStart, TrainListStartIcon, TrainListFollowIcon};
constexpr int kStateButtonX = 11;
constexpr int kStateButtonY = 348;
constexpr std::uint8_t kHittableFlags = kControlImageAlways | kControlHittable;

// The steps fill the frame exactly: 5 columns of 48 from 11 end at 251, and 6 rows of 33 from 36
// end at 234. A changed step needs its edge changed with it.
constexpr int kListLeft = 11;
constexpr int kListRight = 251;
constexpr int kListTop = 36;
constexpr int kListBottom = 234;
constexpr int kColumnStep = 48;
constexpr int kRowStep = 33;
constexpr std::uint32_t kRowFrame = 0xADC0CE;
constexpr std::uint32_t kListFrame = 0x4B799E;

constexpr int kPanelX = 11;
constexpr int kPanelY = 235;
constexpr int kPanelWidth = 255;
constexpr int kPanelRows = 6;
constexpr int kOrdinaryLabels = 1;
constexpr int kSpecialLabels = 8;
constexpr int kNoTrainText = 7;
constexpr int kFirstStateText = 21;
constexpr int kTextLeft = 19;
constexpr int kNameLeft = 80;
constexpr int kValueRight = 258;
constexpr int kFirstValueRow = 239;
constexpr int kCarCountFieldX = 186;
constexpr int kCarCountFieldY = 253;
constexpr std::uint32_t kDarkText = 0x101820;

constexpr int kStripLeft = 7;
constexpr int kStripTop = 370;
constexpr int kStripBottom = 386;
constexpr int kStripAlphaPercent = 50;
constexpr std::uint32_t kStripFill = 0xDDDFD5;
constexpr int kStripTextX = 15;
constexpr int kStripTextY = 373;
constexpr int kBuyDimDivisor = 3;

// Rows count from 0, and the result is relative to the window, so callers add y.
static int ValueRow(int row) { return kFirstValueRow + kPanelRowHeight * row; }

// The vehicle's names, zero-terminated for the text drawers.
static const char16_t* Terminated(int line, std::u16string_view text) {
    // Static buffers keep the returned pointer valid after the call, until the next call with the
    // same line number. Two texts in use together need different numbers, and line must be 0 or 1.
    static std::u16string lines[2];
    lines[line].assign(text);
    return lines[line].c_str();
}

static void DrawValue(int x, int y, int row, std::int64_t value, int alpha, std::uint32_t colour) {
    DrawInt64Text(x + kValueRight, y + ValueRow(row), value, 0, AlignRight, alpha, colour);
}

static void DrawDash(int x, int y, int row, int alpha) {
    DrawTextAt(FontKindAuto, u"-", x + kValueRight, y + ValueRow(row), AlignRight, alpha, kTrainFigureColour);
}

// The three state buttons take turns at one spot, so this has to run before the chosen one is
// drawn.
static void PlaceStateButton(int id) {
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.x = kStateButtonX;
    c.y = kStateButtonY;
    c.flags = kHittableFlags;
}

static void DrawParticulars(int x, int y, int a, int slot, TrainListState state) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int vehicle = fleet ? fleet->GetVehicleId(slot) : -1;
    // The state is tested first, so an empty slot gets the ordinary labels whatever vehicle number
    // it returns.
    const bool special = state != TrainListNoTrain && catalog && catalog->IsOrdinaryKind(vehicle) == 0;
    DrawRowPanel(WindowTrainList, kPanelX, kPanelY, kPanelWidth, kPanelRows, special ? kSpecialLabels : kOrdinaryLabels,
        a, kCornerLowerLeft | kCornerLowerRight, 0, 0, -1);
    // This return also guards the fleet pointer: without a fleet the state is TrainListNoTrain, so
    // the code below uses the fleet unchecked. The state passed in must therefore come from
    // TrainListStateOfImpl for the same slot.
    if (state == TrainListNoTrain) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowTrainList, kNoTrainText), x + kTextLeft, y + ValueRow(0),
            AlignLeft, a, kTrainFigureColour);
        for (int row = 0; row < kPanelRows; ++row) DrawDash(x, y, row, a);
        return;
    }
    if (catalog) {
        // The company and the vehicle's name follow the language, as the
        // catalogue's data block names the same vehicle: the first name in
        // Japanese, the second in every other language.
        DrawTextAt(FontKindAuto, Terminated(0, catalog->GetCompanyNameOf(vehicle, CurrentLanguage)), x + kTextLeft,
            y + ValueRow(0), AlignLeft, a, kTrainFigureColour);
        // Clipping at kNameLeft keeps a long right-aligned name from running left over the start
        // of the company name.
        DrawTextClipped(x + kNameLeft, x + kValueRight, y + ValueRow(0) - 1, y + ValueRow(0) + 14, x + kValueRight,
            y + ValueRow(0), Terminated(1, catalog->GetName(vehicle, CurrentLanguage)), AlignRight, FontKindAuto, a,
            kTrainFigureColour);
    }
    const int cars = fleet->CarCount(slot);
    // Without a catalogue the sum is -1, and that number is what row 2 receives.
    const int formation = catalog ? catalog->SumFormationValue(vehicle, cars) : -1;
    if (state == TrainListNotActive) {
        // The field goes down before the count so that the number lands on top of it. A train off
        // the track shows no run figures, hence the dashes in rows 3 to 5.
        DrawControlOffset(kCarCountField, kCarCountFieldX, kCarCountFieldY, a);
        DrawValue(x, y, 1, cars, a, kDarkText);
        DrawValue(x, y, 2, formation, a, kTrainFigureColour);
        for (int row = 3; row < kPanelRows; ++row) DrawDash(x, y, row, a);
        return;
    }
    const TrainRunRecord& run = fleet->runs[std::size_t(slot)];
    DrawValue(x, y, 1, cars, a, kTrainFigureColour);
    DrawValue(x, y, 2, formation, a, kTrainFigureColour);
    DrawValue(x, y, 3, fleet->GetStatusValue(slot), a, kTrainFigureColour);
    DrawMoneyText(x + kValueRight, y + ValueRow(4), std::int32_t(run.revenue), DigitGroupSize, a, kTrainFigureColour);
    DrawMoneyText(x + kValueRight, y + ValueRow(5), std::int32_t(run.cost), DigitGroupSize, a, kTrainFigureColour);
}

static void DrawStatusStrip(int x, int y, int a, TrainListState state) {
    GuidePage = state;
    // Buttons and state texts are numbered in the order of the enum, so one offset picks both: a
    // running train (3) gives kBuyButton + 2 and text 23. Reordering the states would break both.
    const int button = kBuyButton + (state - TrainListNoTrain);
    PlaceStateButton(button);
    // While the vehicle catalogue is open the buy button is drawn at a third, 255 becoming 85.
    // This changes its look alone: the hittable flag set above stays.
    const int buttonAlpha =
        state == TrainListNoTrain && IsWindowOpen(WindowVehicleCatalogue) != 0 ? a / kBuyDimDivisor : a;
    DrawControl(button, buttonAlpha);
    if (state == TrainListActive) {
        DrawControl(kActiveButtons[0], a);
        DrawControl(kActiveButtons[1], a);
        // The button stays pressed for as long as FollowTrain is set, so it works as a toggle
        // display.
        DrawControlPressed(kFollowButton, a, 0, 0, FollowTrain != 0 ? 1 : 0);
        DrawControl(kActiveButtons[2], a);
    }
    const int W = WindowTable[WindowTrainList].width;
    // Multiplying before dividing matters in integers: 255 * 50 / 100 is 127, while 50 / 100 first
    // would give 0.
    DrawFillRectScreen(
        kStripFill, a * kStripAlphaPercent / 100, x + kStripLeft, y + kStripTop, x + W - 8, y + kStripBottom);
    DrawTextAt(FontKindAuto, GetWindowText(WindowTrainList, kFirstStateText + (state - TrainListNoTrain)),
        x + kStripTextX, y + kStripTextY, AlignLeft, a, TheOptionsWindow().rowTextColour);
}


static int ClampTrainListScrollImpl(int scrollRows) {
    // The last scroll row that still fills a page, so the list never scrolls into blank rows.
    // std::clamp needs this bound to be at least 0, which means at least 30 train slots.
    constexpr int kLastFirstRow = CTrainFleet::kTrainSlots / kTrainListColumns - kTrainListPageRows;
    return std::clamp(scrollRows, 0, kLastFirstRow);
}

static TrainListState TrainListStateOfImpl(int slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || fleet->IsSlotUsed(slot) == 0) return TrainListNoTrain;
    return fleet->IsActive(slot) != 0 ? TrainListActive : TrainListNotActive;
}

static void DrawTrainListImpl(int x, int y, int alpha) {
    constexpr int w = WindowTrainList;
    // The window frame and the closing veil take the alpha as given; the contents between them use
    // this dimmed one.
    const int a = DimWindowAlphaBehindFront(alpha, w);
    ClearWindowControlsDrawn(w);
    DrawWindowFrame(w, alpha);
    for (int id = kFirstFrameControl; id <= kLastFrameControl; ++id) DrawControl(id, a);
    UiControlRecord& thumb = UiControlTable[kScrollThumb];
    // Written back to the table, so the thumb and the first entry below work from the same row in
    // range.
    thumb.scrollPos = ClampTrainListScrollImpl(thumb.scrollPos);
    // The track picture is stretched to 165 pixels whatever its own height; the minimum of 1 keeps
    // a zero height from dividing.
    const int trackHeight = std::max(UiControlTable[kScrollTrack].height, 1);
    DrawControlScaled(kScrollTrack, a, 1.0f, kScrollTrackHeight / float(trackHeight));
    for (int id = kScrollTrack + 1; id <= kScrollThumb; ++id) DrawControl(id, a);

    // Three boxes give all five inner row lines, because each supplies its top and bottom edge: 69
    // and 102, 135 and 168, 168 and 201.
    DrawFrameRect(kRowFrame, a, x + kListLeft, y + kListTop + kRowStep, x + kListRight, y + kListTop + 2 * kRowStep);
    DrawFrameRect(
        kRowFrame, a, x + kListLeft, y + kListTop + 3 * kRowStep, x + kListRight, y + kListTop + 4 * kRowStep);
    DrawFrameRect(
        kRowFrame, a, x + kListLeft, y + kListTop + 4 * kRowStep, x + kListRight, y + kListTop + 5 * kRowStep);
    DrawFrameRect(kListFrame, a, x + kListLeft, y + kListTop, x + kListRight, y + kListBottom);

    // Scrolling moves by whole rows: position 2 starts at entry 10, the strip numbered 11.
    int entry = thumb.scrollPos * kTrainListColumns;
    // The strip offsets leave out x and y because DrawIconPanel adds the window's position itself.
    for (int row = 0; row < kTrainListPageRows; ++row)
        for (int column = 0; column < kTrainListColumns; ++column)
            DrawIconPanel(entry++, w, kListLeft + kColumnStep * column, kListTop + kRowStep * row, 0, a);

    const int slot = SelectedTrain;
    const TrainListState state = TrainListStateOfImpl(slot);
    DrawParticulars(x, y, a, slot, state);
    DrawStatusStrip(x, y, a, state);
    DrawVeilBehindFront(w, alpha);
}

} // namespace kv_train_list

int ClampTrainListScroll(int scrollRows) { return kv_train_list::ClampTrainListScrollImpl(scrollRows); }
TrainListState TrainListStateOf(int slot) { return kv_train_list::TrainListStateOfImpl(slot); }
void DrawTrainList(int x, int y, int alpha) { kv_train_list::DrawTrainListImpl(x, y, alpha); }
