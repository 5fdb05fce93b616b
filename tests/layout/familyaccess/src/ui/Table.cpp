// The accessors' definitions, and names that are no calls.
#include "ui/windows/BarWindows.h"
#include "ui/windows/FooWindow.h"

CFooWindow g_foo;
CBarWindows g_bar;

CFooWindow& TheFooWindow() { return g_foo; }
CBarWindows& TheBarWindows() { return g_bar; }

// TheFooWindow() in a comment is no call.
const char* const kName = "TheBarWindows()";
