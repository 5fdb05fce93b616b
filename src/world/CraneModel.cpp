#include "world/CraneModel.h"

#include "core/LifecycleTrace.h"

CCraneModel::CCraneModel() { TraceLifecycle("+CCraneModel"); }

CCraneModel::~CCraneModel() { TraceLifecycle("-CCraneModel"); }
