#pragma once
// Two neighbours of the land answered from the application: one listed, one
// not; and a function of its own floor.
class GridNeighbours {
public:
    virtual ~GridNeighbours() = default;
    virtual int Listed();
    virtual int Unlisted();
};
GridNeighbours& GameGridNeighbours();
int CountCells();
