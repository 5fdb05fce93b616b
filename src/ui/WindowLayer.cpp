#include "ui/WindowLayer.h"

#include "text/LanguageText.h"
#include "core/LifecycleTrace.h"
#include "sim/PlayState.h"

CWindowLayer::CWindowLayer() {
    TraceLifecycle("+CWindowLayer");
    // The option file is read by now: load the chosen language's texts.
    // Without them the game runs on with the texts it already has.
    (void)LoadLanguageText();
}

CWindowLayer::~CWindowLayer() { TraceLifecycle("-CWindowLayer"); }

void CWindowLayer::ReleaseAllUiTextures() {}

void UpdateWindowLayer(CWindowLayer* layer) { (void)layer; }

void LayoutMainView() {
    PlayState.pauseFlag = 0;
    PlayState.titleLayoutFlag = 0;
}

void StartGameSession() { TraceLifecycle("StartGameSession"); }
