#include "gfx/FontSet.h"

#include "app/LifecycleTrace.h"

CFontSet::CFontSet() { TraceLifecycle("+CFontSet"); }
CFontSet::~CFontSet() { TraceLifecycle("-CFontSet"); }

int CFontSet::Create() { return 1; }

void CFontSet::SetLanguage() {}

CTextRenderer* CFontSet::GetFont(int slot) {
    return slot >= 0 && slot < kSlotCount ? &defaultRenderer_ : nullptr;
}
