#include "gfx/PaletteState.h"

#include "app/LifecycleTrace.h"

CPaletteState::CPaletteState() { TraceLifecycle("+CPaletteState"); }
CPaletteState::~CPaletteState() { TraceLifecycle("-CPaletteState"); }

int CPaletteState::Init() { return 1; }

void CPaletteState::Step(int64_t) {}
