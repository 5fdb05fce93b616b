#pragma once
// The points schedule: 500 records.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CPointsSchedule {
public:
    CPointsSchedule();
    virtual ~CPointsSchedule();
    CPointsSchedule(const CPointsSchedule&) = delete;
    CPointsSchedule& operator=(const CPointsSchedule&) = delete;

    void Init();
};
