#include "transport/StationList.h"

#include "core/LifecycleTrace.h"

CStationList::CStationList() { TraceLifecycle("+CStationList"); }

CStationList::~CStationList() { TraceLifecycle("-CStationList"); }

void CStationList::Init() {}

void CStationList::Release() {}
