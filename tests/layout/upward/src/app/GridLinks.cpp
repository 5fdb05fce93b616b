// The application's answers to the land: two upward definitions, one listed
// and one not, and one file-local helper of the same name as a lower floor's.
#include "world/Grid.h"

namespace {
int CountCells() { return 1; }
} // namespace

int GridNeighbours::Listed() { return CountCells(); }
int GridNeighbours::Unlisted() { return 2; }
