#include "world/TrackShapeIndex.h"

#include "app/LifecycleTrace.h"

CTrackShapeIndex::CTrackShapeIndex() { TraceLifecycle("+CTrackShapeIndex"); }

CTrackShapeIndex::~CTrackShapeIndex() { TraceLifecycle("-CTrackShapeIndex"); }

int CTrackShapeIndex::Build() {
    return 1;
}
