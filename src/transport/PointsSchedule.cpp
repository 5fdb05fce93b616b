#include "transport/PointsSchedule.h"

#include "core/LifecycleTrace.h"

CPointsSchedule::CPointsSchedule() { TraceLifecycle("+CPointsSchedule"); }

CPointsSchedule::~CPointsSchedule() { TraceLifecycle("-CPointsSchedule"); }

void CPointsSchedule::Init() {}
