#include "sim/StationDevelopment.h"

#include "core/LifecycleTrace.h"

CStationDevelopment::CStationDevelopment() { TraceLifecycle("+CStationDevelopment"); }

CStationDevelopment::~CStationDevelopment() { TraceLifecycle("-CStationDevelopment"); }

void CStationDevelopment::Tick() {}

void CStationDevelopment::OnTilePlaced(int, int, int, int, int, int) {}

void CStationDevelopment::OnTileRemoved(int, int, int) {}
