#include "world/MapEdgeLinks.h"

#include "core/LifecycleTrace.h"

CMapEdgeLinks::CMapEdgeLinks() { TraceLifecycle("+CMapEdgeLinks"); }

CMapEdgeLinks::~CMapEdgeLinks() { TraceLifecycle("-CMapEdgeLinks"); }

int CMapEdgeLinks::Create() { return 1; }

void CMapEdgeLinks::ResetLinkTrains() {}
