#include "transport/TrainModelSet.h"

#include "app/LifecycleTrace.h"

CTrainModelSet::CTrainModelSet() { TraceLifecycle("+CTrainModelSet"); }

CTrainModelSet::~CTrainModelSet() { TraceLifecycle("-CTrainModelSet"); }

int CTrainModelSet::Load() {
    return 1;
}
