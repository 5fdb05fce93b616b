// The layer's table holds every family.
#include "ui/windows/AlphaWindow.h"
#include "ui/windows/BetaWindow.h"
#include "ui/windows/WindowClass.h"
