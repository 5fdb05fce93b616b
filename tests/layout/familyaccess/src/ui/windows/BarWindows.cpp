// A family that reaches into another.
#include "ui/windows/BarWindows.h"
#include "ui/windows/FooWindow.h"

void ShowBar() { TheBarWindows().shown = TheFooWindow().page; }
