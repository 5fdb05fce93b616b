#pragma once
// The map-edge lines.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CMapEdgeLinks {
public:
    CMapEdgeLinks();
    virtual ~CMapEdgeLinks();
    CMapEdgeLinks(const CMapEdgeLinks&) = delete;
    CMapEdgeLinks& operator=(const CMapEdgeLinks&) = delete;

    int Create();
    void ResetLinkTrains();
};
