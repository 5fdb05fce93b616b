#include "sound/GameSound.h"

#include "core/DataFolders.h"
#include "core/LifecycleTrace.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "sound/WaveBank.h"

#include <string>

CGameSound::CGameSound() { TraceLifecycle("+CGameSound"); }

CGameSound::~CGameSound() {
    // The engine's thread ends before anything of this object goes.
    Stop(0);
    TraceLifecycle("-CGameSound");
}

int CGameSound::Start(shell::Window* window) {
    std::string bank;
    if (GetInstallDataFolder(0, bank)) {
        bank += kWaveBankFileName;
        if (!FileExists(bank)) {
            KV_LOG_WARN("sound", "sound bank %s %s; the sounds come from their own files", bank.c_str(),
                os::DirectoryExists(bank) ? "is a folder, not a file" : "not found");
            bank.clear();
        }
    }
    const int started = Init(window, bank);
    if (started) {
        KV_LOG_INFO("sound",
            "sound engine started: bank %s, %zu sounds listed, %zu with a source, %zu short sounds ready; output: %s",
            bank.empty() ? "none (sounds from their own files)" : bank.c_str(), ListedCount(), SourceCount(),
            PrototypeCount(), DescribeOutput().c_str());
    } else {
        KV_LOG_WARN("sound", "sound engine not started: bank %s; the game runs silent",
            bank.empty() ? "none (sounds from their own files)" : bank.c_str());
    }
    return started;
}

void CGameSound::UpdateView() {}

void CGameSound::StopAllPlayers() {}
