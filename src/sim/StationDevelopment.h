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
};
