/*
 * Places and paints the train list, the vehicle catalogue and the two formation lists. Each window
 * has a layout step that writes positions, sizes or the scroll into the shared control and window
 * tables, and a draw step that reads them back, so layout has to run first whenever the selection,
 * the list or the width changes. Drawing also feeds hit testing: a window's controls are first
 * cleared as not drawn, and later steps read back the screen rectangles of controls already drawn,
 * which makes the drawing order matter. The selected train slot and the catalogue's chosen vehicle
 * decide what is shown, with names and figures coming from the fleet and catalogue singletons.
 */
#include "ui/ControlHits.h"
#include "ui/windows/TrainListWindowPaint.h"

#include "core/OptionTable.h"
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
#include "ui/contents/IconCaches.h"
#include "ui/contents/VehicleIcons.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/OptionsWindowQuestions.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/windows/TrainWindowsQuestions.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kv_train_list_paint {

// Height in pixels to which the scroll track's image is stretched, whatever the image's own height
// is.
constexpr float kScrollTrackHeight = 165.0f;
// Drawn only for an active train. The first two go beneath the follow button and the last on top
// of it, so the order of the entries matters.
constexpr int kActiveButtons[] = {TrainListStart, TrainListStartIcon, TrainListFollowIcon};
constexpr int kStateButtonX = 11;
constexpr int kStateButtonY = 348;
constexpr std::uint8_t kHittableFlags = kControlImageAlways | kControlHittable;

constexpr int kListLeft = 11;
constexpr int kListRight = 251;
// The list is 198 pixels high, six steps of kRowStep, and 240 wide, five steps of kColumnStep.
// Changing a step means changing these edges and the row frames too.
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
// Base index of the state texts. The state's distance from TrainListNoTrain is added to it, so the
// texts must stand in the order of the TrainListState values.
constexpr int kFirstStateText = 21;
constexpr int kTextLeft = 19;
constexpr int kNameLeft = 80;
constexpr int kValueRight = 258;
// A pixel offset from the window's top and not a row number; ValueRow adds the row height to it.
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

static int ValueRow(int row) { return kFirstValueRow + kPanelRowHeight * row; }

// The vehicle's names, zero-terminated for the text drawers.
static const char16_t* Terminated(int line, std::u16string_view text) {
    // A string_view need not end in a zero, so the text is copied. The buffers outlive the call,
    // and a returned pointer holds until the same line is assigned again. The index is not checked
    // and must be 0 or 1.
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

// All the state buttons share one spot, so only the one for the current state is placed. The flags
// are replaced and not merged, which drops whatever bits the record had before.
static void PlaceStateButton(int id) {
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.x = kStateButtonX;
    c.y = kStateButtonY;
    c.flags = kHittableFlags;
}

// Fills the panel below the list in three depths: dashes for an empty slot, formation figures for
// a train that is not active, and running figures as well for an active one. The state must come
// from TrainListStateOfImpl for the same slot, because that is what guarantees a fleet once the
// first branch has returned.
static void DrawParticulars(int x, int y, int a, int slot, TrainListState state) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int vehicle = fleet ? fleet->GetVehicleId(slot) : -1;
    // Without a catalogue the kind is unknown and the ordinary labels are used; an empty slot uses
    // them too.
    const bool special = state != TrainListNoTrain && catalog && catalog->IsOrdinaryKind(vehicle) == 0;
    DrawRowPanel(WindowTrainList, kPanelX, kPanelY, kPanelWidth, kPanelRows, special ? kSpecialLabels : kOrdinaryLabels,
        a, kCornerLowerLeft | kCornerLowerRight, 0, 0, -1);
    if (state == TrainListNoTrain) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowTrainList, kNoTrainText), x + kTextLeft, y + ValueRow(0),
            AlignLeft, a, kTrainFigureColour);
        // The dashes start at row 0 here, since no vehicle name takes up the right side of that
        // row.
        for (int row = 0; row < kPanelRows; ++row) DrawDash(x, y, row, a);
        return;
    }
    if (catalog) {
        // The company and the vehicle's name follow the language, as the
        // catalogue's data block names the same vehicle: the first name in
        // Japanese, the second in every other language.
        DrawTextAt(FontKindAuto, Terminated(0, catalog->GetCompanyNameOf(vehicle, CurrentLanguage)), x + kTextLeft,
            y + ValueRow(0), AlignLeft, a, kTrainFigureColour);
        // The name is aligned to the right edge and clipped at kNameLeft, so a long one loses its
        // beginning instead of running over the company name at the left of the same row.
        DrawTextClipped(x + kNameLeft, x + kValueRight, y + ValueRow(0) - 1, y + ValueRow(0) + 14, x + kValueRight,
            y + ValueRow(0), Terminated(1, catalog->GetName(vehicle, CurrentLanguage)), AlignRight, FontKindAuto, a,
            kTrainFigureColour);
    }
    // The fleet needs no test from here on: a missing fleet gives TrainListNoTrain, which has
    // already returned.
    const int cars = fleet->CarCount(slot);
    const int formation = catalog ? catalog->SumFormationValue(vehicle, cars) : -1;
    if (state == TrainListNotActive) {
        // The car count field is drawn only in this state, and before the number, which would
        // otherwise be covered. The darker text colour marks the value that stands on the field.
        DrawControlOffset(TrainListCarCount, kCarCountFieldX, kCarCountFieldY, a);
        DrawValue(x, y, 1, cars, a, kDarkText);
        DrawValue(x, y, 2, formation, a, kTrainFigureColour);
        for (int row = 3; row < kPanelRows; ++row) DrawDash(x, y, row, a);
        return;
    }
    // The run record is read for active trains only; the branch above shows dashes in rows 3 to 5
    // instead.
    const TrainRunRecord& run = fleet->runs[std::size_t(slot)];
    DrawValue(x, y, 1, cars, a, kTrainFigureColour);
    DrawValue(x, y, 2, formation, a, kTrainFigureColour);
    DrawValue(x, y, 3, fleet->GetStatusValue(slot), a, kTrainFigureColour);
    DrawMoneyText(x + kValueRight, y + ValueRow(4), std::int32_t(run.revenue), DigitGroupSize, a, kTrainFigureColour);
    DrawMoneyText(x + kValueRight, y + ValueRow(5), std::int32_t(run.cost), DigitGroupSize, a, kTrainFigureColour);
}

// The status strip's button of a state.
static int StateButton(TrainListState state) { return TrainListNewTrain + (state - TrainListNoTrain); }

// Relies on three parallel orders: the states from TrainListNoTrain, the buttons from
// TrainListNewTrain and the texts from kFirstStateText. A state inserted in one needs its partner
// at the same place in the other two, or the wrong button and text appear.
static void DrawStatusStrip(int x, int y, int a, TrainListState state) {
    const int button = StateButton(state);
    // While the catalogue is open, the empty slot's button is drawn at a third of the alpha, for
    // example 85 instead of 255. It is still drawn, so this alone does not take it out of hit
    // testing.
    const int buttonAlpha =
        state == TrainListNoTrain && IsWindowOpen(WindowVehicleCatalogue) != 0 ? a / kBuyDimDivisor : a;
    DrawControl(button, buttonAlpha);
    if (state == TrainListActive) {
        DrawControl(kActiveButtons[0], a);
        DrawControl(kActiveButtons[1], a);
        // The pressed look follows FollowTrain. The icon comes after it because the button's face
        // would cover an icon drawn earlier.
        DrawControlPressed(TrainListFollow, a, 0, 0, FollowTrain != 0 ? 1 : 0);
        DrawControl(kActiveButtons[2], a);
    }
    const int W = WindowTable[WindowTrainList].width;
    // Multiplying before dividing keeps the half alpha from being lost in integer division: 255
    // gives 127, while 50 / 100 on its own would be 0.
    DrawFillRectScreen(
        kStripFill, a * kStripAlphaPercent / 100, x + kStripLeft, y + kStripTop, x + W - 8, y + kStripBottom);
    DrawTextAt(FontKindAuto, GetWindowText(WindowTrainList, kFirstStateText + (state - TrainListNoTrain)),
        x + kStripTextX, y + kStripTextY, AlignLeft, a, OptionRowTextColour());
}


// Limits the first visible row so that a full page always fits. With 100 slots in 5 columns and 6
// rows to a page, the last first row would be 20 - 6 = 14. The division drops a partly filled row,
// so the slot count has to be a multiple of the columns for the last slots to be reachable.
static int ClampTrainListScrollImpl(int scrollRows) {
    constexpr int kLastFirstRow = CTrainFleet::kTrainSlots / kTrainListColumns - kTrainListPageRows;
    return std::clamp(scrollRows, 0, kLastFirstRow);
}

// A missing fleet and an unused slot give the same answer, and callers lean on that: any other
// state means the fleet exists and the slot is used.
static TrainListState TrainListStateOfImpl(int slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || fleet->IsSlotUsed(slot) == 0) return TrainListNoTrain;
    return fleet->IsActive(slot) != 0 ? TrainListActive : TrainListNotActive;
}

static void DrawTrainListImpl(int x, int y, int alpha) {
    constexpr int w = WindowTrainList;
    // The dimmed alpha is for the contents; the frame and the closing veil take the undimmed one.
    const int a = DimWindowAlphaBehindFront(alpha, w);
    ClearWindowControlsDrawn(w);
    DrawWindowFrame(w, alpha);
    for (int id = TrainListBody; id <= TrainListTitle; ++id) DrawControl(id, a);
    const UiControlRecord& thumb = UiControlTable[TrainListThumb];
    // At least 1, so that a track without a height cannot cause a division by zero below. A track
    // 33 pixels high would be scaled by 165 / 33 = 5.
    const int trackHeight = std::max(UiControlTable[TrainListScrollTrack].height, 1);
    DrawControlScaled(TrainListScrollTrack, a, 1.0f, kScrollTrackHeight / float(trackHeight));
    // Starts after the track, which was already drawn scaled, and ends with the thumb so that it
    // lies on top. The ids in between must stay consecutive.
    for (int id = TrainListScrollTrack + 1; id <= TrainListThumb; ++id) DrawControl(id, a);

    // Three frames are enough to rule all the rows: framing rows 1, 3 and 4 puts lines at offsets
    // 69, 102, 135, 168 and 201, which are the five inner borders of the six rows.
    DrawFrameRect(kRowFrame, a, x + kListLeft, y + kListTop + kRowStep, x + kListRight, y + kListTop + 2 * kRowStep);
    DrawFrameRect(
        kRowFrame, a, x + kListLeft, y + kListTop + 3 * kRowStep, x + kListRight, y + kListTop + 4 * kRowStep);
    DrawFrameRect(
        kRowFrame, a, x + kListLeft, y + kListTop + 4 * kRowStep, x + kListRight, y + kListTop + 5 * kRowStep);
    // Drawn after the row frames, so the outer colour wins where their sides coincide.
    DrawFrameRect(kListFrame, a, x + kListLeft, y + kListTop, x + kListRight, y + kListBottom);

    // The scroll counts rows and the panels count slots: with 5 columns, a scroll of 2 starts at
    // slot 10. The value is not clamped here; the layout step has to have kept it in range, or
    // slots past the end would be asked for.
    int entry = thumb.scrollPos * kTrainListColumns;
    for (int row = 0; row < kTrainListPageRows; ++row)
        for (int column = 0; column < kTrainListColumns; ++column)
            DrawIconPanel(entry++, w, kListLeft + kColumnStep * column, kListTop + kRowStep * row, 0, a);

    const int slot = SelectedTrain;
    // Worked out once so that the panel and the status strip cannot disagree within a frame.
    const TrainListState state = TrainListStateOfImpl(slot);
    DrawParticulars(x, y, a, slot, state);
    DrawStatusStrip(x, y, a, state);
    DrawVeilBehindFront(w, alpha);
}

// The list's scroll brought into its rows and the status strip's button of
// the selected train's state placed and hittable.
static void LayOutTrainListImpl() {
    UiControlRecord& thumb = UiControlTable[TrainListThumb];
    // The clamped value is written back to the thumb because the draw step reads the scroll
    // straight from there.
    thumb.scrollPos = ClampTrainListScrollImpl(thumb.scrollPos);
    PlaceStateButton(StateButton(TrainListStateOfImpl(SelectedTrain)));
}

} // namespace kv_train_list_paint

int ClampTrainListScroll(int scrollRows) { return kv_train_list_paint::ClampTrainListScrollImpl(scrollRows); }
void LayOutTrainList() { kv_train_list_paint::LayOutTrainListImpl(); }
TrainListState TrainListStateOf(int slot) { return kv_train_list_paint::TrainListStateOfImpl(slot); }
void DrawTrainList(int x, int y, int alpha) { kv_train_list_paint::DrawTrainListImpl(x, y, alpha); }

namespace kv_train_list_paint::catalogue {

constexpr int kGripInset = 25;
constexpr int kHelpInset = 57;
constexpr int kCloseInset = 35;
constexpr int kThumbInset = 24;
// This namespace is nested in the train list's, so names declared in both, such as this one,
// kPanelY, kPanelWidth and kDarkText, hide the outer ones. Deleting one here would still compile
// and silently take the train list's value, 165 in this case.
constexpr float kScrollTrackHeight = 297.0f;

constexpr std::uint32_t kValueColour = kTrainFigureColour;
constexpr std::uint32_t kDarkText = 0x101820;
constexpr std::uint32_t kListText = 0x686870;
constexpr std::uint32_t kOuterFrame = 0x4B799E;
constexpr std::uint32_t kInnerFrame = 0xADC0CE;
constexpr std::uint32_t kVeil = 0xFFFFFF;

constexpr int kLeftX = 11;
constexpr int kGridY = 36;
// The grid's 240 by 224 pixels hold exactly 15 by 14 cells of kGridCell.
constexpr int kGridWidth = 240;
constexpr int kGridHeight = 224;
constexpr int kGridCell = 16;
constexpr int kPictureFrameLift = 17;
constexpr int kPictureY = 24;
constexpr int kPanelY = 258;
constexpr int kPanelWidth = 241;
constexpr int kPanelRows = 6;
constexpr int kButtonRowY = 371;
constexpr int kLengthFieldX = 172;
// Four pixels above the text of data row 2, which stands at 262 + 2 * 18 = 298, so the field
// frames the length value.
constexpr int kLengthFieldY = 294;
constexpr int kLabelX = 19;
constexpr int kNameLeft = 68;
constexpr int kValueX = 244;
constexpr int kFirstDataY = 262;
constexpr int kDataRowStep = 18;

constexpr int kListX = 265;
constexpr int kListY = 36;
constexpr int kListBottom = 366;
constexpr int kListGridHeight = 330;
constexpr int kListGridCell = 6;
constexpr int kListGridMajor = 5;
constexpr int kSmallIconX = 366;
constexpr int kSmallIconY = 38;
constexpr float kSmallIconScale = 0.8f;
constexpr int kMediumIconX = 394;
constexpr int kMediumIconY = 34;
constexpr int kRowTextY = 40;
constexpr int kRowTextX = 271;
// Ends the text clip at 265 + 102 = 367, exactly where the icon column begins, so long names are
// cut before they reach the icons.
constexpr int kRowTextWidth = 102;
constexpr int kSecondLineY = 12;
constexpr int kIconColumnLeft = 367;
constexpr int kIconColumnRight = 391;
constexpr int kSortImageX = 274;
constexpr int kSortCaptionX = 305;
constexpr int kCaptionY = 374;
constexpr int kReverseX = 410;
constexpr int kReverseCaptionX = 439;
// An inset from the window's right edge, not a position from the left.
constexpr int kScrollColumnRight = 12;

constexpr int kOrdinaryCapacityText = 19;
constexpr int kSpecialCapacityText = 20;
constexpr int kOrdinaryFactorText = 21;
constexpr int kSpecialFactorText = 22;
constexpr int kSortCaptionText = 24;
// The sort mode is added to this, so texts 25 to 28 name the four modes and must keep the order of
// SortMode.
constexpr int kFirstSortNameText = 25;
constexpr int kSpeedUnitText = 29;
constexpr int kSpeedText = 31;
constexpr int kIdText = 33;
constexpr int kReverseText = 35;
// The list shows the second name and the company and type names of name
// list 1, whatever the language.
constexpr int kListNameSetting = 1;
// The row of OptionIndexTable whose option ticks the reverse box.
constexpr int kReverseOptionRow = 78;

constexpr int32_t kVeiledKind = 5;
constexpr int32_t kVeiledIdLimit = 400;
constexpr int32_t kFirstVeiledId = 99;

enum SortMode : int { SortCompany = 0, SortSpeed = 1, SortType = 2, SortId = 3 };
constexpr int kSortModes = 4;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The texts of the frame, each in a buffer reused every frame.
static const char16_t* Held(int slot, std::u16string_view text) {
    // Slots 0 and 1 hold the data block's company and vehicle name, 2 a row's name, and 3 a row's
    // second line and later the sort caption. Each call overwrites its slot, so a pointer must be
    // used before the next call with the same slot.
    static std::u16string held[4];
    held[slot].assign(text);
    return held[slot].c_str();
}

// Pads to at least three places without cutting: 7 becomes 007 and 1250 stays 1250. The characters
// can be widened one by one because the output is only digits and perhaps a minus sign.
static std::u16string ThreeDigits(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", int(value));
    std::u16string out;
    for (const char* p = digits; *p != 0; ++p) out.push_back(char16_t(*p));
    return out;
}

// Builds a row's lower line from whatever the list is sorted by. For SortId, vehicle 7 gives the
// id text followed by 007. An unknown mode gives an empty line, though the drawing code clamps the
// mode beforehand.
static const char16_t* SecondLine(const CVehicleCatalog& catalog, int32_t vehicle, int mode) {
    std::u16string line;
    switch (mode) {
    case SortCompany: line.assign(catalog.GetCompanyNameOf(vehicle, kListNameSetting)); break;
    case SortSpeed:
        line = GetWindowText(WindowVehicleCatalogue, kSpeedText);
        line += ThreeDigits(catalog.GetTopSpeed(vehicle));
        line += GetWindowText(WindowVehicleCatalogue, kSpeedUnitText);
        break;
    case SortType: line.assign(catalog.GetTypeNameOf(vehicle, kListNameSetting)); break;
    case SortId:
        line = GetWindowText(WindowVehicleCatalogue, kIdText);
        line += ThreeDigits(vehicle);
        break;
    default: break;
    }
    // The line is a local string, so it is copied into a held buffer before its pointer is handed
    // out.
    return Held(3, line);
}

// True only for an id from 0 to 399 of kind 5 whose availability flag is zero. Vehicle 99 has a
// flag of its own and the others of that kind share one. Without a catalogue nothing is veiled.
static bool IsVeiled(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog || vehicleId < 0 || vehicleId >= kVeiledIdLimit) return false;
    if (catalog->GetKind(vehicleId) != kVeiledKind) return false;
    const int32_t flag = vehicleId == kFirstVeiledId ? TheTrainListWindow().periodAvailability.vehicle99
                                                     : TheTrainListWindow().periodAvailability.otherKindFive;
    return flag == 0;
}

// The inner max keeps the upper limit from going below zero, which std::clamp does not allow. With
// eleven rows, 30 entries allow a scroll up to 19, and 4 entries allow only 0.
static int ClampScroll(int scroll, int count) { return std::clamp(scroll, 0, std::max(count - kCatalogueRows, 0)); }

// Ties the right-hand controls to the window's width: at a width of 500 the grip goes to 475, the
// close button to 465 and the help button to 443. Controls with a fixed place are not touched.
static void Layout(int W) {
    Control(CatalogueBody).width = W;
    Control(CatalogueGrip).x = W - kGripInset;
    Control(CatalogueHelp).x = W - kHelpInset;
    Control(CatalogueClose).x = W - kCloseInset;
    for (int id = CatalogueListArea; id <= CatalogueLastRow; ++id) Control(id).width = W - kCatalogueListInset;
    // Stops before the thumb, whose inset is one pixel smaller than that of the rest of the scroll
    // column.
    for (int id = CatalogueScrollTrack; id < CatalogueThumb; ++id) Control(id).x = W - kGripInset;
    Control(CatalogueThumb).x = W - kThumbInset;
}

static void DrawValueRow(int x, int y, int row, int64_t value, int a, std::uint32_t colour) {
    DrawInt64Text(x + kValueX, y + kFirstDataY + kDataRowStep * row, value, 0, AlignRight, a, colour);
}

static void DrawDashRow(int x, int y, int row, int a) {
    DrawTextAt(FontKindAuto, u"-", x + kValueX, y + kFirstDataY + kDataRowStep * row, AlignRight, a, kValueColour);
}

static void DrawLabel(int x, int y, int row, int text, int a) {
    DrawTextAt(FontKindAuto, GetWindowText(WindowVehicleCatalogue, text), x + kLabelX,
        y + kFirstDataY + kDataRowStep * row, AlignLeft, a, kValueColour);
}

// The data block of the shown vehicle: names, speed, length, capacity,
// capacity factor and price. A vehicle the catalogue does not hold shows
// dashes, as does a length without a formation and a kind without a factor.
// The buy button says what it does, in the words of the train list's own
// buy button.
static void DrawBuyCaption(int alpha) {
    // Takes the button's rectangle as just drawn, so the button must be drawn first; if it was
    // not, there is no caption either. For a button from 100 to 180 across and 371 to 391 down,
    // the text is centred at 142 with its y at 376.
    const ControlHitRecord b = ControlHit(CatalogueBuy);
    if (!b.drawn) return;
    const int middle = b.top + (b.bottom - b.top) / 2;
    DrawTextAtPixel(FontKindAuto, GetWindowText(WindowTrainList, kTrainListBuyText),
        b.left + (b.right - b.left) / 2 + 2, middle - 5, AlignCentre, alpha, kDarkText);
}

// The length drives rows 2, 3 and 5, so all three fall to dashes together when it is below 1,
// while speed and factor depend on the vehicle alone. The purchase flag only changes the length's
// colour, for when it stands on the car count field.
static void DrawData(int x, int y, int a, int32_t vehicle, int length, bool purchase) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* record = catalog ? catalog->FindRecord(vehicle) : nullptr;
    const bool ordinary = catalog && catalog->IsOrdinaryKind(vehicle) != 0;
    DrawLabel(x, y, 3, ordinary ? kOrdinaryCapacityText : kSpecialCapacityText, a);
    DrawLabel(x, y, 4, ordinary ? kOrdinaryFactorText : kSpecialFactorText, a);
    if (!record) {
        // Row 0 is left blank, as there are no names to show, and the dashes begin at row 1.
        for (int row = 1; row < kPanelRows; ++row) DrawDashRow(x, y, row, a);
        return;
    }
    const int top = y + kFirstDataY;
    DrawTextAt(FontKindAuto, Held(0, catalog->GetCompanyNameOf(vehicle, CurrentLanguage)), x + kLabelX, top, AlignLeft,
        a, kValueColour);
    DrawTextClipped(x + kNameLeft, x + kValueX, top, top + kDataRowStep - 1, x + kValueX, top,
        Held(1, catalog->GetName(vehicle, CurrentLanguage)), AlignRight, FontKindAuto, a, kValueColour);
    DrawValueRow(x, y, 1, catalog->GetTopSpeed(vehicle), a, kValueColour);
    if (length < 1) {
        DrawDashRow(x, y, 2, a);
        DrawDashRow(x, y, 3, a);
        DrawDashRow(x, y, 5, a);
    } else {
        DrawValueRow(x, y, 2, length, a, purchase ? kDarkText : kValueColour);
        const int32_t capacity = catalog->SumFormationValue(vehicle, length);
        // A negative sum stands for no capacity and is shown as a dash.
        if (capacity < 0)
            DrawDashRow(x, y, 3, a);
        else
            DrawValueRow(x, y, 3, capacity, a, kValueColour);
        DrawMoneyText(x + kValueX, y + kFirstDataY + kDataRowStep * 5, catalog->GetFormationPrice(vehicle, length),
            DigitGroupSize, a, kValueColour);
    }
    const int32_t kind = catalog->GetKind(vehicle);
    // The kind is checked before the factor is looked up, so that only kinds from 0 to
    // kVehicleKindCount - 1 are passed on.
    if (kind < 0 || kind >= kVehicleKindCount)
        DrawDashRow(x, y, 4, a);
    else
        DrawValueRow(x, y, 4, CapacityFactorOfKind(kind), a, kValueColour);
}

// The eleven rows from the scroll on. A row past the list's count is left
// empty and not drawn, so its button cannot be hit and no stale id shows.
static void DrawRows(int x, int y, int a, int d, int scroll, int32_t selected, int mode) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    // The list area has to be drawn earlier in the same frame, since its recorded rectangle gives
    // the clip. Its right and bottom edges are inclusive, hence the added 1 in width and height.
    const ControlHitRecord area = ControlHit(CatalogueListArea);
    const int areaWidth = area.right - area.left + 1, areaHeight = area.bottom - area.top + 1;
    const SavedViewport kept;
    if (!SetViewportClipped(area.left, area.top, areaWidth, areaHeight)) return;
    for (int i = 0; i < kCatalogueRows; ++i) {
        const int entry = scroll + i;
        // The count is capped by the array's capacity and negative entries are skipped, so neither
        // a bad scroll nor an oversized count reads outside VehicleIdList.
        if (entry < 0 || entry >= std::min(VehicleListCount, kVehicleListCapacity)) continue;
        const int32_t vehicle = VehicleIdList[std::size_t(entry)];
        const int rowY = y + kRowTextY + kCatalogueRowHeight * i;
        DrawControlPressed(CatalogueFirstRow + i, a / d, 0, 0, vehicle == selected ? 1 : 0);
        // A veiled vehicle's icons get half the row's alpha: with a at 200 and d at 2, the button
        // is drawn at 100 and the icons at 50.
        const int iconAlpha = IsVeiled(vehicle) ? a / d / 2 : a / d;
        DrawVehicleIconC(vehicle, float(x + kSmallIconX), float(y + kSmallIconY + kCatalogueRowHeight * i), area.left,
            area.top, areaWidth, areaHeight, iconAlpha, kSmallIconScale);
        DrawVehicleIconB(vehicle, float(x + kMediumIconX), float(y + kMediumIconY + kCatalogueRowHeight * i), area.left,
            area.top, areaWidth, areaHeight, iconAlpha, 1.0f);
        // Button and icons are drawn even without a catalogue; only the two text lines need it.
        if (!catalog) continue;
        // Declared before the narrow text clip and gone at the end of the iteration, ahead of the
        // next row, whose button and icons need the whole list area.
        const SavedViewport keptRow;
        // The bar's slide is added to the clip by hand, while the text calls below take positions
        // without it. The top is rowY - 4, which for the first row is the list's own top at 36.
        if (!SetViewportClipped(x + kListX + MainBarSlide(), rowY - 4, kRowTextWidth, kCatalogueRowHeight)) continue;
        DrawTextAt(FontKindAuto, Held(2, catalog->GetName(vehicle, kListNameSetting)), x + kRowTextX, rowY, AlignLeft,
            a, kListText);
        DrawTextAt(FontKindAuto, SecondLine(*catalog, vehicle, mode), x + kRowTextX, rowY + kSecondLineY, AlignLeft, a,
            kListText);
    }
}

// The controls placed from the window's width and the list's scroll kept to
// its rows.
static void LayOutWindow() {
    Layout(WindowTable[WindowVehicleCatalogue].width);
    UiControlRecord& thumb = Control(CatalogueThumb);
    thumb.scrollPos = ClampScroll(thumb.scrollPos, VehicleListCount);
}

// Works in two modes. With a train in the selected slot it shows that train's vehicle and car
// count, and the buying and list controls are faded and partly shut off; with an empty slot it
// shows the vehicle chosen in the list, ready for purchase.
static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowVehicleCatalogue;
    const int W = WindowTable[w].width;
    ClearWindowControlsDrawn(w);
    const int a = DimWindowAlphaBehindFront(alpha, w);
    DrawWindowFrame(w, alpha);

    for (int id :
        {CatalogueBody, CatalogueGrip, CatalogueHelp, CatalogueClose, CataloguePictureArea, CataloguePictureFrame})
        DrawControl(id, a);
    DrawGridMajor(a, 0, kGridHeight, x + kLeftX, y + kGridY, kGridWidth, kGridCell);
    // Read only after the loop above has drawn the picture area, because the rectangle is recorded
    // by that drawing. It also clips the large vehicle picture below.
    const ControlHitRecord picture = ControlHit(CataloguePictureArea);
    DrawFrameRectNoSlide(kOuterFrame, a, picture.left, picture.top, picture.right, picture.bottom - kPictureFrameLift);

    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int slot = SelectedTrain;
    const bool trainMode = fleet && fleet->IsSlotUsed(slot) != 0;
    // Divides the alpha of controls that have no use while a train is selected. The rows are
    // divided once and the buy and sort buttons twice: 240 becomes 120 and 60.
    const int d = trainMode ? 2 : 1;
    const int32_t selected = VehicleListSelection.vehicleId;
    const int32_t vehicle = trainMode ? fleet->GetVehicleId(slot) : selected;
    int length = -1;
    if (trainMode)
        length = fleet->CarCount(slot);
    else if (catalog)
        length = catalog->GetVehicleFlag(vehicle);

    DrawVehicleIconA(vehicle, float(x), float(y + kPictureY), picture.left, picture.top,
        picture.right - picture.left + 1, picture.bottom - picture.top + 1, a, 1.0f);

    DrawControl(CatalogueTitle, a);
    DrawRowPanelSimple(w, kLeftX, kPanelY, kPanelWidth, kPanelRows, 1, a, kCornerLowerLeft | kCornerLowerRight);
    DrawControlOffset(CatalogueBuy, kLeftX, kButtonRowY, a / d / d);
    DrawBuyCaption(a / d / d);
    if (!trainMode) DrawControlOffset(CatalogueCarCount, kLengthFieldX, kLengthFieldY, a);
    DrawData(x, y, a, vehicle, length, !trainMode);

    const UiControlRecord& thumb = Control(CatalogueThumb);
    const int trackHeight = std::max(Control(CatalogueScrollTrack).height, 1);
    DrawControlScaled(CatalogueScrollTrack, a, 1.0f, kScrollTrackHeight / float(trackHeight));
    for (int id = CatalogueScrollTrack + 1; id <= CatalogueThumb; ++id) DrawControl(id, a);
    const int listWidth = W - kCatalogueListInset;
    DrawGrid(kListGridCell, W - kCatalogueListInset - 1, x + kListX, y + kListY, kListGridHeight, kListGridMajor, a, 0);
    DrawControl(CatalogueListArea, a);

    // Kept within the four modes because the value both selects a row's second line and indexes
    // the caption texts.
    const int mode = std::clamp(int(TheTrainListWindow().catalogueListMode), 0, kSortModes - 1);
    DrawRows(x, y, a, d, thumb.scrollPos, selected, mode);
    DrawFrameRect(kInnerFrame, a, x + kIconColumnLeft, y + kListY, x + kIconColumnRight, y + kListBottom);
    DrawFrameRect(kOuterFrame, a, x + kListX, y + kListY, x + kListX + listWidth - 1, y + kListBottom);

    DrawControlOffset(CatalogueSort, kListX, kButtonRowY, a / d / d);
    DrawControlOffset(CatalogueSortImage, kSortImageX, kButtonRowY, a / d / d);
    std::u16string caption = GetWindowText(w, kSortCaptionText);
    caption += GetWindowText(w, kFirstSortNameText + mode);
    DrawTextAt(FontKindAuto, Held(3, caption), x + kSortCaptionX, y + kCaptionY, AlignLeft, a, kListText);
    DrawControlOffset(CatalogueDescriptionsBox, kReverseX, kButtonRowY, a);
    const ControlHitRecord reverse = ControlHit(CatalogueDescriptionsBox);
    // Widens the tick box's hit rectangle to the grip's left edge, so that a click on the caption
    // beside it counts as well. It is done only if the box was drawn, so that an undrawn box does
    // not gain a rectangle.
    if (reverse.drawn != 0)
        RecordControlHitRect(
            CatalogueDescriptionsBox, reverse.left, reverse.top, ControlHit(CatalogueGrip).left, reverse.bottom);
    DrawTextAt(
        FontKindAuto, GetWindowText(w, kReverseText), x + kReverseCaptionX, y + kCaptionY, AlignLeft, a, kListText);
    if (GetOptionValue(kReverseOptionRow) == 1) DrawControlOffset(CatalogueDescriptionsTick, kReverseX, kButtonRowY, a);

    if (trainMode) {
        // Must follow the drawing of the rows and the buy button: they stay visible but are marked
        // as not drawn, so they cannot be hit while a train is selected. Earlier, it would be
        // undone by the drawing, and the buy caption would be missing.
        RecordControlsNotDrawn(CatalogueFirstRow, CatalogueBuy);
        DrawFillRectScreen(kVeil, a / 2, x + W - kGripInset, y + kListY, x + W - kScrollColumnRight, y + kListBottom);
        const ControlHitRecord list = ControlHit(CatalogueListArea);
        DrawFillRect(kVeil, float(list.left), float(list.top), float(list.right), float(list.bottom + 1), a / 2);
    }
    // Comes last so that it covers everything painted above.
    DrawVeilBehindFront(w, alpha);
}

} // namespace kv_train_list_paint::catalogue

bool IsCatalogueVehicleVeiled(int32_t vehicleId) { return kv_train_list_paint::catalogue::IsVeiled(vehicleId); }
int ClampCatalogueScroll(int scroll, int count) { return kv_train_list_paint::catalogue::ClampScroll(scroll, count); }
void LayOutVehicleCatalogue() { kv_train_list_paint::catalogue::LayOutWindow(); }
void DrawVehicleCatalogue(int x, int y, int alpha) { kv_train_list_paint::catalogue::Draw(x, y, alpha); }

namespace kv_train_list_paint::formations {

constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kOutline = 0x000000;
constexpr int kLabelDrop = 6;
// Hides the train list's step of 33; it sets both the spacing of the lengths and the window's
// height.
constexpr int kRowStep = 20;
constexpr int kListPadding = 3;
constexpr int kRightInset = 5;
// The number of row controls the train's list has. Ranges are cut to it for both windows, so the
// catalogue's list needs at least as many consecutive row ids.
constexpr int kFormationEntries = TrainCarCountLastRow - TrainCarCountFirstRow + 1;

// Gives the first length and how many follow from it, both ends included: a minimum of 2 and a
// maximum of 10 give 2 and 9, if there are that many rows. An unknown vehicle or a minimum above
// the maximum gives a default range.
static FormationRange RangeOf(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog || !catalog->FindRecord(vehicleId)) return {};
    const int first = catalog->GetMinFormation(vehicleId), last = catalog->GetMaxFormation(vehicleId);
    if (first > last) return {};
    return {first, std::min(last - first + 1, kFormationEntries)};
}

// The list of the selected trains (128) offers the selected train's
// vehicle's lengths; the catalogue's (129) the chosen vehicle's.
static FormationRange RangeShown(int window) {
    return RangeOf(window == WindowTrainFormationList ? SelectedTrainsVehicle() : VehicleListSelection.vehicleId);
}

// The list's height: a row per length.
static void LayOut(int window) {
    // Nine lengths give 20 * 9 + 3 = 183 pixels. The draw step counts the rows afresh but takes
    // the outline from this stored height, so this has to run again when the vehicle changes.
    WindowTable[std::size_t(window)].height = kRowStep * RangeShown(window).count + kListPadding;
}

static void Draw(int window, int x, int y, int alpha) {
    const FormationRange range = RangeShown(window);
    const WindowRecord& w = WindowTable[std::size_t(window)];
    ClearWindowControlsDrawn(window);
    // The two windows have separate row controls, and row k stands for the length range.first + k
    // in both.
    const int first = window == WindowTrainFormationList ? TrainCarCountFirstRow : CatalogueCarCountFirstRow;
    for (int k = 0; k < range.count; ++k) {
        DrawControl(first + k, alpha);
        DrawInt64Text(
            x + w.width - kRightInset, y + kLabelDrop + kRowStep * k, range.first + k, 0, AlignRight, alpha, kListText);
    }
    // Drawn after the rows so that their images do not cover the outline. The 1 is taken off
    // because the far edges are inclusive.
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

} // namespace kv_train_list_paint::formations

FormationRange FormationRangeOf(int32_t vehicleId) { return kv_train_list_paint::formations::RangeOf(vehicleId); }
void LayOutFormationList(int window) { kv_train_list_paint::formations::LayOut(window); }
void DrawFormationList(int window, int x, int y, int alpha) {
    kv_train_list_paint::formations::Draw(window, x, y, alpha);
}
