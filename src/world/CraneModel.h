#pragma once
// The construction crane's model.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CCraneModel {
public:
    CCraneModel();
    virtual ~CCraneModel();
    CCraneModel(const CCraneModel&) = delete;
    CCraneModel& operator=(const CCraneModel&) = delete;
};
