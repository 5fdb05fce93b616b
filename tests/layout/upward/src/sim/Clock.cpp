// The game's neighbours of the land, defined above it: unlisted.
#include "world/Grid.h"

GridNeighbours& GameGridNeighbours() {
    static GridNeighbours neighbours;
    return neighbours;
}
