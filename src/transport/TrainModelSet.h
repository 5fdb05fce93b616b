#pragma once
// The train models and their render targets.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CTrainModelSet {
public:
    CTrainModelSet();
    virtual ~CTrainModelSet();
    CTrainModelSet(const CTrainModelSet&) = delete;
    CTrainModelSet& operator=(const CTrainModelSet&) = delete;

    int Load();
};
