#pragma once
// The world grid of cells.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CWorldGrid {
public:
    CWorldGrid();
    virtual ~CWorldGrid();
    CWorldGrid(const CWorldGrid&) = delete;
    CWorldGrid& operator=(const CWorldGrid&) = delete;

    void EraseAll();
};
