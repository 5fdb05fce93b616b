#include "world/FootprintLayer.h"

#include "app/LifecycleTrace.h"

CFootprintLayer::CFootprintLayer() { TraceLifecycle("+CFootprintLayer"); }

CFootprintLayer::~CFootprintLayer() { TraceLifecycle("-CFootprintLayer"); }

void CFootprintLayer::Reset() {}
