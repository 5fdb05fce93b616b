// The layer's table: an accessor still defined here, and names that are no
// calls.
#include "ui/windows/BarWindows.h"

CBarWindows g_bar;

CBarWindows& TheBarWindows() { return g_bar; }

// TheFooWindow() in a comment is no call.
const char* const kName = "TheBarWindows()";
