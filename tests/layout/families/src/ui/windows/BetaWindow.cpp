// Asks the first family through its questions, and reaches its class in the
// angle-bracket form.
#include "ui/windows/AlphaWindowQuestions.h"
#include "ui/windows/BetaWindow.h"
#include <ui/windows/AlphaWindow.h>
