#pragma once
// The station-area development.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CStationDevelopment {
public:
    CStationDevelopment();
    virtual ~CStationDevelopment();
    CStationDevelopment(const CStationDevelopment&) = delete;
    CStationDevelopment& operator=(const CStationDevelopment&) = delete;

    void Tick();
    // A road, level crossing or station anchor was written at the cell;
    // countFlag 0 from the grid and the station list.
    void OnTilePlaced(int category, int subtype, int x, int y, int level, int countFlag);
    // A structure other than a station was removed at its anchor.
    void OnTileRemoved(int x, int y, int level);
};
