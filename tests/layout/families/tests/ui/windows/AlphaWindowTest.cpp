// A family's test is the family's own: tests are not read.
#include "ui/windows/AlphaWindow.h"
#include "ui/windows/BetaWindow.h"
