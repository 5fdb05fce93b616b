#pragma once
// The per-kind record lists shared by the point and the keyed players.
//
// Requests of one kind made in the same frame collect in that kind's pending
// record; the next Update promotes it after updating the records already
// promoted, so that a request starts one frame later. Each kind keeps at
// most `Limit` records: a newcomer replaces the quietest of the older ones
// (records without entries, or unbound, go first; equal volumes keep their
// promotion order). A record that reports failure, loses its binding or its
// last entry is dropped.
//
// A record offers Update (factor, rate, play flag) → 0 on failure,
// IsBound, HasEntries, Volume, Pause and Resume.
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundQueries.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CGameSound;

template<class Record, int Kinds, int Limit>
class SoundRecordLists {
public:
    using RecordPtr = std::unique_ptr<Record>;

    static constexpr bool ValidKind(int32_t kind) { return kind >= 0 && kind < Kinds; }

    // The pending record of a kind, made by `make` (which gives null on
    // failure) when there is none.
    template<class Make>
    Record* PendingOrMake(int32_t kind, Make make) {
        RecordPtr& pending = pending_[std::size_t(kind)];
        if (!pending) pending = make();
        return pending.get();
    }
    Record* Pending(int32_t kind) const { return pending_[std::size_t(kind)].get(); }
    const std::vector<RecordPtr>& List(int32_t kind) const { return records_[std::size_t(kind)]; }

    // Calls `f` on every promoted record of a kind, then on its pending one.
    template<class F>
    void ForEachOfKind(int32_t kind, F f) const {
        for (const RecordPtr& record : records_[std::size_t(kind)]) f(*record);
        if (const RecordPtr& pending = pending_[std::size_t(kind)]) f(*pending);
    }

    // Destroys every record (each stops its sound).
    void Clear() {
        for (auto& list : records_) list.clear();
        for (auto& pending : pending_) pending.reset();
    }
    void ClearKind(int32_t kind) {
        records_[std::size_t(kind)].clear();
        pending_[std::size_t(kind)].reset();
    }
    void PausePromoted() {
        for (auto& list : records_)
            for (const RecordPtr& record : list) record->Pause();
    }
    void ResumePromoted() {
        for (auto& list : records_)
            for (const RecordPtr& record : list) record->Resume();
    }

    // One frame of every kind in order.
    void Update(float factor, float rate, bool play) {
        for (int kind = 0; kind < Kinds; ++kind) {
            auto& list = records_[std::size_t(kind)];
            std::erase_if(list, [&](const RecordPtr& record) {
                return !record->Update(factor, rate, play) || !record->IsBound() || !record->HasEntries();
            });
            RecordPtr& pending = pending_[std::size_t(kind)];
            if (!pending) continue;
            if (!pending->IsBound() || !pending->HasEntries()) {
                pending.reset();
                continue;
            }
            if (list.size() >= std::size_t(Limit)) {
                std::stable_sort(list.begin(), list.end(), [](const RecordPtr& a, const RecordPtr& b) {
                    const bool aDead = !a->IsBound() || !a->HasEntries();
                    const bool bDead = !b->IsBound() || !b->HasEntries();
                    if (aDead != bDead) return aDead;
                    return a->Volume() < b->Volume();
                });
                list.erase(list.begin(), list.end() - (Limit - 1));
            }
            (void)pending->Update(factor, rate, play);
            list.push_back(std::move(pending));
        }
    }

    [[nodiscard]] std::size_t Count(int32_t kind) const {
        return ValidKind(kind) ? records_[std::size_t(kind)].size() : 0;
    }
    [[nodiscard]] const Record* At(int32_t kind, std::size_t index) const {
        if (!ValidKind(kind) || index >= records_[std::size_t(kind)].size()) return nullptr;
        return records_[std::size_t(kind)][index].get();
    }

private:
    std::array<std::vector<RecordPtr>, std::size_t(Kinds)> records_;
    std::array<RecordPtr, std::size_t(Kinds)> pending_;
};

// The sound of one record: the owner, the handle once started, and the level
// and rate last applied. Point and keyed records build on it.
class RecordSound {
public:
    RecordSound() = default;
    RecordSound(const RecordSound&) = delete;
    RecordSound& operator=(const RecordSound&) = delete;

    [[nodiscard]] bool IsBound() const { return owner_ != nullptr; }
    [[nodiscard]] float Volume() const { return volume_; }
    [[nodiscard]] const CSoundHandleRef& Sound() const { return sound_; }
    // Stops the sound with its definition's fade-out and forgets it.
    void Stop();
    void Pause();
    void Resume();

protected:
    // Binds to an owner with level and rate 1.0 and no sound; 0 for a null
    // owner.
    [[nodiscard]] int BindSound(CGameSound* owner);
    // Stores this frame's level and rate; true for each that changed.
    struct Changes {
        bool level = false;
        bool rate = false;
    };
    Changes Store(float level, float rate);
    // Creates the wave and plays it at the stored level and its own sample
    // rate × factor (definition fade-in); 1 when it plays and is kept.
    [[nodiscard]] int PlayWave(SoundId wave, float factor);
    // 1 when the held sound has ended or fades out to a stop.
    [[nodiscard]] int SoundEnding() const;
    // Sends a changed level (50 ms) and a changed frequency (own rate ×
    // factor, at once) to the held sound.
    void Apply(Changes changes, float factor);

    CGameSound* owner_ = nullptr;
    CSoundHandleRef sound_;
    float volume_ = 1.0f;
    float rate_ = 1.0f;
};

// A player of record lists: binding, stopping, holding and volume as the
// point and keyed players share them; each adds its requests and its gate.
template<class RecordT, int Kinds, int Limit>
class CRecordSoundPlayer : public CSoundPlayer {
public:
    [[nodiscard]] int Init(CGameSound* owner) override {
        if (IsReady()) return 1;
        if (!owner) return 0;
        volume_ = 1.0f;
        held_ = 0;
        enabled_ = 1;
        owner_ = owner;
        return 1;
    }
    void StopAll() override {
        if (IsReady()) lists_.Clear();
    }
    void Pause() override {
        if (!IsReady() || held_) return;
        lists_.PausePromoted();
        held_ = 1;
    }
    void Resume() override {
        if (!IsReady() || !held_) return;
        lists_.ResumePromoted();
        held_ = 0;
    }
    void SetVolume(float volume) override {
        if (IsReady()) volume_ = Clamp01(volume);
    }

    // The promoted records of a kind, oldest first (tests).
    [[nodiscard]] std::size_t RecordCount(int32_t kind) const { return lists_.Count(kind); }
    [[nodiscard]] const RecordT* Record(int32_t kind, std::size_t index) const { return lists_.At(kind, index); }

protected:
    // The frame of the records after the gate and the hold: the level
    // follows speed volume 1, the master volume and the player's volume; the
    // rate is the rate factor of the group, index 1.
    void UpdateRecords(int32_t rateGroup) {
        const float factor = GetSpeedVolume(1, 1) * GetMasterVolume(1) * volume_;
        const float rate = GetSpeedRateFactor(1, rateGroup, 1);
        lists_.Update(factor, rate, enabled_ && !held_ && volume_ > 0.0f);
    }

    SoundRecordLists<RecordT, Kinds, Limit> lists_;
};
