#pragma once
// Small reads of the train fleet, the input devices and the map view that
// the window layer and the painters share, and the map view's two section
// switches.
class CTrainFleet;
class CInputDevices;
class CMapView;

// The position the fleet keeps of the train's end car: car 0 when the
// train's end byte is not 0, else its last car. (0, 0) for a slot outside
// the fleet.
void GetTrainEndCarPosition(int slot, const CTrainFleet& fleet, int& x, int& y);
// 1 when the mouse button (0 left, 1 right, … 7) is up at this poll and was
// down at the previous one.
[[nodiscard]] int IsMouseButtonReleased(const CInputDevices& devices, int button);
// 1 when the mouse button (0 left, 1 right, … 7) is down at this poll and
// was up at the previous one.
[[nodiscard]] int IsMouseButtonJustPressed(const CInputDevices& devices, int button);
// The view's first or second section switch, then its draw flags and tile
// buffer; on the main map the cell under the pointer is picked again.
void SetViewSectionX(CMapView& view, int value);
void SetViewSectionY(CMapView& view, int value);
