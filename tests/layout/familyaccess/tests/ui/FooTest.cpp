// A test that reaches a family's object by its accessor, and one through
// the fixture.
#include "ui/windows/FooWindow.h"

int PageSeen() { return TheFooWindow().page; }
int PageThroughFixture() { return Family<CFooWindow>().page; }
