#pragma once
// The land: corner heights and land cells.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CLand {
public:
    CLand();
    virtual ~CLand();
    CLand(const CLand&) = delete;
    CLand& operator=(const CLand&) = delete;

    int Init();
    void DestroyBuffers();
    int GetCellHeight(int x, int y) const;
    void UpdateClouds();

    // Cleared when the title or a reloaded game takes over.
    int firstFlagField = 0;
};
