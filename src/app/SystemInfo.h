#pragma once
// The machine's description for the loading screen.
//
// Placeholder until the system information is built: it has no diagnostics
// reader yet, so the loading screen's panels stay empty; it reports its
// creation and deletion to the lifecycle trace.
#include "app/GameState.h"

class CSystemInfo {
public:
    CSystemInfo();
    virtual ~CSystemInfo();
    CSystemInfo(const CSystemInfo&) = delete;
    CSystemInfo& operator=(const CSystemInfo&) = delete;

    // 1 when the diagnostics reader could be made.
    int CreateDxDiagReader();
    void CopyDxDiagStrings(SystemInfoText& text);
};
