#pragma once
// A game sound's surroundings for the sound benchmarks: an installed game in
// a folder of its own whose data is the install tree beside the benchmark,
// the game state with sound and effects on, a running game at the normal
// speed and a manual audio clock. Skips the benchmark when the install tree
// is not there.
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/InstalledGame.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sim/GameClock.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

class BenchSoundGame {
public:
    BenchSoundGame(benchmark::State& state, const char* folderName) : root_(folderName) {
        std::string exe;
        if (!os::GetExecutablePath(exe)) return;
        const std::string folder = os::JoinPath(os::FolderPart(exe), "game");
        if (!os::FileExists(os::JoinPath(folder, "Data/Sound.Dat"))) {
            state.SkipWithError("no install tree beside the benchmark (build install-data)");
            return;
        }
        // The play list is written into the game's own folder at the end.
        std::error_code error;
        std::filesystem::create_directories(root_.File("User/Bgm"), error);
        std::filesystem::create_symlink(os::JoinPath(folder, "Data"), root_.File("Data"), error);
        if (error) {
            state.SkipWithError("cannot lay out the installed game");
            return;
        }
        game_ = std::make_unique<kvtest::InstalledGame>(root_.path());
        audio::UseManualClock();
        ResetOptionTable();
        Option(OptionId::Sound).value = 1;
        Option(OptionId::Music).value = 1;
        Option(OptionId::SoundEffects).value = 1;
        GameInfo.gameRunning = 1;
        PlayState.speedFactor = 1800;
        PlayState.realFrameMs = 16;
        gameState_.state = kStateGame;
        gameState_.zoom = 1.0f;
        SingletonTable.gameState = &gameState_;
        laidOut = true;
    }
    ~BenchSoundGame() {
        SingletonTable.gameState = nullptr;
        audio::UseSteadyClock();
        game_.reset();
    }
    BenchSoundGame(const BenchSoundGame&) = delete;
    BenchSoundGame& operator=(const BenchSoundGame&) = delete;

    bool laidOut = false;

private:
    kvtest::TempFolder root_;
    std::unique_ptr<kvtest::InstalledGame> game_;
    CGameState gameState_;
};
