/*
 * Draws a train's strip (number, picture and lamp) and the small window that sets such a strip
 * beside the train's figures; the train list uses the same strip. Four picture functions differ in
 * icon cache and size and share one clipped drawing path. The strip finds its window's position
 * itself and takes offsets within it, whereas the picture functions and the train window work from
 * screen positions. Highlighting comes from the shared selection and control states. A missing
 * fleet or catalogue is allowed for: the figures are left out or the load counts as 0 percent.
 */
#include "ui/contents/TrainWindow.h"

#include "core/SingletonTable.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/IconCaches.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/ScreenWindow.h"
#include "ui/windows/TrainListWindow.h"

namespace kv_train_window {

constexpr int kFirstLampControl = TrainListFirstLamp;
constexpr int kTrainButtonA = TrainListFirstTrainButton;
constexpr int kTrainButtonB = TrainListFirstTrainButton + 1;
constexpr std::uint8_t kHoverState = 1;
// In the list a strip must end inside the column step of 48; in a train window it may reach 50,
// just short of the dark figure area that starts at 51.
constexpr int kPanelRightInList = 47;
constexpr int kPanelRightElsewhere = 50;
constexpr int kPictureClipInList = 46;
constexpr int kPictureClipElsewhere = 49;
constexpr std::uint32_t kStripFill = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr int kFigureLeftColumn = 101;
constexpr int kFigureRightColumn = 203;
constexpr int kFigureTopRow = 4;
constexpr int kFigureBottomRow = 19;
// These are offsets from kFirstLampControl, so they must keep the order of the lamp controls.
constexpr int kLampRunning = 2;
constexpr int kLampStopping = 1;
constexpr int kLampOff = 0;

// Both checks come before the cache is touched, so a picture that cannot be loaded or has no
// visible area costs no load.
static void DrawVehicleIcon(UiIconCache& cache, int32_t vehicleId, float x, float y, int clipX, int clipY,
    int clipWidth, int clipHeight, int alpha, float width, float height) {
    if (!GetIconSource().IsLoadable(vehicleId)) return;
    // Declared before the viewport changes and kept to the end of the function, so that the clip
    // does not outlast the picture on any return path.
    const SavedViewport kept;
    if (!SetViewportClipped(clipX, clipY, clipWidth, clipHeight)) return;
    UiIconCache::Slot& slot = cache.GetSlot(cache.FindOrLoad(vehicleId));
    const float left = x + float(MainBarSlide());
    PlaceQuad(slot.quad, left, y, left + width, y + height, PictureVertexColour(alpha));
    DrawPictureQuad(slot.quad, slot.texture);
}

static const CTrainFleet* Fleet() { return SingletonTable.trainFleet; }

// A missing fleet counts as an unused slot.
static bool SlotUsed(int slot) {
    const CTrainFleet* fleet = Fleet();
    return fleet && fleet->IsSlotUsed(slot) != 0;
}


// The scale changes the size of the picture but not the clip rectangle, so an enlarged picture is
// cut at the same edges.
static void DrawVehicleIconAImpl(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    DrawVehicleIcon(IconCacheA(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, kLargeIconWidth * scale,
        kLargeIconHeight * scale);
}

static void DrawVehicleIconBImpl(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    DrawVehicleIcon(IconCacheB(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, kMediumIconWidth * scale,
        kMediumIconHeight * scale);
}

static void DrawVehicleIconCImpl(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    DrawVehicleIcon(IconCacheC(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, kSmallIconSize * scale,
        kSmallIconSize * scale);
}

// Same size as C; the difference is the cache it draws from.
static void DrawVehicleIconDImpl(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    DrawVehicleIcon(IconCacheD(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, kSmallIconSize * scale,
        kSmallIconSize * scale);
}

// A train approaching its stop still shows the running lamp; the stopping lamp starts with
// braking. States not listed give the off lamp.
static int TrainLampOfRunStateImpl(int runState) {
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

static int TrainLoadPercentImpl(int passengers, int capacity) {
    // Covers a missing catalogue, for which the caller passes 0, and keeps the division from
    // failing.
    if (capacity <= 0) return 0;
    // The 64-bit product cannot overflow. The result is cut, not rounded, and has no upper limit:
    // 150 of 400 gives 37, and 500 of 400 gives 125.
    return int(std::int64_t(passengers) * 100 / capacity);
}

static void DrawIconPanelImpl(int slot, int window, int x, int y, int vehicleFlag, int alpha) {
    int X = 0, Y = 0;
    GetWindowPosition(window, X, Y);
    // The slide is read by window index, so the id is checked before the table is touched.
    if (IsWindowId(window)) {
        X += WindowTable[std::size_t(window)].slideX;
        Y += WindowTable[std::size_t(window)].slideY;
    }
    const bool inList = window == WindowTrainList;
    const bool trainSlot = slot >= 0 && slot < CTrainFleet::kTrainSlots;

    std::uint32_t fill = kStripFill;
    // Selection wins over hover. Hover is read from both the train's window and its list entry, so
    // pointing at either one lights the strip in both places.
    if (trainSlot && SelectedTrain == slot)
        fill = PressedColour;
    else if (trainSlot &&
        (UiControlTable[std::size_t(kControlFirstTrainWindow + slot)].state == kHoverState ||
            UiControlTable[std::size_t(kControlFirstTrainEntry + slot)].state == kHoverState))
        fill = HoverColour;
    const int right = inList ? kPanelRightInList : kPanelRightElsewhere;
    DrawFillRectScreen(fill, alpha, X + x + 2, Y + y + 1, X + x + right, Y + y + 32);

    const bool used = SlotUsed(slot);
    // Halved after the background is filled, so an empty slot keeps a full background and its
    // number and picture fade: 255 becomes 127.
    if (!trainSlot || !used) alpha /= 2;

    // The button of a slot past the trains would be another control.
    if (trainSlot) DrawControlInWindow(window, kControlFirstTrainEntry + slot, x, y + 1, alpha);
    // Numbers start at 1 and show two digits: slot 0 gives 01 and slot 99 gives 00. The digit
    // controls must follow one another from ScreenFirstDigit.
    const int number = slot + 1;
    DrawControlInWindow(window, ScreenFirstDigit + (number / 10) % 10, x + 5, y + 3, alpha);
    DrawControlInWindow(window, ScreenFirstDigit + number % 10, x + 13, y + 3, alpha);

    // From here on the slot indexes fleet data, so a number outside the trains stops with its
    // digits drawn.
    if (!trainSlot) return;
    const CTrainFleet* fleet = Fleet();
    if (vehicleFlag != kIconPanelNoPicture) {
        const int32_t vehicle = fleet ? fleet->GetVehicleId(slot) : -1;
        // The clip starts 2 pixels in, so its widths of 46 and 49 end at 48 and 51: the next
        // column of the list, or the figure area of a train window.
        DrawVehicleIconDImpl(vehicle, float(X + x + 19), float(Y + y), X + x + 2, Y + y + 1,
            inList ? kPictureClipInList : kPictureClipElsewhere, kSmallIconSize, alpha, 1.0f);
    }
    // A train that is not on the track gets no lamp at all, which differs from the off lamp of an
    // active one.
    if (fleet && used && fleet->IsActive(slot)) {
        const int lamp = TrainLampOfRunStateImpl(fleet->runState[std::size_t(slot)]);
        DrawControlInWindow(window, kFirstLampControl + lamp, x + 3, y + 19, alpha);
    }
}

static void DrawTrainWindowImpl(int id, int x, int y, int alpha) {
    // This range check is what makes the slot and the table indexes below valid.
    if (id < WindowFirstTrain || id > WindowLastTrain) return;
    const int slot = id - WindowFirstTrain;
    WindowRecord& w = WindowTable[std::size_t(id)];
    // Window and control get the same width on each draw, so the two cannot drift apart.
    w.width = kTrainWindowWidth;
    UiControlTable[std::size_t(kTrainWindowControlOffset + id)].width = kTrainWindowWidth;

    DrawFillRectScreen(kBlack, alpha / 2, x + 51, y + 1, x + 206, y + w.height - 2);
    DrawFrameRect(kBlack, alpha, x, y, x + kTrainWindowWidth - 1, y + w.height - 1);
    DrawControl(kTrainWindowControlOffset + id, alpha);
    // Zero offsets put the strip in the window's corner, since it looks up the window's position
    // on its own.
    DrawIconPanelImpl(slot, id, 0, 0, 0, alpha);
    DrawControlInWindow(id, kTrainButtonA, 55, 5, alpha);
    DrawControlInWindow(id, kTrainButtonB, 107, 5, alpha);

    const CTrainFleet* fleet = Fleet();
    // An unused slot keeps its strip and buttons but shows no figures, while a train off the track
    // gets four dashes.
    if (!fleet || fleet->IsSlotUsed(slot) == 0) return;
    const int left = x + kFigureLeftColumn, right = x + kFigureRightColumn;
    const int top = y + kFigureTopRow, bottom = y + kFigureBottomRow;
    if (fleet->IsActive(slot) == 0) {
        for (int column : {left, right})
            for (int row : {top, bottom})
                DrawTextAt(FontKindAuto, u"-", column, row, AlignRight, alpha, kTrainFigureColour);
        return;
    }
    const TrainRunRecord& run = fleet->runs[std::size_t(slot)];
    // Special vehicles are measured by their load instead of their passengers, and the percentage
    // below uses the same figure.
    const int passengers = fleet->IsSpecialVehicle(slot) != 0 ? run.load : run.passengers;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    // The sum depends on both vehicle and car count, so the percentage changes with the length of
    // the train.
    const int capacity = catalog ? catalog->SumFormationValue(fleet->GetVehicleId(slot), fleet->CarCount(slot)) : 0;
    // The left column has the load over its percentage, the right one revenue over cost; the x
    // values are right edges, so numbers grow leftwards.
    DrawInt64Text(left, top, passengers, 0, AlignRight, alpha, kTrainFigureColour);
    DrawInt64Text(left, bottom, TrainLoadPercentImpl(passengers, capacity), 0, AlignRight, alpha, kTrainFigureColour);
    DrawMoneyText(right, top, std::int32_t(run.revenue), DigitGroupSize, alpha, kTrainFigureColour);
    DrawMoneyText(right, bottom, std::int32_t(run.cost), DigitGroupSize, alpha, kTrainFigureColour);
}

} // namespace kv_train_window

void DrawVehicleIconA(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_train_window::DrawVehicleIconAImpl(vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, scale);
}
void DrawVehicleIconB(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_train_window::DrawVehicleIconBImpl(vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, scale);
}
void DrawVehicleIconC(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_train_window::DrawVehicleIconCImpl(vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, scale);
}
void DrawVehicleIconD(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_train_window::DrawVehicleIconDImpl(vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha, scale);
}
int TrainLampOfRunState(int runState) { return kv_train_window::TrainLampOfRunStateImpl(runState); }
int TrainLoadPercent(int passengers, int capacity) {
    return kv_train_window::TrainLoadPercentImpl(passengers, capacity);
}
void DrawIconPanel(int slot, int window, int x, int y, int vehicleFlag, int alpha) {
    kv_train_window::DrawIconPanelImpl(slot, window, x, y, vehicleFlag, alpha);
}
void DrawTrainWindow(int id, int x, int y, int alpha) { kv_train_window::DrawTrainWindowImpl(id, x, y, alpha); }
