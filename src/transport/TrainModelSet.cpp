#include "transport/TrainModelSet.h"

#include "core/LifecycleTrace.h"

CTrainModelSet::CTrainModelSet() { TraceLifecycle("+CTrainModelSet"); }

CTrainModelSet::~CTrainModelSet() { TraceLifecycle("-CTrainModelSet"); }

int CTrainModelSet::Load() { return 1; }
