#include "gfx/PaletteState.h"

#include "core/LifecycleTrace.h"

CPaletteState::CPaletteState() { TraceLifecycle("+CPaletteState"); }
CPaletteState::~CPaletteState() { TraceLifecycle("-CPaletteState"); }

int CPaletteState::Init() { return 1; }

void CPaletteState::Step(int64_t) {}
