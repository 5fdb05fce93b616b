// The layer reaches a family's painter through a path relative to ui/.
#include "ui/windows/AlphaWindowQuestions.h"
#include "windows/AlphaWindowPaint.h"
