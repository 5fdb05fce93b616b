/*
 * Draws the small train windows and answers the clicks on their frames and on the main bar's train
 * tags. A window id less WindowFirstTrain is the train's slot, and that slot indexes the fleet's
 * arrays, the row selection and the runs of control ids alike. Before a paint the window and its
 * frame get their width, then the painter lays a dark ground, the frame, the icon panel, two
 * button pictures and the figures over one another. Commands read and change the row selection
 * shared with the train list, so a right press can close several windows at once. The global
 * functions forward to file-local versions.
 */
#include "ui/windows/TrainWindows.h"

#include "core/SingletonTable.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowOpen.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/contents/VehicleIcons.h"
#include "ui/windows/ScreenWindowQuestions.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/windows/TrainWindowsQuestions.h"
#include "ui/WindowClassTable.h"

#include <array>
#include <cstddef>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_train_windows {
namespace {

// The code turns a window id into a slot by subtraction alone, so windows and fleet slots must
// match one to one. With ids 2 to 61 that is slots 0 to 59.
static_assert(train_windows_layout::kWindowCount == CTrainFleet::kTrainSlots);

// The main bar's train tags, one a slot.
constexpr int kLastTrainTag = kControlFirstTrainTag + CTrainFleet::kTrainSlots - 1;

// Built at compile time into an array of static lifetime, because HitRules hands out a span that
// points into it.
constexpr std::array<int, CTrainFleet::kTrainSlots> BuildFrames() {
    std::array<int, CTrainFleet::kTrainSlots> frames{};
    for (int k = 0; k < CTrainFleet::kTrainSlots; ++k) frames[std::size_t(k)] = TrainWindowFirstFrame + k;
    return frames;
}
// Every frame raises its window.
constexpr std::array<int, CTrainFleet::kTrainSlots> kRaisesOwner = BuildFrames();

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
// The slot is not checked here, so callers must pass one inside the fleet's range.
bool Selected(int slot) { return ListSelectionArrays.trainRows[std::size_t(slot)] == 1; }

// Closes the slot's window, or every selected train's when the slot is
// selected.
void CloseTrainWindows(CWindowLayer* layer, int slot) {
    // A slot outside the selection closes just its own window and leaves those of the selected
    // trains open.
    if (!Selected(slot)) {
        CloseWindowIfOpen(layer, WindowFirstTrain + slot);
        return;
    }
    for (int s = 0; s < CTrainFleet::kTrainSlots; ++s)
        if (Selected(s)) CloseWindowIfOpen(layer, WindowFirstTrain + s);
}

// --- the painter

constexpr std::uint8_t kHoverState = 1;
// The picture's clip ends one pixel before the strip's right edge: 46 against 47 in the train
// list, 49 against 50 elsewhere.
constexpr int kPanelRightInList = 47;
constexpr int kPanelRightElsewhere = 50;
constexpr int kPictureClipInList = 46;
constexpr int kPictureClipElsewhere = 49;
constexpr std::uint32_t kStripFill = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Figures are drawn with AlignRight, so these are the columns' right edges, counted from the
// window's left.
constexpr int kFigureLeftColumn = 101;
constexpr int kFigureRightColumn = 203;
constexpr int kFigureTopRow = 4;
constexpr int kFigureBottomRow = 19;
constexpr int kLampRunning = 2;
constexpr int kLampStopping = 1;
constexpr int kLampOff = 0;

const CTrainFleet* Fleet() { return SingletonTable.trainFleet; }

// Without a fleet a slot counts as free, which lets the panel be drawn before one exists.
bool SlotUsed(int slot) {
    const CTrainFleet* fleet = Fleet();
    return fleet && fleet->IsSlotUsed(slot) != 0;
}

// A braking train already shows the stopping lamp, and one approaching its stop still shows the
// running lamp. A state not listed turns the lamp off.
int TrainLampOfRunStateImpl(int runState) {
    switch (runState) {
    case kRunStopped:
    case kRunBraking:
    case kRunBrakingToTurn: return kLampStopping;
    case kRunRunning:
    case kRunAccelerating:
    case kRunApproachingStop: return kLampRunning;
    default: return kLampOff;
    }
}

// The product is taken in 64 bits, since passengers times 100 could pass the int range. The
// division drops the fraction, so 50 of 120 gives 41, and a load above the capacity gives more
// than 100.
int TrainLoadPercentImpl(int passengers, int capacity) {
    if (capacity <= 0) return 0;
    return int(std::int64_t(passengers) * 100 / capacity);
}

// Two kinds of coordinates meet here: the fill and the vehicle picture take screen positions (X +
// x, Y + y), while DrawControlInWindow gets the window and an offset inside it.
void DrawIconPanelImpl(int slot, int window, int x, int y, int vehicleFlag, int alpha) {
    int X = 0, Y = 0;
    GetWindowPosition(window, X, Y);
    // The id is checked before it indexes the window table. The slide offsets are added so that
    // the fill and picture follow a window that is shifted from its place.
    if (IsWindowId(window)) {
        X += WindowTable[std::size_t(window)].slideX;
        Y += WindowTable[std::size_t(window)].slideY;
    }
    const bool inList = window == WindowTrainList;
    const bool trainSlot = slot >= 0 && slot < CTrainFleet::kTrainSlots;

    std::uint32_t fill = kStripFill;
    // Selection wins over hover, and hovering either the train's window frame or its list entry
    // colours the strip. The slot test comes first in both conditions because it guards the
    // control indexes.
    if (trainSlot && SelectedTrain == slot)
        fill = PressedColour;
    else if (trainSlot &&
        (UiControlTable[std::size_t(kControlFirstTrainWindow + slot)].state == kHoverState ||
            UiControlTable[std::size_t(kControlFirstTrainEntry + slot)].state == kHoverState))
        fill = HoverColour;
    const int right = inList ? kPanelRightInList : kPanelRightElsewhere;
    DrawFillRectScreen(fill, alpha, X + x + 2, Y + y + 1, X + x + right, Y + y + 32);

    const bool used = SlotUsed(slot);
    // Halved after the fill is drawn, so the strip's ground keeps the full alpha and just what
    // lies on it fades, 255 becoming 127.
    if (!trainSlot || !used) alpha /= 2;

    // The button of a slot past the trains would be another control.
    if (trainSlot) DrawControlInWindow(window, kControlFirstTrainEntry + slot, x, y + 1, alpha);
    // Trains are numbered from 1 in two digits: slot 0 shows 01 and slot 59 shows 60.
    const int number = slot + 1;
    DrawControlInWindow(window, DigitPictureControl((number / 10) % 10), x + 5, y + 3, alpha);
    DrawControlInWindow(window, DigitPictureControl(number % 10), x + 13, y + 3, alpha);

    // From here on the slot indexes fleet data, so one past the trains ends with its faded strip
    // and number.
    if (!trainSlot) return;
    const CTrainFleet* fleet = Fleet();
    if (vehicleFlag != kIconPanelNoPicture) {
        const int32_t vehicle = fleet ? fleet->GetVehicleId(slot) : -1;
        DrawVehicleIconD(vehicle, float(X + x + 19), float(Y + y), X + x + 2, Y + y + 1,
            inList ? kPictureClipInList : kPictureClipElsewhere, kSmallIconSize, alpha, 1.0f);
    }
    // The run state is read just for a used slot whose train is active; other trains get no lamp
    // picture, not even the off one.
    if (fleet && used && fleet->IsActive(slot)) {
        const int lamp = TrainLampOfRunStateImpl(fleet->runState[std::size_t(slot)]);
        DrawControlInWindow(window, TrainStatusLampControl(lamp), x + 3, y + 19, alpha);
    }
}

void DrawTrainWindowImpl(int id, int x, int y, int alpha) {
    if (id < WindowFirstTrain || id > WindowLastTrain) return;
    const int slot = id - WindowFirstTrain;
    const WindowRecord& w = WindowTable[std::size_t(id)];

    // The ground starts one pixel past the icon panel's right edge (50) and stops at 206, inside
    // the frame's right line at 207.
    DrawFillRectScreen(kBlack, alpha / 2, x + 51, y + 1, x + 206, y + w.height - 2);
    DrawFrameRect(kBlack, alpha, x, y, x + kTrainWindowWidth - 1, y + w.height - 1);
    DrawControl(kTrainWindowControlOffset + id, alpha);
    DrawIconPanelImpl(slot, id, 0, 0, 0, alpha);
    DrawControlInWindow(id, TrainButtonPictureControl(0), 55, 5, alpha);
    DrawControlInWindow(id, TrainButtonPictureControl(1), 107, 5, alpha);

    const CTrainFleet* fleet = Fleet();
    // A free slot still gets its frame, panel and buttons, but no figures.
    if (!fleet || fleet->IsSlotUsed(slot) == 0) return;
    const int left = x + kFigureLeftColumn, right = x + kFigureRightColumn;
    const int top = y + kFigureTopRow, bottom = y + kFigureBottomRow;
    // A train that is not active shows four dashes, and its run record is left unread.
    if (fleet->IsActive(slot) == 0) {
        for (int column : {left, right})
            for (int row : {top, bottom})
                DrawTextAt(FontKindAuto, u"-", column, row, AlignRight, alpha, kTrainFigureColour);
        return;
    }
    const TrainRunRecord& run = fleet->runs[std::size_t(slot)];
    // Special vehicles count their load in place of passengers, and the percentage below uses the
    // same number.
    const int passengers = fleet->IsSpecialVehicle(slot) != 0 ? run.load : run.passengers;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    // The capacity is summed over the train's present car count. With no catalogue it is 0, which
    // the percentage turns into 0 instead of dividing by it.
    const int capacity = catalog ? catalog->SumFormationValue(fleet->GetVehicleId(slot), fleet->CarCount(slot)) : 0;
    DrawInt64Text(left, top, passengers, 0, AlignRight, alpha, kTrainFigureColour);
    DrawInt64Text(left, bottom, TrainLoadPercentImpl(passengers, capacity), 0, AlignRight, alpha, kTrainFigureColour);
    DrawMoneyText(right, top, std::int32_t(run.revenue), DigitGroupSize, alpha, kTrainFigureColour);
    DrawMoneyText(right, bottom, std::int32_t(run.cost), DigitGroupSize, alpha, kTrainFigureColour);
}

} // namespace
} // namespace kv_train_windows

int TrainLampOfRunState(int runState) { return kv_train_windows::TrainLampOfRunStateImpl(runState); }
int TrainLoadPercent(int passengers, int capacity) {
    return kv_train_windows::TrainLoadPercentImpl(passengers, capacity);
}
void DrawIconPanel(int slot, int window, int x, int y, int vehicleFlag, int alpha) {
    kv_train_windows::DrawIconPanelImpl(slot, window, x, y, vehicleFlag, alpha);
}
void DrawTrainWindow(int id, int x, int y, int alpha) { kv_train_windows::DrawTrainWindowImpl(id, x, y, alpha); }

// A train window and its frame are given their fixed width before the
// window paints; the painter draws at that width.
void CTrainWindows::BeforePaint(int id, int, int) {
    // Other ids must stop here, as they would set the width of a window or control outside this
    // family.
    if (id < WindowFirstTrain || id > WindowLastTrain) return;
    WindowTable[std::size_t(id)].width = kTrainWindowWidth;
    UiControlTable[std::size_t(kTrainWindowControlOffset + id)].width = kTrainWindowWidth;
}

int CTrainWindows::Paint(int id, int x, int y, int alpha, float) {
    DrawTrainWindow(id, x, y, alpha);
    // Drawn after the window so that the guide lies on top of it.
    DrawGuideOverlay(id);
    return 1;
}

namespace kv_train_windows {
// The train windows' frames make one dragged group.
constexpr WindowGroup kFrameGroup[] = {
    {{TrainWindowFirstFrame, TrainWindowLastFrame}, {TrainWindowFirstFrame, TrainWindowLastFrame}, true}};
} // namespace kv_train_windows

WindowHitRules CTrainWindows::HitRules() const {
    using namespace kv_train_windows;
    return {.raisesOwner = kRaisesOwner, .moveFrames = {}, .thumbs = {}, .windowGroups = kFrameGroup};
}

// A right press on a frame is answered at the global stage: the stage after
// it takes left clicks only, and no global command uses these ids.
void CTrainWindows::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_train_windows;
    // A right press arrives as the negated control id, so the frame of slot 4 comes as
    // -(TrainWindowFirstFrame + 4) and negating it gives the slot back. The id is not set to 0, so
    // the dispatch is not ended here.
    if (stage == CommandStage::Global) {
        if (InRange(-id, TrainWindowFirstFrame, TrainWindowLastFrame))
            CloseTrainWindows(layer, -id - TrainWindowFirstFrame);
    } else if (stage == CommandStage::AfterGlobal) {
        // A tag and a frame select the same row for a slot; the second argument tells
        // SelectTrainRows which window the click came from.
        if (InRange(id, kControlFirstTrainTag, kLastTrainTag)) {
            SelectTrainRows(id - kControlFirstTrainTag, WindowMainBar);
        } else if (InRange(id, TrainWindowFirstFrame, TrainWindowLastFrame)) {
            const int slot = id - TrainWindowFirstFrame;
            SelectTrainRows(slot, WindowFirstTrain + slot);
        }
    }
}

CTrainWindows& TheTrainWindows() { return ServedFamily<CTrainWindows>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kTrainWindowsLine = {
    .make = &MakeFamily<CTrainWindows>, .run = {WindowFirstTrain, WindowLastTrain}, .controls = {kTrainWindowControls}};
