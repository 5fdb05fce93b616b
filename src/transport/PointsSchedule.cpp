#include "transport/PointsSchedule.h"

#include "app/LifecycleTrace.h"

CPointsSchedule::CPointsSchedule() { TraceLifecycle("+CPointsSchedule"); }

CPointsSchedule::~CPointsSchedule() { TraceLifecycle("-CPointsSchedule"); }

void CPointsSchedule::Init() {}
