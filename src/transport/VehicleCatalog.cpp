#include "transport/VehicleCatalog.h"

#include "core/LifecycleTrace.h"

CVehicleCatalog::CVehicleCatalog() { TraceLifecycle("+CVehicleCatalog"); }

CVehicleCatalog::~CVehicleCatalog() { TraceLifecycle("-CVehicleCatalog"); }

int CVehicleCatalog::Load() { return 1; }
