#pragma once
// CKeyedSoundPlayer: the one-shot sounds of trains at station platforms.
//
// Player 4 of the game sound. The fleet's departure step asks for a departure
// sound when a train leaves a platform and for an arrival sound, chosen by
// the kind of station, when one stops there. Requests are keyed by (station,
// platform line): a new request silences the older sound of its key,
// requests of one kind in the same frame share one sound, each kind keeps at
// most three sounds, and a sound is as loud as the most visible station of
// its keys.
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundRecordLists.h"

#include <cstdint>
#include <set>
#include <utility>

// The five kinds: arrival at a depot, at a ground or elevated station (or a
// short underground one), at a long underground station; departure with the
// flag set, with it clear.
enum KeyedSoundKind : int32_t {
    kKeyedArrivalDepot = 0,
    kKeyedArrivalStation = 1,
    kKeyedArrivalUnderground = 2,
    kKeyedDepartureFlagged = 3,
    kKeyedDeparture = 4,
};
inline constexpr int32_t kKeyedSoundKinds = 5;
inline constexpr int kKeyedSoundsPerKind = 3;
// An underground platform this long or longer has its own arrival sound.
inline constexpr int32_t kLongUndergroundPlatform = 6;

// (station index, platform line).
using PlatformKey = std::pair<int32_t, int32_t>;

// The arrival kind of a station; -1 outside 0..99, without the station list,
// for a free record or an unknown station kind.
[[nodiscard]] int32_t GetStationSoundKind(int32_t station);
// The wave of a kind: its variant (+58) at a rate of 2.0 or more; kNoSound
// outside 0..4.
[[nodiscard]] SoundId KeyedSoundWave(int32_t kind, float rate);
[[nodiscard]] constexpr int32_t GetDepartureKind(int32_t flag) {
    return flag ? kKeyedDepartureFlagged : kKeyedDeparture;
}

class KeyedSoundRecord : public RecordSound {
public:
    KeyedSoundRecord() = default;
    ~KeyedSoundRecord();

    [[nodiscard]] int Bind(CGameSound* owner, int32_t kind);
    void Unbind();
    [[nodiscard]] int32_t Kind() const { return owner_ ? kind_ : -1; }
    [[nodiscard]] bool HasEntries() const { return !keys_.empty(); }
    [[nodiscard]] bool HasKey(PlatformKey key) const { return keys_.count(key) != 0; }
    void AddKey(PlatformKey key) { keys_.insert(key); }
    void RemoveKey(PlatformKey key) { keys_.erase(key); }
    [[nodiscard]] SoundId GetWave() const { return KeyedSoundWave(kind_, rate_); }

    // The view factor of the most visible station of the keys that the
    // level cut shows; 0.0 without the station list, map view or tile
    // renderer.
    [[nodiscard]] float GetLevel() const;
    // One frame; 0 only when unbound. A sound that cannot start, or is not
    // due, clears the keys so that the record goes on the next frame.
    [[nodiscard]] int Update(float factor, float rate, bool play);
    [[nodiscard]] int Start();

private:
    // The frequency factor of the playing wave at a rate.
    [[nodiscard]] static float WaveFactor(float rate);

    int32_t kind_ = -1;
    std::set<PlatformKey> keys_;
};

class CKeyedSoundPlayer : public CRecordSoundPlayer<KeyedSoundRecord, kKeyedSoundKinds, kKeyedSoundsPerKind> {
public:
    ~CKeyedSoundPlayer() override;

    // A train leaves a platform: a departure of kind 3 (flag nonzero) or 4,
    // replacing the key's earlier departures. 1 when requested.
    [[nodiscard]] int PlayDeparture(int32_t station, int32_t line, int32_t flag);
    // A train stops at a platform: the station's arrival kind. 1 when
    // requested.
    [[nodiscard]] int PlayArrival(int32_t station, int32_t line);
    // Adds the key to the kind's request of this frame; 0 when no record.
    [[nodiscard]] int Request(int32_t kind, PlatformKey key);
    // Takes the key from every record of the kind.
    void Remove(int32_t kind, PlatformKey key);
    [[nodiscard]] bool HasRequest(int32_t kind, PlatformKey key) const;
    [[nodiscard]] bool IsDeparturePlaying(PlatformKey key) const;
    [[nodiscard]] bool IsArrivalPlaying(PlatformKey key) const;
    void CancelDeparture(PlatformKey key);
    void CancelArrival(PlatformKey key);

    void Update() override;
};

// The game sound's keyed player, or null while there is no game sound.
[[nodiscard]] CKeyedSoundPlayer* GameKeyedSoundPlayer();
