#include "sound/GameSound.h"

#include "core/LifecycleTrace.h"

CGameSound::CGameSound() { TraceLifecycle("+CGameSound"); }

CGameSound::~CGameSound() { TraceLifecycle("-CGameSound"); }

int CGameSound::Start(shell::Window*) { return 1; }

void CGameSound::UpdateView() {}

void CGameSound::StopAllPlayers() {}
