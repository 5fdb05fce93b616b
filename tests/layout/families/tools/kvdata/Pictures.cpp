// A tool asks a family through its questions, and reaches a family's class.
#include "ui/windows/AlphaWindowQuestions.h"
#include "ui/windows/BetaWindow.h"
