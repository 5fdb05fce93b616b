// A test that reaches a family's object by its accessor.
#include "ui/windows/FooWindow.h"

int PageSeen() { return TheFooWindow().page; }
