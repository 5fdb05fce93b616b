#include "ui/WindowLayer.h"

#include "app/LifecycleTrace.h"
#include "sim/PlayState.h"

CWindowLayer::CWindowLayer() { TraceLifecycle("+CWindowLayer"); }

CWindowLayer::~CWindowLayer() { TraceLifecycle("-CWindowLayer"); }

void CWindowLayer::ReleaseAllUiTextures() {}

void UpdateWindowLayer(CWindowLayer* layer) { (void)layer; }

void LayoutMainView() {
    PlayState.pauseFlag = 0;
    PlayState.titleLayoutFlag = 0;
}

void StartGameSession() { TraceLifecycle("StartGameSession"); }
