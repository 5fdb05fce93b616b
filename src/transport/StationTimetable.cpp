#include "transport/StationTimetable.h"

#include "core/LifecycleTrace.h"

CStationTimetable::CStationTimetable() { TraceLifecycle("+CStationTimetable"); }

CStationTimetable::~CStationTimetable() { TraceLifecycle("-CStationTimetable"); }

void CStationTimetable::InitAll() {}
