/*
 * Runs the sound engine, its seven players and the play list, and drives them once a frame. Start
 * brings up the engine first, then binds the players, then attaches and loads the play list.
 * UpdateView advances the fades, refreshes the shared view and factor members, and only then
 * updates the players, so they find this frame's values there. SetFocus leaves a flag that
 * UpdateView consumes. The free functions at the end reach the object through the singleton table
 * and return a zero or null default without it.
 */
#include "sound/GameSound.h"

#include "core/DataFolders.h"
#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "sim/GameClock.h"
#include "sound/Playlist.h"
#include "sound/WaveBank.h"

#include <string>

// The order of players_ is the player index used by Player, by fades_ and by the PlayerMask bits,
// so it must stay as it is. The pointers refer to members of this object.
CGameSound::CGameSound()
    : players_{&systemPlayer, &environmentPlayer, &areaPlayer, &trainLoopPlayer, &keyedPlayer, &pointPlayer,
          &musicPlayer},
      playlist_(std::make_unique<CPlaylist>()) {
    TraceLifecycle("+CGameSound");
}

CGameSound::~CGameSound() {
    // The play list file is written at every shutdown and device reset.
    if (playlist_ && !playlist_->Save())
        KV_LOG_INFO("sound", "the play list was not saved (%s)", playlist_->LastSaveProblem());
    playlist_.reset();
    for (auto& fade : fades_) fade.reset();
    viewTally.clear();
    // The players stop their sounds in reverse index order; the engine's
    // thread ends before they let go of them.
    for (auto player = players_.rbegin(); player != players_.rend(); ++player)
        if ((*player)->IsReady()) (*player)->StopAll();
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
            // An empty path tells Init to run without a bank, so a missing file does not prevent
            // the start.
            bank.clear();
        }
    }
    const int started = Init(window, bank);
    if (!started) {
        KV_LOG_WARN("sound", "sound engine not started: bank %s; the game runs silent",
            bank.empty() ? "none (sounds from their own files)" : bank.c_str());
        return 0;
    }
    // The results are dropped on purpose of the loop going on: a player that is not ready is
    // skipped by the mask operations and fades.
    for (CSoundPlayer* player : players_) (void)player->Init(this);
    const bool attached = playlist_ && playlist_->Attach(this, &musicPlayer);
    // A list that is not read leaves every track as the sound list has it.
    const PlaylistLoadFailure listFailure =
        !attached || playlist_->Load() ? PlaylistLoadFailure::None : playlist_->LastLoadFailure();
    std::string listPath;
    if (listFailure != PlaylistLoadFailure::None && GetInstallDataFolder(0, listPath)) listPath += kPlaylistFileName;
    // No file is what a player who never saved a list has: the start line
    // says so; a file that cannot be used gets a warning of its own.
    const std::string noList = listFailure == PlaylistLoadFailure::NoFile
        ? "; no play list saved (" + listPath + " " + playlist_->LastLoadProblem() + ")"
        : std::string();
    KV_LOG_INFO("sound",
        "sound engine started: bank %s, %zu sounds listed, %zu with a source, %zu short sounds ready; output: %s%s",
        bank.empty() ? "none (sounds from their own files)" : bank.c_str(), ListedCount(), SourceCount(),
        PrototypeCount(), DescribeOutput().c_str(), noList.c_str());
    if (listFailure == PlaylistLoadFailure::Unreadable)
        KV_LOG_WARN("sound", "play list %s %s; the tracks stay as the sound list has them", listPath.c_str(),
            playlist_->LastLoadProblem());
    if (listFailure == PlaylistLoadFailure::Refused)
        KV_LOG_WARN("sound", "play list %s is refused: %s; the tracks stay as the sound list has them",
            listPath.c_str(), playlist_->LastLoadProblem());
    // A play list that cannot be read or is refused still counts as a successful start; only a
    // failed attach gives 0 here, with the engine already running.
    return attached ? 1 : 0;
}

CSoundPlayer* CGameSound::Player(int32_t index) const {
    return index >= 0 && index < kSoundPlayerCount ? players_[std::size_t(index)] : nullptr;
}

const CEasedValue* CGameSound::Fade(int32_t index) const {
    return index >= 0 && index < kSoundPlayerCount ? fades_[std::size_t(index)].get() : nullptr;
}

// Used off the game screen, where the zoom and the game speed must not colour the system sounds
// and the music.
void CGameSound::SetNeutralFactors() {
    masterVolume = 1.0f;
    speedVolumes.fill(1.0f);
    for (auto& group : rateFactors) group.fill(1.0f);
}

void CGameSound::UpdateTally() {
    viewTally.resize(kViewTallyCount);
    talliedCells = TallyViewCells(viewTally);
    framesSinceTally = 0;
}

void CGameSound::UpdateView() {
    // In the background nothing advances, but for the one frame that
    // follows the focus change.
    if (!hasFocus && !focusChanged) return;
    if (!IsInitialized()) return;
    const GameStateView* state = CurrentGameState();
    // While the loading thread builds the world it writes the play state
    // the fades and the players read (the clock, the hold, the speed): they
    // wait for the title.
    if (state && state->Loading()) return;
    // Fades come before the state check, so they also advance while there is no game state.
    UpdateFades();
    if (!state) return;
    if (state->ShownScreen() != GameStateView::Screen::Game) {
        SetNeutralFactors();
        // Puts the counter at its limit, so the first game frame raises it to 61 and tallies at
        // once, even if the view has not moved.
        framesSinceTally = kTallyFrames;
        systemPlayer.Update();
        musicPlayer.Update();
    } else {
        // Copied before the refresh below, as the comparison with the new rectangle is what
        // detects a moving view.
        const SoundRect previous = viewRect;
        (void)GetSoundViewRect(0, viewRect);
        (void)GetSoundOuterRect(0, outerRect);
        masterVolume = GetMasterVolume(0);
        for (int i = 0; i < kSpeedVolumeCount; ++i) speedVolumes[std::size_t(i)] = GetSpeedVolume(0, i);
        for (int g = 0; g < kRateFactorGroups; ++g)
            for (int i = 0; i < kSpeedVolumeCount; ++i)
                rateFactors[std::size_t(g)][std::size_t(i)] = GetSpeedRateFactor(0, g, i);
        // A still view is tallied every 61st frame, a moving one every frame.
        if (viewRect != previous || ++framesSinceTally > kTallyFrames) UpdateTally();
        for (CSoundPlayer* player : players_) player->Update();
    }
    if (playlist_) playlist_->Step();
    // Cleared last, so the players still see the change during this frame. The early returns above
    // leave it set: a focus change during loading stays pending until a frame runs to the end.
    focusChanged = 0;
}

// Advances fades in real milliseconds. A fade of 1000 ms at position 990 reaches 1006 after a 16
// ms frame, so the player gets the exact target and the fade is dropped.
void CGameSound::UpdateFades() {
    // A negative frame time counts as 0; cast unclamped, it would become a huge step and end every
    // fade at once.
    const auto step = uint32_t(std::max(PlayState.realFrameMs, 0));
    for (int i = 0; i < kSoundPlayerCount; ++i) {
        std::unique_ptr<CEasedValue>& fade = fades_[std::size_t(i)];
        if (!fade) continue;
        CSoundPlayer* player = players_[std::size_t(i)];
        // The player's volume is touched only with focus, with its sound option on and with the
        // game not held.
        if (hasFocus == 1 && IsSoundOptionOn(i) && !IsGameHeld()) {
            fade->position += step;
            fade->cached = 0;
            if (fade->position < fade->steps) {
                player->SetVolume(fade->GetValue());
            } else {
                player->SetVolume(fade->to);
                fade.reset();
            }
        } else if (fade->valid && fade->position < fade->steps) {
            // Under a hold the fade runs on without touching the player; the
            // first free frame after its end sets the target.
            fade->position += step;
            fade->cached = 0;
        }
    }
}

// Unready players are skipped and get no fade for later. A negative duration makes a fade of zero
// steps, which sets the target on the next free frame rather than at once.
void CGameSound::FadeVolume(int32_t durationMs, float volume, int32_t mask) {
    volume = Clamp01(volume);
    for (int i = 0; i < kSoundPlayerCount; ++i) {
        CSoundPlayer* player = players_[std::size_t(i)];
        if (!(mask & PlayerMask(i)) || !player->IsReady()) continue;
        std::unique_ptr<CEasedValue>& fade = fades_[std::size_t(i)];
        if (durationMs == 0) {
            // Dropped first, or the old fade would overwrite the new volume on the next frame.
            fade.reset();
            player->SetVolume(volume);
            continue;
        }
        fade = std::make_unique<CEasedValue>();
        // Starts from the volume reached so far, so replacing a running fade makes no jump: a
        // fade-out caught at 0.4 and turned into a fade-in climbs from 0.4.
        fade->from = player->GetVolume();
        fade->to = volume;
        fade->steps = uint32_t(durationMs > 0 ? durationMs : 0);
        fade->position = 0;
        fade->valid = 1;
        fade->cached = 0;
    }
}

// Leaves running fades alone, as do PausePlayers and ResumePlayers; a fade goes on changing the
// volume of a stopped player.
void CGameSound::StopAllPlayers(int32_t mask) {
    for (int i = 0; i < kSoundPlayerCount; ++i)
        if ((mask & PlayerMask(i)) && players_[std::size_t(i)]->IsReady()) players_[std::size_t(i)]->StopAll();
}

void CGameSound::PausePlayers(int32_t mask) {
    for (int i = 0; i < kSoundPlayerCount; ++i)
        if ((mask & PlayerMask(i)) && players_[std::size_t(i)]->IsReady()) players_[std::size_t(i)]->Pause();
}

void CGameSound::ResumePlayers(int32_t mask) {
    for (int i = 0; i < kSoundPlayerCount; ++i)
        if ((mask & PlayerMask(i)) && players_[std::size_t(i)]->IsReady()) players_[std::size_t(i)]->Resume();
}

void CGameSound::SetFocus(int focus) {
    hasFocus = focus;
    focusChanged = 1;
    // The view may be out of date after time in the background, so the next game frame is made to
    // tally it.
    if (focus == 1) framesSinceTally = kTallyFrames;
}

int CGameSound::SavePlaylist() { return playlist_ ? playlist_->Save() : 0; }

int HasSoundFocus() {
    const CGameSound* sound = SingletonTable.gameSound;
    return sound ? sound->hasFocus : 0;
}

int IsFocusChangePending() {
    const CGameSound* sound = SingletonTable.gameSound;
    return sound ? sound->focusChanged : 0;
}

CPlaylist* GetSoundPlaylist() {
    const CGameSound* sound = SingletonTable.gameSound;
    return sound ? sound->Playlist() : nullptr;
}

float GetPlayerTargetVolume(int32_t index) {
    const CGameSound* sound = SingletonTable.gameSound;
    const CSoundPlayer* player = sound ? sound->Player(index) : nullptr;
    if (!player || !player->IsReady()) return 0.0f;
    // During a fade GetVolume gives only the value reached so far: fading from 1.0 to 0.0 and now
    // at 0.4, the answer is 0.0.
    if (const CEasedValue* fade = sound->Fade(index)) return fade->to;
    return player->GetVolume();
}
