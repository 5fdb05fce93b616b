/*
 * Puts the layer's words and column values into their starting state, at construction and on each
 * Reset.
 */
#include "world/FootprintLayer.h"

#include "core/LifecycleTrace.h"

CFootprintLayer::CFootprintLayer() {
    TraceLifecycle("+CFootprintLayer");
    Reset();
}

CFootprintLayer::~CFootprintLayer() { TraceLifecycle("-CFootprintLayer"); }

void CFootprintLayer::Reset() {
    words[0] = 1;
    words[1] = 0;
    words[2] = 0;
    values.fill(0);
}
