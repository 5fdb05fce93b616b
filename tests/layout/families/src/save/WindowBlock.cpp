// The saved-window block stores a family's state.
#include "ui/windows/AlphaWindow.h"
