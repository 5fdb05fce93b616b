#pragma once
// The hit test: once a frame it reads the mouse into the pointer state,
// raises the window under a press, turns shortcut keys into control
// operations, finds the topmost drawn control under the pointer and runs the
// drags the window layer does by itself (windows, thumbs, the speed and zoom
// sliders, the map, the minimap's view box, train-list rows). Its answer is
// the operated control's id, which is the command id (minus the id for a
// right press).
#include <cstdint>

class CWindowLayer;

// The button codes of PointerStateRecord.
inline constexpr int32_t kButtonUp = 0;
inline constexpr int32_t kButtonReleased = 1;
inline constexpr int32_t kButtonPressed = 2;
inline constexpr int32_t kButtonHeld = 3;
// The wheel key: the key codes of Up and Down, so handlers treat a wheel
// turn like those keys.
inline constexpr int32_t kWheelForward = 200;
inline constexpr int32_t kWheelBackward = 208;
// The held left button repeats first after this time, then at this period.
inline constexpr int32_t kRepeatDelayMs = 500;
inline constexpr int32_t kRepeatPeriodMs = 50;
// A waiting drag starts once the pointer is further than this from the press.
inline constexpr int32_t kDragThreshold = 4;

struct PointerStateRecord {
    int32_t x = 0, y = 0;             // the cursor in screen pixels
    int32_t originX = 0, originY = 0; // the client area's screen origin
    int32_t left = kButtonUp;
    int32_t right = kButtonUp;
    int32_t wheelKey = 0;
    int32_t previousLeft = 0, previousRight = 0, previousMiddle = 0;
    int32_t repeatTimer = 0;
    int32_t repeatTick = 0;
    int32_t hovered = 0;
    int32_t previousHovered = 0;
};
extern PointerStateRecord PointerState;

struct DragStateRecord {
    int32_t capturedControl = 0; // 0 none
    int32_t dragActive = 0;      // 0: waits for the threshold
    int32_t listDrag = 0;        // the captured train-list row while rows are dragged, 0 none
    int32_t grabX = 0, grabY = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t sizeWidth = 0, sizeHeight = 0;
    int32_t boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
    int32_t startX = 0, startY = 0;
    int32_t snapArmed = 0;
};
extern DragStateRecord DragState;

// 1 when the left button was pressed this frame or auto-repeats.
int UpdatePointerState();
// This frame's operated control: 0 none, an id, or minus the id for a right
// press. The layer is handed to OpenWindow when dropped trains open.
int HitTestControls(CWindowLayer* layer);
// 1 when the left button went down this frame on the control that opens the
// dialog in front.
int IsLauncherOfFrontDialog(int control);

// The world cell that pixel (px, py) of the minimap shows in a view
// direction (the minimap turns with the view).
void MinimapPixelToWorldCell(int direction, int px, int py, int& wx, int& wy);

// A command a script hands in: the next hit test returns it as it would a
// fired shortcut (a negative id as a right press).
void InjectCommand(int32_t id);
// Pointer, drag and injected command back to their start (tests, a new layer).
void ResetPointerState();
