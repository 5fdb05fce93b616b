#include "app/WorldSlot12.h"

#include "app/LifecycleTrace.h"

CWorldSlot12::CWorldSlot12() { TraceLifecycle("+CWorldSlot12"); }

CWorldSlot12::~CWorldSlot12() { TraceLifecycle("-CWorldSlot12"); }
