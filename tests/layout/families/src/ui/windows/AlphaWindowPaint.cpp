// Its own family's header, and another family's written relative to this folder.
#include "ui/windows/AlphaWindow.h"
#include "BetaWindow.h"
