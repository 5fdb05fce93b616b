#pragma once
// The structure footprint layer.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CFootprintLayer {
public:
    CFootprintLayer();
    virtual ~CFootprintLayer();
    CFootprintLayer(const CFootprintLayer&) = delete;
    CFootprintLayer& operator=(const CFootprintLayer&) = delete;

    void Reset();
};
