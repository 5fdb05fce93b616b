#pragma once
// The ships.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.
#include <cstdint>

class CShipManager {
public:
    CShipManager();
    virtual ~CShipManager();
    CShipManager(const CShipManager&) = delete;
    CShipManager& operator=(const CShipManager&) = delete;

    // Turns every object to the new view direction.
    void SetViewDirection(int direction);
    void AccumulateTime(int64_t advance);
    // A grid cell was written or cleared: the sea map and the ports follow.
    void OnCellSet(int level, int x, int y);
    void OnCellCleared(int level, int x, int y);
};
