// The layer's table names each family's line, which the family's own source
// defines: it includes no family's header.
#include "ui/windows/AlphaWindow.h"
#include "ui/windows/WindowClass.h"
