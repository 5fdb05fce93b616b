#pragma once
// The road traffic.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.
#include <cstdint>

class CRoadTraffic {
public:
    CRoadTraffic();
    virtual ~CRoadTraffic();
    CRoadTraffic(const CRoadTraffic&) = delete;
    CRoadTraffic& operator=(const CRoadTraffic&) = delete;

    void Tick(int64_t advance);
    void Release();
    // A road cell was re-shaped (its new subtype and direction).
    void OnRoadCellChanged(int x, int level, int y, int subtype, int direction);
    // A structure is being removed at the cell: the vehicles on it go.
    void RemoveVehiclesAtCell(int level, int x, int y);
};
