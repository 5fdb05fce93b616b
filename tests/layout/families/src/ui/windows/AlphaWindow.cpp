// The family's own header and its painter's: its own files.
#include "ui/windows/AlphaWindow.h"
#include "ui/windows/AlphaWindowPaint.h"
