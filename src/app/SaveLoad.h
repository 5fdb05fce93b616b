#pragma once
// The saved-game controller and its holder in the singleton table.
//
// Placeholder until saved games are built: it asks the quit questions the
// main frame needs, and carries the running game's identity across a device
// reset in the work file; nothing else is saved yet. It reports its creation
// and deletion to the lifecycle trace.
#include <string>

namespace shell {
class Window;
}

class CSaveLoad {
public:
    CSaveLoad();
    virtual ~CSaveLoad();
    CSaveLoad(const CSaveLoad&) = delete;
    CSaveLoad& operator=(const CSaveLoad&) = delete;

    void Init(shell::Window* mainWindow);
    void SaveSettings();
    // 1 when the program may quit.
    int ConfirmQuit();
    int OfferSaveOnQuit();

    shell::Window* mainWindow = nullptr;
};

struct SaveLoadHolder {
    CSaveLoad* saveLoad = nullptr;
    int lastResult = 1;
};

// The work file that carries a running game across a device reset, in the
// user's data folder.
inline constexpr const char* kWorkFileName = "740495B0DDEA49c6A961AF97F27B21CA.kvd";
int GetWorkFilePath(std::string& out);
int SaveWorkFile();
// Loads and deletes the work file.
int LoadWorkFile();
void DeleteWorkFile();
