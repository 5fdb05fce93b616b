#include "sim/StationDevelopment.h"

#include "core/LifecycleTrace.h"

CStationDevelopment::CStationDevelopment() { TraceLifecycle("+CStationDevelopment"); }

CStationDevelopment::~CStationDevelopment() { TraceLifecycle("-CStationDevelopment"); }

void CStationDevelopment::Tick() {}
