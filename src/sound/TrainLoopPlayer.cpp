/*
 * Plays a fixed set of train loops whose levels come from registered map points. Each Update rates
 * the points by how far they are in view, sorts the loudest to the front and gives the first level
 * to the first loop, the second to the second and so on; a loop thus belongs to a rank, not to a
 * point. Each record then starts, stops or adjusts its own sound, and changes recording when the
 * rate crosses 2.0.
 */
#include "sound/TrainLoopPlayer.h"

#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "sound/GameSound.h"
#include "world/TileRenderer.h"

#include <algorithm>
#include <functional>

namespace {

constexpr float kLoopFastRate = 2.0f;

float LoopFactor(float rate) { return rate >= kLoopFastRate ? rate * 0.5f : rate; }

} // namespace

int TrainLoopRecord::Bind(CGameSound* owner, int32_t kind) {
    // The old sound has to be stopped through the old owner before that is replaced.
    if (owner_) Unbind();
    if (!owner) return 0;
    owner_ = owner;
    kind_ = kind;
    sound_.Release();
    volume_ = 1.0f;
    rate_ = 1.0f;
    return 1;
}

void TrainLoopRecord::Unbind() {
    // Stop needs owner_, so it comes before the owner is cleared.
    Stop();
    owner_ = nullptr;
    kind_ = -1;
}

SoundId TrainLoopRecord::GetWave() const {
    if (kind_ < 0 || kind_ >= kTrainLoops) return kNoSound;
    // Both wave groups are laid out by kind: kind 1 gives WaveFirstTrainLoop + 1 below a rate of
    // 2.0 and WaveFirstTrainLoopFast + 1 from there on.
    return SoundId((rate_ >= kLoopFastRate ? WaveFirstTrainLoopFast : WaveFirstTrainLoop) + kind_);
}

void TrainLoopRecord::Stop() {
    if (owner_ && sound_) (void)owner_->StopSound(sound_, kDefinitionFade);
    sound_.Release();
}

void TrainLoopRecord::Pause() {
    if (owner_ && sound_) (void)owner_->PauseSound(sound_, kPlayerFadeMs);
}

void TrainLoopRecord::Resume() {
    if (owner_ && sound_) (void)owner_->ResumeSound(sound_, kPlayerFadeMs);
}

// Gives 1 when the right wave is already held, 0 when a sound was just started or none was wanted,
// and -1 on failure. Update sends level and rate changes only on 1, since a new sound starts with
// both.
int TrainLoopRecord::Start(bool startFlag) {
    const SoundId wave = GetWave();
    if (wave == kNoSound) {
        Stop();
        return -1;
    }
    if (sound_) {
        if (owner_->GetSoundWaveId(sound_) == wave) return 1;
        Stop(); // the rate crossed 2.0
    }
    if (!startFlag) return 0;
    CSoundHandleRef handle;
    owner_->CreateSound(handle, wave);
    if (!handle) return -1;
    const auto frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(handle)) * LoopFactor(rate_));
    if (!owner_->PlaySound(handle, volume_, frequency, kDefinitionFade)) return -1;
    // Kept only once it plays; after a failure sound_ stays empty and a later Update tries again.
    sound_ = std::move(handle);
    return 0;
}

int TrainLoopRecord::Update(bool play, float level, float rate) {
    if (!owner_) return 0;
    const bool levelChanged = level != volume_;
    const bool rateChanged = rate != rate_;
    // Stored before Start, which reads rate_ to choose the wave and both values to play it.
    volume_ = level;
    rate_ = rate;
    if (!play && level <= 0.0f) {
        Stop();
        return 1;
    }
    // At level 0 with play set, no loop is started, but one already held goes on at volume 0,
    // ready to rise again.
    const int started = Start(play && level > 0.0f);
    if (started < 0) return 0;
    if (started == 1) {
        if (levelChanged) (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), sound_, level);
        if (rateChanged)
            (void)owner_->SetSoundFrequency(
                0, sound_, std::uint32_t(float(owner_->GetSoundBaseFrequency(sound_)) * LoopFactor(rate)));
    }
    return 1;
}

// --- CTrainLoopPlayer ---

CTrainLoopPlayer::~CTrainLoopPlayer() = default;

// Points are unique: adding one twice gives 0 the second time, and a single RemovePoint takes it
// away.
int CTrainLoopPlayer::AddPoint(int32_t x, int32_t y, int32_t z) { return points_.insert({x, y, z}).second ? 1 : 0; }

int CTrainLoopPlayer::RemovePoint(int32_t x, int32_t y, int32_t z) { return points_.erase({x, y, z}) ? 1 : 0; }

int CTrainLoopPlayer::HasPoint(int32_t x, int32_t y, int32_t z) const { return points_.count({x, y, z}) ? 1 : 0; }

int CTrainLoopPlayer::Init(CGameSound* owner) {
    if (IsReady()) return 1;
    if (!owner) return 0;
    for (int i = 0; i < kTrainLoops; ++i) (void)loops_[std::size_t(i)].Bind(owner, i);
    volume_ = 1.0f;
    held_ = 0;
    enabled_ = 1;
    owner_ = owner;
    return 1;
}

void CTrainLoopPlayer::StopAll() {
    if (!IsReady()) return;
    for (TrainLoopRecord& loop : loops_) loop.Stop();
}

void CTrainLoopPlayer::Pause() {
    if (!IsReady() || held_) return;
    for (TrainLoopRecord& loop : loops_) loop.Pause();
    held_ = 1;
}

void CTrainLoopPlayer::Resume() {
    if (!IsReady() || !held_) return;
    for (TrainLoopRecord& loop : loops_) loop.Resume();
    held_ = 0;
}

void CTrainLoopPlayer::SetVolume(float volume) {
    // Only stored; the loops get it through the factor in the next Update.
    if (IsReady()) volume_ = Clamp01(volume);
}

void CTrainLoopPlayer::GetPointLevels(std::vector<float>& levels) const {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    // With no renderer the list stays empty, and Update gives every loop level 0.
    if (!renderer) return;
    for (const SoundPoint& p : points_) {
        const SoundScreenPoint s = SoundCellScreenPoint(renderer->viewDirection, p.x, p.y, p.z);
        levels.push_back(GetPointViewFactor(s.x, s.y, nullptr, nullptr));
    }
    // Only the three loudest are heard.
    const auto heard = levels.begin() + std::ptrdiff_t(std::min<std::size_t>(levels.size(), kTrainLoops));
    // Only the front is put in order: with three loops, 0.2, 0.9, 0.5, 0.7 begins 0.9, 0.7, 0.5.
    // The order of the rest is unspecified.
    std::partial_sort(levels.begin(), heard, levels.end(), std::greater<float>());
}

void CTrainLoopPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsPlayerActive(kPlayerTrainLoop) != 0);
    FollowHold();
    const float rate = GetSpeedRateFactor(1, 1, 1);
    const float factor = GetSpeedVolume(1, 1) * volume_ * GetMasterVolume(1);
    // A player volume of 0 clears play and also makes every level 0, which together stop the
    // loops.
    const bool play = enabled_ && !held_ && volume_ > 0.0f;
    levels_.clear();
    GetPointLevels(levels_);
    for (std::size_t i = 0; i < loops_.size(); ++i)
        (void)loops_[i].Update(play, i < levels_.size() ? factor * levels_[i] : 0.0f, rate);
}

// The player is a member of the game sound, so the pointer is valid only as long as that object;
// null when there is none.
CTrainLoopPlayer* GameTrainLoopPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->trainLoopPlayer : nullptr;
}
