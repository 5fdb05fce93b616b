/*
 * Plays the running sounds of trains in view through a fixed grid of channels, one row for each
 * vehicle sound kind. On each frame Update measures how visible the sources are, drives the
 * channels handed out on the frame before, then ranks the sources and hands the channels out anew.
 * A channel turns its train's state into a list of waves and brings its own queue of sounds into
 * line with that list. Volume and rate are settled before the list is matched, because new sounds
 * take both from the channel.
 */
#include "sound/AreaSoundPlayer.h"

#include "sound/GameSound.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsAreaVariantWave(int32_t wave) { return GetBaseWave(wave) != -1 && GetBaseWave(wave) != wave; }

} // namespace

// --- AreaSoundChannel ---

void AreaSoundChannel::Init(CGameSound* owner, int32_t kind, int32_t variant) {
    // Runs while owner_ is still the old one, so the old sounds are stopped by the owner that
    // plays them.
    if (owner_) StopAll();
    state_ = TrainSoundState{};
    kind_ = kind;
    variant_ = variant;
    volume_ = 1.0f;
    rate_ = 1.0f;
    held_ = 0;
    owner_ = owner;
}

void AreaSoundChannel::Reset() {
    StopAll();
    state_ = TrainSoundState{};
}

void AreaSoundChannel::Release() {
    if (owner_) StopAll();
    owner_ = nullptr;
}

void AreaSoundChannel::StopAll() {
    if (owner_)
        for (const CSoundHandleRef& sound : sounds_)
            if (!owner_->IsSoundEnding(sound)) (void)owner_->StopSound(sound, kDefinitionFade);
    sounds_.clear();
}

void AreaSoundChannel::Erase(std::size_t index) {
    (void)owner_->StopSound(sounds_[index], kDefinitionFade);
    sounds_.erase(sounds_.begin() + std::ptrdiff_t(index));
}

void AreaSoundChannel::Prune() {
    // Goes from newest to oldest, since Erase moves up the sounds behind the index and a forward
    // walk would skip one.
    for (std::size_t i = sounds_.size(); i-- > 0;)
        if (!owner_->IsSoundActive(sounds_[i])) Erase(i);
}

void AreaSoundChannel::SetVolume(float level) {
    level = Clamp01(level);
    if (level == volume_) return;
    for (const CSoundHandleRef& sound : sounds_) (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), sound, level);
    volume_ = level;
}

void AreaSoundChannel::Hold(int flag) {
    if (flag && !held_) {
        for (const CSoundHandleRef& sound : sounds_) (void)owner_->PauseSound(sound, kPlayerFadeMs);
        held_ = 1;
    } else if (!flag && held_) {
        for (const CSoundHandleRef& sound : sounds_) (void)owner_->ResumeSound(sound, kPlayerFadeMs);
        held_ = 0;
    }
}

void AreaSoundChannel::Trim(int stop) {
    // The dropped sounds fade out with no place in the list, so nothing is chained behind them and
    // rate changes no longer reach them.
    while (sounds_.size() > 1) {
        const CSoundHandleRef& newest = sounds_.back();
        if (!owner_->IsSoundEnding(newest)) (void)owner_->StopSound(newest, kDefinitionFade);
        sounds_.pop_back();
    }
    if (!stop || sounds_.empty()) return;
    const CSoundHandleRef& oldest = sounds_.front();
    // A start still waiting can leave the list at once. A one-shot already playing matches neither
    // case and runs to its end, so the next wave can be chained behind it.
    if (owner_->IsSoundPending(oldest))
        Erase(0);
    else if (owner_->IsSoundLooped(oldest) && !owner_->IsSoundEnding(oldest))
        (void)owner_->StopSound(oldest, kDefinitionFade); // stays until it has faded
}

float AreaSoundChannel::WaveFactor(int32_t wave) const {
    // At rate 3.0 a variant wave gets the factor 1.5 and a plain one 2.0; at rate 0.8 the variant
    // stays at the floor of 0.5.
    return IsAreaVariantWave(wave) ? std::max(rate_ * 0.5f, kAreaMinRate) : std::min(rate_, kAreaVariantRate);
}

void AreaSoundChannel::StartWave(int32_t wave) {
    float factor = rate_;
    // Above 2.0 the variant plays at half the rate, and a wave without one stays at factor 2.0.
    // With the rate capped at 4.0, neither way goes past 2.0.
    if (rate_ > kAreaVariantRate) {
        const int32_t variant = GetVariantWave(wave);
        if (variant != -1) {
            wave = variant;
            factor = rate_ * 0.5f;
        } else {
            factor = kAreaVariantRate;
        }
    }
    CSoundHandleRef sound;
    owner_->CreateSound(sound, SoundId(wave));
    if (!sound) return;
    const auto frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(sound)) * factor);
    // The negative offset counts back from the end of the one-shot in front: a factor of 1.5 gives
    // -3000 bytes. Behind a loop, or with an empty list, the wave is played at once instead.
    if (!sounds_.empty() && !owner_->IsSoundLooped(sounds_.back())) {
        // Chained: starts shortly before the one-shot in front of it ends.
        auto start = MakeStartParamsBytes(sounds_.back(), StartMode::BeforeSourceEnd,
            int32_t(factor * float(-kAreaChainBytes)), volume_, frequency, kDefinitionFade);
        if (start && owner_->ScheduleStart(start, sound)) sounds_.push_back(std::move(sound));
        return;
    }
    if (owner_->PlaySound(sound, volume_, frequency, kDefinitionFade)) sounds_.push_back(std::move(sound));
}

void AreaSoundChannel::SetRate(float rate) {
    rate = std::clamp(rate, kAreaMinRate, kAreaMaxRate);
    if (rate == rate_) return;
    const float old = rate_;
    rate_ = rate;
    if (sounds_.empty()) return;
    const CSoundHandleRef& newest = sounds_.back();
    // Only crossing 2.0 exchanges the wave, and only when the newest sound is a loop not yet
    // ending. Going from 1.5 to 3.0 asks for the variant and back again for the base wave, while
    // 2.5 to 3.0 just changes the frequency.
    if ((old > kAreaVariantRate) != (rate > kAreaVariantRate) && owner_->IsSoundLooped(newest) &&
        !owner_->IsSoundEnding(newest)) {
        // Read before Trim, which may take the newest sound off the list.
        const int32_t playing = owner_->GetSoundWaveId(newest);
        const int32_t swapped = rate > kAreaVariantRate ? GetVariantWave(playing) : GetBaseWave(playing);
        if (swapped != -1) {
            Trim(1);
            // A variant that cannot start leaves the area quiet until the
            // next change of rate.
            (void)StartWave(swapped);
            return;
        }
    }
    for (const CSoundHandleRef& sound : sounds_) {
        const float factor = WaveFactor(owner_->GetSoundWaveId(sound));
        (void)owner_->SetSoundFrequency(0, sound, std::uint32_t(float(owner_->GetSoundBaseFrequency(sound)) * factor));
    }
}

void AreaSoundChannel::SyncWaves(const std::vector<int32_t>& waves) {
    if (waves.empty()) return;
    // Already playing the list: its waves are the newest sounds (a variant
    // counts as its base wave), none a fading loop, at most one older sound
    // in front.
    if (sounds_.size() >= waves.size() && sounds_.size() - waves.size() <= 1) {
        bool same = true;
        for (std::size_t i = 0; i < waves.size() && same; ++i) {
            // Both lists are compared from their ends, so with three sounds against two waves the
            // oldest sound is the one left out.
            const CSoundHandleRef& sound = sounds_[sounds_.size() - 1 - i];
            same = GetBaseWave(owner_->GetSoundWaveId(sound)) == waves[waves.size() - 1 - i] &&
                !(owner_->IsSoundLooped(sound) && owner_->IsSoundEnding(sound));
        }
        if (same) return;
    }
    std::size_t first = 0;
    if (!sounds_.empty()) {
        const CSoundHandleRef& oldest = sounds_.front();
        // If the first wave wanted is already playing in front, it is kept and only the waves
        // after it are queued. If a loop plays and a different wave is wanted, Trim fades the loop
        // and the new wave starts at once over the fade.
        if (GetBaseWave(owner_->GetSoundWaveId(oldest)) != waves.front() || owner_->IsSoundEnding(oldest)) {
            Trim(1);
        } else {
            Trim(0);
            first = 1;
        }
    }
    for (std::size_t i = first; i < waves.size(); ++i) StartWave(waves[i]);
}

void AreaSoundChannel::SelectWaves() {
    waves_.clear();
    if (QueueTrainSoundWaves(state_, kind_, variant_, waves_))
        SyncWaves(waves_);
    else
        Trim(1);
}

void AreaSoundChannel::Update(int32_t source, float level, float rate) {
    if (!owner_) return;
    Prune();
    SetVolume(level);
    SetRate(rate);
    // A held channel still follows level and rate, but its train state does not advance and no
    // wave list is matched.
    if (held_) return;
    UpdateTrainSoundState(state_, source);
    SelectWaves();
}

// --- CAreaSoundPlayer ---

CAreaSoundPlayer::CAreaSoundPlayer() {
    for (int32_t s = 0; s < kTrainSourceCount; ++s) entries_[std::size_t(s)].source = s;
    // -1 stands for no train, so the first assignment does not reset channels that stay unused.
    for (auto& row : channelSource_) row.fill(-1);
    lastColumn_.fill(-1);
    for (auto& group : groups_) group.reserve(kTrainSourceCount);
}

CAreaSoundPlayer::~CAreaSoundPlayer() = default;

float CAreaSoundPlayer::GetEntryLevel(int32_t source) {
    SoundRect rect;
    if (!IsSourceRunning(source) || !GetSourceScreenRect(source, rect)) return 0.0f;
    return GetViewOverlapFactor(rect, nullptr, nullptr);
}

int CAreaSoundPlayer::Init(CGameSound* owner) {
    if (IsReady()) return 1;
    if (!owner) return 0;
    // The column number becomes the channel's variant, which AssignChannels later reads back as
    // the column a train had.
    for (int k = 0; k < kVehicleSoundKinds; ++k)
        for (int c = 0; c < kAreaChannelsPerKind; ++c) channels_[std::size_t(k)][std::size_t(c)].Init(owner, k, c);
    volume_ = 1.0f;
    held_ = 0;
    enabled_ = 1;
    owner_ = owner;
    return 1;
}

void CAreaSoundPlayer::StopAll() {
    if (!IsReady()) return;
    for (auto& row : channels_)
        for (AreaSoundChannel& channel : row) channel.Reset();
}

void CAreaSoundPlayer::Pause() {
    if (!IsReady() || held_) return;
    for (auto& row : channels_)
        for (AreaSoundChannel& channel : row) channel.Hold(1);
    held_ = 1;
}

void CAreaSoundPlayer::Resume() {
    if (!IsReady() || !held_) return;
    for (auto& row : channels_)
        for (AreaSoundChannel& channel : row) channel.Hold(0);
    held_ = 0;
}

void CAreaSoundPlayer::SetVolume(float volume) {
    // Takes effect at the next Update, which scales the levels by it. At 0 the assigned channels
    // are reset instead of playing on silently.
    if (IsReady()) volume_ = Clamp01(volume);
}

void CAreaSoundPlayer::UpdateEntry(AreaSoundEntry& entry, float factor, float rate, bool play) {
    // Measured even without a channel, since AssignChannels ranks the candidates by it.
    entry.level = GetEntryLevel(entry.source);
    AreaSoundChannel* channel = entry.channel;
    if (!channel) return;
    if (play) {
        channel->Update(entry.source, entry.level * GetMasterVolume(1) * factor, rate);
        return;
    }
    // Held or silenced: a train still sounding keeps its sounds as they are.
    if (IsTrainSoundStateComplete(channel->State()) && IsSourceRunning(entry.source) && entry.level > 0.0f &&
        factor > 0.0f)
        return;
    channel->Reset();
}

void CAreaSoundPlayer::AssignChannels() {
    for (auto& group : groups_) group.clear();
    for (AreaSoundEntry& entry : entries_) {
        const std::size_t s = std::size_t(entry.source);
        // Saved before the pointer is cleared, so a train that stays in the group can get its old
        // column back.
        lastColumn_[s] = entry.channel ? entry.channel->Variant() : -1;
        entry.channel = nullptr;
        const int32_t runClass = GetSourceRunClass(entry.source);
        if (!IsSourceRunning(entry.source) || runClass < kRunClassDeparting || runClass > kRunClassBraking ||
            GetSourceCutClass(entry.source) != 0)
            continue;
        const int32_t kind = GetSourceVehicleSoundKind(entry.source);
        if (kind < 0) continue;
        groups_[std::size_t(kind)].push_back(&entry);
    }
    for (int kind = 0; kind < kVehicleSoundKinds; ++kind) {
        auto& group = groups_[std::size_t(kind)];
        // Running and louder first; at equal level braking last; equal
        // entries keep source order.
        std::stable_sort(group.begin(), group.end(), [](const AreaSoundEntry* a, const AreaSoundEntry* b) {
            const int32_t ca = GetSourceRunClass(a->source), cb = GetSourceRunClass(b->source);
            const bool quietA = ca == kRunClassNone || ca == kRunClassStopped;
            const bool quietB = cb == kRunClassNone || cb == kRunClassStopped;
            if (quietA != quietB) return quietB;
            // A braking train at 0.7 still comes before a running one at 0.6.
            if (a->level != b->level) return a->level > b->level;
            return (ca == kRunClassBraking) < (cb == kRunClassBraking);
        });
        if (group.size() > std::size_t(kAreaChannelsPerKind)) group.resize(kAreaChannelsPerKind);

        auto& row = channels_[std::size_t(kind)];
        std::array<AreaSoundEntry*, kAreaChannelsPerKind> given{};
        // Entries keep the column they had; a column goes to one entry only.
        for (AreaSoundEntry*& entry : group) {
            const int32_t column = lastColumn_[std::size_t(entry->source)];
            if (column < 0 || given[std::size_t(column)]) continue;
            given[std::size_t(column)] = entry;
            entry = nullptr;
        }
        // The group was cut to the number of columns, so a free one is always found. If one train
        // keeps column 2 and another column 0, a newcomer gets column 1.
        std::size_t next = 0;
        for (AreaSoundEntry* entry : group) {
            if (!entry) continue;
            while (given[next]) ++next;
            given[next] = entry;
        }
        for (std::size_t c = 0; c < given.size(); ++c) {
            AreaSoundChannel& channel = row[c];
            const int32_t source = given[c] ? given[c]->source : -1;
            // A channel left without a train, or passed to another one,
            // starts empty: nothing of the previous train carries over.
            if (source != channelSource_[std::size_t(kind)][c]) channel.Reset();
            channelSource_[std::size_t(kind)][c] = source;
            if (given[c]) given[c]->channel = &channel;
        }
    }
}

void CAreaSoundPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsPlayerActive(kPlayerArea) != 0);
    FollowHold();
    const float speedVolume = GetSpeedVolume(1, 0);
    const float rate = GetSpeedRateFactor(1, 1, 1);
    const bool play = enabled_ && !held_ && volume_ > 0.0f;
    for (AreaSoundEntry& entry : entries_) UpdateEntry(entry, speedVolume * volume_, rate, play);
    // Comes last because it ranks by the levels just measured. A train given a new channel here is
    // first heard at the next Update.
    AssignChannels();
}
