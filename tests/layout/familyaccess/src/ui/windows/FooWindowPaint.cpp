// The family's own second file: its accessor is its own, defined from the
// set in service.
#include "ui/windows/FooWindow.h"

CFooWindow& TheFooWindow() { return ServedFamily<CFooWindow>(); }
int FooPage() { return TheFooWindow().page; }
