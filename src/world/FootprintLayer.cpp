#include "world/FootprintLayer.h"

#include "core/LifecycleTrace.h"

CFootprintLayer::CFootprintLayer() { TraceLifecycle("+CFootprintLayer"); }

CFootprintLayer::~CFootprintLayer() { TraceLifecycle("-CFootprintLayer"); }

void CFootprintLayer::Reset() {}
