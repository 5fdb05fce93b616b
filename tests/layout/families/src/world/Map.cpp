// A lower floor reaching a family.
#include "ui/windows/BetaWindow.h"
