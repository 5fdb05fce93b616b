#include "transport/RoadTraffic.h"

#include "core/LifecycleTrace.h"

CRoadTraffic::CRoadTraffic() { TraceLifecycle("+CRoadTraffic"); }

CRoadTraffic::~CRoadTraffic() { TraceLifecycle("-CRoadTraffic"); }

void CRoadTraffic::Tick(int64_t) {}

void CRoadTraffic::Release() {}

void CRoadTraffic::OnRoadCellChanged(int, int, int, int, int) {}

void CRoadTraffic::RemoveVehiclesAtCell(int, int, int) {}
