/*
 * Polls the state of the train sources on each Update and turns it into two kinds of sound. The
 * track loop takes the highest level among the matching trains and hands over between two
 * recordings when the game-speed rate crosses 2.0. The depth change compares each source's lead
 * depth with the one stored by the previous Update, sorts the changes by vehicle sound kind and
 * gives each kind's slot the candidate most in view. Both keep the last level and rate between
 * updates, to start a sound with and to follow it from. Without an owner from Init, Update does
 * nothing.
 */
#include "sound/TrainEnvironmentSounds.h"

#include "core/SoundWaves.h"
#include "sim/GameClock.h"
#include "sound/AreaSoundPlayer.h"
#include "sound/GameSound.h"

#include <new>

namespace {

constexpr float kTrackFastRate = 2.0f;
constexpr uint32_t kTrackLoopFadeMs = 200;
constexpr uint32_t kDepthChangeFadeMs = 50;
// A depth change is heard only for a train more than half in view.
constexpr float kDepthChangeMinFactor = 0.5f;
// The track class of class-1 track and the surface cut class.
constexpr int32_t kLoopTrackClass = 1;
constexpr int32_t kSurfaceCut = 0;

// The fast recording is played at half the factor: a rate of 1.5 stays 1.5 on the normal one,
// while 3.0 becomes 1.5 on the fast one.
float EffectiveRate(float rate) { return rate >= kTrackFastRate ? rate * 0.5f : rate; }

// The lead depth changes that are heard: (old, new).
bool CountsAsChange(int32_t from, int32_t to) {
    // A depth of -1 (source not running) matches no pair on either side, so a train that appears
    // or vanishes makes no sound.
    return (from == 0 && (to == 1 || to == 2)) || (from == 1 && to == 2) || (from == 2 && (to == 0 || to == 1));
}

} // namespace

// --- CTrackLoopSound ---

CTrackLoopSound::~CTrackLoopSound() { StopAll(); }

int CTrackLoopSound::Init(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    normal_.Release();
    fast_.Release();
    volume_ = 1.0f;
    lastLevel_ = 0.0f;
    lastRate_ = 1.0f;
    return 1;
}

void CTrackLoopSound::Pause() { PauseSound(lastRate_ >= kTrackFastRate ? fast_ : normal_); }

void CTrackLoopSound::Resume() {
    ResumeSound(normal_);
    ResumeSound(fast_);
}

void CTrackLoopSound::StopAll() {
    StopFaded(normal_);
    StopFaded(fast_);
}

// Chooses the recording by lastRate_, the rate of the previous Update. It starts silent with
// lastLevel_ at 0, so that the following Update step raises it from the level it really has.
int CTrackLoopSound::Start() {
    if (!owner_) return 0;
    if (!normal_) owner_->CreateSound(normal_, WaveTrackLoop);
    if (!fast_) owner_->CreateSound(fast_, WaveTrackLoopFast);
    if (!IsActive(normal_) && lastRate_ < kTrackFastRate) {
        lastLevel_ = 0.0f;
        return PlayHandle(normal_, 0.0f, lastRate_);
    }
    if (!IsActive(fast_) && lastRate_ >= kTrackFastRate) {
        lastLevel_ = 0.0f;
        return PlayHandle(fast_, 0.0f, lastRate_ * 0.5f);
    }
    return 1;
}

void CTrackLoopSound::Update(bool play) {
    if (!owner_) return;
    float m = 0.0f;
    for (int32_t s = 0; s < kFirstLinkSource && m < 1.0f; ++s) {
        if (!IsSourceRunning(s) || GetSourceRunClass(s) == kRunClassStopped) continue;
        if (GetTrainTrackClass(s) != kLoopTrackClass || GetSourceCutClass(s) != kSurfaceCut) continue;
        // The loudest train counts, not the sum: levels of 0.6 and 0.3 give 0.6. The loop can end
        // early at 1.
        m = std::max(m, CAreaSoundPlayer::GetEntryLevel(s));
    }
    if (play) {
        if (!Start()) return;
    } else if (m <= 0.0f || volume_ <= 0.0f) {
        // While play is false, a loop is stopped here only once no train counts or the volume is
        // 0; until then it is left as it is.
        StopNow(normal_);
        StopNow(fast_);
    }
    const float level = m * LevelFactor();
    const float rate = RateFactor(1);
    if (play) {
        const bool wasFast = lastRate_ >= kTrackFastRate, isFast = rate >= kTrackFastRate;
        const CSoundHandleRef& now = isFast ? fast_ : normal_;
        const float effective = EffectiveRate(rate);
        // With lastRate_ 1.5 and rate 2.5, normal_ fades to 0 and fast_ goes to the level at a
        // factor of 1.25. Start above still went by the old rate, so a recording that is not yet
        // active is started by the next Update.
        if (wasFast != isFast) {
            // Cross-fade between the two recordings.
            (void)owner_->SetSoundVolume(int32_t(kTrackLoopFadeMs), isFast ? normal_ : fast_, 0.0f);
            (void)owner_->SetSoundVolume(int32_t(kTrackLoopFadeMs), now, level);
            (void)owner_->SetSoundFrequency(
                0, now, std::uint32_t(float(owner_->GetSoundBaseFrequency(now)) * effective));
        } else {
            // Both rates are on the same side of 2.0 here, so isFast is right for the last rate
            // too.
            const float lastEffective = isFast ? lastRate_ * 0.5f : lastRate_;
            Follow(now, level, lastLevel_, effective, lastEffective, kTrackLoopFadeMs);
        }
    }
    lastLevel_ = level;
    lastRate_ = rate;
}

// --- CDepthChangeSound ---

CDepthChangeSound::~CDepthChangeSound() { StopAll(); }

int CDepthChangeSound::Init(CGameSound* owner) {
    if (!owner) return 0;
    try {
        // Depths start at -1, so the first Spawn finds no change. Each source enters one list at
        // most, so the room reserved here is enough for Spawn.
        depths_.assign(std::size_t(kTrainSourceCount), -1);
        for (auto& list : candidates_) list.reserve(std::size_t(kTrainSourceCount));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Set only after the allocations succeeded, so a failed first Init leaves the player without
    // an owner and Update does not touch the empty depths_.
    owner_ = owner;
    volume_ = 1.0f;
    for (DepthChangeSlot& slot : slots_) {
        slot.sound.Release();
        slot.timer = 0;
        slot.lastLevel = 1.0f;
        slot.lastRate = 1.0f;
    }
    return 1;
}

void CDepthChangeSound::Pause() {
    for (const DepthChangeSlot& slot : slots_) PauseSound(slot.sound);
}

void CDepthChangeSound::Resume() {
    for (const DepthChangeSlot& slot : slots_) ResumeSound(slot.sound);
}

void CDepthChangeSound::StopAll() {
    for (const DepthChangeSlot& slot : slots_) StopFaded(slot.sound);
}

// A running source from kFirstLinkSource up is always at 0, which can never count as a change.
int32_t CDepthChangeSound::LeadDepth(int32_t source) {
    if (!IsSourceRunning(source)) return -1;
    return source < kFirstLinkSource ? GetTrainLeadDepth(source) : 0;
}

int32_t CDepthChangeSound::EventKind(int32_t source) {
    if (source < 0 || source >= kTrainSourceCount || !IsSourceRunning(source)) return -1;
    const int32_t kind = GetSourceVehicleSoundKind(source);
    if (kind < 0) return -1;
    return kind < kDepthChangeSlots ? kind : 0;
}

// Expects lastLevel and lastRate to be set by the caller. The handle is made once and reused for
// later plays; the waves of the slots must have consecutive ids.
void CDepthChangeSound::StartSlot(int32_t index) {
    DepthChangeSlot& slot = slots_[std::size_t(index)];
    if (!slot.sound) owner_->CreateSound(slot.sound, SoundId(WaveFirstTrackDepth + index));
    if (slot.sound) (void)PlayHandle(slot.sound, slot.lastLevel, slot.lastRate);
}

void CDepthChangeSound::UpdateSlots(bool play) {
    const float rate = RateFactor(0);
    for (DepthChangeSlot& slot : slots_) {
        if (!slot.sound || owner_->IsSoundEnding(slot.sound)) continue;
        // Uses the rectangle kept from the start of the sound: the level follows the view as it
        // moves, not the train.
        const float level = GetViewOverlapFactor(slot.rect, nullptr, nullptr) * LevelFactor();
        if (!play && level <= 0.0f) {
            StopNow(slot.sound);
            continue;
        }
        Follow(slot.sound, level, slot.lastLevel, rate, slot.lastRate, kDepthChangeFadeMs);
        slot.lastLevel = level;
        slot.lastRate = rate;
    }
}

void CDepthChangeSound::Spawn(bool play) {
    if (!play) {
        // Nothing that changed while silent is heard later.
        for (int32_t s = 0; s < kTrainSourceCount; ++s) depths_[std::size_t(s)] = LeadDepth(s);
        return;
    }
    for (auto& list : candidates_) list.clear();
    for (int32_t s = 0; s < kTrainSourceCount; ++s) {
        const int32_t now = LeadDepth(s);
        if (CountsAsChange(depths_[std::size_t(s)], now)) {
            const int32_t k = EventKind(s);
            if (k != -1) candidates_[std::size_t(k)].push_back(s);
        }
        // Stored whether or not a slot can sound, so a change is offered in one Update only and is
        // dropped, not queued, if its slot is pausing.
        depths_[std::size_t(s)] = now;
    }
    for (int k = 0; k < kDepthChangeSlots; ++k) {
        DepthChangeSlot& slot = slots_[std::size_t(k)];
        if (slot.timer < kDepthChangePauseMs) {
            // The timer is unsigned, so a negative frame time would wrap to a huge value and end
            // the pause at once. At 16 ms a frame the pause takes 625 frames, and the slot may
            // sound in the one after.
            slot.timer += uint32_t(std::max(PlayState.realFrameMs, 0));
            continue;
        }
        if (IsActive(slot.sound)) continue;
        float best = 0.0f;
        SoundRect bestRect;
        for (int32_t s : candidates_[std::size_t(k)]) {
            SoundRect rect;
            if (!IsSourceRunning(s) || !GetSourceScreenRect(s, rect)) continue;
            const float f = GetViewOverlapFactor(rect, nullptr, nullptr);
            if (f > best) {
                best = f;
                bestRect = rect;
            }
        }
        if (best <= kDepthChangeMinFactor) continue;
        slot.rect = bestRect;
        // The pause restarts only when a sound is really due; candidates too little in view do not
        // use up the slot's turn.
        slot.timer = 0;
        slot.lastLevel = best * LevelFactor();
        slot.lastRate = RateFactor(0);
        StartSlot(k);
    }
}

void CDepthChangeSound::Update(bool play) {
    if (!owner_) return;
    // Slots are followed before new sounds are spawned, since Spawn already starts them at the
    // current level and rate.
    UpdateSlots(play);
    Spawn(play);
}
