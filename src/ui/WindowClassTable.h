#pragma once
// The layer's window objects: the families' objects, held together in one
// set made the first time any is reached, and a fixed array of 149
// pointers indexed by window id, each to the object of the window's
// family. The reserved windows, which no family serves, go through the
// default object, which draws nothing and answers nothing. The table also
// lays the control table from the families' descriptor lists and gathers
// their lists' scroll bars.
//
// Main thread only.
#include "ui/windows/WindowClass.h"

#include <vector>

// The object of window id; the default object for an id outside 0 to 148.
[[nodiscard]] CWindowClass& WindowObject(int id);
// The hit rules of the family that owns control id (through the control's
// owner window).
[[nodiscard]] WindowHitRules ControlHitRules(int control);
// Every family's ResetState, each once.
void ResetWindowClassStates();
// The table's family lines read from outside: how many there are, the
// object of line family (0 to the count − 1), and the owner windows of the
// controls that line's descriptor lists lay, in their order.
[[nodiscard]] int WindowFamilyCount();
[[nodiscard]] CWindowClass& WindowFamilyObject(int family);
[[nodiscard]] std::vector<int> WindowFamilyControlOwners(int family);
