#include "sim/StationDevelopment.h"

#include "app/LifecycleTrace.h"

CStationDevelopment::CStationDevelopment() { TraceLifecycle("+CStationDevelopment"); }

CStationDevelopment::~CStationDevelopment() { TraceLifecycle("-CStationDevelopment"); }

void CStationDevelopment::Tick() {}
