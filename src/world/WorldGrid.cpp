#include "world/WorldGrid.h"

#include "app/LifecycleTrace.h"

CWorldGrid::CWorldGrid() { TraceLifecycle("+CWorldGrid"); }

CWorldGrid::~CWorldGrid() { TraceLifecycle("-CWorldGrid"); }

void CWorldGrid::EraseAll() {}
