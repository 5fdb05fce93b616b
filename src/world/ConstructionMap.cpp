#include "world/ConstructionMap.h"

#include "core/LifecycleTrace.h"

CConstructionMap::CConstructionMap() { TraceLifecycle("+CConstructionMap"); }

CConstructionMap::~CConstructionMap() { TraceLifecycle("-CConstructionMap"); }

void CConstructionMap::Reset() {}

int CConstructionMap::Init() { return 1; }

void CConstructionMap::Clear() {}

void CConstructionMap::StartSite(int, int, int, int) {}

void CConstructionMap::ClearSite(int, int, int) {}
