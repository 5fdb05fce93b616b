#pragma once
// The construction sites and build jobs.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CConstructionMap {
public:
    CConstructionMap();
    virtual ~CConstructionMap();
    CConstructionMap(const CConstructionMap&) = delete;
    CConstructionMap& operator=(const CConstructionMap&) = delete;

    void Reset();
    int Init();
    void Clear();
    // A high-rise was placed at the cell: its column becomes a site whose
    // job takes one unit per period (game milliseconds).
    void StartSite(int x, int y, int level, int period);
    // A structure was removed at its anchor: a site there ends.
    void ClearSite(int level, int x, int y);
};
