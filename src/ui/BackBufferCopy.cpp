#include "ui/BackBufferCopy.h"

#include "core/LifecycleTrace.h"

CBackBufferCopy::CBackBufferCopy() { TraceLifecycle("+CBackBufferCopy"); }

CBackBufferCopy::~CBackBufferCopy() { TraceLifecycle("-CBackBufferCopy"); }

int CBackBufferCopy::Create(float scale) {
    (void)scale;
    return 1;
}

void CBackBufferCopy::Release() {}

void CBackBufferCopy::Refresh() {}
