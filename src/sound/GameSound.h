#pragma once
// The game's sound object: the sound engine, started over the install
// data's wave bank, its seven players, and the per-frame state they share
// (the view, the master volume that follows the zoom, the volume and rate
// factors that follow the game speed, the players' volume fades, the tally of
// what is in view) and the music play list.
//
// Main thread only: the frame loop calls UpdateView once a frame; the window
// commands and the load stop or fade the players around their work. The
// players reach sounds only through the engine's handle operations.
#include "sound/AreaSoundPlayer.h"
#include "sound/EasedValue.h"
#include "sound/EnvironmentSoundPlayer.h"
#include "sound/KeyedSoundPlayer.h"
#include "sound/MusicPlayer.h"
#include "sound/PointSoundPlayer.h"
#include "sound/SoundEngine.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundQueries.h"
#include "sound/SystemSoundPlayer.h"
#include "sound/TrainLoopPlayer.h"

#include <array>
#include <memory>

namespace shell {
class Window;
}
class CPlaylist;

inline constexpr int kSpeedVolumeCount = 3;
inline constexpr int kRateFactorGroups = 2;
// A still view is tallied again after this many frames.
inline constexpr int32_t kTallyFrames = 60;

class CGameSound : public CSoundEngine {
public:
    CGameSound();
    ~CGameSound() override;

    // Starts the engine over "Sound.Dat" of the install data folder (every
    // sound from its own file when there is none), binds the players and
    // loads the play list; logs one line of what it found. 1 when the engine
    // runs and the play list is attached.
    [[nodiscard]] int Start(shell::Window* window);
    // Once per frame, after the window layer.
    void UpdateView();
    // Stops every sound of the ready players of a mask (PlayerMask bits).
    void StopAllPlayers(int32_t mask = kMaskAllPlayers);
    // Fades the ready players of a mask from their volume to `volume`
    // (clamped to 0..1) over `durationMs`; 0 ms sets it at once and cancels
    // a running fade.
    void FadeVolume(int32_t durationMs, float volume, int32_t mask);
    void FadeOut(int32_t mask, int32_t durationMs) { FadeVolume(durationMs, 0.0f, mask); }
    void FadeIn(int32_t mask, int32_t durationMs) { FadeVolume(durationMs, 1.0f, mask); }
    void PausePlayers(int32_t mask);
    void ResumePlayers(int32_t mask);
    // The main frame's focus: 1 on gaining it, 0 on losing it to no window
    // of the program. The frame after a change runs even without focus.
    void SetFocus(int focus);
    [[nodiscard]] int SavePlaylist();

    // The player of an index, null outside 0..6.
    [[nodiscard]] CSoundPlayer* Player(int32_t index) const;
    CPlaylist* Playlist() const { return playlist_.get(); }
    // A running fade of a player, null when none (tests).
    const CEasedValue* Fade(int32_t index) const;

    // The players, in index order.
    CSystemSoundPlayer systemPlayer;
    CEnvironmentSoundPlayer environmentPlayer;
    CAreaSoundPlayer areaPlayer;
    CTrainLoopPlayer trainLoopPlayer;
    CKeyedSoundPlayer keyedPlayer;
    CPointSoundPlayer pointPlayer;
    CMusicPlayer musicPlayer;

    int hasFocus = 1;
    int focusChanged = 0;
    SoundRect viewRect;
    SoundRect outerRect;
    float masterVolume = 1.0f;
    std::array<float, kSpeedVolumeCount> speedVolumes{1.0f, 1.0f, 1.0f};
    std::array<std::array<float, kSpeedVolumeCount>, kRateFactorGroups> rateFactors{
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}};
    ViewTally viewTally;
    int32_t talliedCells = 0;
    int32_t framesSinceTally = kTallyFrames;

private:
    void UpdateFades();
    void SetNeutralFactors();
    void UpdateTally();

    std::array<CSoundPlayer*, kSoundPlayerCount> players_{};
    std::array<std::unique_ptr<CEasedValue>, kSoundPlayerCount> fades_{};
    std::unique_ptr<CPlaylist> playlist_;
};

// Accessors of the game's sound object; 0 or 0.0 without it.
[[nodiscard]] int HasSoundFocus();
[[nodiscard]] int IsFocusChangePending();
[[nodiscard]] CPlaylist* GetSoundPlaylist();
// The target of a player's running fade, else its volume; 0.0 for an index
// outside 0..6 or a player that is not ready.
[[nodiscard]] float GetPlayerTargetVolume(int32_t index);
