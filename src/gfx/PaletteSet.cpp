#include "gfx/PaletteSet.h"

#include "core/LifecycleTrace.h"

CPaletteSet::CPaletteSet(CD3DDevice* device_) : device(device_) { TraceLifecycle("+CPaletteSet"); }
CPaletteSet::~CPaletteSet() { TraceLifecycle("-CPaletteSet"); }

void CPaletteSet::Free() {}

void CPaletteSet::Update(int64_t) {}
