/*
 * Construction traces a plus line and destruction a minus line, nothing more.
 */
#include "app/UnreadWorldObject.h"

#include "core/LifecycleTrace.h"

CUnreadWorldObject::CUnreadWorldObject() { TraceLifecycle("+CUnreadWorldObject"); }

CUnreadWorldObject::~CUnreadWorldObject() { TraceLifecycle("-CUnreadWorldObject"); }
