// The family's own second file: its accessor is its own.
#include "ui/windows/FooWindow.h"

int FooPage() { return TheFooWindow().page; }
