#include "gfx/StillCapture.h"

#include "core/LifecycleTrace.h"

CStillCapture::CStillCapture() { TraceLifecycle("+CStillCapture"); }
CStillCapture::~CStillCapture() { TraceLifecycle("-CStillCapture"); }

int CStillCapture::Init() { return 1; }

int CStillCapture::PrepareFileChooser(shell::Window*) { return 1; }

void CStillCapture::Close() {}
