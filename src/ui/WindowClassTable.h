#pragma once
// The layer's window objects: a fixed array of 149 pointers indexed by
// window id, each to the object of the window's family (made once, at
// program start). Windows whose family has no class of its own yet go
// through the default object, which calls the painter's branches
// (ui/contents/WindowContents.h) and the opener's effects
// (ui/WindowOpen.h) as before.
//
// Main thread only.
#include "ui/windows/WindowClass.h"

// The object of window id; the default object for an id outside 0 to 148.
[[nodiscard]] CWindowClass& WindowObject(int id);
// The hit rules of the family that owns control id (through the control's
// owner window).
[[nodiscard]] WindowHitRules ControlHitRules(int control);
// Every family's ResetState, each once.
void ResetWindowClassStates();
