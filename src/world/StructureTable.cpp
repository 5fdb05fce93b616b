#include "world/StructureTable.h"

#include "app/LifecycleTrace.h"

CStructureTable::CStructureTable() { TraceLifecycle("+CStructureTable"); }

CStructureTable::~CStructureTable() { TraceLifecycle("-CStructureTable"); }

int CStructureTable::Load() {
    return 1;
}

void CStructureTable::Release() {}
