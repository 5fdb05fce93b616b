#include "gfx/ScreenPrinter.h"

#include "core/LifecycleTrace.h"

CScreenPrinter::CScreenPrinter() { TraceLifecycle("+CScreenPrinter"); }
CScreenPrinter::~CScreenPrinter() { TraceLifecycle("-CScreenPrinter"); }

int CScreenPrinter::Init(shell::Window* mainWindow) {
    window = mainWindow;
    return 1;
}

void CScreenPrinter::Release() { window = nullptr; }
