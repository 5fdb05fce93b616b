#include "sim/Fireworks.h"

#include "core/LifecycleTrace.h"

CFireworks::CFireworks() { TraceLifecycle("+CFireworks"); }

CFireworks::~CFireworks() { TraceLifecycle("-CFireworks"); }

void CFireworks::Update(int64_t) {}
