#include "transport/StationTimetable.h"

#include "app/LifecycleTrace.h"

CStationTimetable::CStationTimetable() { TraceLifecycle("+CStationTimetable"); }

CStationTimetable::~CStationTimetable() { TraceLifecycle("-CStationTimetable"); }

void CStationTimetable::InitAll() {}
