#include "sim/Fireworks.h"

#include "core/LifecycleTrace.h"

CFireworks::CFireworks() { TraceLifecycle("+CFireworks"); }

CFireworks::~CFireworks() { TraceLifecycle("-CFireworks"); }

void CFireworks::Update(int64_t) {}

void CFireworks::AddLaunchSite(int, int, int) {}

void CFireworks::RemoveLaunchSite(int, int, int) {}

void CFireworks::Draw(int, int, int) {}
