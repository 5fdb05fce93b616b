// A benchmark reaching a family's painter.
#include "ui/windows/AlphaWindowPaint.h"
