#include "transport/ShipManager.h"

#include "core/LifecycleTrace.h"

CShipManager::CShipManager() { TraceLifecycle("+CShipManager"); }

CShipManager::~CShipManager() { TraceLifecycle("-CShipManager"); }

void CShipManager::AccumulateTime(int64_t) {}

void CShipManager::SetViewDirection(int) {}

void CShipManager::OnCellSet(int, int, int) {}

void CShipManager::OnCellCleared(int, int, int) {}
