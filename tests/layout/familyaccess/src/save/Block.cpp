// A saved block that reaches a family's object.
#include "ui/windows/BarWindows.h"

int SavedShown() { return TheBarWindows().shown; }
int SavedPage() { return ServedFamily<CFooWindow>().page; }
