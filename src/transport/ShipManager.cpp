#include "transport/ShipManager.h"

#include "core/LifecycleTrace.h"

CShipManager::CShipManager() { TraceLifecycle("+CShipManager"); }

CShipManager::~CShipManager() { TraceLifecycle("-CShipManager"); }

void CShipManager::AccumulateTime(int64_t advance) { (void)advance; }

void CShipManager::SetViewDirection(int direction) { (void)direction; }
