// Defined on its own floor: not upward.
#include "world/Grid.h"

int CountCells() { return 0; }
