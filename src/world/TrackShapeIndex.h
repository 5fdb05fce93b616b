#pragma once
// The paths trains follow through the track pieces.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CTrackShapeIndex {
public:
    CTrackShapeIndex();
    virtual ~CTrackShapeIndex();
    CTrackShapeIndex(const CTrackShapeIndex&) = delete;
    CTrackShapeIndex& operator=(const CTrackShapeIndex&) = delete;

    int Build();
};
