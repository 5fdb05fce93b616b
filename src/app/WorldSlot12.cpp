/*
 * Creation and deletion each leave one line in the lifecycle trace.
 */
#include "app/WorldSlot12.h"

#include "core/LifecycleTrace.h"

CWorldSlot12::CWorldSlot12() { TraceLifecycle("+CWorldSlot12"); }

CWorldSlot12::~CWorldSlot12() { TraceLifecycle("-CWorldSlot12"); }
