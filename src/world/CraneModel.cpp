#include "world/CraneModel.h"

#include "app/LifecycleTrace.h"

CCraneModel::CCraneModel() { TraceLifecycle("+CCraneModel"); }

CCraneModel::~CCraneModel() { TraceLifecycle("-CCraneModel"); }
