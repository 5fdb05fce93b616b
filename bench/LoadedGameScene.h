#pragma once
// A game file opened as the program opens it, for stepping the whole game
// without drawing: a game folder of its own (the install tree beside the
// benchmark linked, its User folder copied), a headless device, the world
// built by CreateWorld, the file read through the real load path and the
// session started (OpenGameFile), then GameStep frame by frame with the map
// view and the window layer switched off, on frames of kFrameRealMs real ms.
// The scene puts its world into the singleton table and takes the clock's
// timer while it lives.
#include "BenchDevice.h"
#include "app/EngineLifecycle.h"
#include "app/GameFiles.h"
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/os/Path.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/PlayState.h"
#include "support/GameDayScene.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace kvbench {

class LoadedGameScene {
public:
    static constexpr std::uint32_t kFrameRealMs = 16;
    static constexpr int kScreenWidth = 640, kScreenHeight = 480;

    // The install tree the benchmark programs are built beside.
    static std::filesystem::path InstallFolder() {
        std::string exe;
        if (!os::GetExecutablePath(exe)) return {};
        return std::filesystem::path(os::FolderPart(exe)) / "game";
    }

    // Opens `file` (a path in the install tree or an absolute one); error()
    // says what failed, empty when the game runs.
    explicit LoadedGameScene(const std::filesystem::path& file) {
        namespace fs = std::filesystem;
        const fs::path install = InstallFolder();
        if (!fs::exists(install / "Data" / "NEWGAME")) {
            error_ = "no install tree beside the benchmark (build install-data)";
            return;
        }
        std::error_code failed;
        for (const fs::directory_entry& entry : fs::directory_iterator(install, failed)) {
            const fs::path name = entry.path().filename();
            if (name == "User")
                fs::copy(entry.path(), root_.File("User"), fs::copy_options::recursive, failed);
            else if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), root_.File(name.string()), failed);
            if (failed) {
                error_ = "cannot lay out the game folder";
                return;
            }
        }
        savedFolder_ = GetGameCurrentFolder();
        SetGameCurrentFolder(root_.path());
        ResetOptionTable();
        if (!device_.created()) {
            error_ = "no headless device";
            return;
        }
        if (CreateWorld(&state_) != 1) {
            error_ = "the world could not be built";
            return;
        }
        worldMade_ = true;
        std::string message;
        const fs::path path = file.is_absolute() ? file : install / file;
        if (OpenGameFile(path.string(), message) != 1) {
            error_ = "the game could not be opened: " + message;
            return;
        }
        SetClockTimer(&timer_);
        ResetFrameTimer();
        state_.state = kStateGame;
        state_.mapViewOff = 1;
        state_.windowLayerInGame = 0;
    }
    ~LoadedGameScene() {
        SetClockTimer(nullptr);
        if (worldMade_) {
            // The device is the scene's own; DestroyEngine deletes what the
            // table holds.
            SingletonTable.d3dDevice = nullptr;
            DestroyEngine(&state_);
        }
        SetGameCurrentFolder(savedFolder_);
        GameInfo = GameInfoRecord{};
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        ResetOptionTable();
    }
    LoadedGameScene(const LoadedGameScene&) = delete;
    LoadedGameScene& operator=(const LoadedGameScene&) = delete;

    const std::string& error() const { return error_; }

    // Frames until the game time has moved a whole day further.
    void StepDay() { kvtest::StepGameDay(state_); }

private:
    kvtest::TempFolder root_{"bench-loaded"};
    std::string savedFolder_;
    BenchDevice device_{kScreenWidth, kScreenHeight};
    CGameState state_;
    kvtest::FixedFrameTimer timer_{kFrameRealMs};
    bool worldMade_ = false;
    std::string error_;
};

} // namespace kvbench
