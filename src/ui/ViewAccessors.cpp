/*
 * Reads a train's end car position and mouse button changes, and applies the map view's two
 * section switches. The button tests compare two stored polls and consume nothing, so asking again
 * between polls gives the same answer. Both switch setters store their value first, then run one
 * shared refresh.
 */
#include "ui/ViewAccessors.h"

#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "transport/TrainFleet.h"

namespace {

constexpr int kMouseButtons = 8;

void AfterSectionChange(CMapView& view, const CInputDevices* devices) {
    view.UpdateDrawFlags();
    view.BuildTileBuffer();
    // Outside the main record the pointer and hover cell stay untouched.
    if (!view.MainRecordActive()) return;
    // With no devices, the pick uses the pointer position the view already holds.
    if (devices) {
        view.pointerX = devices->cursorClient.x;
        view.pointerY = devices->cursorClient.y;
    }
    // The pick remembers the last point it picked at; forget it so the
    // same point picks again under the changed sections.
    view.hoverScreenX = -1;
    view.hoverScreenY = -1;
    view.SetCursorFromScreen(view.pointerX, view.pointerY);
    view.SetHoverCell(view.pointerX, view.pointerY);
}

} // namespace

void GetTrainEndCarPosition(int slot, const CTrainFleet& fleet, int& x, int& y) {
    x = y = 0;
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots) return;
    const int last = fleet.CarCount(slot) - 1;
    const int car = fleet.leadCar[std::size_t(slot)] != 0 ? 0 : last;
    // Zero cars with a zero lead byte gives car -1, so the outputs stay (0, 0).
    if (car < 0 || car >= kMaxCars) return;
    const TrainCarRecord& record = fleet.cars[std::size_t(slot)][std::size_t(car)];
    x = record.refX;
    y = record.refY;
}

int IsMouseButtonReleased(const CInputDevices& devices, int button) {
    if (button < 0 || button >= kMouseButtons) return 0;
    const bool down = devices.mouse.buttons[std::size_t(button)] != 0;
    const bool wasDown = devices.previousMouse.buttons[std::size_t(button)] != 0;
    // Down then up gives 1; a button held or idle across both polls gives 0.
    return !down && wasDown ? 1 : 0;
}

int IsMouseButtonJustPressed(const CInputDevices& devices, int button) {
    if (button < 0 || button >= kMouseButtons) return 0;
    const bool down = devices.mouse.buttons[std::size_t(button)] != 0;
    const bool wasDown = devices.previousMouse.buttons[std::size_t(button)] != 0;
    return down && !wasDown ? 1 : 0;
}

void SetViewSectionX(CMapView& view, int value) {
    view.cutXOn = value;
    AfterSectionChange(view, SingletonTable.inputDevices);
}

void SetViewSectionY(CMapView& view, int value) {
    view.cutYOn = value;
    AfterSectionChange(view, SingletonTable.inputDevices);
}
