#pragma once
// An installed game with small sounds for the engine tests and benchmarks:
// every bank sound as its own WAVE file under the game's folder (a short
// ramp of samples telling its wave id), and, when asked, "Data/Sound.Dat"
// written from them.
#include "core/InstalledGame.h"
#include "sound/MusicList.h"
#include "sound/SoundDefinition.h"
#include "sound/WaveBank.h"
#include "sound/WaveImage.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// The samples of a wave: `frames` 16-bit frames, each the wave id + 1 and
// its index, so that no sound is silent and each tells which it is.
inline std::vector<std::uint8_t> SoundSamples(SoundId id, std::size_t frames) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::uint16_t>(((id + 1) << 6) + i);
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return out;
}

class SoundInstall {
public:
    static constexpr std::size_t kFrames = 441; // 20 ms at 22,050 Hz

    explicit SoundInstall(bool withBank = true, std::size_t frames = kFrames) : game_(folder_.path()) {
        std::filesystem::create_directories(folder_.File("Data"));
        std::filesystem::create_directories(folder_.File("User/Bgm"));
        for (const SoundDefinition& d : SoundDefinitionTable) {
            if (d.waveId == kNoSound) break;
            if (d.body.bankIndex >= 0) WriteSound(d.body.path, d.waveId, frames);
        }
        if (withBank) WriteBank();
    }

    // A WAVE file at a game path ('\' separated as the definitions write it).
    std::string WriteSound(std::string_view gamePath, SoundId id, std::size_t frames) const {
        std::string relative(gamePath);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::string path = folder_.File(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, SimpleWave(SoundSamples(id, frames)));
        return path;
    }
    void WriteBank() const {
        CMusicList list;
        CWaveBank bank;
        if (!list.Build() || !bank.Write(list, BankPath())) throw std::runtime_error("cannot write the test bank");
    }
    std::string BankPath() const { return folder_.File("Data/Sound.Dat"); }
    std::string File(std::string_view relative) const { return folder_.File(relative); }

private:
    TempFolder folder_{"sound"};
    InstalledGame game_;
};

} // namespace kvtest
