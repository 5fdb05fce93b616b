#include "app/SystemInfo.h"

#include "app/LifecycleTrace.h"

CSystemInfo::CSystemInfo() { TraceLifecycle("+CSystemInfo"); }

CSystemInfo::~CSystemInfo() { TraceLifecycle("-CSystemInfo"); }

int CSystemInfo::CreateDxDiagReader() { return 0; }

void CSystemInfo::CopyDxDiagStrings(SystemInfoText& text) { (void)text; }
